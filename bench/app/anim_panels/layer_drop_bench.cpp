#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "app/anim_panels/layer_list.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "scene/camera_x.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "startup/program_startup.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

// A drop in the Object List re-parenting ten rows in an animated scene: 1,000 objects on one
// track of 50 poses, the ten moved pose by pose (the scene set to each pose's start frame, the
// placements written into it) under another object, with the drop's undo level. The drops go
// back and forth between two objects, so that every one moves the rows.
namespace layer_drop_bench {

struct Scene {
    explicit Scene(int objects, int poses) {
        startProgramOrExit();
        scene = std::make_unique<SceneX>();
        new CameraX(scene.get(), "cam");
        setUndoDepth(scene.get(), 2);
        manager.setSceneSource([this] { return scene.get(); });
        manager.setTimelineControl(&rows);
        objectManager()->setSceneSource([this] { return scene.get(); });
        kept = objectManager()->trackManager();
        objectManager()->setTrackManager(&manager);
        manager.setSceneFrameStart(0);
        manager.setSceneFrameEnd(poses * 20);
        std::vector<SceneMember*> members;
        for (int i = 0; i < objects; ++i) {
            const std::string name = "N" + std::to_string(i);
            ObjectP* o = ObjectP::createNullObject(scene.get(), name.c_str(), 0);
            o->localTransform().setTranslate(i % 40, i / 40, 0);
            names.push_back(name);
            members.push_back(o);
        }
        manager.newTrack("Objects", members, AnimTrack::kObjectTrack, true, false, true, true, -1);
        manager.rebuildTimeline();
        // A pose every 20 frames after the first; transitions join them.
        for (int p = 1; p < poses; ++p) {
            LumiTrackControl* row = manager.trackRowAt(0);
            if (row == nullptr) break;
            manager.insertPose(row, p * 20, p * 20 + 9, -1, false);
            manager.repairSegmentSequence();
        }
        manager.recomputeTracks(nullptr);
        list = std::make_unique<LumiLayerList>(vlRect(0, 0, 300, 800), nullptr, 3,
                                               LumiLayerList::ObjectList, &manager);
        list->setOwnerReport([this](int value) {
            if (value == 1) list->applyRowOrder();
        });
        rebuild();
    }
    ~Scene() {
        list.reset();
        objectManager()->setTrackManager(kept);
        objectManager()->setSceneSource(nullptr);
        objectManager()->resetSelectionCache();
        manager.setTimelineControl(nullptr);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void rebuild() {
        list->deleteRows();
        for (AnimTrack* t : manager.sceneTracks()) {
            auto* node = static_cast<SceneMember*>(t->trackNode().target());
            if (node == nullptr) continue;
            std::vector<Object*> members;
            t->collectMembers(members, manager.sceneCurrentFrame(), false);
            list->addTrackRows(node, members, true, false, true, true, list->mode());
        }
        list->refreshRows();
        list->layoutRows();
    }
    // The ten objects from the first selected, the drop target's row open for them.
    void selectTen(int first) {
        scene->clearSelection(false);
        for (int i = first; i < first + 10; ++i)
            scene->addToSelection(scene->findObject(names[static_cast<size_t>(i)].c_str()), true,
                                  false, false);
        list->refreshRows();
    }
    LumiLayer* rowOf(int i) const {
        return list->rowForMember(scene->findObject(names[static_cast<size_t>(i)].c_str()));
    }

    std::unique_ptr<SceneX> scene;
    LumiTrackManager manager;
    LumiMultiTrackControl rows;
    LumiTrackManager* kept = nullptr;
    std::vector<std::string> names;
    std::unique_ptr<LumiLayerList> list;
};

void BM_DropTenRowsOverPoses(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int poses = static_cast<int>(state.range(1));
    Scene s(objects, poses);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.selectTen(100);
        LumiLayer* target = s.rowOf(round % 2 == 0 ? 500 : 501);
        state.ResumeTiming();
        s.list->dropRows(target, false, true, false);
        benchmark::DoNotOptimize(s.list->rowCount(true));
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * 10);
}

BENCHMARK(BM_DropTenRowsOverPoses)
    ->Args({1000, 50})
    ->Args({1000, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The drop's undo level alone: every object, text block and track of the scene copied.
void BM_DropUndoLevel(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.manager.takeUndoLevel());
}

BENCHMARK(BM_DropUndoLevel)
    ->Args({1000, 50})
    ->Args({1000, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace layer_drop_bench
