/*
 * Composites a channel's ordered shader layers into one RGBA value and holds the editing, copying,
 * command reading and media queries that the channel kinds share. Sampling runs from sampleRecord
 * or evaluateAtTexCoord into sampleBox, which evaluates the active layers from the top down, has
 * composeKept blend them from the bottom up, and lets finish produce premultiplied colour or a
 * single luminance. Intermediate colours stay in local storage, so concurrent samples do not share
 * them. The kinds build on assignBase, equals, reset and registerBaseCommands to add their own
 * fields.
 */
#include "materials/material_channel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/command_io.h"
#include "core/math_constants.h"
#include "materials/colour_blend.h"
#include "materials/shaders/shader.h"
#include "materials/shading_record.h"

namespace material_channel_detail {

// Layers kept by one composition; more than this many spill into a heap list.
constexpr int kInlineLayers = 16;

// One layer's evaluated colour with its blending settings; arrays of these run from the top layer
// down.
struct KeptLayer {
    float colour[4];
    int style;
    double amount;
};

// The grey weights of the channels, single-precision constants used in double arithmetic.
constexpr double kGreyR = static_cast<double>(0.37333334f);
constexpr double kGreyG = static_cast<double>(0.32f);
constexpr double kGreyB = static_cast<double>(0.30666667f);

// When base is given, a must already hold its colour: base itself is only tested for null here,
// and the blending works on a.
void composeKept(float a[4], const KeptLayer* kept, int count, const float* base) {
    if (count == 1 && kept[0].style == kBlendNormal && kept[0].amount >= 1.0) {
        if (base != nullptr)
            blendPixel(kept[0].colour, kBlendNormal, a, true);
        else
            std::memcpy(a, kept[0].colour, 4 * sizeof(float));
        return;
    }
    // From the bottom layer up; the bottom one without a base colour is taken as it is.
    for (int i = count - 1; i >= 0; --i) {
        float col[4];
        std::memcpy(col, kept[i].colour, sizeof(col));
        // The amount acts as extra opacity: alpha 0.8 at amount 0.5 blends as 0.4. Amounts of 1 or
        // more leave alpha alone.
        if (kept[i].amount < 1.0) col[3] = static_cast<float>(col[3] * kept[i].amount);
        if (i == count - 1 && base == nullptr)
            std::memcpy(a, col, sizeof(col));
        else
            blendPixel(col, kept[i].style, a, true);
    }
}

void finish(float a[4], bool scalar, bool lumAlpha) {
    if (scalar) {
        if (a[3] != 1.0f) {
            for (int i = 0; i < 3; ++i)
                a[i] *= a[3];
        }
        // The weights add up to 1 within rounding, so opaque white gives 1. For (1, 0.5, 0) at
        // alpha 0.5 the colour first becomes (0.5, 0.25, 0), and the result is about 0.187 + 0.08
        // = 0.267.
        a[3] = static_cast<float>(kGreyR * a[0] + kGreyG * a[1] + kGreyB * a[2]);
    } else if (!lumAlpha) {
        a[3] = std::min(a[3], 1.0f);
        // Premultiplies and keeps each component at or below alpha: (2, 0.5, 0) at alpha 0.5
        // becomes (0.5, 0.25, 0).
        for (int i = 0; i < 3; ++i)
            a[i] = std::min(a[i] * a[3], a[3]);
    }
}

// The image shaders of a layer whose image file is missing (material_channel_media.cpp).
bool layerUsesMissingImage(const ShaderBlock& layer);
void collectLayerMissingImages(const ShaderBlock& layer, std::vector<ImageFile*>& list);

}  // namespace material_channel_detail

using namespace material_channel_detail;

// Registering commands is left to the kinds' constructors: while this one runs, virtual calls such
// as commandTable cannot reach a kind's override yet.
MaterialChannel::MaterialChannel(int components) : components_(components) {
    defaultLayer_.clear();
    defaultImageLayer_.clear();
    defaultImageLayer_.setRgbShader(createShaderByClassName("ShaderImage"));
}

MaterialChannel::~MaterialChannel() = default;

