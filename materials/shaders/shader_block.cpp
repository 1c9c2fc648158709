/*
 * Combines two optional shaders, one for colour and one for alpha, into a single RGBA sample, with
 * blur, inversion and tile limits for each. Files and editors set the fields; the blur setters
 * also build the kernels that evaluate later reads, so radius, kernel side and weights have to
 * change together. The block owns both shaders, and copying a block clones them. Evaluation runs
 * colour first, then alpha, then the alpha inversion, because each step works on the result of the
 * one before. Queries about media, layers and texture size combine the answers of whichever
 * shaders are present.
 */
#include "materials/shaders/shader_block.h"

#include <cmath>
#include <cstring>

#include "core/command_io.h"

namespace shader_block_detail {

// A style's code is its index here plus 1. The names are what files contain, so reordering changes
// the codes and renaming makes existing files fall back to "Normal".
const char* const kBlendNames[9] = {"Normal", "Screen",     "Multiply",   "Overlay",   "SoftLight",
                                    "Add",    "MagicGlue1", "MagicGlue2", "MagicGlue3"};

ShaderBlock* self(CommandEnabler* object) {
    return static_cast<ShaderBlock*>(object);
}

// The member pointer is a template argument, so each flag gets its own plain function that fits
// the command table. A failed read leaves the flag alone.
template <bool ShaderBlock::*Field>
int readFlag(CommandIO* io, CommandEnabler* object) {
    int v = 0;
    if (io->readOnOff(&v) != 0) return -1;
    self(object)->*Field = v != 0;
    return 0;
}

// Samples the shader over the footprint, through the block's kernel when it has one.
void sampleBlurred(const Shader& shader, const std::vector<float>& kernel, int n, float* out,
                   bool grey, double x0, double y0, double x1, double y1, double time,
                   bool pointSample, int32_t ctxA, int32_t ctxB) {
    const double step = 1.0 / shader.sampleDensity();
    // Aspect is width over height, so this makes a step equally long in media pixels both ways.
    // For a 400 by 200 image at density 200, the x step of 0.005 and the y step of 0.01 are both 2
    // pixels.
    const double ystep = step * shader.aspect();
    const double start = -0.5 * n * step;
    const double ystart = start * shader.aspect();
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    for (int i = 0; i < n; ++i) {
        const double dy = ystart + i * ystep;
        for (int j = 0; j < n; ++j) {
            const double dx = start + j * step;
            float s[4];
            // Each tap moves the whole footprint and keeps its size. The cost is n * n evaluations
            // per sample: a radius of 3 gives n = 7 and 49 calls.
            shader.evaluate(s, grey, x0 + dx, y0 + dy, x1 + dx, y1 + dy, time, pointSample, ctxA,
                            ctxB);
            // The weights sum to 1, so a uniform colour comes through the blur unchanged apart
            // from rounding.
            const float w = kernel[static_cast<size_t>(i * n + j)];
            for (int k = 0; k < 4; ++k)
                out[k] += w * s[k];
        }
    }
}

// Both edges belong to the tile, so exactly 1.0 is still inside; NaN is outside.
bool insideTile(double x, double y) {
    return x >= 0.0 && x <= 1.0 && y >= 0.0 && y <= 1.0;
}

}  // namespace shader_block_detail

