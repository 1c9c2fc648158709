#pragma once

#include "core/vector3.h"
#include "materials/material_channel.h"

// Normal perturbation by finite differences of the layers' grey values.
class MaterialChannelBump : public MaterialChannel {
  public:
    MaterialChannelBump();

    Kind kind() const override { return kBump; }
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "MaterialChannelBump"; }

    // Perturbs the record's normal (and its layer normals when its needs word asks for them) and
    // returns the centre value; nothing happens inactive, at amount 0 or without layers.
    float* evaluateAtSurface(float out[4], Scene* scene, ShadingRecord& record, double time,
                             bool lit, int32_t extra1, int32_t extra2) const override;
    // The footprint form: perturbs the given normal by the differences over the record's mapped
    // footprint (the active switch is not tested).
    void perturbNormal(Scene* scene, const ShadingRecord& record, double time,
                       Vector3& normal) const;
    void assignFrom(const MaterialChannel& other) override;
    bool sameSettings(const MaterialChannel& other) const override;
    bool equals(const MaterialChannel& other) const override;
    void reset() override;
    bool isEmpty() const override { return amount == 0.0 || MaterialChannel::isEmpty(); }

    double amount = 0.0;

  protected:
    MaterialChannel* makeEmpty() const override { return new MaterialChannelBump(); }
};
