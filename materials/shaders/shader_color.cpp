/*
 * Gives a tile one flat colour and keeps a brightness value derived from it. The colour arrives
 * from the constructor, a "color" command, another shader or the colour dialog, and apart from
 * copy construction each of these goes through setColor, which refreshes the cached luminance.
 * Evaluation then just reads the two stored values, so it needs neither footprint nor time. The
 * dialog's custom colours are shared by all instances for as long as the program runs.
 */
#include "materials/shaders/shader_color.h"

#include <cmath>
#include <cstdint>

#include "core/command_io.h"

namespace shader_color_detail {

// Starting from the current colour means a component the read leaves alone keeps its value.
// Nothing is stored when the read fails.
int readColor(CommandIO* io, CommandEnabler* object) {
    auto* shader = static_cast<ShaderColor*>(object);
    float c[4] = {shader->color()[0], shader->color()[1], shader->color()[2], shader->color()[3]};
    if (io->readColor(c, 4) != 0) return -1;
    shader->setColor(c[0], c[1], c[2], c[3]);
    return 0;
}

// The custom colours of the colour dialog, kept while the program runs.
uint8_t customColors[16][3] = {};

}  // namespace shader_color_detail

ShaderColor::ShaderColor() {
    kind_ = kColor;
    setColor(0.8f, 0.8f, 0.8f, 1.0f);
    // The static's initialiser runs once, with the first shader built, so the commands are
    // registered a single time for the class.
    static const bool registered = [this] {
        registerShaderCommands();
        registerCommand("color", shader_color_detail::readColor);
        return true;
    }();
    (void)registered;
}

ShaderColor::ShaderColor(const ShaderColor& other) : Shader(other), luminance_(other.luminance_) {
    for (int k = 0; k < 4; ++k)
        color_[k] = other.color_[k];
}

NameTable& ShaderColor::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int ShaderColor::writeCommands(CommandIO* io) {
    if (Shader::writeCommands(io) != 0) return -1;
    return io->printLine("color %g %g %g %g\n", static_cast<double>(color_[0]),
                         static_cast<double>(color_[1]), static_cast<double>(color_[2]),
                         static_cast<double>(color_[3]));
}

// A shader of another class passes on just its base part, and the colour here stays as it was.
void ShaderColor::assign(const Shader& other) {
    Shader::assign(other);
    if (const auto* c = dynamic_cast<const ShaderColor*>(&other)) {
        setColor(c->color_[0], c->color_[1], c->color_[2], c->color_[3]);
    }
}

bool ShaderColor::equals(const Shader& other) const {
    return sameKey(other);
}

bool ShaderColor::sameKey(const Shader& other) const {
    if (!sameTransform(other)) return false;
    const auto* c = dynamic_cast<const ShaderColor*>(&other);
    return c != nullptr && colorsNearlyEqual(color_, c->color_);
}

void ShaderColor::setColor(float r, float g, float b, float a) {
    color_[0] = r;
    color_[1] = g;
    color_[2] = b;
    color_[3] = a;
    luminance_ = shaderLuminance(color_);
}

float* ShaderColor::evaluate(float* out, bool grey, double, double, double, double, double, bool,
                             int32_t, int32_t) const {
    // Grey output is the cached luminance and always opaque, whatever the stored alpha.
    if (grey) {
        const auto g = static_cast<float>(luminance_);
        out[0] = g;
        out[1] = g;
        out[2] = g;
        out[3] = 1.0f;
    } else {
        for (int k = 0; k < 4; ++k)
            out[k] = color_[k];
    }
    return out;
}

void ShaderColor::textureSize(int& width, int& height) const {
    width = 8;
    height = 8;
}

bool ShaderColor::edit(vlWindow*, int, bool, bool) {
    ShaderEditorHooks& hooks = shaderEditorHooks();
    if (!hooks.pickColor) return false;
    uint8_t rgb[3];
    for (int k = 0; k < 3; ++k) {
        // The dialog works on 8 bits: the high byte of the 16-bit channel. Clamped first, so
        // that a colour outside 0..1 from a file gives the nearest byte.
        const float c = color_[k] < 0.0f ? 0.0f : (color_[k] > 1.0f ? 1.0f : color_[k]);
        const auto word = static_cast<uint32_t>(std::lround(static_cast<double>(c) * 65535.0));
        // Keeping the high byte maps 0.8 to 52428 and then 204, and 204 / 255 gives 0.8 again on
        // the way back.
        rgb[k] = static_cast<uint8_t>(word >> 8);
    }
    if (hooks.pickColor(rgb, shader_color_detail::customColors) != EditorResult::accepted) {
        return false;
    }
    // 255 is full intensity.
    setColor(static_cast<float>(rgb[0]) / 255.0f, static_cast<float>(rgb[1]) / 255.0f,
             static_cast<float>(rgb[2]) / 255.0f, 1.0f);
    return true;
}