struct ShaderBlockReading {
    static int readStyle(CommandIO* io, CommandEnabler* object) {
        char word[255];
        if (io->readToken(word, static_cast<int>(sizeof word)) != 0) return -1;
        // An unknown word is not an error: it selects style 1, "Normal".
        shader_block_detail::self(object)->blendingStyle = ShaderBlock::blendStyleCode(word);
        return 0;
    }
    static int readAmount(CommandIO* io, CommandEnabler* object) {
        return io->readDouble(&shader_block_detail::self(object)->blendingAmount);
    }
    static int readRgbBlur(CommandIO* io, CommandEnabler* object) {
        double v = 0.0;
        if (io->readDouble(&v) != 0) return -1;
        // Going through the setter limits the radius and builds the kernel with it.
        shader_block_detail::self(object)->setRgbBlur(v);
        return 0;
    }
    static int readAlphaBlur(CommandIO* io, CommandEnabler* object) {
        double v = 0.0;
        if (io->readDouble(&v) != 0) return -1;
        shader_block_detail::self(object)->setAlphaBlur(v);
        return 0;
    }
    // Reads a class name and a slot number, creates the shader and makes it the object that
    // receives the following commands. The shader is created only after both reads have succeeded,
    // so an early return has nothing to free.
    static int readBegin(CommandIO* io, CommandEnabler* object) {
        char name[64];
        if (io->readToken(name, static_cast<int>(sizeof name)) != 0) return -1;
        int index = 0;
        if (io->readOnOff(&index) != 0) return -1;
        Shader* shader = createShaderByClassName(name);
        if (shader == nullptr) return io->failWith(CommandMessage::unknownClass, name);
        ShaderBlock* block = shader_block_detail::self(object);
        if (index == 0) {
            block->setRgbShader(shader);
        } else if (index == 1) {
            block->setAlphaShader(shader);
        } else {
            // A shader for another slot must still exist while its commands are read. The block
            // holds it here until its own "end" and never samples it.
            block->discarded_.reset(shader);
        }
        // The block already owns the shader at this point; the reader is merely given the pointer
        // to work on.
        io->pushObject(shader);
        return 0;
    }
    static int readEnd(CommandIO* io, CommandEnabler* object) {
        char name[64];
        if (io->readToken(name, static_cast<int>(sizeof name)) != 0) return -1;
        if (std::strcmp(name, "ShaderBlock") != 0) return -1;
        shader_block_detail::self(object)->discarded_.reset();
        io->popObject();
        return 0;
    }
};

// A code outside 1 to 9 gives "Normal", so the table is never indexed out of range.
const char* ShaderBlock::blendStyleName(int code) {
    return shader_block_detail::kBlendNames[code >= 1 && code <= 9 ? code - 1 : 0];
}

int ShaderBlock::blendStyleCode(const char* name) {
    if (name == nullptr) return 1;
    for (int k = 0; k < 9; ++k) {
        if (std::strcmp(name, shader_block_detail::kBlendNames[k]) == 0) return k + 1;
    }
    // The spelling with a space is accepted as a second name for style 5. It is never written, as
    // blendStyleName gives "SoftLight".
    return std::strcmp(name, "Soft Light") == 0 ? 5 : 1;
}

// Builds an n by n table of weights 2^(-2 * (u * u + v * v)), with u and v running from -1 to 1
// across it, then divides by the sum. The falloff thus stretches with the side. For n = 3 the raw
// weights are 1 in the centre, 0.25 at the sides and 0.0625 in the corners; they sum to 2.25, so
// the centre ends at about 0.444.
std::vector<float> gaussianKernel(int n) {
    std::vector<float> w(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0f);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        // A single cell sits at the centre; the general formula would divide by zero for it.
        const double v = n == 1 ? 0.0 : -1.0 + 2.0 * i / (n - 1);
        for (int j = 0; j < n; ++j) {
            const double u = n == 1 ? 0.0 : -1.0 + 2.0 * j / (n - 1);
            const double weight = std::exp2(-2.0 * (u * u + v * v));
            w[static_cast<size_t>(i * n + j)] = static_cast<float>(weight);
            sum += weight;
        }
    }
    // With n = 0 the table is empty and the sum stays 0.
    if (sum > 0.0) {
        for (float& x : w)
            x = static_cast<float>(x / sum);
    }
    return w;
}

ShaderBlock::ShaderBlock() {
    using namespace shader_block_detail;
    // The initialiser of a static runs once, so the first block built here registers the keywords
    // for the whole class. That is enough because commandTable returns one table shared by all
    // blocks.
    static const bool registered = [this] {
        registerCommand("active", readFlag<&ShaderBlock::active>);
        registerCommand("blendingStyle", ShaderBlockReading::readStyle);
        registerCommand("blendingAmount", ShaderBlockReading::readAmount);
        registerCommand("rgbBlur", ShaderBlockReading::readRgbBlur);
        registerCommand("alphaBlur", ShaderBlockReading::readAlphaBlur);
        registerCommand("rgbInverted", readFlag<&ShaderBlock::rgbInverted>);
        registerCommand("alphaInverted", readFlag<&ShaderBlock::alphaInverted>);
        registerCommand("rgbRepeat", readFlag<&ShaderBlock::rgbRepeat>);
        registerCommand("alphaRepeat", readFlag<&ShaderBlock::alphaRepeat>);
        registerCommand("useLumForAlpha", readFlag<&ShaderBlock::useLumForAlpha>);
        registerCommand("begin", ShaderBlockReading::readBegin);
        registerCommand("end", ShaderBlockReading::readEnd);
        return true;
    }();
    (void)registered;
}

