/*
 * Renders one frame by casting camera rays through the scene's tree and shading the nearest hits.
 * rayTraceFrame picks the camera, fills the FrameContext that the rows share, works out per-vertex
 * occlusion and then runs one or two passes. Without anti-aliasing rayTraceRows samples pixel
 * centres straight into the image. With it, that pass samples pixel corners into a separate float
 * image and a table of hit objects, and refineAntiAliasRows then reads both, so the first pass
 * must be complete before the second starts. An abort sets the shared status, which makes the
 * remaining rows and passes do nothing.
 */
#include "render/raytrace/ray_traced_frame.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "materials/colour_blend.h"
#include "materials/material_ray.h"
#include "materials/material_shading.h"
#include "render/images/raster_image.h"
#include "render/raytrace/ambient_occlusion.h"
#include "render/raytrace/ray_caster.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "scene/progress.h"
#include "scene/scene_x.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// The offsets are fractions of a pixel and the weights of one pattern add up to 1, so a pixel
// whose samples all hit keeps its full brightness and alpha. A changed weight has to be balanced
// by the others.
struct PatternSample {
    double dx;
    double dy;
    double weight;
};

// The first entry of each pattern is the pixel's own corner (0, 0), which the corner pass has
// already traced. Level 2 therefore has five samples but costs at most four new rays per pixel.
constexpr PatternSample kLevel2[5] = {{0, 0, 0.126313242},
                                      {0.6, 0.2, 0.217160832},
                                      {0.2, 0.4, 0.217160832},
                                      {0.77, 0.63, 0.222204262},
                                      {0.4, 0.8, 0.217160832}};
constexpr PatternSample kLevel3[8] = {{0, 0, 0.07838115386},    {0.63, 0.12, 0.1253514528},
                                      {0.27, 0.27, 0.1353766},  {0.88, 0.37, 0.1253514528},
                                      {0.5, 0.5, 0.1567623078}, {0.12, 0.63, 0.1253514528},
                                      {0.77, 0.77, 0.1280741},  {0.37, 0.88, 0.1253514528}};
constexpr PatternSample kLevel4[11] = {
    {0, 0, 0.055966670497441015},      {0.73, 0.16, 0.08443296956053394},
    {0.45, 0.23, 0.10193660300658679}, {0.18, 0.26, 0.08566948914338428},
    {0.89, 0.44, 0.08631460534204427}, {0.64, 0.49, 0.122785484158952},
    {0.33, 0.53, 0.11741362729341827}, {0.12, 0.68, 0.08327189433466915},
    {0.5, 0.77, 0.10258738888478518},  {0.78, 0.78, 0.086148273917187},
    {0.3, 0.97, 0.07347299386099812}};
constexpr PatternSample kLevel5[16] = {
    {0, 0, 0.038695210660516254},       {0.46, 0.1, 0.05906807215465075},
    {0.21, 0.17, 0.05608959907368912},  {0.69, 0.2, 0.06303518511254236},
    {0.94, 0.26, 0.051478551129672014}, {0.39, 0.33, 0.07788791191328714},
    {0.15, 0.42, 0.06269349042924288},  {0.62, 0.44, 0.08562549474473487},
    {0.87, 0.51, 0.06173541565030751},  {0.41, 0.6, 0.08558132973390199},
    {0.69, 0.66, 0.07308517959054413},  {0.19, 0.66, 0.06358374687944535},
    {0.93, 0.75, 0.05175083594195082},  {0.48, 0.83, 0.06521290852400577},
    {0.25, 0.91, 0.05299851733183703},  {0.74, 0.94, 0.051478551129672014}};

int clampLevel(int level) {
    return level < 2 ? 2 : (level > 5 ? 5 : level);
}

// The pointer carries no length. aaSampleCount gives it, and both clamp the level in the same way,
// so the count matches the table for levels outside 2 to 5 too.
const PatternSample* pattern(int level) {
    switch (clampLevel(level)) {
        case 2:
            return kLevel2;
        case 3:
            return kLevel3;
        case 4:
            return kLevel4;
        default:
            return kLevel5;
    }
}

