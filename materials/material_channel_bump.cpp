/*
 * Tilts shading normals by the slope of the layers' luminance, read as a height. Both evaluation
 * paths take the height at the centre and one step back in u and in v through sampleBox, then hand
 * the scaled differences to perturbed. evaluateAtSurface changes the record's normals in place,
 * while perturbNormal changes only the vector it is given.
 */
#include "materials/material_channel_bump.h"

#include <algorithm>

#include "core/command_io.h"
#include "materials/material_channel_readers.h"
#include "materials/shaders/shader_color.h"
#include "materials/shading_record.h"

namespace material_channel_bump_detail {

// The finite-difference step in texture space (a single-precision constant).
constexpr double kStep = static_cast<double>(0.002f);

// Leans n away from rising height. With n = (0, 0, 1), u = (1, 0, 0), v = (0, 1, 0), ku = 0.1 and
// kv = 0 the sum is (-0.1, 0, 1) before normalising.
Vector3 perturbed(const Vector3& n, const Vector3& u, const Vector3& v, double ku, double kv) {
    return (n + Vector3::cross(n, v) * ku - Vector3::cross(n, u) * kv).normalized();
}

}  // namespace material_channel_bump_detail

using namespace material_channel_bump_detail;

MaterialChannelBump::MaterialChannelBump() : MaterialChannel(1) {
    reset();
    auto* clear = new ShaderColor();
    clear->setColor(0.0f, 0.0f, 0.0f, 0.0f);
    defaultLayer_.setRgbShader(clear);
    registerBaseCommands();
    registerCommand("amount", readChannelDouble<MaterialChannelBump, &MaterialChannelBump::amount>);
    registerCommand("end", readEnd);
}

NameTable& MaterialChannelBump::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int MaterialChannelBump::writeCommands(CommandIO* io) {
    if (io->printLine("amount %g\n", amount) != 0) return -1;
    return MaterialChannel::writeCommands(io);
}

float* MaterialChannelBump::evaluateAtSurface(float out[4], Scene* /*scene*/, ShadingRecord& record,
                                              double time, bool /*lit*/, int32_t /*extra1*/,
                                              int32_t /*extra2*/) const {
    if (!active_ || amount == 0.0 || layers_.empty()) {
        std::fill(out, out + 4, 0.0f);
        return out;
    }
    const double u = record.ua;
    const double v = record.va;
    float sample[4];
    // Scalar sampling leaves the luminance in component 3. It is read out at once, so the next
    // call can reuse the array.
    const double hu = sampleBox(sample, true, u - kStep, v, u - kStep, v, time, nullptr, false, 0,
                                0, false, false)[3];
    const double hv = sampleBox(sample, true, u, v - kStep, u, v - kStep, time, nullptr, false, 0,
                                0, false, false)[3];
    sampleBox(out, true, u, v, u, v, time, nullptr, false, 0, 0, false, false);
    // At amount 0.5, a centre height of 0.52 against 0.50 gives du = 0.3, and with k = 1.5 the
    // tilt factor is 0.45.
    const double du = (out[3] - hu) * 15.0;
    const double dv = (out[3] - hv) * 15.0;
    const double k = 3.0 * amount;
    record.normal = perturbed(record.normal, record.surfaceU, record.surfaceV, k * du, k * dv);
    // The layer normals reuse the differences already found, so they cost no further samples.
    if ((record.needs & kNeedLayerNormals) != 0) {
        for (Vector3& n : record.layerNormals)
            n = perturbed(n, record.surfaceU, record.surfaceV, k * du, k * dv);
    }
    return out;
}

void MaterialChannelBump::perturbNormal(Scene* /*scene*/, const ShadingRecord& record, double time,
                                        Vector3& normal) const {
    // An inactive channel passes this test, but sampleBox then gives zero for all three heights
    // and the normal is merely normalised.
    if (amount == 0.0 || layers_.empty()) return;
    // The footprint's extent, in single precision; a point footprint steps by 0.001.
    float wu = static_cast<float>(record.ub - record.ua);
    float wv = static_cast<float>(record.vb - record.va);
    if (wu == 0.0f) wu = 0.001f;
    if (wv == 0.0f) wv = 0.001f;
    float sample[4];
    // The neighbour is the whole footprint moved back by its own extent: a box from 0.5 to 0.75 is
    // compared with 0.25 to 0.5. The differences are not multiplied by 15 as in evaluateAtSurface.
    const double hu = sampleBox(sample, true, record.ua - wu, record.va, record.ub - wu, record.vb,
                                time, nullptr, false, 0, 0, false, false)[3];
    const double hv = sampleBox(sample, true, record.ua, record.va - wv, record.ub, record.vb - wv,
                                time, nullptr, false, 0, 0, false, false)[3];
    const double h = sampleBox(sample, true, record.ua, record.va, record.ub, record.vb, time,
                               nullptr, false, 0, 0, false, false)[3];
    const double k = 3.0 * amount;
    normal = perturbed(normal, record.surfaceU, record.surfaceV, k * (h - hu), k * (h - hv));
}

void MaterialChannelBump::assignFrom(const MaterialChannel& other) {
    assignBase(other);
    amount = static_cast<const MaterialChannelBump&>(other).amount;
}

bool MaterialChannelBump::sameSettings(const MaterialChannel& other) const {
    return other.kind() == kBump && sameBaseSettings(other) &&
           amount == static_cast<const MaterialChannelBump&>(other).amount;
}

bool MaterialChannelBump::equals(const MaterialChannel& other) const {
    // The kind test must come first, because the cast is valid only for a bump channel.
    return other.kind() == kBump &&
           near(amount, static_cast<const MaterialChannelBump&>(other).amount) &&
           MaterialChannel::equals(other);
}

void MaterialChannelBump::reset() {
    MaterialChannel::reset();
    // The base reset leaves this field alone; the value 1 makes sampleRecord ask for a single
    // luminance.
    components_ = 1;
    amount = 0.0;
}
