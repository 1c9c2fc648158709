#include "core/simplex_minimizer.h"

#include <benchmark/benchmark.h>

namespace simplex_minimizer_bench {

float bowl(void*, const SimplexVertex& v) {
    float sum = 1.0f;
    for (int i = 0; i < v.coordinates.count(); ++i) {
        const float d = v.coordinates[i] - 0.25f * static_cast<float>(i % 7);
        sum += static_cast<float>(1 + i % 3) * d * d;
    }
    return sum;
}

// 2,000 steps on a bowl of n coordinates: the time of one step, whose own work (reflection,
// centroid, ranking) should grow with n as the objective's does, not with n squared. Up to
// SimplexMinimizer::kFreshSumLimit the centroid is summed afresh (n squared, vectorised).
void BM_SimplexStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    DynArray<float> start, steps;
    for (int i = 0; i < n; ++i) {
        start.append(i % 2 ? 1.0f : -1.2f);
        steps.append(0.5f);
    }
    int64_t done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SimplexMinimizer s(nullptr, bowl, start, steps);
        state.ResumeTiming();
        done += s.minimize(0.0f, 2000);
        benchmark::DoNotOptimize(s.best().value);
    }
    state.SetItemsProcessed(done);
}
BENCHMARK(BM_SimplexStep)->Arg(64)->Arg(128)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace simplex_minimizer_bench
