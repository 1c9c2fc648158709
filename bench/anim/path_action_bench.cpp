// Path actions evaluated for every element of a segment at one frame, as scrubbing does: a
// transition's per-element pass and a pose's, for 1,000 elements.

#include <benchmark/benchmark.h>

#include <vector>

#include "anim/path_action.h"
#include "scene/node_transform.h"

namespace path_action_bench {

constexpr int kElements = 1000;

// Per-element inputs, held in parallel arrays with element i at index i of each. evaluateAll
// passes addresses into them, so they must not be resized while it runs.
struct Elements {
    std::vector<NodeTransform> from, to;
    std::vector<Vector3> blendStart, followStart, blendEnd;
    std::vector<uint8_t> captured;
    explicit Elements(int n)
        : from(static_cast<size_t>(n)),
          to(static_cast<size_t>(n)),
          blendStart(static_cast<size_t>(n)),
          followStart(static_cast<size_t>(n)),
          blendEnd(static_cast<size_t>(n)),
          captured(static_cast<size_t>(n), 0) {
        for (int i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(i);
            from[k].setTranslate(i * 0.6, 0.0, 0.0);
            // The remainders give neighbours different rotations while keeping the angles bounded:
            // x runs from 0 to 39 here, and y from 0 to 89 in the end transform.
            from[k].setRotate(i % 40, 0.0, 5.0);
            to[k].setTranslate(i * 0.6, 10.0, -4.0);
            to[k].setRotate(30.0, i % 90, 0.0);
        }
    }
};

void evaluateAll(benchmark::State& state, int32_t type, bool pose) {
    AnimPathAction action;
    action.actionType = type;
    action.amount[0] = 200.0;
    action.amount[1] = 3.0;
    action.randomSeed = 17;
    Elements elements(kElements);
    NodeTransform result;
    double frame = 0.0;
    for (auto _ : state) {
        // Each iteration is the next frame of a 300-frame cycle. Progress runs from 0.1 at frame 0
        // through 0.5 at frame 150 to just under 0.9, then starts over, which keeps both ends of
        // the segment out of the timing.
        const double p = 0.1 + 0.8 * (static_cast<int>(frame++) % 300) / 300.0;
        for (int i = 0; i < kElements; ++i) {
            const size_t k = static_cast<size_t>(i);
            PathActionInputs in;
            in.progress = p;
            in.windowTime = p;
            in.elementIndex = i;
            in.baseTransform = &elements.from[k];
            in.fromTransform = &elements.from[k];
            in.toTransform = &elements.to[k];
            in.elementTransform = &elements.from[k];
            // Transitions pass per-element rotations and a captured flag; a pose leaves these four
            // at their defaults. The arrays are not reset between iterations, so whatever applyV4
            // may store there carries over to the next frame.
            if (!pose) {
                in.blendStartRotation = &elements.blendStart[k];
                in.followStartRotation = &elements.followStart[k];
                in.blendEndRotation = &elements.blendEnd[k];
                in.blendCaptured = &elements.captured[k];
            }
            // One result serves all elements. Handing its matrix to DoNotOptimize inside the loop
            // keeps each evaluation alive although the next one overwrites it.
            action.applyV4(result, in);
            benchmark::DoNotOptimize(result.matrix());
        }
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_TransitionPitchFrame(benchmark::State& state) {
    evaluateAll(state, kActionPitch, false);
}
BENCHMARK(BM_TransitionPitchFrame)->Unit(benchmark::kMillisecond);

void BM_TransitionFreeWanderTumble2Frame(benchmark::State& state) {
    evaluateAll(state, kActionPathFreeWanderTumble2, false);
}
BENCHMARK(BM_TransitionFreeWanderTumble2Frame)->Unit(benchmark::kMillisecond);

void BM_PoseFreeTumbleFrame(benchmark::State& state) {
    evaluateAll(state, kActionPoseFreeTumble, true);
}
BENCHMARK(BM_PoseFreeTumbleFrame)->Unit(benchmark::kMillisecond);

}  // namespace path_action_bench
