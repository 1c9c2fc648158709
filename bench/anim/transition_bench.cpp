// A transition of n characters between two fixed poses: the schedule pass and the evaluation of
// whole frames (scrubbing evaluates one frame per step).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/anim_transition.h"
#include "anim/element_cache.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "scene/scene_x.h"

namespace transition_bench_detail {

// Stands in for a pose: each element at a fixed transform.
class FixedPose : public AnimTrackSegment {
  public:
    FixedPose(SceneX* scene, int start, int frames) : AnimTrackSegment(scene, nullptr, 0) {
        registerSegmentCommands();
        setStartFrame(start);
        setLength(frames);
    }
    // One table serves both poses of a Setup: the function-local static is built on the first call
    // and kept for the rest of the process.
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "BenchPose"; }
    int isTransition() const override { return 0; }
    void setWarp(const WarpInstance&) override {}
    void addObjectElements(const std::vector<Object*>& objects) override {
        buildObjectElements(objects);
    }
    void addCameraElements(const std::vector<Camera*>&) override {}
    void addLightElements(const std::vector<Light*>&) override {}
    WarpInstance* warp() override { return nullptr; }
    int recompute(std::span<AnimTrackSegment* const>, int, int) override { return 0; }
    int assignFrom(int, const AnimTrackSegment&) override { return 0; }
    int copyContentsFrom(const AnimTrackSegment&) override { return 0; }
    // Ignores the frame and writes placements[i] into element cache i. The loop stops at the
    // shorter list, so an element without a placement keeps the transform it had.
    void evaluate(double, bool, bool) override {
        for (size_t i = 0; i < elementCaches().size() && i < placements.size(); ++i)
            elementCaches()[i]->nodeTransform() = placements[i];
    }
    std::vector<NodeTransform> placements;
};

// Holds the poses on frames 0..29 and 60..89 with the transition on 30..59 between them. The scene
// is declared first because the three segments are constructed on it; it is therefore also
// destroyed after them. The segments vector points at members of this same struct, so a copied or
// moved Setup would still refer to the old one.
struct Setup {
    explicit Setup(int n)
        : prev(&scene, 0, 30), transition(&scene, nullptr, 0), next(&scene, 60, 30) {
        // The comma expression runs the registration once per process, before the first object is
        // made, however many Setups follow.
        static const bool once = (registerObjectClasses(), true);
        (void)once;
        new ObjectP(&scene, "Holder");
        std::vector<Object*> objects;
        for (int i = 0; i < n; ++i) {
            const std::string name = "C" + std::to_string(i);
            objects.push_back(new ObjectP(&scene, name.c_str()));
            objects.back()->setParentByName("Holder");
        }
        // All three segments get the same objects in the same order, so index i means the same
        // character in both poses' placements.
        prev.addObjectElements(objects);
        next.addObjectElements(objects);
        transition.addObjectElements(objects);
        // Rows of 80 in the first pose become rows of 40 at twice the spacing in the second. For i
        // = 85, a is at (3.0, -1.2, 0) and b at (6.0, -4.8, -30), so the characters have different
        // paths to travel.
        for (int i = 0; i < n; ++i) {
            NodeTransform a("trs", "xyz"), b("trs", "xyz");
            a.setTranslate((i % 80) * 0.6, -(i / 80) * 1.2, 0);
            b.setTranslate((i % 40) * 1.2, -(i / 40) * 2.4, -30);
            b.setRotate(0, 90, 15);
            prev.placements.push_back(a);
            next.placements.push_back(b);
        }
        transition.setStartFrame(30);
        transition.setLength(30);
        transition.sequence.overlap = 60;
        transition.sequence.startEase = 30;
        transition.sequence.endEase = 30;
        transition.path.bowAmount = 50;
        transition.pathAction.actionType = kActionSpin;
        transition.pathAction.amount[0] = 360;
        segments = {&prev, &transition, &next};
    }
    // Sets the dirty mark before every pass, so that no iteration depends on the state the last
    // one left. The 1 is the transition's index in segments, with its neighbouring poses at 0 and
    // 2.
    int recompute() {
        transition.setDirty(true);
        return transition.recompute(segments, 1, 0);
    }
    SceneX scene;
    FixedPose prev;
    AnimTransition transition;
    FixedPose next;
    std::vector<AnimTrackSegment*> segments;
};

void BM_TransitionRecompute(benchmark::State& state) {
    Setup s(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.recompute());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransitionRecompute)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_TransitionEvaluateFrame(benchmark::State& state) {
    Setup s(static_cast<int>(state.range(0)));
    // The schedule is made once before the loop, which leaves only evaluation in the measured
    // time.
    s.recompute();
    double frame = 30;
    for (auto _ : state) {
        s.transition.evaluate(frame, false, false);
        // Steps through 30..59 and wraps: 58 gives 59, then 59 gives 30, so the frame never leaves
        // the transition.
        frame = frame >= 59 ? 30 : frame + 1;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransitionEvaluateFrame)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace transition_bench_detail
