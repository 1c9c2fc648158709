#include "geometry/curve2.h"

#include <benchmark/benchmark.h>

namespace curve2_bench {

// A cubic from (0, 0) to (100, 0) whose handles cross by `overlap`: 0 gives a cusp at the middle,
// larger values a loop, smaller ones an ever sharper bend.
Curve2 bentCubic(double overlap) {
    Curve2 c;
    c.type = Curve2::Bezier;
    c.appendPoint({0, 0});
    c.appendPoint({100 + overlap, 75});
    c.appendPoint({-overlap, 75});
    c.appendPoint({100, 0});
    return c;
}

// The arc table (the length of every curve read from a file) of a smooth arch, of bends close
// to a cusp, of the cusp itself and of a loop. The cusp runs to the table's size limit.
void arcTableNearCusp(benchmark::State& state) {
    const double overlaps[] = {-100, -10, -1, -0.1, 0, 20};
    Curve2 c = bentCubic(overlaps[state.range(0)]);
    for (auto _ : state) {
        c.computeLength();
        benchmark::DoNotOptimize(c.length);
    }
    state.counters["segments"] = c.arcTable.count();
}
BENCHMARK(arcTableNearCusp)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// Walking the table: 1000 evenly spaced points by arc length on a sharp bend.
void evaluateByArcLength(benchmark::State& state) {
    Curve2 c = bentCubic(-1);
    c.computeLength();
    for (auto _ : state) {
        Vector2 sum;
        for (int i = 0; i <= 1000; ++i)
            sum = sum + c.evaluateAtLengthFraction(i / 1000.0, nullptr);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1001);
}
BENCHMARK(evaluateByArcLength)->Unit(benchmark::kMicrosecond);

}  // namespace curve2_bench
