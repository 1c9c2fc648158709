#include "render/software/software_renderer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/global_settings.h"
#include "core/parallel_threads.h"
#include "materials/material_mapping.h"
#include "materials/material_x.h"
#include "render/effects/image_filters.h"
#include "render/images/raster_image.h"
#include "render/raytrace/ambient_occlusion.h"
#include "render/software/software_ray_tracing.h"
#include "render/software/software_shadow_map.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/light_x.h"
#include "scene/object.h"
#include "scene/output_port.h"
#include "scene/progress.h"
#include "scene/render_view.h"
#include "scene/scene.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

int threadNumber() {
#ifdef _OPENMP
    return omp_get_thread_num();
#else
    return 0;
#endif
}

// The objects the frame renders, as positions in the scene's object list: the view's list when
// it is in use, else every drawn object.
std::vector<int> objectsToRender(Scene& scene, const RenderView& view) {
    std::vector<int> list;
    // Visibility through the parents for every object at once, top down.
    DAGNode::updateWorldMatrices(scene);
    for (int i = 0; i < scene.objectCount(); ++i) {
        Object* object = scene.object(i);
        if (object == nullptr || isNullObject(object) || !object->isRenderableInFrame()) continue;
        if (view.useObjectList != 0) {
            bool listed = false;
            for (int k = 0; k < view.objectList.count() && !listed; ++k)
                listed = std::strcmp(view.objectList[k].name(), object->name()) == 0;
            if (!listed || !(object->opacity() > 0.0)) continue;
        } else if (!object->isDrawn()) {
            continue;
        }
        list.push_back(i);
    }
    return list;
}

// Marks, for the rasteriser's next gathering, every object whose front part stacks show an
// Absolute material (an active item of that style), looking at the parts in order.
void markAbsoluteObjects(Scene& scene) {
    for (int i = 0; i < scene.objectCount(); ++i) {
        Object* object = scene.object(i);
        if (object == nullptr) continue;
        for (int part = 0;; ++part) {
            const PartMaterialStack* stack = object->existingMaterialStack(part, true);
            if (stack == nullptr) break;
            if (stack->usesMaterialStyle(kStyleAbsolute)) {
                object->requestDisplayRebuild(true);
                break;
            }
        }
    }
}

// Sets the port hold switch for the life of the guard: inside the parallel loops ports only
// hand out what they hold.
class PortHold {
  public:
    PortHold() { portHoldOutputs = 1; }
    ~PortHold() { portHoldOutputs = 0; }
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;
};

// Every frame's resolve shares these; only the pixels (each written by one thread) and the
// status word change during the loop.
struct FrameJob {
    FragmentRasterizer* rasterizer = nullptr;
    const ShadingContext* context = nullptr;
    const SoftwareRenderOptions* options = nullptr;
    int width = 0;
    int height = 0;
    std::vector<float>* pixels = nullptr;
    std::vector<uint8_t>* written = nullptr;
    std::vector<double>* masks = nullptr;  // the Matte mask per pixel, when the image keeps one
    std::atomic<int>* status = nullptr;
};

void resolveTile(const FrameJob& job, int index) {
    FragmentRasterizer& rasterizer = *job.rasterizer;
    RasterTile* tile = rasterizer.tile(index);
    if (tile == nullptr) return;
    // Kept per thread: its arrays keep their room from tile to tile.
    thread_local TileShading shading;
    shading.prepare(rasterizer, *tile);
    FragmentShader shader;
    shader.rasterizer = &rasterizer;
    shader.tile = tile;
    shader.shading = &shading;
    shader.context = job.context;
    std::vector<CoverageNode> nodes;
    for (int y = tile->pixelBounds[1]; y <= tile->pixelBounds[3]; ++y) {
        if (job.status->load(std::memory_order_relaxed) != 0) break;
        if (threadNumber() == 0 && reportProgress(index, rasterizer.tileCount())) {
            job.status->store(-1);
            break;
        }
        const int row = job.height - 1 - y;
        for (int x = tile->pixelBounds[0]; x <= tile->pixelBounds[2]; ++x) {
            const int root = tile->resolvePixel(x, y, nodes, nullptr);
            if (root < 0) continue;
            float rgba[4];
            double mask = 0.0;
            shader.shade(rgba, nodes, root, mask, nullptr, nullptr, 0);
            if (job.options->unpremultiplyOutput && rgba[3] != 0.0f && rgba[3] != 1.0f) {
                for (int c = 0; c < 3; ++c)
                    rgba[c] /= rgba[3];
            }
            const size_t at =
                static_cast<size_t>(row) * static_cast<size_t>(job.width) + static_cast<size_t>(x);
            std::memcpy(job.pixels->data() + at * 4, rgba, sizeof rgba);
            (*job.written)[at] = 1;
            if (job.masks != nullptr) (*job.masks)[at] = mask;
        }
    }
    rasterizer.releaseTile(index);
}

