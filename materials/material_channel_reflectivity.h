#pragma once

#include "core/dyn_array.h"
#include "core/vector3.h"
#include "materials/material_channel.h"

// Reflections: the layers as a spherical environment map looked up by the reflected direction,
// plus reflections traced through the scene (blurred over a cone when numRays and spread ask).
class MaterialChannelReflectivity : public MaterialChannel {
  public:
    MaterialChannelReflectivity();

    Kind kind() const override { return kReflectivity; }
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "MaterialChannelReflectivity"; }

    // The record's normal is changed while blurred rays are cast and restored before returning.
    float* evaluateAtSurface(float out[4], Scene* scene, ShadingRecord& record, double time,
                             bool lit, int32_t extra1, int32_t extra2) const override;
    void assignFrom(const MaterialChannel& other) override;
    bool sameSettings(const MaterialChannel& other) const override;
    bool equals(const MaterialChannel& other) const override;
    bool usesLuminanceAlpha() const override { return true; }
    void reset() override;
    bool isEmpty() const override;

    int numRays() const { return numRays_; }
    double spread() const { return spread_; }
    // Kept to 1..kMaxChannelRays; the sample directions follow.
    void setNumRays(int count);
    void setSpread(double spread);
    const DynArray<Vector3>& sampleDirections() const { return directions_; }

    double amount = 0.0;
    double raytraceAmount = 0.0;
    double falloffStart = 0.0;
    double falloffEnd = 0.0;

  protected:
    MaterialChannel* makeEmpty() const override { return new MaterialChannelReflectivity(); }

  private:
    static int readNumRays(CommandIO* io, CommandEnabler* self);
    static int readSpread(CommandIO* io, CommandEnabler* self);
    // The environment-map part over the footprint of the reflected directions.
    void sampleMap(float out[4], const ShadingRecord& record, double time) const;

    DynArray<Vector3> directions_{0, 10};
    int numRays_ = 1;
    double spread_ = 0.0;
};
