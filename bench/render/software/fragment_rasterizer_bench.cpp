// The fragment rasteriser at 1920 x 1080 on a sphere of about a million triangles: setup
// (gathering and binning on one thread), then every tile built and every pixel resolved on 1, 2, 4
// or all threads, at anti-aliasing levels 1, 3 and 5, with the sphere opaque or half faded (then
// no surface hides another and both of its layers stay in the lists).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/packed_obj_db.h"
#include "materials/material_x.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "render/images/raster_image.h"
#include "render/software/fragment_rasterizer.h"
#include "render/software/software_renderer.h"
#include "scene/camera_x.h"
#include "scene/light_x.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// A latitude-longitude sphere of 2 x stacks x slices triangles.
PackedObjDB makeSphere(double radius, int stacks, int slices) {
    PackedObjDB db;
    db.reserve((stacks + 1) * (slices + 1), stacks * slices * 6, stacks * slices * 2);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i <= stacks; ++i) {
        const double theta = pi * i / stacks;
        for (int j = 0; j <= slices; ++j) {
            const double phi = 2.0 * pi * j / slices;
            const double nx = std::sin(theta) * std::cos(phi);
            const double ny = std::cos(theta);
            const double nz = std::sin(theta) * std::sin(phi);
            db.addPackedVertex(static_cast<float>(radius * nx), static_cast<float>(radius * ny),
                               static_cast<float>(radius * nz),
                               static_cast<float>(static_cast<double>(j) / slices),
                               static_cast<float>(static_cast<double>(i) / stacks),
                               static_cast<float>(nx), static_cast<float>(ny),
                               static_cast<float>(nz));
        }
    }
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            const int a = i * (slices + 1) + j;
            const int first[3] = {a, a + slices + 1, a + 1};
            const int second[3] = {a + 1, a + slices + 1, a + slices + 2};
            db.appendPolygon(3, first, 0, 0, 0);
            db.appendPolygon(3, second, 0, 0, 0);
        }
    }
    db.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    return db;
}

struct SphereScene {
    SphereScene() {
        startProgramOrExit();
        object = ObjectP::fromPackedGeometry(&scene, "sphere", makeSphere(500.0, 500, 1000));
        // The mesh is built once here, not in the first measured frame.
        (void)object->geometryAt(kQualityRender, nullptr);
        camera = new CameraX(&scene, "cam");
        camera->setMode(CameraMode::lookAt);
        camera->setEye(Vector3{0.0, 200.0, 1400.0});
        camera->setTarget(Vector3{0.0, 0.0, 0.0});
        camera->setAspect(1920.0 / 1080.0);
        camera->setClip(1.0, 10000.0);
    }
    SceneX scene;
    ObjectP* object = nullptr;
    CameraX* camera = nullptr;
};

SphereScene& sphereScene() {
    static SphereScene s;
    return s;
}

void BM_FragmentRasterizer(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool transparent = state.range(1) != 0;
    int threads = static_cast<int>(state.range(2));
#ifdef _OPENMP
    if (threads == 0) threads = omp_get_max_threads();
#else
    threads = 1;
#endif
    SphereScene& s = sphereScene();
    s.object->setOpacity(transparent ? 0.5 : 1.0);
    RasterSettings settings;
    settings.width = 1920;
    settings.height = 1080;
    settings.antiAliasLevel = level;
    const RasterCamera camera = RasterCamera::of(*s.camera);
    int64_t fragments = 0;
    int64_t covered = 0;
    for (auto _ : state) {
        FragmentRasterizer r;
        r.setup(s.scene, settings, camera, false);
        std::atomic<int64_t> made{0};
        std::atomic<int64_t> nodes{0};
        const int tiles = r.tileCount();
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
        for (int i = 0; i < tiles; ++i) {
            RasterTile* tile = r.tile(i);
            std::vector<CoverageNode> list;
            int64_t pixels = 0;
            for (int y = tile->pixelBounds[1]; y <= tile->pixelBounds[3]; ++y) {
                for (int x = tile->pixelBounds[0]; x <= tile->pixelBounds[2]; ++x)
                    pixels += tile->resolvePixel(x, y, list, nullptr) >= 0 ? 1 : 0;
            }
            made += tile->fragmentCount();
            nodes += pixels;
            r.releaseTile(i);
        }
        fragments = made.load();
        covered = nodes.load();
        benchmark::DoNotOptimize(covered);
    }
    state.counters["fragments"] = static_cast<double>(fragments);
    state.counters["coveredPixels"] = static_cast<double>(covered);
    state.counters["threads"] = threads;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Level, transparent layer, threads (0: all).
BENCHMARK(BM_FragmentRasterizer)
    ->ArgsProduct({{1, 3, 5}, {0, 1}, {1, 2, 4, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace

namespace {

// Gathering and binning alone (one thread), at level 1, into a picture of the given width (16:9):
// at 32 pixels nearly every triangle falls between sample centres.
void BM_FragmentRasterizerSetup(benchmark::State& state) {
    SphereScene& s = sphereScene();
    s.object->setOpacity(1.0);
    RasterSettings settings;
    settings.width = static_cast<int>(state.range(0));
    settings.height = settings.width * 9 / 16;
    const RasterCamera camera = RasterCamera::of(*s.camera);
    for (auto _ : state) {
        FragmentRasterizer r;
        r.setup(s.scene, settings, camera, false);
        benchmark::DoNotOptimize(r.binnedCount());
    }
}
BENCHMARK(BM_FragmentRasterizerSetup)
    ->Arg(1920)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

namespace {

// A whole software frame of the sphere at 1920 x 1080: rasterising, resolving and shading the
// default material under an ambient and a directional light, no shadows.
void BM_SoftwareFrame(benchmark::State& state) {
    SphereScene& s = sphereScene();
    s.object->setOpacity(1.0);
    static const bool lit = [&s] {
        new MaterialX(&s.scene, "defaultMtl");
        auto* ambient = new LightX(&s.scene, "amb");
        ambient->setType(3);
        ambient->setIntensity(0.2);
        auto* sun = new LightX(&s.scene, "sun");
        sun->setType(1);
        sun->localTransform().setRotate(-30.0, 20.0, 0.0);
        return true;
    }();
    (void)lit;
    RasterImage image(1920, 1080, RasterImage::kFloat);
    RenderView view;
    SoftwareRenderOptions options;
    options.cameraName = "cam";
    options.renderShadows = false;
    options.antiAliasLevel = static_cast<int>(state.range(0));
    options.threads = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(renderSoftwareFrame(image, s.scene, view, options));
}
// Level, threads (0: all).
BENCHMARK(BM_SoftwareFrame)
    ->ArgsProduct({{1, 3}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
