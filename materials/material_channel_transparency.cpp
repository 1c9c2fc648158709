/*
 * Holds how much a material lets through and how the light bends, and supplies a layer colour that
 * varies this over the surface. The lookups return only the layer colour; the amount, the index
 * and the ray directions are handed out by refractionParameters, and no rays are cast here.
 * directions_ is derived from numRays_ and spread_, so every method that changes one of these
 * rebuilds it.
 */
#include "materials/material_channel_transparency.h"

#include <algorithm>

#include "core/command_io.h"
#include "materials/material_channel_readers.h"
#include "materials/shaders/shader_color.h"

// Built with 1 component, which reset() sets again. The default layer gets a white shader.
MaterialChannelTransparency::MaterialChannelTransparency() : MaterialChannel(1) {
    reset();
    auto* white = new ShaderColor();
    white->setColor(1.0f, 1.0f, 1.0f, 1.0f);
    defaultLayer_.setRgbShader(white);
    registerBaseCommands();
    registerCommand(
        "amount",
        readChannelDouble<MaterialChannelTransparency, &MaterialChannelTransparency::amount>);
    registerCommand(
        "refraction",
        readChannelDouble<MaterialChannelTransparency, &MaterialChannelTransparency::refraction>);
    // These two readers call the setters, which keep the direction table in step. amount and
    // refraction are stored directly because nothing depends on them.
    registerCommand("numRays", readChannelRayCount<MaterialChannelTransparency>);
    registerCommand("spread", readChannelSpread<MaterialChannelTransparency>);
    registerCommand("end", readEnd);
}

NameTable& MaterialChannelTransparency::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Prints the channel's own values before the base class's part, and gives up with -1 at the first
// failure.
int MaterialChannelTransparency::writeCommands(CommandIO* io) {
    if (io->printLine("amount %g\n", amount) != 0 ||
        io->printLine("refraction %g\n", refraction) != 0 ||
        io->printLine("numRays %d\n", numRays_) != 0 || io->printLine("spread %g\n", spread_) != 0)
        return -1;
    return MaterialChannel::writeCommands(io);
}

float* MaterialChannelTransparency::evaluateAtSurface(float out[4], Scene* /*scene*/,
                                                      ShadingRecord& record, double time,
                                                      bool /*lit*/, int32_t /*extra1*/,
                                                      int32_t /*extra2*/) const {
    // White is the neutral result here: without an active layer the surface has no variation.
    // amount is not applied, so a caller has to fetch it separately.
    if (!active_ || activeLayerCount() == 0) {
        std::fill(out, out + 4, 1.0f);
        return out;
    }
    return sampleRecord(out, record, time, nullptr, false, 0, 0);
}

float* MaterialChannelTransparency::evaluateAtTexCoord(float out[4], bool scalar, double u,
                                                       double v, double time) const {
    if (!active_ || activeLayerCount() == 0) {
        std::fill(out, out + 4, 1.0f);
        return out;
    }
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Both corners of the box are the same point, so a single position on the layers is sampled.
    return sampleBox(out, scalar, u, v, u, v, time, clear, false, 0, 0, false, true);
}

// Returns the amount and fills in whichever outputs the caller asks for; a null pointer skips that
// output.
double MaterialChannelTransparency::refractionParameters(
    double* refractionOut, int* numRaysOut, double* spreadOut,
    const DynArray<Vector3>** directionsOut) const {
    if (refractionOut != nullptr) *refractionOut = refraction;
    if (numRaysOut != nullptr) *numRaysOut = numRays_;
    if (spreadOut != nullptr) *spreadOut = spread_;
    // Hands out a pointer to the channel's own table, not a copy. It must not outlive the channel,
    // and the contents change when the count or spread is set.
    if (directionsOut != nullptr) *directionsOut = &directions_;
    return amount;
}

// The clamp comes before the rebuild, so the table is never asked for more than kMaxChannelRays
// directions.
void MaterialChannelTransparency::setNumRays(int count) {
    numRays_ = clampChannelRays(count);
    coneSampleDirections(directions_, numRays_, spread_);
}

void MaterialChannelTransparency::setSpread(double spread) {
    spread_ = spread;
    coneSampleDirections(directions_, numRays_, spread_);
}

// Copies the settings and recomputes the table from them. The count needs no clamp, since the
// source channel already keeps it in range. The source must be a transparency channel, as the cast
// does not check.
void MaterialChannelTransparency::assignFrom(const MaterialChannel& other) {
    assignBase(other);
    const auto& o = static_cast<const MaterialChannelTransparency&>(other);
    amount = o.amount;
    refraction = o.refraction;
    numRays_ = o.numRays_;
    spread_ = o.spread_;
    coneSampleDirections(directions_, numRays_, spread_);
}

// An exact match of the base settings and the four values. Testing the kind first makes the cast
// valid.
bool MaterialChannelTransparency::sameSettings(const MaterialChannel& other) const {
    if (other.kind() != kTransparency || !sameBaseSettings(other)) return false;
    const auto& o = static_cast<const MaterialChannelTransparency&>(other);
    return amount == o.amount && refraction == o.refraction && numRays_ == o.numRays_ &&
           spread_ == o.spread_;
}

// Looser than sameSettings: all but the ray count are compared through near.
bool MaterialChannelTransparency::equals(const MaterialChannel& other) const {
    if (other.kind() != kTransparency) return false;
    const auto& o = static_cast<const MaterialChannelTransparency&>(other);
    return near(amount, o.amount) && near(refraction, o.refraction) && numRays_ == o.numRays_ &&
           near(spread_, o.spread_) && MaterialChannel::equals(other);
}

void MaterialChannelTransparency::reset() {
    MaterialChannel::reset();
    // Set after the base reset, so the channel has one component whatever the base class leaves
    // there.
    components_ = 1;
    amount = 0.0;
    // An index of 1 means no bending, so light passes straight through until another value is set.
    refraction = 1.0;
    numRays_ = 1;
    spread_ = 0.0;
    coneSampleDirections(directions_, numRays_, spread_);
}
