// The main scene set to a frame while scrubbing: 10, 100 and 1,000 objects shared out over 1, 10
// and 50 tracks, every fifth track following a member of the track before it and every tenth a
// warp track. Also the transform snapshot the software renderer takes after every pass, at 10,000
// objects.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_globals.h"
#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/sim_records.h"
#include "anim/track_segment.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "scene/scene_x.h"
#include "timeline/track_manager.h"

namespace track_manager_bench_detail {

// Runs the class registrations a single time per process. They sit in a comma expression that
// initialises a local static, so the first call does the work and later calls find the static
// already set. ManagedScene and the recompute benchmark both call this before they make a scene or
// an object, however often the library enters them.
void registerOnce() {
    static const bool once =
        (registerObjectClasses(), registerAnimGlobalsClass(), registerAnimTrackClass(),
         registerAnimPoseClass(), registerAnimTransitionClass(), true);
    (void)once;
}

// A filled scene and its track manager, kept for a whole run. The scene source captures this, so
// the struct has to stay at one address for as long as the manager may ask for the scene. The
// manager is declared after the scene and is therefore destroyed before it.
struct ManagedScene {
    std::unique_ptr<SceneX> scene;
    LumiTrackManager manager;

    ManagedScene(int objects, int tracks) {
        registerOnce();
        scene = std::make_unique<SceneX>();
        manager.setSceneSource([this] { return scene.get(); });
        manager.setKeepInRange(false);
        std::vector<std::vector<Object*>> shares(static_cast<size_t>(tracks));
        for (int i = 0; i < objects; ++i) {
            auto* object = new ObjectP(scene.get(), ("C" + std::to_string(i)).c_str());
            // A grid of 40 columns: object 85 falls in column 5 of row 2 and is placed at (3.0,
            // -2.4, 0).
            object->localTransform().setTranslate((i % 40) * 0.6, -(i / 40) * 1.2, 0);
            // Deals the objects out in turn: with 10 tracks, object 85 goes to track 5. With 10
            // objects over 50 tracks, shares 10 to 49 stay empty.
            shares[static_cast<size_t>(i % tracks)].push_back(object);
        }
        Object* previousMember = nullptr;
        for (int t = 0; t < tracks; ++t) {
            // True for tracks 9, 19, 29 and so on: none in a run of 1 track, one in a run of 10,
            // five in a run of 50.
            const bool warp = t % 10 == 9;
            const std::string name = "T" + std::to_string(t);
            auto* node = new ObjectP(scene.get(), name.c_str());
            auto* track = new AnimTrack(scene.get(), (name + "_AnimTrack").c_str(),
                                        warp ? AnimTrack::kWarpTrack : AnimTrack::kObjectTrack);
            track->setTrackNode(node->nameHandle());
            std::vector<Object*>& members = shares[static_cast<size_t>(t)];
            if (warp) {
                track->setWarpInstance(std::make_unique<WarpInstance>());
                // members refers into shares, so this empties the share itself and its objects
                // join no track. With 1,000 objects over 10 tracks that is 100 of them.
                members.clear();
            }
            track->setMembers(members);
            // Each span holds the segment kind, the first frame and the last frame. The outer two
            // go in first, so 30 to 59 is inserted between segments that already exist, and the
            // three together cover frames 0 to 89.
            for (const auto& span : {std::array<int, 3>{0, 0, 29}, std::array<int, 3>{0, 60, 89},
                                     std::array<int, 3>{1, 30, 59}})
                track->insertSegmentForObjects(members, span[0], span[1], span[2], nullptr,
                                               nullptr);
            // The casts guard the settings: a segment of another class is left as it is. The seed
            // depends on t alone, so every run sets the same values.
            if (auto* pose = dynamic_cast<AnimPose*>(track->segmentAt(0))) {
                pose->poseSettings.randomizeDistance = 300;
                pose->poseSettings.randomizeSeed = 1000 + t;
            }
            if (auto* flight = dynamic_cast<AnimTransition*>(track->segmentAt(1)))
                flight->sequence.launchSeed = 2026;
            if (t % 5 == 4 && previousMember != nullptr) {
                for (AnimTrackSegment* s : track->segments())
                    s->setParent(&previousMember->nameHandle(), Matrix4::identity(), true);
            }
            track->recompute(-1);
            // Set after the parent step, so a track follows a member of an earlier track and not
            // its own. A track without members keeps the older value: with 10 objects over 50
            // tracks, track 9 and all later followers hang on C8.
            if (!members.empty()) previousMember = members.front();
        }
    }
};

void BM_UpdateAnimationScrub(benchmark::State& state) {
    ManagedScene m(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int frame = 0;
    for (auto _ : state) {
        m.manager.updateAnimation(frame, false, 0, true);
        // Wraps from 89 to 0, the end of the frames that the spans cover, so a long run keeps
        // crossing both poses and the transition.
        frame = (frame + 1) % 90;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateAnimationScrub)
    ->ArgsProduct({{10, 100, 1000}, {1, 10, 50}})
    ->Unit(benchmark::kMillisecond);

// With a single track, number 0, there is no warp track, and all the objects become its members.
// The scene is built before the timed loop, and items count objects, not snapshots.
void BM_SnapshotCameras(benchmark::State& state) {
    ManagedScene m(static_cast<int>(state.range(0)), 1);
    for (auto _ : state) {
        m.manager.snapshotCameras();
        benchmark::DoNotOptimize(m.manager.sceneChanged());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SnapshotCameras)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace track_manager_bench_detail

namespace track_manager_bench_detail {

// recomputeTracks over 50 tracks of 20 segments (poses and transitions alternating) of 100
// elements each; the argument scales the element count to show the cost is linear.
void BM_RecomputeTracks(benchmark::State& state) {
    registerOnce();
    const int tracks = 50;
    const int segments = 20;
    const int elements = static_cast<int>(state.range(0));
    auto scene = std::make_unique<SceneX>();
    LumiTrackManager manager;
    manager.setSceneSource([&scene] { return scene.get(); });
    for (int t = 0; t < tracks; ++t) {
        const std::string name = "T" + std::to_string(t);
        auto* node = new ObjectP(scene.get(), name.c_str());
        auto* track =
            new AnimTrack(scene.get(), (name + "_AnimTrack").c_str(), AnimTrack::kObjectTrack);
        track->setTrackNode(node->nameHandle());
        std::vector<Object*> members;
        for (int e = 0; e < elements; ++e)
            members.push_back(new ObjectP(scene.get(), (name + "_" + std::to_string(e)).c_str()));
        track->setMembers(members);
        // Even slots are filled before odd ones, so a kind 1 segment goes in when its neighbours
        // are already there; only slot 19 has none after it. Slot 3 covers frames 30 to 39, slot
        // 19 frames 190 to 199.
        for (int s = 0; s < segments; s += 2)
            track->insertSegmentForObjects(members, 0, s * 10, s * 10 + 9, nullptr, nullptr);
        for (int s = 1; s < segments; s += 2)
            track->insertSegmentForObjects(members, 1, s * 10, s * 10 + 9, nullptr, nullptr);
        for (AnimTrackSegment* segment : track->segments()) {
            if (auto* tr = dynamic_cast<AnimTransition*>(segment)) tr->sequence.launchSeed = 3;
            if (auto* p = dynamic_cast<AnimPose*>(segment)) {
                p->poseSettings.shuffleSeed = 1;
                p->poseSettings.distributeSeed = 1;
                p->poseSettings.randomizeSeed = 1;
            }
        }
    }
    // The second argument picks the path: 0 times the manager's own call, 1 walks the tracks by
    // hand, so the difference is what the manager adds.
    if (state.range(1) == 0) {
        for (auto _ : state)
            manager.recomputeTracks(nullptr);
    } else {
        // The animation model's own share: every segment of every track marked and recomputed.
        for (auto _ : state) {
            for (AnimTrack* track : manager.sceneTracks()) {
                for (AnimTrackSegment* s : track->segments())
                    s->setDirty(true);
                track->recompute(-1);
            }
        }
    }
    // One item is one element in one segment: at 100 elements a pass counts 50 x 20 x 100 =
    // 100,000, so linear cost shows as a steady item rate.
    state.SetItemsProcessed(state.iterations() * tracks * segments * elements);
}
BENCHMARK(BM_RecomputeTracks)->ArgsProduct({{25, 50, 100}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace track_manager_bench_detail
