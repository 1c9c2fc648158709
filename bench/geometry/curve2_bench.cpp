#include "geometry/curve2.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include "core/math_constants.h"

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

// One Bezier curve of `pieces` cubic arcs round a circle of radius 100: a polygon of
// 3 * pieces + 1 points.
Curve2 circlePolygon(int pieces) {
    const double k = 4.0 / 3.0 * std::tan(kPi / (2.0 * pieces)) * 100.0;
    Curve2 c;
    c.type = Curve2::Bezier;
    c.appendPoint({100, 0});
    for (int i = 0; i < pieces; ++i) {
        const double a0 = 2 * kPi * i / pieces;
        const double a1 = 2 * kPi * (i + 1) / pieces;
        const Vector2 p1{100 * std::cos(a1), 100 * std::sin(a1)};
        c.appendPoint(Vector2{100 * std::cos(a0), 100 * std::sin(a0)} +
                      Vector2{-std::sin(a0), std::cos(a0)} * k);
        c.appendPoint(p1 - Vector2{-std::sin(a1), std::cos(a1)} * k);
        c.appendPoint(p1);
    }
    return c;
}

// The length of a long polygon, as reading it from a file computes it.
void longPolygonLength(benchmark::State& state) {
    Curve2 c = circlePolygon(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        c.computeLength();
        benchmark::DoNotOptimize(c.length);
    }
    state.counters["segments"] = c.arcTable.count();
}
BENCHMARK(longPolygonLength)->Arg(800)->Arg(2500)->Unit(benchmark::kMicrosecond);

// Single evaluations of a long polygon.
void longPolygonEvaluate(benchmark::State& state) {
    const Curve2 c = circlePolygon(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Vector2 sum;
        for (int i = 0; i <= 100; ++i)
            sum = sum + c.evaluate(i / 100.0, nullptr);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 101);
}
BENCHMARK(longPolygonEvaluate)->Arg(800)->Arg(2500)->Unit(benchmark::kMicrosecond);

}  // namespace curve2_bench