// The shaders are cloned through assign. A shader parked in discarded_ is not taken along.
ShaderBlock::ShaderBlock(const ShaderBlock& other) : CommandEnabler(other) {
    assign(other);
}

ShaderBlock::~ShaderBlock() = default;

NameTable& ShaderBlock::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int ShaderBlock::writeCommands(CommandIO* io) {
    int r = io->printLine("active %d\n", active ? 1 : 0);
    r |= io->printLine("blendingStyle \"%s\"\n", blendStyleName(blendingStyle));
    r |= io->printLine("blendingAmount %g\n", blendingAmount);
    // A zero radius is left out.
    if (rgbBlur_ > 0.0) r |= io->printLine("rgbBlur %g\n", rgbBlur_);
    if (alphaBlur_ > 0.0) r |= io->printLine("alphaBlur %g\n", alphaBlur_);
    r |= io->printLine("rgbInverted %d\n", rgbInverted ? 1 : 0);
    r |= io->printLine("alphaInverted %d\n", alphaInverted ? 1 : 0);
    r |= io->printLine("rgbRepeat %d\n", rgbRepeat ? 1 : 0);
    r |= io->printLine("alphaRepeat %d\n", alphaRepeat ? 1 : 0);
    r |= io->printLine("useLumForAlpha %d\n", useLumForAlpha ? 1 : 0);
    // Failures of the plain settings are gathered in r and checked once, before either shader is
    // written.
    if (r != 0) return -1;
    // The indices 0 and 1 are the slot numbers by which readBegin tells the colour shader from the
    // alpha shader.
    if (rgbShader_ && rgbShader_->writeIndexedObject(io, 0) != 0) return -1;
    if (alphaShader_ && alphaShader_->writeIndexedObject(io, 1) != 0) return -1;
    return 0;
}

void ShaderBlock::assign(const ShaderBlock& o) {
    if (this == &o) return;
    active = o.active;
    blendingStyle = o.blendingStyle;
    blendingAmount = o.blendingAmount;
    rgbBlur_ = o.rgbBlur_;
    // The kernel and its side are copied together with the radius, which saves rebuilding them.
    rgbKernel_ = o.rgbKernel_;
    rgbKernelSize_ = o.rgbKernelSize_;
    alphaBlur_ = o.alphaBlur_;
    alphaKernel_ = o.alphaKernel_;
    alphaKernelSize_ = o.alphaKernelSize_;
    rgbInverted = o.rgbInverted;
    alphaInverted = o.alphaInverted;
    rgbRepeat = o.rgbRepeat;
    alphaRepeat = o.alphaRepeat;
    useLumForAlpha = o.useLumForAlpha;
    // Cloning keeps each shader with a single owner, so editing one block leaves the other as it
    // was.
    rgbShader_.reset(o.rgbShader_ ? o.rgbShader_->clone() : nullptr);
    alphaShader_.reset(o.alphaShader_ ? o.alphaShader_->clone() : nullptr);
}

bool ShaderBlock::sameSettings(const ShaderBlock& o) const {
    return active == o.active && blendingStyle == o.blendingStyle &&
           blendingAmount == o.blendingAmount && rgbBlur_ == o.rgbBlur_ &&
           alphaBlur_ == o.alphaBlur_ && rgbInverted == o.rgbInverted &&
           alphaInverted == o.alphaInverted && rgbRepeat == o.rgbRepeat &&
           alphaRepeat == o.alphaRepeat;
}

void ShaderBlock::copyIntoScene(Scene* target, Scene* source, int mode) {
    if (rgbShader_) rgbShader_->copyIntoScene(target, source, mode);
    if (alphaShader_) alphaShader_->copyIntoScene(target, source, mode);
}

