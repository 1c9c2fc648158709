#pragma once

#include <string>

#include "materials/shaders/shader.h"

class ImageMedia;

// Samples one of the image cache's numbered external images ("|ExtMap" and the layer index), or
// the shared proxy picture while that image is absent. Its kind is 8 plus the layer index, so
// layer maps of different layers never compare equal.
class ShaderLayerMap : public Shader {
  public:
    // The index the flag image uses.
    static constexpr int kFlagLayer = 1000;

    // Loads the shared proxy picture when it is not loaded yet (main thread).
    ShaderLayerMap();
    ShaderLayerMap(const ShaderLayerMap& other);
    ~ShaderLayerMap() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ShaderLayerMap"; }

    void assign(const Shader& other) override;
    bool equals(const Shader& other) const override;
    Shader* clone() const override { return new ShaderLayerMap(*this); }
    const char* typeName() const override { return typeName_.c_str(); }
    const char* displayName() const override { return displayName_.c_str(); }
    std::string hint() const override { return "Layer Map"; }
    // Kind 8, both names "Layer Map", layer -1.
    void setDefaults() override;
    bool hasEditor() const override { return false; }
    bool hasAlpha() const override { return true; }
    float* evaluate(float* out, bool grey, double x0, double y0, double x1, double y1, double time,
                    bool pointSample, int32_t ctxA, int32_t ctxB) const override;
    // The size of the layer's loaded image, or of the proxy picture.
    void textureSize(int& width, int& height) const override;
    bool isLayerMap() const override { return true; }
    bool usesLayer(int index) const override { return index == layerIndex_; }
    // Main thread: builds the summed-area table of the layer's image before sampling starts.
    void relinkMedia(Scene* scene) override;

    // Base comparison and the same layer.
    bool sameKey(const Shader& other) const { return equals(other); }
    void setKey(int layerIndex) { setLayerIndex(layerIndex); }

    int layerIndex() const { return layerIndex_; }
    // The layer, the kind and both names ("Layer Map N"; "Layer N", or "Flag Img" for 1000).
    void setLayerIndex(int index);
    // Grey samples take the luminance (else the alpha); not saved.
    bool greyFromLuminance() const { return greyFromLuminance_; }
    void setGreyFromLuminance(bool on) { greyFromLuminance_ = on; }

  private:
    std::string displayName_ = "Layer Map";
    std::string typeName_ = "Layer Map";
    int layerIndex_ = -1;
    bool greyFromLuminance_ = true;
};