void MaterialChannel::registerBaseCommands() {
    registerCommand("active", readActive);
    registerCommand("begin", readBegin);
    registerCommand("end", readEnd);
}

int MaterialChannel::writeCommands(CommandIO* io) {
    if (io->printLine("active %d\n", active_ ? 1 : 0) != 0) return -1;
    for (const auto& layer : layers_) {
        // Layers go out in list order, top first. A failed write stops here and leaves the earlier
        // lines written.
        if (layer->writeObject(io) == -1) return -1;
    }
    return 0;
}

float* MaterialChannel::sampleBox(float out[4], bool scalar, double ua, double va, double ub,
                                  double vb, double time, const float* base, bool lumAlpha,
                                  int32_t extra1, int32_t extra2, bool allLayers,
                                  bool pointSample) const {
    if (!active_) {
        std::fill(out, out + 4, 0.0f);
        return out;
    }
    KeptLayer inlineKept[kInlineLayers];
    std::vector<KeptLayer> spill;
    KeptLayer* kept = inlineKept;
    int count = 0;
    for (const auto& layer : layers_) {
        if (!layer->active) continue;
        // The seventeenth active layer moves the first sixteen to the heap list. The null pointer
        // marks the switch for the rest of the loop, and since count then grows past the limit
        // this copy happens at most once.
        if (count == kInlineLayers) {
            spill.assign(inlineKept, inlineKept + kInlineLayers);
            kept = nullptr;
        }
        KeptLayer k;
        layer->evaluate(k.colour, scalar, ua, va, ub, vb, time, lumAlpha, extra1, extra2, allLayers,
                        pointSample);
        k.style = layer->blendingStyle;
        k.amount = layer->blendingAmount;
        if (kept == nullptr)
            spill.push_back(k);
        else
            kept[count] = k;
        ++count;
        // An opaque Normal layer hides everything below it.
        if (!allLayers && k.colour[3] * k.amount >= 1.0 && k.style == kBlendNormal) break;
    }
    // Taken only after the last push_back, because a growing vector may move its storage.
    if (kept == nullptr) kept = spill.data();

    float a[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Without a base and without active layers a stays zero, so the channel yields transparent
    // black.
    if (base != nullptr) std::memcpy(a, base, sizeof(a));
    if (count > 0) composeKept(a, kept, count, base);
    finish(a, scalar, lumAlpha);
    std::memcpy(out, a, sizeof(a));
    return out;
}

float* MaterialChannel::sampleRecord(float out[4], const ShadingRecord& record, double time,
                                     const float* base, bool lumAlpha, int32_t extra1,
                                     int32_t extra2) const {
    return sampleBox(out, components_ == 1, record.ua, record.va, record.ub, record.vb, time, base,
                     lumAlpha, extra1, extra2, false, record.meshOnly != 0);
}

float* MaterialChannel::evaluateAtTexCoord(float out[4], bool scalar, double u, double v,
                                           double time) const {
    return sampleBox(out, scalar, u, v, u, v, time, nullptr, usesLuminanceAlpha(), 0, 0, false,
                     true);
}

void MaterialChannel::assignBase(const MaterialChannel& other) {
    // Clearing the layers below would destroy the source if a channel were assigned to itself.
    if (this == &other) return;
    active_ = other.active_;
    components_ = other.components_;
    layers_.clear();
    layers_.reserve(other.layers_.size());
    for (const auto& layer : other.layers_)
        layers_.push_back(std::make_unique<ShaderBlock>(*layer));
}

bool MaterialChannel::sameBaseSettings(const MaterialChannel& other) const {
    if (active_ != other.active_ || layers_.size() != other.layers_.size()) return false;
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (!layers_[i]->sameSettings(*other.layers_[i])) return false;
    }
    return true;
}

bool MaterialChannel::equals(const MaterialChannel& other) const {
    if (layers_.size() != other.layers_.size()) return false;
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (!layers_[i]->equals(*other.layers_[i])) return false;
    }
    return true;
}