// What every row of the frame reads.
struct FrameContext {
    SceneX* scene = nullptr;
    Camera* camera = nullptr;
    Matrix4 cameraWorld;  // the camera's placement, taken once for the frame's every sample
    const RayTraceSettings* settings = nullptr;
    RasterImage* image = nullptr;
    RasterImage* corners = nullptr;  // with anti-aliasing
    int width = 0;                   // image size
    int height = 0;
    // With anti-aliasing there is one more sample than pixels on each axis, since a row of 4
    // pixels has 5 corners. This is also the row stride of hits.
    int samplesX = 0;  // W
    int samplesY = 0;  // H
    // The step of one pixel in view coordinates, 1 / width and 1 / height, whichever grid is
    // sampled.
    double sx = 0.0;
    double sy = 0.0;
    std::vector<int32_t> hits;  // per sample: the hit object's position, -1 for a miss
    // 0 while the frame runs and -1 once aborted. It is never set back to 0, so a row that starts
    // after the abort sees it.
    std::atomic<int> status{0};
    std::atomic<int> rowsDone{0};
};

// One sample at (u, v) of the view: the hit object's position (-1 for a miss) and the colour.
int traceSample(FrameContext& frame, double u, double v, float colour[4]) {
    const RayTraceSettings& s = *frame.settings;
    Vector3 nearPoint;
    Vector3 farPoint;
    frame.camera->worldRayAt(frame.cameraWorld, u, v, nearPoint, farPoint);
    Ray ray;
    ray.depth = 0;
    ray.active = 1;
    ray.surfaceless = 0;
    ray.extra = 0;
    ray.origin = nearPoint;
    Vector3 direction = farPoint - nearPoint;
    // When the near and far points coincide the direction stays zero, which avoids a division by a
    // zero length.
    if (direction.length() > 0.0) direction = direction.normalized();
    ray.direction = direction;
    ray.hitObject = nullptr;
    colour[0] = colour[1] = colour[2] = colour[3] = 0.0f;
    if (!castSceneRay(ray, frame.scene, 0.0) || ray.hitObject == nullptr) return -1;
    shadeSurfacePoint(ray, colour);
    // A negative alpha becomes 0 and skips the occlusion below.
    if (colour[3] < 0.0f) {
        colour[3] = 0.0f;
    } else {
        double factor = 1.0;
        if (s.ambientOcclusion == 3) {
            const double a =
                ambientOcclusionFactor(s.numAmbientRays, s.ambientDistance, ray.hitObject,
                                       ray.point, ray.normal, ray.hitElement);
            // Darkness sets how much of the occlusion shows: a factor of 0.5 at darkness 0.8 gives
            // 0.5 * 0.8 + 0.2 = 0.6, and darkness 0 leaves the colour as it was. Alpha is not
            // darkened.
            if (a < 1.0) factor = a * s.ambientDarkness + (1.0 - s.ambientDarkness);
        } else if (s.ambientOcclusion == 2 && ray.vertexAmbient >= 0.0) {
            factor = ray.vertexAmbient * s.ambientDarkness + (1.0 - s.ambientDarkness);
        }
        if (factor != 1.0) {
            for (int c = 0; c < 3; ++c)
                colour[c] = static_cast<float>(colour[c] * factor);
        }
    }
    // Alpha 0 would divide by zero and alpha 1 would change nothing. Otherwise a colour of 0.2 at
    // alpha 0.5 is stored as 0.4.
    if (s.unpremultiplyOutput && colour[3] != 0.0f && colour[3] != 1.0f) {
        for (int c = 0; c < 3; ++c)
            colour[c] /= colour[3];
    }
    return ray.hitObjectIndex;
}

// Progress goes to the callback from the calling thread only (it is not thread-safe); it also
// answers the abort flag, which every thread then sees in the status.
void rowFinished(FrameContext& frame) {
    // Threads all count their rows here, but only thread 0 reports, so the numbers the callback
    // sees rise without being consecutive.
    const int done = frame.rowsDone.fetch_add(1, std::memory_order_relaxed) + 1;
#ifdef _OPENMP
    if (omp_get_thread_num() != 0) return;
#endif
    if (reportProgress(done, frame.height)) frame.status.store(-1, std::memory_order_relaxed);
}

