/*
 * Computes reflections in two parts: a lookup of the layers as an environment map, scaled by
 * amount, and rays traced through the scene, scaled by raytraceAmount. evaluateAtSurface runs the
 * map part first and then combines the traced part with it. A blurred trace draws on directions_,
 * a table derived from numRays_ and spread_. Whatever changes either of these must rebuild the
 * table, as the setters, assignFrom and reset do.
 */
#include "materials/material_channel_reflectivity.h"

#include <algorithm>
#include <cmath>

#include "core/command_io.h"
#include "core/vector2.h"
#include "materials/colour_blend.h"
#include "materials/material_channel_rays.h"
#include "materials/material_channel_readers.h"
#include "materials/material_shading.h"
#include "materials/shaders/shader_color.h"
#include "materials/shading_record.h"

namespace material_channel_reflectivity_detail {

// A position on the environment map, with u running around the Y axis and v from bottom to top.
struct MapCoord {
    double u;
    double v;
};

// The spherical environment-map coordinate of the direction reflected about n as seen from the
// ray origin. The constants are the decimal values as the map was always sampled with.
MapCoord reflectedCoord(const Vector3& origin, const Vector3& p, const Vector3& n) {
    // e points from the surface back to the viewer, so 2(n.e)n - e is the mirrored view direction
    // leaving the surface.
    const Vector3 e = (origin - p).normalized();
    const Vector3 r = (n * (2.0 * Vector3::dot(n, e)) - e).normalized();
    // The angle is measured around Y starting at -Z: r = (0, 0, -1) gives u = 0, (-1, 0, 0) gives
    // 0.25 and (1, 0, 0) gives 0.75. All three have r.y = 0 and so v = 0.5.
    const Vector2 ab = Vector2{-r.z, -r.x}.normalized();
    double angle = std::atan2(ab.y, ab.x);
    if (angle < 0.0) angle += 6.2831854;
    const double u = angle * 0.1591549;
    // Rounding may leave |r.y| a hair above 1.
    const double v = (std::asin(std::clamp(r.y, -1.0, 1.0)) + 1.5707963) * 0.3183098;
    return {u, std::min(v, 1.0)};
}

}  // namespace material_channel_reflectivity_detail

using namespace material_channel_reflectivity_detail;

// reset() comes first so that the ray table exists before anything else uses the channel. The
// default layer then gets a pale blue tint.
MaterialChannelReflectivity::MaterialChannelReflectivity() : MaterialChannel(4) {
    reset();
    auto* tint = new ShaderColor();
    tint->setColor(0.8f, 0.8f, 1.0f, 1.0f);
    defaultLayer_.setRgbShader(tint);
    defaultLayer_.useLumForAlpha = false;
    using C = MaterialChannelReflectivity;
    registerBaseCommands();
    registerCommand("amount", readChannelDouble<C, &C::amount>);
    registerCommand("raytraceAmount", readChannelDouble<C, &C::raytraceAmount>);
    // Ray count and spread are read through the setters, not stored directly, because the
    // direction table must follow them.
    registerCommand("numRays", readChannelRayCount<C>);
    registerCommand("spread", readChannelSpread<C>);
    registerCommand("falloffStart", readChannelDouble<C, &C::falloffStart>);
    registerCommand("falloffEnd", readChannelDouble<C, &C::falloffEnd>);
    registerCommand("end", readEnd);
}

NameTable& MaterialChannelReflectivity::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Stops with -1 at the first print that fails. The direction table is not written, since reading
// numRays and spread rebuilds it.
int MaterialChannelReflectivity::writeCommands(CommandIO* io) {
    if (io->printLine("amount %g\n", amount) != 0 ||
        io->printLine("raytraceAmount %g\n", raytraceAmount) != 0 ||
        io->printLine("numRays %d\n", numRays_) != 0 ||
        io->printLine("spread %g\n", spread_) != 0 ||
        io->printLine("falloffStart %g\n", falloffStart) != 0 ||
        io->printLine("falloffEnd %g\n", falloffEnd) != 0)
        return -1;
    return MaterialChannel::writeCommands(io);
}

