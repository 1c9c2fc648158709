/*
 * Times grid and sector cuts on one gear-shaped outline with a hole. The source shape is built
 * once, and each iteration cuts its own copy, so the copying is part of the measured time.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "geometry/poly_shape2.h"

namespace poly_shape2_cuts_bench {

// A gear-like outline 1,000 units across with a round hole: 1,200 outer and 300 hole
// vertices, so that grid lines cross many edges and the hole.
PolyShape2 gearWithHole() {
    PolyShape2 shape;
    DynArray<Vector2> points;
    const DynArray<Vector2> noNormals;
    for (int i = 0; i < 1200; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 1200;
        // The radius switches between 500 and 470 every 20 points, so 1200 points make 30 teeth.
        const double r = 500.0 - 30.0 * ((i / 20) % 2);
        points.append({r * std::cos(a), r * std::sin(a)});
    }
    shape.addLoop(points, noNormals);
    points.setCount(0);
    for (int i = 0; i < 300; ++i) {
        // The negative angle walks the hole clockwise, opposite to the outline.
        const double a = -2.0 * std::numbers::pi * i / 300;
        points.append({150.0 * std::cos(a) + 20.0, 150.0 * std::sin(a) - 10.0});
    }
    shape.addLoop(points, noNormals);
    return shape;
}

void BM_CutToGridTile5(benchmark::State& state) {
    const PolyShape2 source = gearWithHole();
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        PolyShape2 shape = source;
        // Tiles of 5 units over a shape 1,000 across give about 200 columns and 200 rows.
        benchmark::DoNotOptimize(shape.cutToGrid(5.0, 5.0, 0.0, 0.0, mode));
        benchmark::DoNotOptimize(shape.prec.count());
    }
}
BENCHMARK(BM_CutToGridTile5)->Arg(0)->Arg(1)->ArgName("split")->Unit(benchmark::kMillisecond);

void BM_CutToSector(benchmark::State& state) {
    const PolyShape2 source = gearWithHole();
    for (auto _ : state) {
        PolyShape2 shape = source;
        benchmark::DoNotOptimize(shape.cutToSector(30.0, 250.0));
    }
}
BENCHMARK(BM_CutToSector)->Unit(benchmark::kMicrosecond);

}  // namespace poly_shape2_cuts_bench
