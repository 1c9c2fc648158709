/*
 * Builds the depth image that tells how much of a directional or spot light reaches a point. The
 * constructor fits a camera around what the light sees, buildSoftwareShadowMap rasterises the
 * scene through it in parallel tiles, and fillTile turns each pixel's fragment list into one depth
 * and one alpha. That depth lies behind the first surface, so lookup can compare a point with it
 * without the surface shadowing itself. Tiles share the map and an atomic status, but collect
 * separate extents. The pixel bounds are set last, from the merged extents; until then lookup
 * answers fully lit.
 */
#include "render/software/software_shadow_map.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "render/software/fragment_shading.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/output_port.h"
#include "scene/progress.h"
#include "scene/scene.h"
#include "scene/shadow_filter.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Thread 0 is the one that entered the parallel loop; fillTile lets only that thread report
// progress.
int shadowWorkerNumber() {
#ifdef _OPENMP
    return omp_get_thread_num();
#else
    return 0;
#endif
}

}  // namespace

SoftwareShadowMap::SoftwareShadowMap(Light& light, int width, int height, int maxFilterSize,
                                     bool oddSoftness)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
    const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    depth_.assign(pixels, 0.0f);
    alpha_.assign(pixels, 0.0f);
    const LightType type = light.lightType();
    // Other light types keep the default camera and the inverted pixel bounds, so lookup returns 1
    // for them.
    if (type != LightType::directional && type != LightType::spot) return;

    const Matrix4 lightWorld = light.worldMatrix();
    // The scene's extent as the light sees it.
    Matrix4 m;
    Box3 extent;
    shadowLightSpace(light, m, extent);
    // A spot light renders from its own matrix; the directional branch replaces this with a camera
    // placed in front of the scene.
    Matrix4 cameraWorld = lightWorld;
    double farDistance = 1.0;
    const double dx = extent.xMax - extent.xMin;
    const double dy = extent.yMax - extent.yMin;
    const double dz = extent.zMax - extent.zMin;
    camera_.clipNear = 1.0;
    if (type == LightType::directional) {
        directional_ = true;
        const bool empty = extent.xMin > extent.xMax;
        // With dz = 100, e is 5: the box spans z = -5 to -105 in camera space, depth is 105 and
        // the far plane sits at 110, one margin beyond the last surface.
        const double e = empty ? 0.0 : 0.05 * dz;
        const double depth = empty ? 0.0 : dz + e;
        farDistance = depth + e;
        const Vector3 shift = empty ? Vector3{0.0, 0.0, 0.0}
                                    : Vector3{-(extent.xMin + dx / 2.0), -(extent.yMin + dy / 2.0),
                                              -(extent.zMax + e)};
        // World to camera: the light's rotation, then the box centred on the axis and starting
        // a margin in front of the camera.
        const Matrix4 toCamera =
            Matrix4::multiply(m, Matrix4::translationMatrix(shift.x, shift.y, shift.z));
        cameraWorld = Matrix4::inverseOf(toCamera);
        // The margin in front of the box is 5% of its depth, which for a shallow scene is less
        // than the usual near distance of 1: move the near plane into the margin, or the top of
        // the scene would never cast a shadow.
        camera_.clipNear = e > 0.0 ? std::min(1.0, 0.5 * e) : 0.0;
        camera_.perspective = false;
        camera_.orthoWidth = empty ? 1.0 : std::max(dx, 1e-9);
        // A width of 40 over a dy of 20 gives 2; an extent with no height in y gets 1 instead of a
        // division by zero.
        camera_.aspect = empty || !(dy > 0.0) ? 1.0 : camera_.orthoWidth / dy;
        camera_.scaleVertically = true;
        if (!empty) {
            box_[0] = -dx / 2.0;
            box_[1] = -dy / 2.0;
            box_[2] = 0.0;
            box_[3] = dx / 2.0;
            box_[4] = dy / 2.0;
            box_[5] = depth;
        }
    } else {
        // The light looks down its negative z axis, so zMin is the farthest point: -200 puts the
        // far plane at 210.
        farDistance = extent.xMin > extent.xMax ? 1.0 : -1.05 * extent.zMin;
        double inner = 0.0;
        double outer = 0.0;
        light.angles(0, inner, outer);
        coneAngle_ = outer;
        camera_.perspective = true;
        camera_.aperture = 1.0;
        camera_.aspect = 1.0;
        camera_.scaleVertically = false;
        // Half the aperture over the lens equals the tangent of the outer angle, which is measured
        // from the axis: 45 degrees gives a lens of 0.5. A tangent that is not positive falls back
        // to 1.
        const double t = std::tan(outer * kDegree);
        camera_.lens = t > 0.0 && std::isfinite(t) ? 0.5 / t : 1.0;
        lensFactor_ = camera_.lens;
    }
    camera_.clipFar = farDistance;
    camera_.world = cameraWorld;
    // Taken after both branches because the directional one swaps the camera matrix.
    lightMatrix_ = Matrix4::inverseOf(cameraWorld);

    filterSize_ = shadowFilterSize(light, maxFilterSize, oddSoftness);
    // Taps start at -filterHalf_: size 3 gives the offsets -1, 0 and 1.
    filterHalf_ = filterSize_ / 2;
    filterScale_ = 1.0;
    outsideValue_ = 0.0;
    filter_ = shadowFilterWeights(filterSize_);
}

