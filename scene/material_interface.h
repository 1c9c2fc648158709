#pragma once

#include <cstdint>

// What the scene, its image relinking and the preview scenes ask of a material, which the
// materials library builds (MaterialX, which answers every operation). setMaterialStyle is
// required of every material; the other bodies are the safe answers of a material kind that has
// no maps or shaders.
class MaterialInterface {
  public:
    virtual ~MaterialInterface() = default;

    // The material's style field (1 ABSOLUTE ...).
    virtual void setMaterialStyle(int32_t style) = 0;

    // Optional: points the material's maps at the scene's image files again (default: nothing).
    virtual void remapMedia() {}
    // Optional: marks the material's maps as changed (default: nothing).
    virtual void markMapsChanged(bool /*flag*/) {}
    // Optional: whether a shader of the material reads the image cache (default: false).
    virtual bool usesImageCache() const { return false; }
    // Optional: the material's per-shader query (default: false).
    virtual bool matches(int /*value*/) const { return false; }
    // Optional: turns the material into the preview background or environment (default: the
    // material stays as it is).
    virtual void makePreviewBackground() {}
    virtual void makePreviewEnvironment() {}
    // Optional: forgets the images the material's maps have loaded (default: nothing).
    virtual void forgetImageLinks() {}

  protected:
    MaterialInterface() = default;
    MaterialInterface(const MaterialInterface&) = default;
    MaterialInterface& operator=(const MaterialInterface&) = default;
};
