/*
 * Supplies the highlight channel's keywords, its colour lookups, and its copying, comparing and
 * resetting. The keyword readers store straight into brightness and sharpness, and writeCommands
 * prints the same two keywords before handing over to the base class. Neither number enters the
 * lookups: these return only the layers' colour or a constant.
 */
#include "materials/material_channel_highlight.h"

#include <algorithm>

#include "core/command_io.h"
#include "materials/material_channel_readers.h"
#include "materials/shaders/shader_color.h"

// During construction the call to reset() runs this class's version, so the numbers have their
// defaults before the default layer gets its white shader.
MaterialChannelSpecular::MaterialChannelSpecular() : MaterialChannel(4) {
    reset();
    auto* white = new ShaderColor();
    white->setColor(1.0f, 1.0f, 1.0f, 1.0f);
    defaultLayer_.setRgbShader(white);
    defaultLayer_.useLumForAlpha = false;
    registerBaseCommands();
    registerCommand(
        "brightness",
        readChannelDouble<MaterialChannelSpecular, &MaterialChannelSpecular::brightness>);
    registerCommand(
        "sharpness",
        readChannelDouble<MaterialChannelSpecular, &MaterialChannelSpecular::sharpness>);
    registerCommand("end", readEnd);
}

// The static table is built at the first call and shared by every instance of this class.
NameTable& MaterialChannelSpecular::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Writes the channel's own settings first. The first failed print ends the chain with -1, and the
// base part is then not written.
int MaterialChannelSpecular::writeCommands(CommandIO* io) {
    if (io->printLine("brightness %g\n", brightness) != 0 ||
        io->printLine("sharpness %g\n", sharpness) != 0)
        return -1;
    return MaterialChannel::writeCommands(io);
}

float* MaterialChannelSpecular::evaluateAtSurface(float out[4], Scene* /*scene*/,
                                                  ShadingRecord& record, double time, bool lit,
                                                  int32_t /*extra1*/, int32_t /*extra2*/) const {
    if (!active_ || !lit) {
        std::fill(out, out + 4, 0.0f);
        return out;
    }
    if (activeLayerCount() == 0) {
        std::fill(out, out + 4, 1.0f);
        return out;
    }
    return sampleRecord(out, record, time, nullptr, false, 0, 0);
}

float* MaterialChannelSpecular::evaluateAtTexCoord(float out[4], bool scalar, double u, double v,
                                                   double time) const {
    // No lit flag reaches this lookup, and an inactive channel gives white here, where
    // evaluateAtSurface gives transparent black.
    if (!active_ || activeLayerCount() == 0) {
        std::fill(out, out + 4, 1.0f);
        return out;
    }
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The same u and v serve as both corners, so the box shrinks to a single point.
    return sampleBox(out, scalar, u, v, u, v, time, clear, false, 0, 0, false, true);
}

void MaterialChannelSpecular::assignFrom(const MaterialChannel& other) {
    assignBase(other);
    // The cast is unchecked: the caller must pass a channel of this same kind.
    const auto& o = static_cast<const MaterialChannelSpecular&>(other);
    brightness = o.brightness;
    sharpness = o.sharpness;
}

bool MaterialChannelSpecular::sameSettings(const MaterialChannel& other) const {
    // The kind test has to come before the cast below. Values are compared exactly here, while
    // equals goes through near.
    if (other.kind() != kSpecular || !sameBaseSettings(other)) return false;
    const auto& o = static_cast<const MaterialChannelSpecular&>(other);
    return brightness == o.brightness && sharpness == o.sharpness;
}

bool MaterialChannelSpecular::equals(const MaterialChannel& other) const {
    if (other.kind() != kSpecular) return false;
    const auto& o = static_cast<const MaterialChannelSpecular&>(other);
    return near(brightness, o.brightness) && near(sharpness, o.sharpness) &&
           MaterialChannel::equals(other);
}

void MaterialChannelSpecular::reset() {
    MaterialChannel::reset();
    // These defaults repeat the member initialisers in the header, so change both together.
    brightness = 0.2;
    sharpness = 80.0;
}
