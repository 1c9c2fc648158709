/*
 * Colours a tile from an embedded gradient unit. Evaluation reduces the footprint to one point,
 * maps that point to the unit's coordinates according to the gradient type, and lets the unit
 * produce the RGBA. Reading, writing, copying and resetting are passed on to the same unit, which
 * the shader owns by value.
 */
#include "materials/shaders/shader_gradient.h"

#include <cstring>

#include "core/command_io.h"

namespace shader_gradient_detail {

// Accepts just the class name "GradientUnit" and pushes the shader's own unit, so no object is
// created and the shader must outlive the reading of that block.
int readBegin(CommandIO* io, CommandEnabler* object) {
    char name[64];
    if (io->readToken(name, static_cast<int>(sizeof name)) != 0) return -1;
    if (std::strcmp(name, "GradientUnit") != 0)
        return io->failWith(CommandMessage::unknownClass, name);
    io->pushObject(&static_cast<ShaderGradient*>(object)->gradientUnit());
    return 0;
}

// The footprint's coordinate on one axis: a footprint reaching across an edge of the tile takes
// the edge.
double edgeCoordinate(double a0, double a1) {
    // A footprint from -0.01 to 0.02 gives 0, one from 0.98 to 1.03 gives 1, and one inside the
    // tile gives its a0 end, not its middle.
    if (a0 < 0.0 && 0.0 < a1) return 0.0;
    if (a0 < 1.0 && 1.0 < a1) return 1.0;
    return a0;
}

}  // namespace shader_gradient_detail

ShaderGradient::ShaderGradient() {
    kind_ = kGradient;
    static const bool registered = [this] {
        registerShaderCommands();
        registerCommand("begin", shader_gradient_detail::readBegin);
        return true;
    }();
    (void)registered;
}

ShaderGradient::ShaderGradient(const ShaderGradient& other) : Shader(other), unit_(other.unit_) {}

NameTable& ShaderGradient::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int ShaderGradient::writeCommands(CommandIO* io) {
    if (Shader::writeCommands(io) != 0) return -1;
    return unit_.writeObject(io);
}

void ShaderGradient::assign(const Shader& other) {
    Shader::assign(other);
    if (const auto* g = dynamic_cast<const ShaderGradient*>(&other)) {
        unit_.assign(g->unit_);
        unit_.name = g->unit_.name;
    }
}

void ShaderGradient::setDefaults() {
    // The defaults come from a freshly constructed unit, so they are defined in one place.
    const GradientUnit fresh;
    unit_.assign(fresh);
    unit_.name = fresh.name;
}

float* ShaderGradient::evaluate(float* out, bool grey, double x0, double y0, double x1, double y1,
                                double, bool, int32_t, int32_t) const {
    const double x = shader_gradient_detail::edgeCoordinate(x0, x1);
    const double y = shader_gradient_detail::edgeCoordinate(y0, y1);
    const int type = unit_.gradient().type;
    if (type == Gradient::linear) {
        unit_.samplePoint(y, x, out);
    } else if (type == Gradient::triangle) {
        // The tile centre (0.5, 0.5) becomes (0, 0) and the edges become -1 and 1.
        unit_.samplePoint(1.0 - 2.0 * x, 1.0 - 2.0 * y, out);
    } else {
        unit_.samplePoint(1.0 - 2.0 * x, 2.0 * y - 1.0, out);
    }
    if (grey) {
        // A gradient with transparency gives its alpha as the grey value, any other its luminance.
        // The value is taken before out is overwritten.
        const float g = unit_.gradient().hasTransparency() ? out[3] : shaderLuminance(out);
        out[0] = g;
        out[1] = g;
        out[2] = g;
        out[3] = 1.0f;
    }
    return out;
}

bool ShaderGradient::edit(vlWindow*, int, bool flagA, bool) {
    ShaderEditorHooks& hooks = shaderEditorHooks();
    if (!hooks.gradientEditor) return false;
    return hooks.gradientEditor(*this, flagA) == EditorResult::accepted;
}