// Puts the block's settings back and empties both slots. With deleteShaders false the pointers are
// let go without being deleted, so the caller must already hold them or the shaders leak.
void ShaderBlock::reset(bool deleteShaders) {
    if (deleteShaders) {
        if (rgbShader_) rgbShader_->setDefaults();
        if (alphaShader_) alphaShader_->setDefaults();
        rgbShader_.reset();
        alphaShader_.reset();
    } else {
        // The caller has taken the shaders over.
        (void)rgbShader_.release();
        (void)alphaShader_.release();
    }
    active = true;
    blendingStyle = 1;
    blendingAmount = 1.0;
    rgbBlur_ = 0.0;
    alphaBlur_ = 0.0;
    // An empty kernel goes with side 0, and evaluate blurs only from side 2 upwards.
    rgbKernel_.clear();
    alphaKernel_.clear();
    rgbKernelSize_ = 0;
    alphaKernelSize_ = 0;
    rgbInverted = false;
    alphaInverted = false;
    rgbRepeat = true;
    alphaRepeat = true;
}

bool ShaderBlock::equals(const ShaderBlock& o) const {
    if (active != o.active) return false;
    // Comparing presence first guarantees that wherever this block has a shader the other has one
    // too, which the dereferences below depend on.
    if (!rgbShader_ != !o.rgbShader_ || !alphaShader_ != !o.alphaShader_) return false;
    if (rgbBlur_ != o.rgbBlur_ || alphaBlur_ != o.alphaBlur_) return false;
    if (rgbInverted != o.rgbInverted || alphaInverted != o.alphaInverted ||
        rgbRepeat != o.rgbRepeat || alphaRepeat != o.alphaRepeat) {
        return false;
    }
    if (rgbShader_ && !rgbShader_->equals(*o.rgbShader_)) return false;
    if (alphaShader_ && !alphaShader_->equals(*o.alphaShader_)) return false;
    return true;
}

// Only ever raises the values passed in, so the caller must set them beforehand; an inactive block
// leaves them alone. The axes are independent: 512 by 256 and 256 by 1024 together give 512 by
// 1024.
void ShaderBlock::textureSize(int& width, int& height) const {
    if (!active) return;
    for (const Shader* s : {rgbShader_.get(), alphaShader_.get()}) {
        if (s == nullptr) continue;
        int w = 0;
        int h = 0;
        s->textureSize(w, h);
        if (w > width) width = w;
        if (h > height) height = h;
    }
}

// The longer of the two durations, or 0 when neither shader has media. The active flag plays no
// part.
double ShaderBlock::mediaDuration() const {
    double d = 0.0;
    for (const Shader* s : {rgbShader_.get(), alphaShader_.get()}) {
        if (s != nullptr && s->mediaDuration() > d) d = s->mediaDuration();
    }
    return d;
}

bool ShaderBlock::isLayerMap() const {
    return (rgbShader_ && rgbShader_->isLayerMap()) || (alphaShader_ && alphaShader_->isLayerMap());
}

bool ShaderBlock::usesLayer(int index) const {
    return (rgbShader_ && rgbShader_->usesLayer(index)) ||
           (alphaShader_ && alphaShader_->usesLayer(index));
}

bool ShaderBlock::isMovie() const {
    return (rgbShader_ && rgbShader_->isMovie()) || (alphaShader_ && alphaShader_->isMovie());
}

void ShaderBlock::collectMovies(std::vector<ImageFile*>& list) const {
    if (rgbShader_) rgbShader_->collectMovies(list);
    if (alphaShader_) alphaShader_->collectMovies(list);
}

void ShaderBlock::relinkMedia(Scene* scene) {
    if (rgbShader_) rgbShader_->relinkMedia(scene);
    if (alphaShader_) alphaShader_->relinkMedia(scene);
}

void ShaderBlock::markReferences() {
    if (rgbShader_) rgbShader_->markReferences();
    if (alphaShader_) alphaShader_->markReferences();
}

// Takes ownership and deletes the shader held before; null empties the slot. Do not pass the
// shader the block already holds, since it would be deleted while still referenced.
void ShaderBlock::setRgbShader(Shader* shader) {
    rgbShader_.reset(shader);
}

void ShaderBlock::setAlphaShader(Shader* shader) {
    alphaShader_.reset(shader);
}

// The clone is made before the old shader is deleted, so passing the block's own shader works.
void ShaderBlock::setRgbShaderCopy(const Shader* shader) {
    rgbShader_.reset(shader != nullptr ? shader->clone() : nullptr);
}

void ShaderBlock::setAlphaShaderCopy(const Shader* shader) {
    alphaShader_.reset(shader != nullptr ? shader->clone() : nullptr);
}

