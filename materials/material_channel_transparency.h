#pragma once

#include "core/dyn_array.h"
#include "core/vector3.h"
#include "materials/material_channel.h"

// Opacity, refraction and the settings of the transmission rays that material shading casts.
class MaterialChannelTransparency : public MaterialChannel {
  public:
    MaterialChannelTransparency();

    Kind kind() const override { return kTransparency; }
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "MaterialChannelTransparency"; }

    // White when inactive or without an active layer; otherwise the layers' luminance in alpha.
    float* evaluateAtSurface(float out[4], Scene* scene, ShadingRecord& record, double time,
                             bool lit, int32_t extra1, int32_t extra2) const override;
    float* evaluateAtTexCoord(float out[4], bool scalar, double u, double v,
                              double time) const override;
    void assignFrom(const MaterialChannel& other) override;
    bool sameSettings(const MaterialChannel& other) const override;
    bool equals(const MaterialChannel& other) const override;
    void reset() override;
    bool isEmpty() const override {
        return amount <= 0.0 && refraction == 1.0 && MaterialChannel::isEmpty();
    }

    // The amount; every out value may be absent.
    double refractionParameters(double* refractionOut, int* numRaysOut, double* spreadOut,
                                const DynArray<Vector3>** directionsOut) const;

    int numRays() const { return numRays_; }
    double spread() const { return spread_; }
    // Kept to 1..kMaxChannelRays; the sample directions follow.
    void setNumRays(int count);
    void setSpread(double spread);
    const DynArray<Vector3>& sampleDirections() const { return directions_; }

    double amount = 0.0;
    double refraction = 1.0;

  protected:
    MaterialChannel* makeEmpty() const override { return new MaterialChannelTransparency(); }

  private:
    static int readNumRays(CommandIO* io, CommandEnabler* self);
    static int readSpread(CommandIO* io, CommandEnabler* self);

    DynArray<Vector3> directions_{0, 10};
    int numRays_ = 1;
    double spread_ = 0.0;
};