void SoftwareShadowMap::bounds(double out[6]) const {
    std::copy(box_, box_ + 6, out);
}

void SoftwareShadowMap::setPixelBounds(const double b[4]) {
    std::copy(b, b + 4, pixelBounds_);
}

// Runs on several threads without a lock, so it relies on tiles not sharing pixels.
void SoftwareShadowMap::setPixel(int x, int y, float depth, float alpha) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    depth_[index(x, y)] = depth;
    alpha_[index(x, y)] = alpha;
}

// Returns 1 minus the weights of the taps that occlude the point, each scaled by its alpha. A
// single tap of weight 1 and alpha 0.25 leaves 0.75 of the light.
double SoftwareShadowMap::lookup(int x, int y, double depth) const {
    // The bounds are already widened by the filter's reach, so a position outside them cannot
    // touch a drawn pixel.
    if (x < pixelBounds_[0] || x > pixelBounds_[1] || y < pixelBounds_[2] || y > pixelBounds_[3])
        return 1.0;
    const int n = filterSize_;
    const double s = filterScale_;
    double sum = 0.0;
    for (int q = 0; q < n; ++q) {
        const double tx = std::trunc(x + (q - filterHalf_) * s);
        for (int r = 0; r < n; ++r) {
            const double ty = std::trunc(y + (r - filterHalf_) * s);
            // Taps beyond the image add outsideValue_, which is 0, so they count as lit.
            if (tx < 0.0 || ty < 0.0 || tx >= width_ || ty >= height_) {
                sum += outsideValue_;
                continue;
            }
            const size_t at = index(static_cast<int>(tx), static_cast<int>(ty));
            const double d = depth_[at];
            // The first test skips pixels without a surface; the 0.001 keeps a point at the stored
            // depth lit despite rounding.
            if (d > 1e-5 && d + 0.001 < depth)
                sum += filter_[static_cast<size_t>(r * n + q)] * static_cast<double>(alpha_[at]);
        }
    }
    return 1.0 - sum;
}

namespace {

// What one tile of the shadow pass found; merged on the calling thread after the loop, so the
// result is the same on any number of threads.
struct TileExtent {
    double depthMin = 1e6;
    double depthMax = 0.0;
    double bounds[4] = {1e20, -1e20, 1e20, -1e20};
    bool transparent = false;
};

void fillTile(FragmentRasterizer& rasterizer, int index, SoftwareShadowMap& map,
              const ShadingContext& context, bool transparency, TileExtent& extent,
              std::atomic<int>& status) {
    RasterTile* tile = rasterizer.tile(index);
    if (tile == nullptr) return;
    TileShading shading;
    FragmentShader shader;
    // Opaque passes take the nearest fragment as it stands with alpha 1, so they need no shading
    // set up.
    if (transparency) {
        shading.prepare(rasterizer, *tile);
        shader.rasterizer = &rasterizer;
        shader.tile = tile;
        shader.shading = &shading;
        shader.context = &context;
        shader.shadowPass = true;
    }
    std::vector<CoverageNode> nodes;
    for (int y = tile->pixelBounds[1]; y <= tile->pixelBounds[3]; ++y) {
        // Checked once a row, so an abort raised by another thread stops this tile early; the
        // pixels not reached keep depth 0.
        if (status.load(std::memory_order_relaxed) != 0) break;
        if (shadowWorkerNumber() == 0 && reportProgress(index, rasterizer.tileCount())) {
            status.store(-1);
            break;
        }
        for (int x = tile->pixelBounds[0]; x <= tile->pixelBounds[2]; ++x) {
            const SampleFragment* list = tile->sampleList(x, y);
            double d = 0.0;
            float alpha = 1.0f;
            const SampleFragment* first = list;
            if (transparency) {
                first = nullptr;
                // The depth must be measured from the surface the shader reports, which need not
                // be the nearest fragment. A negative root or id leaves first null and the depth
                // 0.
                const int root = tile->resolvePixel(x, y, nodes, nullptr);
                if (root >= 0) {
                    float rgba[4];
                    double mask = 0.0;
                    int firstId = -1;
                    shader.shade(rgba, nodes, root, mask, &firstId, nullptr, 0);
                    alpha = rgba[3];
                    for (const SampleFragment* f = list; f != nullptr && firstId >= 0;
                         f = f->next) {
                        if (f->id == firstId) {
                            first = f;
                            break;
                        }
                    }
                }
            }
            if (first != nullptr) {
                const SampleFragment* next = first->next;
                // Fragments less than 2 units behind the first count as the same layer. With
                // depths 10, 11 and 20, the 11 is skipped and d becomes 15: the surface at 10
                // stays lit and the one at 20 is shadowed.
                while (next != nullptr && !(next->depth >= first->depth + 2.0f))
                    next = next->next;
                if (next != nullptr) {
                    d = (static_cast<double>(next->depth) + first->depth) / 2.0;
                } else if (transparency) {
                    // With nothing behind, the depth goes just past the surface. In an opaque pass
                    // d stays 0 instead, which lookup reads as no occluder.
                    d = first->depth + 1.0;
                }
            }
            extent.depthMin = std::min(extent.depthMin, d);
            extent.depthMax = std::max(extent.depthMax, d);
            map.setPixel(x, y, static_cast<float>(d), alpha);
            if (alpha < 1.0f) extent.transparent = true;
            if (d > 0.0) {
                extent.bounds[0] = std::min(extent.bounds[0], static_cast<double>(x));
                extent.bounds[1] = std::max(extent.bounds[1], static_cast<double>(x));
                extent.bounds[2] = std::min(extent.bounds[2], static_cast<double>(y));
                extent.bounds[3] = std::max(extent.bounds[3], static_cast<double>(y));
            }
        }
    }
    // An abort leaves the loops by break, so the tile is released in that case too.
    rasterizer.releaseTile(index);
}

}  // namespace