namespace shader_block_detail {

// A radius from a file or an editor, kept to the blur editor's range (NaN gives 0).
double keptRadius(double radius) {
    if (!(radius > 0.0)) return 0.0;
    return radius > ShaderBlock::kMaxBlur ? ShaderBlock::kMaxBlur : radius;
}

int kernelSide(double radius) {
    return 2 * static_cast<int>(std::ceil(static_cast<float>(radius))) + 1;
}

}  // namespace shader_block_detail

void ShaderBlock::setRgbBlur(double radius) {
    // The order matters: the side comes from the limited radius and the kernel from the side.
    // Radius 0 leaves a single weight of 1, which evaluate bypasses.
    rgbBlur_ = shader_block_detail::keptRadius(radius);
    rgbKernelSize_ = shader_block_detail::kernelSide(rgbBlur_);
    rgbKernel_ = gaussianKernel(rgbKernelSize_);
}

void ShaderBlock::setAlphaBlur(double radius) {
    alphaBlur_ = shader_block_detail::keptRadius(radius);
    alphaKernelSize_ = shader_block_detail::kernelSide(alphaBlur_);
    alphaKernel_ = gaussianKernel(alphaKernelSize_);
}

// Gives the block's own sample; the active flag and the blending fields are not consulted here.
// Luminance as alpha depends on the useLum argument and not on the useLumForAlpha field.
float* ShaderBlock::evaluate(float* out, bool grey, double x0, double y0, double x1, double y1,
                             double time, bool useLum, int32_t ctxA, int32_t ctxB,
                             bool ignoreBounds, bool pointSample) const {
    using namespace shader_block_detail;
    // Opaque white is the starting value, so a block without a colour shader still has a colour
    // for the alpha steps to work with.
    out[0] = out[1] = out[2] = out[3] = 1.0f;
    if (rgbShader_) {
        // The transform works on copies because the alpha shader needs the original footprint for
        // its own transform.
        double a0 = x0, b0 = y0, a1 = x1, b1 = y1;
        rgbShader_->transformFootprint(a0, b0, a1, b1);
        // Outside the tile a non-repeating layer leaves white.
        if (ignoreBounds || rgbRepeat || insideTile(a0, b0)) {
            if (rgbBlur_ > 0.0 && rgbKernelSize_ >= 2) {
                sampleBlurred(*rgbShader_, rgbKernel_, rgbKernelSize_, out, grey, a0, b0, a1, b1,
                              time, pointSample, ctxA, ctxB);
            } else {
                rgbShader_->evaluate(out, grey, a0, b0, a1, b1, time, pointSample, ctxA, ctxB);
            }
            if (rgbInverted) {
                if (grey) {
                    // In grey mode the inverted value also replaces the alpha: grey 0.3 with alpha
                    // 1 becomes 0.7 in all four components. In colour mode the alpha is kept.
                    out[3] = out[0];
                    for (int k = 0; k < 4; ++k)
                        out[k] = 1.0f - out[k];
                } else {
                    for (int k = 0; k < 3; ++k)
                        out[k] = 1.0f - out[k];
                }
            }
        }
    }
    if (alphaShader_) {
        double a0 = x0, b0 = y0, a1 = x1, b1 = y1;
        alphaShader_->transformFootprint(a0, b0, a1, b1);
        // Outside a non-repeating tile the coverage stays 0, which makes the sample transparent,
        // unlike the white left by the colour shader.
        float coverage = 0.0f;
        if (ignoreBounds || alphaRepeat || insideTile(a0, b0)) {
            float s[4];
            if (alphaBlur_ > 0.0 && alphaKernelSize_ >= 2) {
                sampleBlurred(*alphaShader_, alphaKernel_, alphaKernelSize_, s, true, a0, b0, a1,
                              b1, time, pointSample, ctxA, ctxB);
            } else {
                alphaShader_->evaluate(s, true, a0, b0, a1, b1, time, false, 0, 0);
            }
            coverage = s[0];
        }
        // The two alphas multiply: coverage 0.5 over a colour alpha of 0.8 gives 0.4.
        out[3] = rgbShader_ ? coverage * out[3] : coverage;
    } else if (useLum) {
        // Reached only without an alpha shader. It uses the colour after inversion and overwrites
        // the alpha the colour shader gave; pure red yields about 0.373.
        out[3] = shaderLuminance(out);
    }
    // Being last, this inverts whatever alpha the steps above produced, so an area outside the
    // alpha tile turns from 0 to 1.
    if (alphaInverted) out[3] = 1.0f - out[3];
    return out;
}
