// The flag cloth over 420 steps (the pre-roll of 120 frames and 300 more) on grids of 21, 41 and
// 81 particles a side, with self-collision None, Fast and Accurate, on one thread and on all.
// A second pair measures one fast self-collision pass through the grid of nearby spheres against
// the test of every pair that it replaces, on the same crumpled cloth.

#include <benchmark/benchmark.h>

#include <omp.h>

#include <memory>

#include "core/random_uniform.h"
#include "sim/flag_unit.h"
#include "sim/vl_flag.h"

namespace vl_flag_bench {

std::unique_ptr<vlFlag> readyFlag(FlagUnit& unit, int threads) {
    auto flag = std::make_unique<vlFlag>(unit);
    for (int row = 0; row < flag->rows; ++row)
        flag->lockPoint(0, row);
    flag->saveFlatState();
    flag->settle(true);
    flag->saveRestState();
    flag->placeAll(Matrix4::identity(), unit.FlagNudge * unit.ScaleX, nullptr);
    flag->setThreadCount(threads);
    return flag;
}

// Arguments: grid size, self-collision mode, threads (0: all).
void BM_Cloth420Steps(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    const auto mode = static_cast<int32_t>(state.range(1));
    const auto threads = static_cast<int>(state.range(2));
    for (auto _ : state) {
        FlagUnit unit("FlagCluster", 64, 48, 10);
        unit.Nu = unit.Nv = n;
        unit.SelfCollision = mode;
        auto flag = readyFlag(unit, threads);
        flag->simulateTo(419.0, true);
        benchmark::DoNotOptimize(flag->particles.data());
    }
    state.counters["threads"] = threads == 0 ? omp_get_max_threads() : threads;
}
BENCHMARK(BM_Cloth420Steps)
    ->ArgsProduct({{21, 41, 81}, {1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Cloth420Steps)
    ->ArgsProduct({{21, 41, 81}, {3}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Scrubbing back 30 frames and forward again between uncached steps: each way restores the
// nearest cached step and runs the 26 missing ones.
void BM_ScrubBack30(benchmark::State& state) {
    FlagUnit unit("FlagCluster", 64, 48, 10);
    unit.Nu = unit.Nv = static_cast<int32_t>(state.range(0));
    auto flag = readyFlag(unit, 1);
    flag->simulateTo(419.0, true);
    for (auto _ : state) {
        flag->simulateTo(385.0, true);
        flag->simulateTo(415.0, true);
    }
}
BENCHMARK(BM_ScrubBack30)->Arg(21)->Arg(81)->Unit(benchmark::kMillisecond);

void crumple(vlFlag& flag) {
    RandomSequence random;
    random.next(-11);
    const double side = flag.collisionThickness * flag.columns / 4.0;
    for (vlParticle& p : flag.particles) {
        auto r = [&random] { return static_cast<double>(random.next(0)); };
        p.stepStartPosition = Vector3{r() * side, r() * side, r() * side * 0.25};
        p.position = p.stepStartPosition + Vector3{r() - 0.5, r() - 0.5, r() - 0.5} * side * 0.05;
    }
}

// Arguments: grid size, 0 for every pair in order, 1 for the grid (one thread).
void BM_FastCollisionPass(benchmark::State& state) {
    FlagUnit unit("FlagCluster", 64, 48, 10);
    unit.Nu = unit.Nv = static_cast<int32_t>(state.range(0));
    unit.SelfCollision = 2;
    vlFlag flag(unit);
    crumple(flag);
    flag.setThreadCount(1);
    for (auto _ : state) {
        for (vlParticle& p : flag.particles) {
            p.correctionSum = Vector3{};
            p.correctionCount = 0;
        }
        if (state.range(1) == 1) {
            flag.collideAllFast();
        } else {
            bool hit = false;
            for (size_t i = 0; i < flag.particles.size(); ++i)
                flag.collideParticle(i, flag.particles[i].stepStartPosition,
                                     flag.particles[i].position, hit);
        }
        benchmark::DoNotOptimize(flag.particles.data());
    }
}
BENCHMARK(BM_FastCollisionPass)->ArgsProduct({{21, 41, 81}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace vl_flag_bench
