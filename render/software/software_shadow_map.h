#pragma once

#include <memory>
#include <vector>

#include "core/matrix4.h"
#include "render/software/fragment_rasterizer.h"
#include "scene/light_services.h"

class Light;
class Scene;
struct ShadingContext;

// The depth image of one directional or spot light for one frame: the light's shadow camera,
// the world-to-light matrix, the light-space extent, a normalised filter and per pixel the depth
// between the first surface seen from the light and the next one behind it (0 for none) with
// the share of light the surfaces in front let through. Rows are not flipped: row 0 is the
// bottom. Written by one frame's shadow pass, then only read.
class SoftwareShadowMap : public ShadowMap {
  public:
    // The image of size width x height (at least 1 each), the shadow camera fitted around the
    // scene's renderable objects as the light sees them, and the filter of the light's softness
    // k: 2k - 1 taps across (k, less one when even, with oddSoftness), at most maxFilterSize
    // when that is not negative, at least 1. A point or ambient light gets an image only.
    SoftwareShadowMap(Light& light, int width, int height, int maxFilterSize, bool oddSoftness);

    Matrix4 viewMatrix() const override { return lightMatrix_; }
    // Left, bottom, near, right, top, far.
    void bounds(double out[6]) const override;
    double focalFactor() const override { return lensFactor_; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    double lookup(int x, int y, double depth) const override;

    bool directional() const { return directional_; }
    double coneAngle() const { return coneAngle_; }
    const RasterCamera& camera() const { return camera_; }
    int filterSize() const { return filterSize_; }
    double filterScale() const { return filterScale_; }
    const std::vector<float>& filter() const { return filter_; }
    // x min, x max, y min, y max of what was drawn, in pixels.
    const double* pixelBounds() const { return pixelBounds_; }
    void setPixelBounds(const double bounds[4]);

    void setPixel(int x, int y, float depth, float alpha);
    float depthAt(int x, int y) const { return depth_[index(x, y)]; }
    float alphaAt(int x, int y) const { return alpha_[index(x, y)]; }
    bool hasTransparentPixels() const { return hasTransparentPixels_; }
    void setHasTransparentPixels(bool on) { hasTransparentPixels_ = on; }
    // Smallest and largest depth written.
    double depthMin = 1e6;
    double depthMax = 0.0;

  private:
    size_t index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }

    int width_ = 1;
    int height_ = 1;
    std::vector<float> depth_;
    std::vector<float> alpha_;
    bool hasTransparentPixels_ = false;
    bool directional_ = false;
    double coneAngle_ = 0.0;
    double lensFactor_ = 1.0;
    double pixelBounds_[4] = {1e20, -1e20, 1e20, -1e20};
    RasterCamera camera_;
    Matrix4 lightMatrix_ = Matrix4::identity();
    double box_[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    double filterScale_ = 1.0;
    double outsideValue_ = 0.0;
    int filterHalf_ = 0;
    int filterSize_ = 1;
    std::vector<float> filter_;
};

// The shading inputs of the shadow pass.
struct ShadowPassSettings {
    int size = 1024;            // pixels across and up, clamped to 16..8192
    bool transparency = false;  // surfaces in front let light through by their alpha
    int threads = 1;
    Scene* libraryScene = nullptr;
};

// The light's map filled from its scene, or none for point and ambient lights. Fills with the
// fragment rasteriser over its tiles in parallel; a raised abort flag stops it (status -1 then).
std::unique_ptr<SoftwareShadowMap> buildSoftwareShadowMap(Scene& scene, Light& light,
                                                          const ShadowPassSettings& settings,
                                                          int* status = nullptr);
