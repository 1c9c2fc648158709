#pragma once

#include "materials/material_channel.h"

// The base colour of a material: its layers composited over `color` when `useBaseColor` is on.
class MaterialChannelColor : public MaterialChannel {
  public:
    MaterialChannelColor();

    Kind kind() const override { return kColor; }
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "MaterialChannelColor"; }

    float* evaluateAtSurface(float out[4], Scene* scene, ShadingRecord& record, double time,
                             bool lit, int32_t extra1, int32_t extra2) const override;
    float* evaluateAtTexCoord(float out[4], bool scalar, double u, double v,
                              double time) const override;
    void assignFrom(const MaterialChannel& other) override;
    bool sameSettings(const MaterialChannel& other) const override;
    bool equals(const MaterialChannel& other) const override;
    // The scratch layer gets a fresh colour shader of the current colour first.
    ShaderBlock& defaultLayer() override;
    bool usesBaseColor() const override { return useBaseColor_; }
    void reset() override;
    // A colour channel is never empty.
    bool isEmpty() const override { return false; }

    // Whether the channel can yield an alpha below 1: never over the base colour; always without
    // layers; otherwise when a layer has an alpha shader or a colour shader with transparency.
    bool mayBeTransparent() const;

    const float* color() const { return color_; }
    void setColor(float r, float g, float b, float a);
    bool useBaseColor() const { return useBaseColor_; }
    void setUseBaseColor(bool on) { useBaseColor_ = on; }

  protected:
    MaterialChannel* makeEmpty() const override { return new MaterialChannelColor(); }

  private:
    bool useBaseColor_ = true;
    float color_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