// Casts the first grid of samples and adds their number to rays. Each sample has its own element
// of hits and its own pixel, so the threads need no lock.
void rayTraceRows(FrameContext& frame, int64_t& rays) {
    const bool antiAlias = frame.corners != nullptr;
    int64_t cast = 0;
#pragma omp parallel for schedule(dynamic, 10) reduction(+ : cast)
    for (int y = 0; y < frame.samplesY; ++y) {
        // An OpenMP loop cannot be left with break, so after an abort the remaining rows are
        // passed over one by one.
        if (frame.status.load(std::memory_order_relaxed) != 0) continue;
        for (int x = 0; x < frame.samplesX; ++x) {
            // For a width of 4, corner samples lie at u = 0, 0.25 up to 1, and centre samples at
            // 0.125, 0.375, 0.625 and 0.875.
            const double u = antiAlias ? x * frame.sx : (x + 0.5) * frame.sx;
            const double v = antiAlias ? y * frame.sy : (y + 0.5) * frame.sy;
            float colour[4];
            ++cast;
            const int hit = traceSample(frame, u, v, colour);
            frame.hits[static_cast<size_t>(y) * static_cast<size_t>(frame.samplesX) +
                       static_cast<size_t>(x)] = hit;
            if (hit < 0) continue;
            if (antiAlias) {
                frame.corners->setPixel(x, y, colour);
            } else {
                // Sample rows count up from v = 0 while the image takes that row as its last,
                // hence the flip. The corner image is kept unflipped, and the second pass flips
                // when it writes the pixel.
                frame.image->setPixel(x, frame.height - 1 - y, colour);
            }
        }
        rowFinished(frame);
    }
    rays += cast;
}

// Decides for each pixel whether the average of its four corners will do or the level's pattern
// has to be traced. It only reads hits and the corner image, so neighbouring rows can share
// corners across threads.
void refineAntiAliasRows(FrameContext& frame, int level, int64_t& rays) {
    const int n = aaSampleCount(level);
    const PatternSample* samples = pattern(level);
    int64_t cast = 0;
#pragma omp parallel for schedule(dynamic, 10) reduction(+ : cast)
    for (int y = 0; y < frame.height; ++y) {
        if (frame.status.load(std::memory_order_relaxed) != 0) continue;
        for (int x = 0; x < frame.width; ++x) {
            const auto at = [&](int cx, int cy) {
                return frame.hits[static_cast<size_t>(cy) * static_cast<size_t>(frame.samplesX) +
                                  static_cast<size_t>(cx)];
            };
            float corner[4][4];  // (0,0), (1,0), (1,1), (0,1)
            frame.corners->getPixel(x, y, corner[0]);
            frame.corners->getPixel(x + 1, y, corner[1]);
            frame.corners->getPixel(x + 1, y + 1, corner[2]);
            frame.corners->getPixel(x, y + 1, corner[3]);
            const int h0 = at(x, y);
            // Differing hit objects force refinement even when the colours agree. A miss counts as
            // -1, so the outline of an object against the background is refined too.
            bool refine = at(x + 1, y) != h0 || at(x, y + 1) != h0 || at(x + 1, y + 1) != h0;
            // Corners of the same bits never differ, whatever their colour: the background and
            // flat surfaces, most of a title's pixels, skip the pairwise colour comparisons.
            const bool uniform = std::memcmp(corner[0], corner[1], sizeof corner[0]) == 0 &&
                                 std::memcmp(corner[0], corner[2], sizeof corner[0]) == 0 &&
                                 std::memcmp(corner[0], corner[3], sizeof corner[0]) == 0;
            for (int i = 0; i < 4 && !refine && !uniform; ++i) {
                for (int j = i + 1; j < 4 && !refine; ++j)
                    refine = colorsDiffer(corner[i], corner[j], 0.1f);
            }
            float result[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (!refine) {
                for (const float* c : corner) {
                    for (int k = 0; k < 4; ++k)
                        result[k] += c[k] * 0.25f;
                }
            } else {
                for (int i = 0; i < n; ++i) {
                    const PatternSample& p = samples[i];
                    float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                    // Comparing exactly is fine here because the offsets are literals from the
                    // tables, not computed values.
                    const bool cornerX = p.dx == 0.0 || p.dx == 1.0;
                    const bool cornerY = p.dy == 0.0 || p.dy == 1.0;
                    if (cornerX && cornerY) {
                        frame.corners->getPixel(x + static_cast<int>(p.dx),
                                                y + static_cast<int>(p.dy), colour);
                    } else {
                        ++cast;
                        if (traceSample(frame, (x + p.dx) * frame.sx, (y + p.dy) * frame.sy,
                                        colour) < 0) {
                            // A miss adds nothing and the weights are not rescaled, so a pixel
                            // half covered by weight ends with about half the colour and alpha,
                            // which is what softens outlines.
                            continue;
                        }
                    }
                    for (int k = 0; k < 4; ++k)
                        result[k] += static_cast<float>(colour[k] * p.weight);
                }
            }
            frame.image->setPixel(x, frame.height - 1 - y, result);
        }
        rowFinished(frame);
    }
    rays += cast;
}

}  // namespace

