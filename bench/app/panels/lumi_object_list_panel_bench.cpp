// The Object List panel opened on a project of 10, 500 and 5,000 object tracks of one sphere
// each: built, its rows made from the tracks and laid out, drawn once; and the rows alone rebuilt.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "app/anim_panels/layer_list.h"
#include "app/panels/lumi_object_list_panel.h"
#include "app/views/lumi_scene_view.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "scene/camera_x.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "startup/program_startup.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_window.h"

namespace lumi_object_list_panel_bench {

// Holds everything the panel needs to open: a scene with one sphere per track, the manager of
// those tracks, their row control and a parent window. It has to outlive each panel built on it,
// since panels take raw pointers to the window and the manager.
struct TrackScene {
    explicit TrackScene(int tracks) {
        startProgramOrExit();
        scene = std::make_unique<SceneX>();
        new CameraX(scene.get(), "cam");
        setUndoDepth(scene.get(), 20);
        manager.setSceneSource([this] { return scene.get(); });
        manager.setTimelineControl(&rows);
        objectManager()->setSceneSource([this] { return scene.get(); });
        // Names follow the index, so no two tracks share one: i = 0 gives sphere "S0" on track
        // "TS0".
        for (int i = 0; i < tracks; ++i) {
            const std::string name = "S" + std::to_string(i);
            std::vector<SceneMember*> members{ObjectP::createSphere(scene.get(), name.c_str(), 1)};
            manager.newTrack(("T" + name).c_str(), members, AnimTrack::kObjectTrack, true, false,
                             true, true, -1);
        }
        scene->clearSelection(false);
        parent = std::make_unique<vlWindow>(vlRect(0, 0, 330, 620), nullptr, "bench", true, false,
                                            false, false, false, false, false);
        parent->create();
    }
    ~TrackScene() {
        // The window goes first, while the scene, manager and rows are all still alive.
        parent.reset();
        // The object manager is reached through a global function and its source captures this, so
        // the source must be cleared before the scene goes.
        objectManager()->setSceneSource(nullptr);
        objectManager()->resetSelectionCache();
        // Members are destroyed in reverse order, rows before manager, so the manager must drop
        // its pointer to the rows here.
        manager.setTimelineControl(nullptr);
    }
    // The scene sources capture this and the manager points at rows; a copy would leave them tied
    // to the first object.
    TrackScene(const TrackScene&) = delete;
    TrackScene& operator=(const TrackScene&) = delete;

    std::unique_ptr<SceneX> scene;
    LumiTrackManager manager;
    LumiMultiTrackControl rows;
    std::unique_ptr<vlWindow> parent;
};

// The tracks are made before the timed loop, so only the panel's own work counts.
void BM_ObjectListOpens(benchmark::State& state) {
    TrackScene s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto panel = std::make_unique<LumiObjectListPanel>(vlRect(0, 0, 320, 600), s.parent.get(),
                                                           &s.manager);
        panel->refresh(0);
        panel->markTreeForRedraw();
        panel->redrawTree(true);
        // The preview of a large scene draws in slices at the idle passes after the paint.
        while (panel->preview()->slicesLeft()) {
            // No event loop runs here, so the idle passes are driven by hand; otherwise timing
            // would stop at a partly drawn preview.
            noteLoopRestingPass();
            runIdleTasks();
        }
        benchmark::DoNotOptimize(panel->layerList()->rowCount(false));
        state.PauseTiming();
        // Reset while the clock is paused; left to the end of the scope, the teardown would be
        // timed.
        panel.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ObjectListOpens)->Arg(10)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// One panel serves all iterations, so its construction is left out, and nothing is drawn.
void BM_ObjectListRebuild(benchmark::State& state) {
    TrackScene s(static_cast<int>(state.range(0)));
    LumiObjectListPanel panel(vlRect(0, 0, 320, 600), s.parent.get(), &s.manager);
    for (auto _ : state) {
        panel.rebuildLayers(false);
        benchmark::DoNotOptimize(panel.layerList()->rowCount(false));
    }
}
BENCHMARK(BM_ObjectListRebuild)->Arg(10)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace lumi_object_list_panel_bench
