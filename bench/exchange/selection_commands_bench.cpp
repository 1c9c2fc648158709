// Select All over 5,000 objects under one track's node, followed by the undo of the selection
// level taken before it: the selection commands and the walk over the selection must stay linear
// in the number of objects.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "scene/group.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "startup/program_startup.h"

namespace {

std::unique_ptr<SceneX> sceneOf(int objects) {
    auto scene = std::make_unique<SceneX>("bench");
    new Group(scene.get(), "Track Node");
    for (int i = 0; i < objects; ++i) {
        auto* object = new ObjectP(scene.get(), ("Object " + std::to_string(i)).c_str());
        object->setParentByName("Track Node");
    }
    return scene;
}

void BM_SelectAllAndUndo(benchmark::State& state) {
    if (!startProgram().empty()) {
        state.SkipWithError("the program did not start");
        return;
    }
    const int objects = static_cast<int>(state.range(0));
    std::unique_ptr<SceneX> scene = sceneOf(objects);
    LumiObjectManager manager;
    manager.setSceneSource([&scene] { return scene.get(); });
    for (auto _ : state) {
        checkpointSelection(scene.get());
        manager.selectAll(true, false);
        if (manager.selectedObjectCount() != objects) {
            state.SkipWithError("Select All missed objects");
            return;
        }
        DynArray<SceneMember*> restored;
        undoStep(scene.get(), restored);
        benchmark::DoNotOptimize(scene->selectionCount());
    }
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_SelectAllAndUndo)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Deselect All of 5,000 selected objects and its undo, which selects them all again.
void BM_UndoOfDeselectAll(benchmark::State& state) {
    if (!startProgram().empty()) {
        state.SkipWithError("the program did not start");
        return;
    }
    const int objects = static_cast<int>(state.range(0));
    std::unique_ptr<SceneX> scene = sceneOf(objects);
    LumiObjectManager manager;
    manager.setSceneSource([&scene] { return scene.get(); });
    manager.selectAll(true, false);
    for (auto _ : state) {
        checkpointSelection(scene.get());
        manager.deselectAll();
        DynArray<SceneMember*> restored;
        undoStep(scene.get(), restored);
        if (scene->selectionCount() != objects) {
            state.SkipWithError("the undo did not select every object again");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_UndoOfDeselectAll)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
