#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/numbered_name.h"
#include "objects/object_picking.h"
#include "scene/camera_x.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "tests/objects/mesh_object.h"

namespace picking_bench {

// 1,000 boxes on a 40 x 25 grid in front of a camera; the pick goes through the middle of the
// view, so every box's bounds are tested and a few meshes are walked.
void BM_PickAmongThousandObjects(benchmark::State& state) {
    startProgramOrExit();
    SceneX scene;
    CameraX camera(&scene, "cam");
    std::vector<std::unique_ptr<mesh_object::MeshObject>> objects;
    for (int i = 0; i < 1000; ++i) {
        const double x = (i % 40 - 20) * 3.0;
        const double y = (i / 40 - 12) * 3.0;
        objects.push_back(std::make_unique<mesh_object::MeshObject>(
            &scene, (numberedName("box", i)).c_str(),
            mesh_object::makeBox({x, y, -static_cast<double>(i % 7)}, 1.0)));
    }
    RenderView view;
    view.outputWidth = 640;
    view.outputHeight = 480;
    view.pixelAspect = 1.0;
    Object* hit = nullptr;
    int element = -1;
    // Compute every port once, outside the timing.
    pickObjectAt(view, &camera, 640, 480, 320, 240, &hit, &element, true, nullptr);
    for (auto _ : state) {
        pickObjectAt(view, &camera, 640, 480, 320, 240, &hit, &element, true, nullptr);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PickAmongThousandObjects)->Unit(benchmark::kMicrosecond);

}  // namespace picking_bench
