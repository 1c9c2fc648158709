/*
 * Renders into an off-screen frame buffer and hands the result on as a rectangle texture or as
 * pixels in memory. A target is set up by create(), drawn into between begin() and end(), and read
 * afterwards; with multisampling the drawing reaches the texture only when end() resolves it. GL
 * names are tied to the context family's generation, so valid() and destroy() compare generations
 * before using them. The free functions build on this: one keeps a small cache of targets, one
 * runs a view's drawing inside a target, and one paints pixels read back into another context.
 */
#include "render/gl/offscreen_target.h"

#include <algorithm>
#include <cstring>

#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "scene/render_view.h"

namespace {

// The RECT target samples by pixel coordinates, matching the GL_TEXTURE_RECTANGLE colour texture.
// The factor is a program local, so the caller sets it once the program is bound.
const char kScaleProgram[] =
    "!!ARBfp1.0\n"
    "TEMP c;\n"
    "TEX c, fragment.texcoord[0], texture[0], RECT;\n"
    "MUL result.color, c, program.local[0];\n"
    "END\n";

GLuint makeAssemblyProgram(const char* text) {
    if (!glFeatures().assemblyProgramsUsable) return 0;
    const GLExtensionEntries& e = glEntries();
    GLuint program = genProgramARB();
    if (program == 0) return 0;
    e.bindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
    // Errors left by earlier calls are drained first, so that the check after the upload reports
    // only on this program text.
    while (glGetError() != GL_NO_ERROR) {
    }
    e.programStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                       static_cast<GLsizei>(std::strlen(text)), text);
    const bool failed = glGetError() != GL_NO_ERROR;
    e.bindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    if (failed) {
        deleteProgramARB(program);
        // A rejected program switches the feature off for everyone, so later calls return at the
        // top instead of uploading again.
        glFeatures().assemblyProgramsUsable = false;
    }
    return program;
}

}  // namespace

OffscreenTarget::~OffscreenTarget() {
    destroy();
}

bool OffscreenTarget::create(int width, int height, int bitsPerChannel, bool fixed8Bit,
                             int samples) {
    // Whatever the object held goes first, so create() can be called again on the same target, for
    // instance with a new size.
    destroy();
    if (!glFeatures().framebufferObjectsUsable || width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    bitsPerChannel_ = bitsPerChannel;
    generation_ = glFamilyGeneration();
    // Here 0 means no multisampling, and a request for 1 sample becomes 0 too. The count is then
    // held to the driver's limit; maxSamples starts at 0, so a query that writes nothing also
    // turns multisampling off.
    samples_ = glFeatures().multisampleBlitAvailable && samples > 1 ? samples : 0;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (samples_ > maxSamples) samples_ = maxSamples;

    framebuffer_ = genFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    colorTexture_ = genTexture();
    glBindTexture(GL_TEXTURE_RECTANGLE, colorTexture_);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // fixed8Bit wins over the bit count: 32 bits with fixed8Bit still gives GL_RGBA8. Without it,
    // 8 or less is GL_RGBA8, 16 is GL_RGBA16F and 32 is GL_RGBA32F.
    const bool narrow = fixed8Bit || bitsPerChannel <= 8;
    const GLint wide = bitsPerChannel >= 32 ? GL_RGBA32F : GL_RGBA16F;
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, narrow ? GL_RGBA8 : wide, width, height, 0, GL_RGBA,
                 narrow ? GL_UNSIGNED_BYTE : GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE,
                           colorTexture_, 0);
    if (samples_ > 0) {
        multisampleFramebuffer_ = genFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, multisampleFramebuffer_);
        multisampleColor_ = genRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, multisampleColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA16F, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  multisampleColor_);
    }
    // Depth attaches to whichever frame buffer is bound now: the multisample one if it was made,
    // else the plain one. Its sample count has to equal that of the colour attachment or the frame
    // buffer is incomplete; with 0 samples the call allocates ordinary storage.
    depthBuffer_ = genRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width,
                                     height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (samples_ > 0) {
        // The resolve frame buffer carries colour only and needs its own completeness check.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        destroy();
        return false;
    }
    return true;
}

void OffscreenTarget::destroy() {
    // Names of a past generation are forgotten, not deleted: in the current family the same
    // numbers may stand for other objects.
    if (generation_ != glFamilyGeneration()) {
        // Made in a family that is gone: its objects went with it.
        framebuffer_ = multisampleFramebuffer_ = multisampleColor_ = depthBuffer_ = 0;
        colorTexture_ = scaleProgram_ = 0;
        generation_ = glFamilyGeneration();
    }
    // A target holding nothing returns before any context is touched, so an unused one can be
    // destroyed where there is no GL. The multisample names need no test, as create() makes them
    // only after framebuffer_ and colorTexture_.
    if (framebuffer_ == 0 && colorTexture_ == 0 && depthBuffer_ == 0 && scaleProgram_ == 0) return;
    GLContextScope scope;
    if (makeSharedCurrent() == nullptr) return;
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    deleteTexture(colorTexture_);
    deleteRenderbuffer(depthBuffer_);
    deleteRenderbuffer(multisampleColor_);
    deleteFramebuffer(multisampleFramebuffer_);
    deleteFramebuffer(framebuffer_);
    deleteProgramARB(scaleProgram_);
}

bool OffscreenTarget::valid() const {
    return framebuffer_ != 0 && generation_ == glFamilyGeneration();
}

// Sets up the state the drawing starts from. The matrices are overwritten, not pushed, and end()
// does not bring them back, so a caller that needs its own must save them.
void OffscreenTarget::begin(bool clear) {
    glBindFramebuffer(GL_FRAMEBUFFER,
                      multisampleFramebuffer_ != 0 ? multisampleFramebuffer_ : framebuffer_);
    glViewport(0, 0, width_, height_);
    if (clear) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width_, 0.0, height_, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glActiveTexture(GL_TEXTURE0);
}

