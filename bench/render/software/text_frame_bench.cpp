// The software renderer on a block of 100 letters: DejaVu Sans Bold, the library's "Bevel,
// Medium", Render quality, centred and seen whole by a camera at 1920 x 1080. Fragment lists
// alone (opaque letters, or half faded so that fronts and backs stay in the lists) at
// anti-aliasing levels 1, 3 and 5 on 1, 2, 4 and all threads, and whole shaded frames in the
// default scene's material and lights with shadows.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bold_text.h"
#include "materials/material_services.h"
#include "materials/material_x.h"
#include "render/images/image_services_install.h"
#include "render/images/raster_image.h"
#include "render/software/fragment_rasterizer.h"
#include "render/software/software_renderer.h"
#include "scene/camera_x.h"
#include "scene/light_x.h"
#include "scene/render_view.h"
#include "startup/program_startup.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// 100 characters, spaces included; the block wraps them into lines.
const char kText[] =
    "Facetforge renders 3D text and logos: extruded, bevelled letters dressed in materials and "
    "lit, 2026";

// Both benchmarks share the one instance that textScene() builds, so whatever a benchmark changes
// on the letters has to be put back before it returns.
struct TextScene {
    TextScene() {
        bench_text::start();
        startProgramOrExit();
        scene.reset(buildDefaultScene("Untitled", true));
        auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
        style->setPerimProfile("Bevel, Medium");
        letters = bench_text::buildLetters(*scene, style, kText, true);
        Box3 box;
        for (ObjectX* o : letters) {
            // A letter without a mesh at render quality is passed over: it adds nothing to the
            // triangle count and does not widen the box that frames the camera.
            const PackedObjDB* mesh = o->geometryAt(kQualityRender, nullptr);
            if (mesh == nullptr) continue;
            triangles += mesh->elementCount();
            Box3 bounds;
            o->worldBounds(bounds, kQualityRender);
            box.unite(bounds);
        }
        for (int i = 0; i < scene->lightCount(); ++i) {
            if (auto* light = dynamic_cast<LightX*>(scene->light(i))) light->updateDirection();
        }
        camera = new CameraX(scene.get(), "cam");
        camera->setMode(CameraMode::lookAt);
        const Vector3 centre = box.center();
        // The width the view has to cover: the block's own width, or its height widened to 16:9 if
        // that is larger. A block 1600 wide and 1200 high gives max(1600, 2133) = 2133, so the
        // height decides.
        const double across = std::max(box.xMax - box.xMin, (box.yMax - box.yMin) * 16.0 / 9.0);
        // Distances scale with the block, so the framing holds for any letter size. With across at
        // 1000 the eye sits 1300 in front of the centre and 200 below it.
        camera->setEye(Vector3{centre.x, centre.y - 0.2 * across, centre.z + 1.3 * across});
        camera->setTarget(centre);
        camera->setAspect(1920.0 / 1080.0);
        camera->setClip(1.0, 100.0 * across);
    }
    std::unique_ptr<SceneX> scene;
    std::vector<ObjectX*> letters;
    CameraX* camera = nullptr;
    int64_t triangles = 0;
};

// The static is built on the first call. Both benchmarks call this ahead of their timed loops,
// which keeps startup and letter building out of the measurements.
TextScene& textScene() {
    static TextScene s;
    return s;
}

// Turns the benchmark argument into a thread count, 0 meaning as many as OpenMP would use. Without
// OpenMP the answer is 1 whatever was asked, since the loop then runs serially.
int threadsOf(int64_t range) {
#ifdef _OPENMP
    return range == 0 ? omp_get_max_threads() : static_cast<int>(range);
#else
    (void)range;
    return 1;
#endif
}

// Each iteration sets up a new rasterizer, then fetches, resolves and releases its tiles in
// parallel. The camera and settings are prepared once, outside the timing.
void BM_TextFragments(benchmark::State& state) {
    TextScene& s = textScene();
    const int threads = threadsOf(state.range(2));
    for (ObjectX* o : s.letters)
        o->setOpacity(state.range(1) != 0 ? 0.5 : 1.0);
    RasterSettings settings;
    settings.width = 1920;
    settings.height = 1080;
    settings.antiAliasLevel = static_cast<int>(state.range(0));
    const RasterCamera camera = RasterCamera::of(*s.camera);
    int64_t fragments = 0;
    for (auto _ : state) {
        FragmentRasterizer r;
        r.setup(*s.scene, settings, camera, false);
        // Atomic because the worker threads add their tiles' counts to it concurrently.
        std::atomic<int64_t> made{0};
        const int tiles = r.tileCount();
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
        // Tiles are handed out one at a time, so a thread that drew cheap ones takes more. The
        // scratch list is declared inside the loop and is therefore never shared between threads.
        for (int i = 0; i < tiles; ++i) {
            RasterTile* tile = r.tile(i);
            std::vector<CoverageNode> list;
            // The bounds are inclusive at both ends: 0, 0, 63, 63 covers 64 x 64 = 4096 pixels.
            for (int y = tile->pixelBounds[1]; y <= tile->pixelBounds[3]; ++y) {
                for (int x = tile->pixelBounds[0]; x <= tile->pixelBounds[2]; ++x)
                    benchmark::DoNotOptimize(tile->resolvePixel(x, y, list, nullptr));
            }
            // The count has to be read before releaseTile gives the tile up.
            made += tile->fragmentCount();
            r.releaseTile(i);
        }
        fragments = made.load();
    }
    // The scene outlives this run, and BM_TextFrame sets no opacity itself, so the letters go back
    // to opaque here.
    for (ObjectX* o : s.letters)
        o->setOpacity(1.0);
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["fragments"] = static_cast<double>(fragments);
    state.counters["threads"] = threads;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so 2097152 shows as 2048. It is the peak of the whole
    // process and never falls, so a run also reports what earlier, larger runs reached.
    state.counters["peakMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
// Level, half faded, threads (0: all).
BENCHMARK(BM_TextFragments)
    ->ArgsProduct({{1, 3, 5}, {0, 1}, {1, 2, 4, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// The image is allocated once and rendered into again by each iteration. A thread argument of 0
// goes to the renderer as it is, without passing through threadsOf().
void BM_TextFrame(benchmark::State& state) {
    TextScene& s = textScene();
    RasterImage image(1920, 1080, RasterImage::kFloat);
    RenderView view;
    SoftwareRenderOptions options;
    options.cameraName = "cam";
    options.antiAliasLevel = static_cast<int>(state.range(0));
    options.threads = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(renderSoftwareFrame(image, *s.scene, view, options));
    state.counters["triangles"] = static_cast<double>(s.triangles);
}
// Level, threads (0: all).
BENCHMARK(BM_TextFrame)
    ->ArgsProduct({{1, 3}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
