/*
 * Declares a channel that adds two public numbers to the layers it inherits. Code outside the
 * class may read and set them directly, because no other state is derived from them.
 */
#pragma once

#include "materials/material_channel.h"

// Highlight brightness and sharpness; its layers scale the highlights of lit samples.
class MaterialChannelSpecular : public MaterialChannel {
  public:
    MaterialChannelSpecular();

    Kind kind() const override { return kSpecular; }
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "MaterialChannelSpecular"; }

    // Transparent black unlit or inactive; white without an active layer.
    float* evaluateAtSurface(float out[4], Scene* scene, ShadingRecord& record, double time,
                             bool lit, int32_t extra1, int32_t extra2) const override;
    float* evaluateAtTexCoord(float out[4], bool scalar, double u, double v,
                              double time) const override;
    void assignFrom(const MaterialChannel& other) override;
    bool sameSettings(const MaterialChannel& other) const override;
    bool equals(const MaterialChannel& other) const override;
    void reset() override;
    // Zero brightness makes the channel empty whatever its layers hold. The test is exact, so a
    // tiny non-zero value still leaves the decision to the base class.
    bool isEmpty() const override { return brightness == 0.0 || MaterialChannel::isEmpty(); }

    // Plain fields without range checks: the keyword reader stores whatever number it reads.
    double brightness = 0.2;
    double sharpness = 80.0;

  protected:
    MaterialChannel* makeEmpty() const override { return new MaterialChannelSpecular(); }
};