int aaSampleCount(int level) {
    static constexpr int kCounts[4] = {5, 8, 11, 16};
    return kCounts[clampLevel(level) - 2];
}

// An index outside the pattern is taken as its first or last sample, so the table is never read
// past its end.
void aaSampleOffset(int level, int i, double& dx, double& dy, double& weight) {
    const int n = aaSampleCount(level);
    const PatternSample& p = pattern(level)[i < 0 ? 0 : (i >= n ? n - 1 : i)];
    dx = p.dx;
    dy = p.dy;
    weight = p.weight;
}

// Control passes through here in a fixed order: camera and sizes, world matrices, per-vertex
// occlusion, then the rows. The image is written only by the two row passes.
int rayTraceFrame(RasterImage& image, SceneX& scene, const RayTraceSettings& settings,
                  RayTraceStats* stats) {
    Camera* camera = nullptr;
    if (settings.cameraName != nullptr) camera = scene.findCamera(settings.cameraName);
    if (camera == nullptr && scene.cameraCount() > 0) camera = scene.camera(0);
    const int width = image.width();
    const int height = image.height();
    // The sizes are checked before they are used as divisors, and before the camera is changed, so
    // this early return has nothing to restore.
    if (camera == nullptr || width <= 0 || height <= 0) return -1;

    FrameContext frame;
    frame.scene = &scene;
    frame.camera = camera;
    frame.cameraWorld = camera->worldMatrix();
    frame.settings = &settings;
    frame.image = &image;
    frame.width = width;
    frame.height = height;
    const bool antiAlias = settings.antiAliasLevel >= 2;
    frame.samplesX = antiAlias ? width + 1 : width;
    frame.samplesY = antiAlias ? height + 1 : height;
    frame.sx = 1.0 / width;
    frame.sy = 1.0 / height;
    std::unique_ptr<RasterImage> corners;
    if (antiAlias) {
        corners =
            std::make_unique<RasterImage>(frame.samplesX, frame.samplesY, RasterImage::kFloat);
        frame.corners = corners.get();
    }
    // The camera is shared with the scene, so its aspect is changed only for the frame and put
    // back below. A 1920 by 1080 image with square pixels gives about 1.78.
    const double savedAspect = camera->aspect();
    camera->setAspect(width * settings.pixelAspect / height);
    frame.hits.assign(static_cast<size_t>(frame.samplesX) * static_cast<size_t>(frame.samplesY),
                      -1);

    // Per-vertex occlusion of the rendered objects before the rows.
    ambientDirectionTables();
    const bool subset = settings.viewMembers != nullptr && settings.viewMembers->count() > 0;
    const int objectCount = subset ? settings.viewMembers->count() : scene.objectCount();
    // World matrices are brought up to date before the occlusion pass works on the objects.
    DAGNode::updateWorldMatrices(scene);
    for (int i = 0; i < objectCount; ++i) {
        Object* object =
            subset ? asObject(static_cast<SceneMember*>((*settings.viewMembers)[i].target()))
                   : scene.object(i);
        if (object == nullptr || isNullObject(object) || !object->isRenderableInFrame()) continue;
        // This is called in the other occlusion modes as well, with the flag false, so the object
        // is told either way.
        computeVertexAmbient(object, settings.ambientOcclusion == 2, settings.numAmbientRays,
                             settings.ambientDistance);
        if (reportProgress(i, objectCount)) {
            frame.status.store(-1);
            break;
        }
    }

    int64_t rays = 0;
    if (frame.status.load() == 0) rayTraceRows(frame, rays);
    if (frame.status.load() == 0 && antiAlias) {
        // The second pass counts its rows from zero again, against the same height.
        frame.rowsDone.store(0);
        refineAntiAliasRows(frame, settings.antiAliasLevel, rays);
    }
    camera->setAspect(savedAspect);
    // Rays of both passes are counted. Corners read back from the first pass are not counted
    // twice.
    if (stats != nullptr) stats->primaryRays = rays;
    return frame.status.load() == 0 ? 0 : -1;
}