MaterialChannel* MaterialChannel::clone(Scene* destination, Scene* source, int mode) const {
    // makeEmpty supplies the concrete kind, so the downcast in assignFrom is valid. Relinking
    // comes last because it works on the layers just copied. The result is a raw pointer that the
    // caller must take over.
    MaterialChannel* copy = makeEmpty();
    copy->assignFrom(*this);
    copy->relinkMediaBetweenScenes(destination, source, mode);
    return copy;
}

void MaterialChannel::relinkMediaBetweenScenes(Scene* destination, Scene* source, int mode) {
    const bool lum = usesLuminanceAlpha();
    for (auto& layer : layers_) {
        layer->copyIntoScene(destination, source, mode);
        layer->useLumForAlpha = lum;
    }
}

ShaderBlock& MaterialChannel::appendLayer(const ShaderBlock* source) {
    // The copy is complete before the list grows, so the source may be a layer of this channel.
    // The returned reference stays valid while more layers are appended, since the list moves only
    // the pointers.
    layers_.push_back(source != nullptr ? std::make_unique<ShaderBlock>(*source)
                                        : std::make_unique<ShaderBlock>());
    return *layers_.back();
}

void MaterialChannel::setLayers(const std::vector<const ShaderBlock*>& layers) {
    // Built aside while the old layers still exist, so the given pointers may refer to this
    // channel's own layers. A null entry becomes a default layer.
    std::vector<std::unique_ptr<ShaderBlock>> fresh;
    fresh.reserve(layers.size());
    for (const ShaderBlock* layer : layers)
        fresh.push_back(layer != nullptr ? std::make_unique<ShaderBlock>(*layer)
                                         : std::make_unique<ShaderBlock>());
    layers_ = std::move(fresh);
}

// Unlike reset, this leaves the active switch and the kind's own settings as they are.
void MaterialChannel::forgetLayers() {
    layers_.clear();
}

ShaderBlock* MaterialChannel::layerAt(int index) const {
    if (index < 0 || index >= layerCount()) return nullptr;
    return layers_[static_cast<size_t>(index)].get();
}

int MaterialChannel::activeLayerCount() const {
    int n = 0;
    for (const auto& layer : layers_)
        n += layer->active ? 1 : 0;
    return n;
}

namespace material_channel_detail {

ShaderBlock& ensureShader(std::vector<std::unique_ptr<ShaderBlock>>& layers, const char* cls) {
    // Calling back() on an empty list is undefined, hence the need for a layer. A colour shader
    // already present stays whatever its class, so the returned layer may hold a shader of another
    // type than cls.
    ShaderBlock& last = *layers.back();
    if (last.rgbShader() == nullptr) last.setRgbShader(createShaderByClassName(cls));
    return last;
}

}  // namespace material_channel_detail

ShaderBlock& MaterialChannel::ensureImageShader() {
    return ensureShader(layers_, "ShaderImage");
}

ShaderBlock& MaterialChannel::ensureLayerMapShader() {
    return ensureShader(layers_, "ShaderLayerMap");
}

ShaderBlock& MaterialChannel::ensureGridShader() {
    return ensureShader(layers_, "ShaderGrid");
}

ShaderBlock& MaterialChannel::addImageLayer(bool newLayer) {
    // With newLayer false and a last layer that already has a colour shader, nothing is added or
    // replaced.
    if (newLayer || layers_.empty()) appendLayer(nullptr);
    return ensureImageShader();
}

ShaderBlock& MaterialChannel::addLayerMapLayer() {
    if (layers_.empty()) appendLayer(nullptr);
    return ensureLayerMapShader();
}

ShaderBlock& MaterialChannel::addGridLayer() {
    if (layers_.empty()) appendLayer(nullptr);
    return ensureGridShader();
}

void MaterialChannel::reset() {
    layers_.clear();
    // clear keeps the vector's capacity; this asks for that memory to be given back. components_
    // is not touched, so a kind that relies on a fixed count sets it again itself.
    layers_.shrink_to_fit();
    active_ = true;
}

