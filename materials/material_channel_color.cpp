/*
 * Evaluates the colour channel, whose layers can lie over a constant base colour. For surface
 * samples the base goes down into the layer composition, while for texture coordinates it is put
 * behind the finished composite. The same base colour also feeds the scratch layer given to the
 * editor, and is read, written, copied and compared beside the settings of the base class.
 */
#include "materials/material_channel_color.h"

#include <algorithm>

#include "core/command_io.h"
#include "materials/colour_blend.h"
#include "materials/shaders/shader_color.h"

namespace material_channel_color_detail {

int readColor(CommandIO* io, CommandEnabler* self) {
    auto* channel = static_cast<MaterialChannelColor*>(self);
    float c[4];
    // Starts from the present colour, so a component the read does not set keeps its value. The
    // channel itself changes only after the read succeeds.
    std::copy(channel->color(), channel->color() + 4, c);
    if (io->readColor(c, 4) != 0) return -1;
    channel->setColor(c[0], c[1], c[2], c[3]);
    return 0;
}

int readUseBaseColor(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    static_cast<MaterialChannelColor*>(self)->setUseBaseColor(value != 0);
    return 0;
}

ShaderColor* colourShader(const float c[4]) {
    auto* shader = new ShaderColor();
    shader->setColor(c[0], c[1], c[2], c[3]);
    return shader;
}

}  // namespace material_channel_color_detail

using namespace material_channel_color_detail;

MaterialChannelColor::MaterialChannelColor() : MaterialChannel(4) {
    reset();
    const float grey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    defaultLayer_.setRgbShader(colourShader(grey));
    registerBaseCommands();
    registerCommand("color", readColor);
    registerCommand("useBaseColor", readUseBaseColor);
    registerCommand("end", readEnd);
}

NameTable& MaterialChannelColor::commandTable() {
    // One table serves every channel of this kind; it is created on the first call.
    static NameTable table(kCommandTableBuckets);
    return table;
}

int MaterialChannelColor::writeCommands(CommandIO* io) {
    if (io->printLine("color %g %g %g %g\n", static_cast<double>(color_[0]),
                      static_cast<double>(color_[1]), static_cast<double>(color_[2]),
                      static_cast<double>(color_[3])) != 0 ||
        io->printLine("useBaseColor %d\n", useBaseColor_ ? 1 : 0) != 0)
        return -1;
    return MaterialChannel::writeCommands(io);
}

float* MaterialChannelColor::evaluateAtSurface(float out[4], Scene* /*scene*/,
                                               ShadingRecord& record, double time, bool /*lit*/,
                                               int32_t extra1, int32_t extra2) const {
    if (!active_) {
        std::fill(out, out + 4, 0.0f);
        return out;
    }
    // With a base, even the lowest layer is blended by its own style. Without layers the result is
    // the premultiplied base, which for the default colour is 0.8 grey at alpha 1.
    return sampleRecord(out, record, time, useBaseColor_ ? color_ : nullptr, false, extra1, extra2);
}

float* MaterialChannelColor::evaluateAtTexCoord(float out[4], bool scalar, double u, double v,
                                                double time) const {
    if (!active_) {
        std::fill(out, out + 4, 0.0f);
        return out;
    }
    // The base is not passed down here, so the lowest kept layer is taken as it is instead of
    // being blended by its style. At alpha 1 nothing is put behind the result.
    MaterialChannel::evaluateAtTexCoord(out, scalar, u, v, time);
    // Laid over the base colour as premultiplied colour.
    if (useBaseColor_ && out[3] < 1.0f) accumulateBehind(out, color_);
    return out;
}

void MaterialChannelColor::assignFrom(const MaterialChannel& other) {
    assignBase(other);
    const auto& o = static_cast<const MaterialChannelColor&>(other);
    useBaseColor_ = o.useBaseColor_;
    std::copy(o.color_, o.color_ + 4, color_);
}

bool MaterialChannelColor::sameSettings(const MaterialChannel& other) const {
    // The kind is tested before the cast below, which is valid only for a colour channel.
    if (other.kind() != kColor || !sameBaseSettings(other)) return false;
    const auto& o = static_cast<const MaterialChannelColor&>(other);
    for (int i = 0; i < 4; ++i) {
        // Small rounding differences, such as those from writing the colour as text, do not count:
        // 0.8 matches 0.8005 but not 0.802.
        if (!near(color_[i], o.color_[i])) return false;
    }
    return useBaseColor_ == o.useBaseColor_;
}

bool MaterialChannelColor::equals(const MaterialChannel& other) const {
    if (other.kind() != kColor) return false;
    const auto& o = static_cast<const MaterialChannelColor&>(other);
    for (int i = 0; i < 4; ++i) {
        if (!near(color_[i], o.color_[i])) return false;
    }
    return MaterialChannel::equals(other);
}

ShaderBlock& MaterialChannelColor::defaultLayer() {
    // Each call installs a new shader with the present base colour, so a colour shader put on this
    // layer earlier does not outlast the next call.
    defaultLayer_.setRgbShader(colourShader(color_));
    return defaultLayer_;
}

void MaterialChannelColor::reset() {
    // The constructor runs this too, so a new channel starts active, without layers and with an
    // opaque grey base in use.
    MaterialChannel::reset();
    useBaseColor_ = true;
    setColor(0.8f, 0.8f, 0.8f, 1.0f);
}

bool MaterialChannelColor::mayBeTransparent() const {
    if (useBaseColor_) return false;
    // With neither base nor layers, sampleBox yields alpha 0.
    if (layers_.empty()) return true;
    for (const auto& layer : layers_) {
        // One layer with an alpha source is enough, and inactive layers are looked at as well.
        if (layer->alphaShader() != nullptr) return true;
        if (layer->rgbShader() != nullptr && layer->rgbShader()->hasAlpha()) return true;
    }
    return false;
}

void MaterialChannelColor::setColor(float r, float g, float b, float a) {
    color_[0] = r;
    color_[1] = g;
    color_[2] = b;
    color_[3] = a;
}