// Finds the box on the map that the reflected directions cover, averages the layers over it and
// scales the result by amount. Overwrites out.
void MaterialChannelReflectivity::sampleMap(float out[4], const ShadingRecord& record,
                                            double time) const {
    // Five directions (the four layer samples, then the centre) for a rasterised sample, one for
    // a ray-traced one.
    MapCoord coords[5];
    int count = 0;
    if (record.rayTraced == 0) {
        for (int i = 0; i < 4; ++i)
            coords[count++] =
                reflectedCoord(record.rayOrigin, record.layerPoints[i], record.layerNormals[i]);
    }
    // The centre always goes last, where the code below looks for it. For a ray-traced sample it
    // is the only entry, and the box shrinks to that point.
    coords[count++] = reflectedCoord(record.rayOrigin, record.point, record.normal);

    double umin = coords[0].u, umax = coords[0].u;
    double vmin = coords[0].v, vmax = coords[0].v;
    // The bound i + 1 < count leaves the centre out of the box. With a single entry the loop does
    // not run.
    for (int i = 1; i + 1 < count; ++i) {
        umin = std::min(umin, coords[i].u);
        umax = std::max(umax, coords[i].u);
        vmin = std::min(vmin, coords[i].v);
        vmax = std::max(vmax, coords[i].v);
    }
    // The centre only tells whether the footprint wraps around the map's seam.
    const MapCoord& centre = coords[count - 1];
    // A swapped pair, minimum above maximum, marks a wrap. Corners at u = 0.98 and 0.02 span 0.96,
    // more than half the map, so the range becomes 0.98 up to 1 and on from 0 to 0.02.
    if (centre.u < umin || centre.u > umax || umax - umin > 0.5) std::swap(umin, umax);
    if (centre.v < vmin || centre.v > vmax || vmax - vmin > 0.5) std::swap(vmin, vmax);

    const bool lum = usesLuminanceAlpha();
    if (umin <= umax && vmin <= vmax) {
        sampleBox(out, false, umin, vmin, umax, vmax, time, nullptr, lum, 0, 0, false, false);
    } else {
        // Sampled in two pieces on either side of the seam, weighted by their areas.
        const double uLow = umin > umax ? 0.0 : umin;
        const double vLow = vmin > vmax ? 0.0 : vmin;
        const double uHigh = umin > umax ? 1.0 : umax;
        const double vHigh = vmin > vmax ? 1.0 : vmax;
        float a[4];
        float b[4];
        sampleBox(a, false, uLow, vLow, umax, vmax, time, nullptr, lum, 0, 0, false, false);
        sampleBox(b, false, umin, vmin, uHigh, vHigh, time, nullptr, lum, 0, 0, false, false);
        const double areaA = (umax - uLow) * (vmax - vLow);
        const double areaB = (uHigh - umin) * (vHigh - vmin);
        const double sum = areaA + areaB;
        for (int i = 0; i < 4; ++i) {
            const double mixed = a[i] * areaA + b[i] * areaB;
            // The division turns the area-weighted sum into an average; it is skipped when both
            // areas add up to zero.
            out[i] = static_cast<float>(sum != 0.0 ? mixed / sum : mixed);
        }
    }
    scaleRGBA(out, amount, out);
}