bool MaterialChannel::isEmpty() const {
    for (const auto& layer : layers_) {
        if (!layer->isEmpty()) return false;
    }
    return true;
}

void MaterialChannel::imageSize(int& width, int& height) const {
    // Both sizes are inputs as well as results: the caller must initialise them, and an inactive
    // channel returns them unchanged.
    if (!active_) return;
    for (const auto& layer : layers_)
        layer->textureSize(width, height);
}

double MaterialChannel::mediaDuration() const {
    // The channel's active switch is not tested here, and an empty list gives 0.
    double longest = 0.0;
    for (const auto& layer : layers_)
        longest = std::max(longest, layer->mediaDuration());
    return longest;
}

bool MaterialChannel::usesLayerMap() const {
    return std::any_of(layers_.begin(), layers_.end(),
                       [](const auto& layer) { return layer->isLayerMap(); });
}

bool MaterialChannel::usesLayer(int index) const {
    return std::any_of(layers_.begin(), layers_.end(),
                       [index](const auto& layer) { return layer->usesLayer(index); });
}

void MaterialChannel::relinkMedia(Scene* scene) {
    for (auto& layer : layers_)
        layer->relinkMedia(scene);
}

void MaterialChannel::markMedia() {
    for (auto& layer : layers_)
        layer->markReferences();
}

int MaterialChannel::readActive(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    // Reached only after a successful read, so bad input leaves the switch as it was.
    static_cast<MaterialChannel*>(self)->active_ = value != 0;
    return 0;
}

int MaterialChannel::readBegin(CommandIO* io, CommandEnabler* self) {
    char token[64];
    if (io->readToken(token, sizeof(token)) != 0) return -1;
    if (std::strcmp(token, "ShaderBlock") != 0)
        return io->failWith(CommandMessage::unknownClass, token);
    // The block joins the list before its own lines are read, so the order in the file becomes the
    // layer order, matching writeCommands. Pushing it makes the layer the current object until it
    // is popped.
    ShaderBlock& layer = static_cast<MaterialChannel*>(self)->appendLayer(nullptr);
    io->pushObject(&layer);
    return 0;
}

int MaterialChannel::readEnd(CommandIO* io, CommandEnabler* self) {
    char token[64];
    if (io->readToken(token, sizeof(token)) != 0) return -1;
    // The name must be that of the object being closed, so a mismatched end fails before anything
    // is popped.
    if (std::strcmp(token, self->className()) != 0) return -1;
    io->popObject();
    return 0;
}

void coneSampleDirections(DynArray<Vector3>& list, int rayCount, double spread) {
    list.setCount(0);
    if (rayCount <= 0) return;
    // Rounding can give more or fewer directions than asked: 8 rays give m = 3 and 9 directions, 6
    // rays give m = 2 and 4. Callers must use the list's own count.
    const int m = static_cast<int>(std::lround(std::sqrt(static_cast<double>(rayCount))));
    const double k = spread * 0.001;
    for (int i = 0; i < m; ++i) {
        // Counting from i + 1 keeps the first row off the axis unless the spread is 0. The last
        // row has sin(theta) = 1 and tilts by atan(k), which is 45 degrees at spread 1000.
        const double theta = (i + 1.0) / m * (kPi / 2.0);
        // Odd rows turn by half a column step, so their directions fall between those of the
        // neighbouring rows; with m = 4 that is 45 degrees.
        const double shift = (i % 2 == 1) ? kPi / m : 0.0;
        for (int j = 0; j < m; ++j) {
            const double phi = j * 2.0 * kPi / m + shift;
            const Vector3 d{k * std::sin(phi) * std::sin(theta), 1.0,
                            k * std::cos(phi) * std::sin(theta)};
            list.append(d.normalized());
        }
    }
}

bool MaterialChannel::usesMissingImage() const {
    return std::any_of(layers_.begin(), layers_.end(),
                       [](const auto& layer) { return layerUsesMissingImage(*layer); });
}

void MaterialChannel::collectMissingImages(std::vector<ImageFile*>& list) const {
    for (const auto& layer : layers_)
        collectLayerMissingImages(*layer, list);
}
