// Select All over 1,000 to 20,000 objects under one track's node, followed by the undo of the
// selection level taken before it: the selection commands and the walk over the selection must
// stay linear in the number of objects. The orphan purge that every undo refresh runs, over as
// many objects in one track, must be linear too.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "scene/group.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "startup/program_startup.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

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

// A started program and a scene of `objects` objects under one track's node, with an object
// manager working on it; `ready` is false (and the benchmark skipped) when the program did not
// start.
struct SelectionBench {
    explicit SelectionBench(benchmark::State& state) : objects(static_cast<int>(state.range(0))) {
        if (!startProgram().empty()) {
            state.SkipWithError("the program did not start");
            return;
        }
        scene = sceneOf(objects);
        manager.setSceneSource([this] { return scene.get(); });
        ready = true;
    }

    int objects;
    std::unique_ptr<SceneX> scene;
    LumiObjectManager manager;
    bool ready = false;
};

void BM_SelectAllAndUndo(benchmark::State& state) {
    SelectionBench bench(state);
    if (!bench.ready) return;
    for (auto _ : state) {
        checkpointSelection(bench.scene.get());
        bench.manager.selectAll(true, false);
        if (bench.manager.selectedObjectCount() != bench.objects) {
            state.SkipWithError("Select All missed objects");
            return;
        }
        DynArray<SceneMember*> restored;
        undoStep(bench.scene.get(), restored);
        benchmark::DoNotOptimize(bench.scene->selectionCount());
    }
    state.SetItemsProcessed(state.iterations() * bench.objects);
}
BENCHMARK(BM_SelectAllAndUndo)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Deselect All of every selected object and its undo, which selects them all again.
void BM_UndoOfDeselectAll(benchmark::State& state) {
    SelectionBench bench(state);
    if (!bench.ready) return;
    bench.manager.selectAll(true, false);
    for (auto _ : state) {
        checkpointSelection(bench.scene.get());
        bench.manager.deselectAll();
        DynArray<SceneMember*> restored;
        undoStep(bench.scene.get(), restored);
        if (bench.scene->selectionCount() != bench.objects) {
            state.SkipWithError("the undo did not select every object again");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * bench.objects);
}
BENCHMARK(BM_UndoOfDeselectAll)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The purge after an undo over objects that one track animates: nothing goes, and the question
// "does a track animate it" is answered from one gathering of the tracks' members.
void BM_OrphanPurgeOfTrackedObjects(benchmark::State& state) {
    SelectionBench bench(state);
    if (!bench.ready) return;
    LumiMultiTrackControl rows;
    LumiTrackManager tracks;
    tracks.setSceneSource([&bench] { return bench.scene.get(); });
    tracks.setTimelineControl(&rows);
    tracks.rebuildTimeline();
    std::vector<Object*> objects;
    for (int i = 0; i < bench.scene->objectCount(); ++i)
        objects.push_back(bench.scene->object(i));
    tracks.addObjectsToTrack(-1, objects, nullptr, true, false);
    bench.manager.setTrackManager(&tracks);
    // The track's node joins the objects.
    const int count = bench.scene->objectCount();
    for (auto _ : state) {
        bench.manager.removeOrphanObjects();
        if (bench.scene->objectCount() != count) {
            state.SkipWithError("the purge deleted tracked objects");
            break;
        }
    }
    bench.manager.setTrackManager(nullptr);
    tracks.setTimelineControl(nullptr);
    state.SetItemsProcessed(state.iterations() * bench.objects);
}
BENCHMARK(BM_OrphanPurgeOfTrackedObjects)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