float* MaterialChannelReflectivity::evaluateAtSurface(float out[4], Scene* scene,
                                                      ShadingRecord& record, double time,
                                                      bool /*lit*/, int32_t /*extra1*/,
                                                      int32_t /*extra2*/) const {
    std::fill(out, out + 4, 0.0f);
    // Without tracing and without layers there is nothing to look up, so the result stays
    // transparent black.
    if (!active_ || (amount == 0.0 && raytraceAmount == 0.0) ||
        (raytraceAmount == 0.0 && layers_.empty()))
        return out;
    if (amount > 0.0) sampleMap(out, record, time);
    if (raytraceAmount <= 0.0) return out;

    float ray[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // One ray along the exact mirror direction is enough when there is no cone to spread over.
    if (numRays_ < 2 || spread_ <= 0.0) {
        // The weights 1 and 0 run only the reflection pass, so the index of 1 plays no part.
        // falloffEnd is the maximum distance, and at 0 no fade is applied.
        castSecondaryRays(ray, scene, record, 1.0, 0.0, 1.0, falloffStart, falloffEnd, nullptr,
                          nullptr, nullptr);
    } else {
        // Blurred: the mirror direction spread over a cone by tilting the normal.
        const Matrix4 m = Matrix4::rotationBetween(Vector3{0.0, 1.0, 0.0}, record.normal);
        // The smaller of the two counts keeps the loop inside the direction table.
        const int n = std::min(numRays_, directions_.count());
        // castSecondaryRays takes the normal from the record, so each tilted normal has to be
        // written there. The original is kept aside and put back after the loop, because the
        // record belongs to the caller.
        const Vector3 kept = record.normal;
        for (int i = 0; i < n; ++i) {
            // Tilting the normal by 5 degrees in the plane of incidence turns the mirrored ray by
            // 10, so the reflected cone is wider than the cone of normals.
            record.normal = Matrix4::transformPoint(m, directions_[i]);
            float one[4];
            castSecondaryRays(one, scene, record, 1.0, 0.0, 1.0, falloffStart, falloffEnd, nullptr,
                              nullptr, nullptr);
            for (int k = 0; k < 4; ++k)
                ray[k] += one[k];
        }
        record.normal = kept;
        // Averaging keeps the brightness independent of the number of rays.
        if (n > 0) scaleRGBA(ray, 1.0 / n, ray);
    }
    scaleRGBA(ray, raytraceAmount, ray);
    // The map colour is already in out, so the traced colour is composited with it. With no map
    // part the traced colour is simply copied.
    if (amount > 0.0) {
        compositeOver(ray, out, true, true);
    } else {
        std::copy(ray, ray + 4, out);
    }
    return out;
}

// The count is clamped before the table is built, so numRays_ and the size asked of the table
// agree.
void MaterialChannelReflectivity::setNumRays(int count) {
    numRays_ = clampChannelRays(count);
    coneSampleDirections(directions_, numRays_, spread_);
}

void MaterialChannelReflectivity::setSpread(double spread) {
    spread_ = spread;
    coneSampleDirections(directions_, numRays_, spread_);
}

// The table is rebuilt from the copied count and spread instead of being copied. The cast is
// unchecked, so other must be a reflectivity channel.
void MaterialChannelReflectivity::assignFrom(const MaterialChannel& other) {
    assignBase(other);
    const auto& o = static_cast<const MaterialChannelReflectivity&>(other);
    amount = o.amount;
    raytraceAmount = o.raytraceAmount;
    numRays_ = o.numRays_;
    spread_ = o.spread_;
    falloffStart = o.falloffStart;
    falloffEnd = o.falloffEnd;
    coneSampleDirections(directions_, numRays_, spread_);
}

// Compares exactly. The direction table is left out because it follows from numRays_ and spread_.
bool MaterialChannelReflectivity::sameSettings(const MaterialChannel& other) const {
    if (other.kind() != kReflectivity || !sameBaseSettings(other)) return false;
    const auto& o = static_cast<const MaterialChannelReflectivity&>(other);
    return amount == o.amount && raytraceAmount == o.raytraceAmount && numRays_ == o.numRays_ &&
           spread_ == o.spread_ && falloffStart == o.falloffStart && falloffEnd == o.falloffEnd;
}

// The measured values go through near, but the ray count must match exactly.
bool MaterialChannelReflectivity::equals(const MaterialChannel& other) const {
    if (other.kind() != kReflectivity) return false;
    const auto& o = static_cast<const MaterialChannelReflectivity&>(other);
    return near(amount, o.amount) && near(raytraceAmount, o.raytraceAmount) &&
           numRays_ == o.numRays_ && near(spread_, o.spread_) &&
           near(falloffStart, o.falloffStart) && near(falloffEnd, o.falloffEnd) &&
           MaterialChannel::equals(other);
}

// Traced reflections need no layers, so any non-zero raytraceAmount makes the channel count as
// filled. The layers decide only when the map part alone is on.
bool MaterialChannelReflectivity::isEmpty() const {
    if (raytraceAmount != 0.0) return false;
    if (amount == 0.0) return true;
    return MaterialChannel::isEmpty();
}

void MaterialChannelReflectivity::reset() {
    MaterialChannel::reset();
    amount = 0.0;
    raytraceAmount = 0.0;
    numRays_ = 1;
    spread_ = 0.0;
    falloffStart = 0.0;
    falloffEnd = 0.0;
    // The table must shrink back with the count and spread, or it would still hold the old cone.
    coneSampleDirections(directions_, numRays_, spread_);
}
