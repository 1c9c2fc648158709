// A whole track scrubbed frame by frame, as the timeline and the renderers drive it: a pose with a
// random path action, a transition with one and a laid-out pose over 300 frames, for 1,000
// characters of a title and for the 5,000 fragments of one shattered object. Also the recompute of
// every segment of such a track (poses and transitions) at 1,000 and 10,000 elements.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "core/command_io.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "scene/object.h"
#include "scene/scene_x.h"

namespace track_bench_detail {

constexpr int kFrames = 300;

void registerOnce() {
    static const bool once =
        (registerObjectClasses(), registerAnimPoseClass(), registerAnimTransitionClass(), true);
    (void)once;
}

// pose 0..99, transition 100..199, pose 200..299, each with a random path action; the second pose
// lays the elements out on a filled square.
struct TrackScene {
    // fragments: the elements are the fragments of one object that the track animates, else each
    // element is a character object of its own.
    TrackScene(int n, bool fragments) {
        registerOnce();
        auto* node = new ObjectP(&scene, "Title");
        track = new AnimTrack(&scene, "Title_AnimTrack", AnimTrack::kObjectTrack);
        track->setTrackNode(node->nameHandle());
        std::vector<Object*> members;
        Object* shattered = nullptr;
        if (fragments) {
            shattered = new ObjectP(&scene, "Shattered");
            shattered->setParentByName("Title");
            shattered->setFlag(ObjectFlags::hasFragments, true);
            shattered->setFlag(ObjectFlags::fragmentsShown, true);
            members.push_back(shattered);
        }
        const int columns = fragments ? 100 : 80;
        for (int i = 0; i < n; ++i) {
            const std::string name = (fragments ? "F" : "C") + std::to_string(i);
            auto* object = new ObjectP(&scene, name.c_str());
            object->setParentByName(fragments ? "Shattered" : "Title");
            if (fragments) object->setFlag(ObjectFlags::isFragment, true);
            object->localTransform().setTranslate((i % columns) * 0.6, -(i / columns) * 1.2, 0);
            elements.push_back(object);
            if (!fragments) members.push_back(object);
        }
        track->setMembers(members);

        AnimTrackSegment* first = nullptr;
        AnimTrackSegment* middle = nullptr;
        AnimTrackSegment* last = nullptr;
        track->insertSegmentForObjects(elements, 0, 0, 99, &first, nullptr);
        track->insertSegmentForObjects(elements, 0, 200, 299, &last, nullptr);
        track->insertSegmentForObjects(elements, 1, 100, 199, &middle, nullptr);
        auto* from = dynamic_cast<AnimPose*>(track->segmentAt(0));
        auto* transition = dynamic_cast<AnimTransition*>(track->segmentAt(1));
        auto* to = dynamic_cast<AnimPose*>(track->segmentAt(2));
        if (from == nullptr || transition == nullptr || to == nullptr) return;
        from->pathAction.actionType = kActionPoseFreeWanderTumble2;
        from->pathAction.amount[0] = 90;
        from->pathAction.amount[1] = 2;
        from->pathAction.randomSeed = 11;
        to->poseSettings.distributeType = static_cast<int32_t>(DistributeType::FilledSquareZ);
        to->poseSettings.distributeSize = 80;
        to->pathAction.actionType = kActionPoseFreeTumble;
        to->pathAction.amount[0] = 45;
        to->pathAction.randomSeed = 5;
        transition->sequence.overlap = 60;
        transition->path.bowAmount = 50;
        transition->pathAction.actionType = kActionPathFreeWanderTumble2;
        transition->pathAction.amount[0] = 180;
        transition->pathAction.amount[1] = 4;
        transition->pathAction.randomSeed = 3;
        ready = true;
    }
    void recomputeAll() {
        for (AnimTrackSegment* s : track->segments())
            s->setDirty(true);
        track->recompute(-1);
    }
    SceneX scene;
    AnimTrack* track = nullptr;
    std::vector<Object*> elements;
    bool ready = false;
};

// One iteration evaluates every frame of the track once; per_frame is the time of one frame.
void scrub(benchmark::State& state, bool fragments) {
    const int n = static_cast<int>(state.range(0));
    TrackScene s(n, fragments);
    if (!s.ready) {
        state.SkipWithError("segment kinds missing");
        return;
    }
    s.recomputeAll();
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame)
            s.track->evaluate(frame, false, false, false, false);
        benchmark::DoNotOptimize(s.elements.back()->localTransform().translate());
    }
    state.counters["per_frame"] = benchmark::Counter(
        kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kFrames * n);
}

void BM_ScrubCharacters(benchmark::State& state) {
    scrub(state, false);
}
BENCHMARK(BM_ScrubCharacters)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ScrubFragments(benchmark::State& state) {
    scrub(state, true);
}
BENCHMARK(BM_ScrubFragments)->Arg(5000)->Unit(benchmark::kMillisecond);

// The pose and transition recompute of a whole track after an edit left every segment dirty.
void BM_TrackRecompute(benchmark::State& state) {
    TrackScene s(static_cast<int>(state.range(0)), false);
    if (!s.ready) {
        state.SkipWithError("segment kinds missing");
        return;
    }
    for (auto _ : state)
        s.recomputeAll();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TrackRecompute)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One pose alone: the layout pass and the placement of every element.
void BM_PoseRecompute(benchmark::State& state) {
    TrackScene s(static_cast<int>(state.range(0)), false);
    if (!s.ready) {
        state.SkipWithError("segment kinds missing");
        return;
    }
    for (auto _ : state)
        s.track->recompute(2);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PoseRecompute)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A track's member lines read back: one "associatedObject" line per member, over objects that
// already exist. Linear in the members: 100,000 cost about ten times 10,000.
class LinesIO : public CommandIO {
  public:
    explicit LinesIO(std::string text) : CommandIO(nullptr, false), text_(std::move(text)) {}
    int writeLine() override { return -1; }
    int writeBytes(const void*, int) override { return -1; }
    int bytePosition() override { return static_cast<int>(pos_); }
    bool hasMore() override { return pos_ < text_.size(); }
    int readTokenText(std::string& out) override {
        return scanLineToken(text_.data(), text_.size(), pos_, out) ? 0 : -3;
    }
    int readBytes(void*, int) override { return -1; }

  private:
    std::string text_;
    size_t pos_ = 0;
};

void BM_ReadTrackMembers(benchmark::State& state) {
    registerOnce();
    const int n = static_cast<int>(state.range(0));
    SceneX scene;
    std::string text;
    for (int i = 0; i < n; ++i) {
        const std::string name = "M" + std::to_string(i);
        new ObjectP(&scene, name.c_str());
        text += "associatedObject \"" + name + "\"\n";
    }
    text += "end AnimTrack\n";
    for (auto _ : state) {
        AnimTrack track(&scene, "Read_AnimTrack", AnimTrack::kObjectTrack);
        LinesIO io(text);
        benchmark::DoNotOptimize(io.loadObject(&track));
    }
}
BENCHMARK(BM_ReadTrackMembers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace track_bench_detail