int renderFragments(RasterImage& image, Scene& scene, const RenderView& view,
                    const SoftwareRenderOptions& options, Camera& camera,
                    const std::vector<int>& objects, int threads) {
    RasterSettings raster;
    raster.width = image.width();
    raster.height = image.height();
    raster.pixelAspect = view.pixelAspect;
    raster.antiAliasLevel = std::clamp(options.antiAliasLevel, 1, 5);
    raster.fitCameraToView = options.fitCameraToView;
    raster.finalQuality = options.finalQuality;
    FragmentRasterizer rasterizer;
    const RasterCamera rasterCamera = RasterCamera::of(camera);
    rasterizer.setup(scene, raster, rasterCamera, false,
                     view.useObjectList != 0 ? &objects : nullptr);

    ShadingContext context;
    context.scene = &scene;
    context.libraryScene = options.libraryScene;
    context.cameraWorld = rasterCamera.world;
    context.eye = rasterCamera.world.translation();
    context.staticTime = options.staticTime;
    context.ambientOcclusion = options.ambientOcclusion;
    context.numAmbientRays = options.numAmbientRays;
    context.ambientDistance = options.ambientDistance;
    context.ambientDarkness = options.ambientDarkness;
    context.ambientFactor = ambientFactor;
    context.defaultMaterial = findDefaultMaterial(&scene, options.libraryScene);
    warmUpMaterials(rasterizer.objects(), context.defaultMaterial);

    std::atomic<int> status{0};
    // The direction tables exist before the parallel loops read them.
    (void)ambientDirectionTables();
    {
        const int count = static_cast<int>(objects.size());
        for (int k = 0; k < count && status.load() == 0; ++k) {
            computeVertexAmbient(scene.object(objects[static_cast<size_t>(k)]),
                                 options.ambientOcclusion == 2, options.numAmbientRays,
                                 options.ambientDistance);
            if (reportProgress(k, count)) status.store(-1);
        }
    }

    const int width = image.width();
    const int height = image.height();
    std::vector<float> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0.0f);
    std::vector<uint8_t> written(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    FrameJob job;
    job.rasterizer = &rasterizer;
    job.context = &context;
    job.options = &options;
    job.width = width;
    job.height = height;
    job.pixels = &pixels;
    job.written = &written;
    job.status = &status;
    std::vector<double> masks;
    if (image.auxValues() != nullptr) {
        masks.assign(written.size(), 0.0);
        job.masks = &masks;
    }
    const int tiles = rasterizer.tileCount();
    const int team = softwareFrameTeam(threads, tiles, width, height, raster.antiAliasLevel);
    {
        const PortHold hold;
#pragma omp parallel for schedule(dynamic, 1) num_threads(team)
        for (int i = 0; i < tiles; ++i) {
            if (status.load(std::memory_order_relaxed) != 0) continue;
            resolveTile(job, i);
        }
    }
    rasterizer.release();
    if (status.load() != 0) return -1;
    // The pixels reach the image on this thread, so its transparency flag has one writer.
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const size_t at =
                static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (written[at] == 0) continue;
            image.setPixel(x, row, pixels.data() + at * 4);
            if (job.masks != nullptr) image.auxValues()[at] = masks[at];
        }
    }
    return 0;
}

}  // namespace

SoftwareRenderOptions softwareOptionsFromView(const RenderView& view) {
    SoftwareRenderOptions o;
    o.renderType = view.renderType;
    o.cameraName = view.cameraName.c_str();
    o.renderShadows = view.renderShadows != 0;
    o.shadowMapSize = view.shadowMapSize;
    o.shadowsHaveTransparency = view.shadowsHaveTransparency != 0;
    o.ambientOcclusion = view.ambientOcclusion;
    o.numAmbientRays = view.numAmbientRays;
    o.ambientDistance = view.ambientDistance;
    o.ambientDarkness = view.ambientDarkness;
    o.antiAliasLevel = view.antiAliasLevel;
    o.antiAliasSoftness = view.antiAliasSoftness;
    o.unpremultiplyOutput = view.unpremultiplyOutput != 0;
    o.finalQuality = view.isFinalRender != 0;
    o.staticTime = view.staticTime != 0;
    return o;
}

