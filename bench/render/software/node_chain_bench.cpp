// The software renderer on a scene whose objects hang in one chain, each the child of the one
// before (5,000, 10,000 and 20,000 deep), each turned and moved a little, with a row of letters
// at the bottom of the chain: a frame's cost should grow with the number of nodes, not with the
// square of the depth. Frames of 320 x 180 in the default scene's lights, one thread.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/bold_text.h"
#include "objects/object_x.h"
#include "render/images/raster_image.h"
#include "render/software/software_renderer.h"
#include "scene/camera_x.h"
#include "scene/light_x.h"
#include "scene/render_view.h"
#include "startup/program_startup.h"

namespace {

struct ChainScene {
    explicit ChainScene(int depth) {
        bench_text::start();
        startProgramOrExit();
        scene.reset(buildDefaultScene("Untitled", true));
        auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
        std::vector<ObjectX*> letters = bench_text::buildLetters(*scene, style, "Chain", true);
        std::string parent;
        for (int i = 0; i < depth; ++i) {
            const std::string name = "link " + std::to_string(i);
            auto* link = new ObjectX(scene.get(), name.c_str());
            if (!parent.empty()) link->setParentByName(parent.c_str());
            link->localTransform().setTranslate(0.001, 0.0, 0.0);
            link->localTransform().setRotate(0.0, 0.0, 0.0001);
            parent = name;
        }
        for (ObjectX* letter : letters)
            letter->setParentByName(parent.c_str());
        for (int i = 0; i < scene->lightCount(); ++i) {
            if (auto* light = dynamic_cast<LightX*>(scene->light(i))) light->updateDirection();
        }
        auto* camera = new CameraX(scene.get(), "cam");
        camera->setMode(CameraMode::lookAt);
        camera->setEye(Vector3{0.0, 0.0, 800.0});
        camera->setTarget(Vector3{0.0, 0.0, 0.0});
        camera->setAspect(16.0 / 9.0);
        camera->setClip(1.0, 10000.0);
    }
    std::unique_ptr<SceneX> scene;
};

void BM_NodeChainFrame(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    ChainScene s(depth);
    RasterImage image(320, 180, RasterImage::kFloat);
    RenderView view;
    SoftwareRenderOptions options;
    options.cameraName = "cam";
    options.threads = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderSoftwareFrame(image, *s.scene, view, options));
    state.counters["depth"] = depth;
}
BENCHMARK(BM_NodeChainFrame)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
