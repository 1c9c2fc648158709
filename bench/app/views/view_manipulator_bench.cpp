#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/views/lumi_scene_view.h"
#include "app/views/view_manipulator.h"
#include "bench/support/counted_allocations.h"
#include "core/dyn_array.h"
#include "core/name_handle.h"
#include "core/numbered_name.h"
#include "scene/camera_x.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "tests/objects/mesh_object.h"

namespace view_manipulator_bench {

// n boxes on a grid of 100 columns in the XY plane, seen by an orthographic camera down -z that
// takes in all of them; a 200 x 200 view.
struct Grid {
    explicit Grid(int n) {
        startProgramOrExit();
        camera.setTarget({0.0, 0.0, 0.0});
        camera.setDistance(100.0);
        camera.setProjection(CameraProjection::orthographic);
        const int rows = (n + 99) / 100;
        camera.setOrthoWidth(300.0 + rows * 3.0);
        for (int i = 0; i < n; ++i) {
            objects.push_back(std::make_unique<mesh_object::MeshObject>(
                &scene, numberedName("box", i).c_str(),
                mesh_object::makeBox({0.0, 0.0, 0.0}, 1.0)));
            objects.back()->localTransform().setTranslate((i % 100 - 50) * 3.0,
                                                          (i / 100 - rows / 2) * 3.0, 0.0);
        }
        view.outputWidth = 200;
        view.outputHeight = 200;
    }
    void selectAll() {
        for (auto& object : objects)
            scene.addToSelection(object.get(), false, false, false);
    }

    SceneX scene;
    CameraX camera{&scene, "cam"};
    std::vector<std::unique_ptr<mesh_object::MeshObject>> objects;
    RenderView view;
    ViewManipulator manipulator{&view, &camera, IntQuad(0, 200, 200, 0), true};
};

// One drag step of a tumble, a track and a scale of n selected objects: each recomputed from the
// press state. After the first step (which takes the undo checkpoint) no step may allocate.
void dragSteps(benchmark::State& state, int32_t mode) {
    Grid grid(static_cast<int>(state.range(0)));
    grid.selectAll();
    ViewManipulator& vm = grid.manipulator;
    vm.setTargetKind(ViewManipulator::kTargetObjects);
    vm.setMode(mode);
    vm.mouseDown(100.0, 100.0, false, false, false);
    vm.mouseDrag(101.0, 99.0, false, false, false, false, false, 0);
    const long before = counted_allocations::count.load();
    double x = 100.0;
    for (auto _ : state) {
        x = x > 150.0 ? 60.0 : x + 1.0;
        vm.mouseDrag(x, 80.0, false, false, false, false, false, 0);
    }
    const long made = counted_allocations::count.load() - before;
    vm.mouseUp(false, nullptr, false, false, false);
    state.counters["allocations"] = static_cast<double>(made);
    if (made != 0) state.SkipWithError("a drag step allocated");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DragStepTumble(benchmark::State& state) {
    dragSteps(state, ViewManipulator::kTumble);
}
void BM_DragStepTrack(benchmark::State& state) {
    dragSteps(state, ViewManipulator::kTrack);
}
void BM_DragStepScale(benchmark::State& state) {
    dragSteps(state, ViewManipulator::kScale);
}
BENCHMARK(BM_DragStepTumble)->Arg(1)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStepTrack)->Arg(1)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragStepScale)->Arg(1)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A pick through the middle of the view among n objects.
void BM_Pick(benchmark::State& state) {
    Grid grid(static_cast<int>(state.range(0)));
    ViewManipulator& vm = grid.manipulator;
    // Every port computed once, outside the timing.
    benchmark::DoNotOptimize(vm.pick(101.0, 101.0));
    for (auto _ : state)
        benchmark::DoNotOptimize(vm.pick(101.0, 101.0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Pick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A rubber band over the middle quarter of the view among n objects, released into a selection.
void BM_RectangleSelection(benchmark::State& state) {
    Grid grid(static_cast<int>(state.range(0)));
    ViewManipulator& vm = grid.manipulator;
    vm.setTargetKind(ViewManipulator::kTargetObjects);
    vm.setMode(ViewManipulator::kPick);
    for (auto _ : state) {
        vm.mouseDown(50.0, 50.0, false, false, false);
        vm.mouseDrag(150.0, 150.0, false, false, false, false, false, 0);
        vm.mouseUp(false, nullptr, false, false, false);
    }
    state.counters["selected"] = grid.scene.selectionCount();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RectangleSelection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Whether an object may be edited in a view that shows n members: every object of the scene
// asked once per iteration, so a cost per member would show as n squared.
void BM_IsEditableInView(benchmark::State& state) {
    Grid grid(static_cast<int>(state.range(0)));
    LumiSceneView view(vlRect(0, 0, 200, 200), nullptr, 8, "cam", false, false, false);
    DynArray<NameHandle> members;
    for (auto& object : grid.objects)
        members.append(object->nameHandle());
    view.setViewMembers(members, false);
    // The last one is locked, so the lookup has a member whose state says no.
    grid.objects.back()->setLocked(true);
    view.setViewMembers(members, false);
    long editable = 0;
    for (auto _ : state) {
        editable = 0;
        for (auto& object : grid.objects)
            editable += view.isEditableInView(object.get()) ? 1 : 0;
        benchmark::DoNotOptimize(editable);
    }
    if (editable != state.range(0) - 1) state.SkipWithError("wrong number of editable members");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IsEditableInView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace view_manipulator_bench