Camera* findRenderCamera(Scene& scene, const std::string& name) {
    Camera* camera = name.empty() ? nullptr : scene.findCamera(name.c_str());
    if (camera == nullptr) camera = scene.findCamera("dflt_cam");
    if (camera == nullptr && scene.cameraCount() > 0) camera = scene.camera(0);
    return camera;
}

int softwareFrameThreads(const SoftwareRenderOptions& options) {
    if (options.threads > 0) return options.threads;
    // Looked at for every frame, so a long run follows the machine's load: threads beyond the
    // idle processors would only wait for a turn, and all of them would run slower than one.
    return idleProcessorThreads(1);
}

int softwareFrameTeam(int threads, int tiles, int width, int height, int antiAliasLevel) {
    // A thread wakes and then spins for several milliseconds waiting for more work (OpenMP's
    // wait policy), which is more than a swatch-sized frame's whole share: such a frame keeps to
    // the calling thread. No more threads than tiles either, so a one-tile frame wakes no team.
    constexpr int64_t kSamplesPerThread = 128 * 128;
    const int64_t samples = static_cast<int64_t>(std::max(width, 0)) * std::max(height, 0) *
                            antiAliasLevel * antiAliasLevel;
    const int64_t bySize = std::max<int64_t>(1, samples / kSamplesPerThread);
    return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>({threads, tiles, bySize})));
}

int renderSoftwareFrame(RasterImage& image, Scene& scene, const RenderView& view,
                        const SoftwareRenderOptions& options) {
    if (!image.hasStore() || image.width() <= 0 || image.height() <= 0) return -1;
    setProgressAbort(false, 0);
    int status = 0;
    const int threads = softwareFrameThreads(options);

    const std::vector<int> objects = objectsToRender(scene, view);
    const bool rays = RayTraceShadows || options.ambientOcclusion != 1 || options.renderType == 3 ||
                      needsSecondaryRays(scene, objects);
    if (rays && gatherRayTrees(scene, objects) != 0) status = -1;
    if (reportProgress(0, 0)) status = -1;

    // Lights: directions captured here, on the calling thread; a map for each shadow caster.
    std::vector<std::unique_ptr<SoftwareShadowMap>> maps;
    ShadowPassSettings pass;
    pass.size = options.shadowMapSize;
    pass.transparency = options.shadowsHaveTransparency;
    pass.threads = threads;
    pass.libraryScene = options.libraryScene;
    for (int i = 0; i < scene.lightCount() && status == 0; ++i) {
        Light* light = scene.light(i);
        if (light == nullptr) continue;
        if (light->isVisibleInherited()) {
            if (auto* lx = dynamic_cast<LightX*>(light)) lx->updateDirection();
        }
        light->setShadowMap(nullptr);
        if (!RayTraceShadows && options.renderShadows && light->castsShadow()) {
            int passStatus = 0;
            std::unique_ptr<SoftwareShadowMap> map =
                buildSoftwareShadowMap(scene, *light, pass, &passStatus);
            if (passStatus != 0) status = -1;
            if (map != nullptr) {
                light->setShadowMap(map.get());
                maps.push_back(std::move(map));
                markAbsoluteObjects(scene);
            }
        }
        if (reportProgress(0, 0)) status = -1;
    }

    // Lookup tables that shading fills on first use.
    (void)tableArcsine(0.0);

    Camera* camera = findRenderCamera(scene, options.cameraName);
    if (camera == nullptr) status = -1;
    if (status == 0) {
        if (options.renderType == 3) {
            status = renderRayTraced(image, scene, view, options);
        } else {
            status = renderFragments(image, scene, view, options, *camera, objects, threads);
        }
        if (status != 0) status = -1;
    }

    for (int i = 0; i < scene.lightCount(); ++i) {
        if (Light* light = scene.light(i)) light->setShadowMap(nullptr);
    }
    maps.clear();
    // Softening: one box filter of the radius over red, green, blue and alpha.
    if (status == 0 && options.antiAliasSoftness > 0.0)
        boxFilter(image, static_cast<float>(options.antiAliasSoftness), nullptr,
                  FilterRed | FilterGreen | FilterBlue | FilterAlpha);
    return status;
}
