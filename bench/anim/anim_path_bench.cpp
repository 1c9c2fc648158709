/*
 * Times the two costs of the bowed, twisted routes that a transition's elements follow: preparing
 * them and reading points off them. Both benchmarks start from the same set of paths, built
 * outside the timed loop from one owner with a fixed seed, so runs are comparable. Results are fed
 * to DoNotOptimize, without which the compiler could drop the work.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "anim/anim_path.h"

namespace anim_path_bench {

constexpr int kElements = 1000;
constexpr int kFrames = 300;

// A transition's per-element copies: bow, direction and twist spread over the elements.
std::vector<AnimPath> elementPaths() {
    AnimPath owner;
    owner.bowAmount = 20.0;
    owner.bowAmount2 = 120.0;
    owner.bowAmountStyle = AnimPath::kStyleEven;
    owner.bowDirectionStyle = AnimPath::kStyleRandom;
    owner.bowDirectionStyleSeed = 4711;
    owner.bowCenter = 25.0;
    owner.startOvershoot = 10.0;
    owner.endPinch = 30.0;
    owner.twist = 180.0;
    // The owner is prepared as element 0; each copy is then prepared again with its own index, so
    // that the elements do not all share the owner's state.
    owner.prepare(0, kElements, false);
    std::vector<AnimPath> paths(kElements);
    for (int i = 0; i < kElements; ++i) {
        paths[static_cast<size_t>(i)].assign(owner);
        paths[static_cast<size_t>(i)].prepare(i, kElements, false);
    }
    return paths;
}

// Rebuilding every element's route, as a transition's recompute does.
void preparePaths(benchmark::State& state) {
    std::vector<AnimPath> paths = elementPaths();
    for (auto _ : state) {
        for (int i = 0; i < kElements; ++i)
            paths[static_cast<size_t>(i)].prepare(i, kElements, false);
        benchmark::DoNotOptimize(paths.data());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(preparePaths)->Unit(benchmark::kMillisecond);

// Every frame of 300 for 1,000 elements: the route's point with both directions.
void pathPointsPerFrame(benchmark::State& state) {
    const std::vector<AnimPath> paths = elementPaths();
    for (auto _ : state) {
        double sum = 0.0;
        for (int f = 0; f < kFrames; ++f) {
            // Stays strictly inside the route: frame 0 gives 1/301 and frame 299 gives 300/301, so
            // the exact ends 0 and 1 are not timed.
            const double t = (f + 1.0) / (kFrames + 1.0);
            for (int i = 0; i < kElements; ++i) {
                Vector3 side;
                Vector3 forward;
                const Vector3 p = paths[static_cast<size_t>(i)].pointAt(
                    t, i, kElements, &side, &forward, false, 1.0, false, 1.0);
                sum += p.x + p.y + p.z + side.y + forward.z;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kElements * kFrames);
    // An inverted rate is seconds per counted unit, and 1e-3 turns that into milliseconds. Ten
    // iterations in 3 s count 10 * 300 * 1e-3 = 3 units, hence 1 ms per frame.
    state.counters["ms/frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrames * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(pathPointsPerFrame)->Unit(benchmark::kMillisecond);

}  // namespace anim_path_bench