void OffscreenTarget::end() {
    // Blitting from the multisample to the single-sample frame buffer averages the samples into
    // the colour texture. Both rectangles must have the same size for such a resolve. Depth is not
    // copied, and frame buffer 0 is bound afterwards whatever was bound before begin().
    glFlush();
    if (multisampleFramebuffer_ != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampleFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void OffscreenTarget::bindAsTexture() {
    glEnable(GL_TEXTURE_RECTANGLE);
    glBindTexture(GL_TEXTURE_RECTANGLE, colorTexture_);
}

uint32_t OffscreenTarget::scaleProgram() {
    // Made once and then kept with the target until destroy(). The family's context has to be
    // current, since the program is created in it.
    if (scaleProgram_ == 0) scaleProgram_ = makeAssemblyProgram(kScaleProgram);
    return scaleProgram_;
}

OffscreenTarget* keptTargetOfSize(std::vector<std::unique_ptr<OffscreenTarget>>& kept, int width,
                                  int height, size_t most) {
    // Targets are matched by size alone. A hit is rotated to the front with the others keeping
    // their order: [A, B, C] with C found becomes [C, A, B].
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const auto& target) {
        return target->width() == width && target->height() == height;
    });
    if (found != kept.end()) {
        std::rotate(kept.begin(), found, found + 1);
        return kept.front().get();
    }
    auto made = std::make_unique<OffscreenTarget>();
    // The new target is made before an old one is dropped, so a failure leaves the list as it was.
    // `most` must be at least 1. The pointer returned stays owned by the list and lasts until its
    // target is dropped from the back.
    if (!made->create(width, height, 8, true, 0)) return nullptr;
    if (kept.size() >= most) kept.pop_back();
    kept.insert(kept.begin(), std::move(made));
    return kept.front().get();
}

int drawViewInTarget(OffscreenTarget& target, RenderView& view, const std::function<int()>& draw) {
    GLContextScope scope;
    makeSharedCurrent();
    // Nothing is cleared here, so earlier contents stay unless `draw` clears them. The new view
    // size is left in the view after the call.
    target.begin(false);
    view.viewWidth = target.width();
    view.viewHeight = target.height();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const int result = draw();
    // This has to come before end(): with multisampling the clear hits the multisample buffer and
    // the resolve then carries it to the texture. The pop below restores the caller's clear
    // colour.
    if (result != 0) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glPopAttrib();
    target.end();
    return result;
}

std::vector<unsigned char> OffscreenTarget::readPixels() {
    std::vector<unsigned char> pixels;
    readPixels(pixels);
    return pixels;
}

bool OffscreenTarget::readPixels(std::vector<unsigned char>& pixels) {
    if (!valid() || makeSharedCurrent() == nullptr) {
        pixels.clear();
        return false;
    }
    // Same size as last time: no new memory, and nothing written twice.
    pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // Reads the single-sample frame buffer, since glReadPixels cannot read a multisample one; a
    // multisampled drawing therefore shows up only after end(). The earlier binding is put back,
    // but the context switch is not undone.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    return true;
}

bool OffscreenTarget::readWindowPixels(uint8_t* data, int width, int height, int stride) {
    // The stride must be a multiple of 4 because GL counts the row length in pixels. The context
    // is switched last, so bad arguments are turned down without touching it.
    if (!valid() || data == nullptr || width != width_ || height != height_ ||
        stride < width_ * 4 || stride % 4 != 0 || makeSharedCurrent() == nullptr)
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Rows may be padded: a width of 100 with a stride of 448 gives a row length of 112, and the
    // 12 spare pixels of each row are left as they were.
    glPixelStorei(GL_PACK_ROW_LENGTH, stride / 4);
    // Rows come top first where the driver can turn them; otherwise they are turned below.
    const bool inverted = hasGLExtension("GL_MESA_pack_invert");
    if (inverted) glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    // BGRA as 8_8_8_8_REV is the word 0xAARRGGBB on any byte order.
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, data);
    if (inverted) glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    // Pack state outlasts this call, and readPixels() sets only the alignment, so a row length or
    // inversion left on would garble its next read.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    const auto rowAt = [&](int row) {
        return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(row) * stride);
    };
    // Alpha cleared: the window's pixels keep no alpha, and an unused byte left at zero keeps
    // what is copied from them the same wherever it goes.
    const auto clearAlpha = [&](uint32_t* row) {
        for (int col = 0; col < width_; ++col)
            row[col] &= 0x00FFFFFFu;
    };
    if (inverted) {
        for (int row = 0; row < height_; ++row)
            clearAlpha(rowAt(row));
        return true;
    }
    // Swaps rows from the outside in. With 5 rows the pairs are 0 and 4, then 1 and 3; row 2 meets
    // itself, so it is not swapped and its alpha is cleared once.
    for (int top = 0, bottom = height_ - 1; top <= bottom; ++top, --bottom) {
        uint32_t* a = rowAt(top);
        uint32_t* b = rowAt(bottom);
        if (a != b) std::swap_ranges(a, a + width_, b);
        clearAlpha(a);
        if (a != b) clearAlpha(b);
    }
    return true;
}

void drawPixelsInCurrentContext(int width, int height, const std::vector<unsigned char>& rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    // The window position skips the matrices and clipping, so the image lands at the corner
    // whatever transforms the caller has loaded.
    glWindowPos2i(0, 0);
    glPixelZoom(1.0f, 1.0f);
    // Pixel store settings are client state that glPushAttrib does not save, so this alignment
    // stays set after the return.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPopAttrib();
}