std::unique_ptr<SoftwareShadowMap> buildSoftwareShadowMap(Scene& scene, Light& light,
                                                          const ShadowPassSettings& settings,
                                                          int* statusOut) {
    if (statusOut != nullptr) *statusOut = 0;
    const LightType type = light.lightType();
    if (type != LightType::directional && type != LightType::spot) return nullptr;
    const int size = std::clamp(settings.size, 16, 8192);
    auto map = std::make_unique<SoftwareShadowMap>(light, size, size, -1, false);

    RasterSettings raster;
    raster.width = size;
    raster.height = size;
    raster.antiAliasLevel = 1;
    // fillTile needs the surfaces behind the first one to place the depth between two layers.
    raster.keepHiddenSurfaces = true;
    FragmentRasterizer rasterizer;
    rasterizer.setup(scene, raster, map->camera(), !settings.transparency);

    ShadingContext context;
    context.scene = &scene;
    context.libraryScene = settings.libraryScene;
    context.cameraWorld = map->camera().world;
    context.eye = map->camera().world.translation();
    context.defaultMaterial = findDefaultMaterial(&scene, settings.libraryScene);
    // Done before the loop, while only this thread touches the materials.
    if (settings.transparency) warmUpMaterials(rasterizer.objects(), context.defaultMaterial);

    const int tiles = rasterizer.tileCount();
    // One slot per tile, so threads write their extents without locking.
    std::vector<TileExtent> extents(static_cast<size_t>(tiles));
    std::atomic<int> status{0};
    const bool transparency = settings.transparency;
    // Inside the loop ports only hand out what they hold.
    portHoldOutputs = 1;
    // More threads than tiles would sit idle, and num_threads needs at least 1 even when there are
    // no tiles.
    const int team = std::max(1, std::min(settings.threads, tiles));
#pragma omp parallel for schedule(dynamic, 1) num_threads(team)
    for (int i = 0; i < tiles; ++i) {
        // An OpenMP loop cannot be left by break, so the remaining tiles are skipped one by one
        // after an abort.
        if (status.load(std::memory_order_relaxed) != 0) continue;
        fillTile(rasterizer, i, *map, context, transparency, extents[static_cast<size_t>(i)],
                 status);
    }
    portHoldOutputs = 0;
    rasterizer.release();

    double bounds[4] = {1e20, -1e20, 1e20, -1e20};
    for (const TileExtent& e : extents) {
        map->depthMin = std::min(map->depthMin, e.depthMin);
        map->depthMax = std::max(map->depthMax, e.depthMax);
        bounds[0] = std::min(bounds[0], e.bounds[0]);
        bounds[1] = std::max(bounds[1], e.bounds[1]);
        bounds[2] = std::min(bounds[2], e.bounds[2]);
        bounds[3] = std::max(bounds[3], e.bounds[3]);
        if (e.transparent) map->setHasTransparentPixels(true);
    }
    // Three taps at scale 1 widen a drawn range of 100..200 to 97..203, more than the one pixel
    // they reach. If nothing was drawn, the bounds stay inverted.
    const double r = map->filterScale() * map->filterSize();
    bounds[0] -= r;
    bounds[2] -= r;
    bounds[1] += r;
    bounds[3] += r;
    map->setPixelBounds(bounds);
    // After an abort the partly filled map is still returned, so only the status tells the caller
    // that it is incomplete.
    if (statusOut != nullptr) *statusOut = status.load();
    return map;
}
