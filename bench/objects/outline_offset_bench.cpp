#include <benchmark/benchmark.h>

#include <cmath>

#include "core/dyn_array.h"
#include "objects/outline_offset.h"

namespace outline_offset_bench {

// A counter-clockwise bar 20 high with `notches` notches 4 wide and 10 deep cut into its top
// edge, 20 apart: offset outward by 3, the bottom of every notch folds and is collapsed, so the
// closeness tests, the free-point search and the repair all run.
DynArray<Vector2> notchedBar(int notches) {
    DynArray<Vector2> out;
    const double length = 20.0 * notches;
    out.append({0, 0});
    out.append({length, 0});
    out.append({length, 20});
    for (int j = notches - 1; j >= 0; --j) {
        const double x0 = 20.0 * j + 8.0;
        out.append({x0 + 4, 20});
        out.append({x0 + 4, 10});
        out.append({x0, 10});
        out.append({x0, 20});
    }
    out.append({0, 20});
    return out;
}

// One bevel sample; state.range(0) is the number of notches (n = 4 * notches + 3 points: 99,
// 999 and 4,095).
void BM_OffsetNotchedBar(benchmark::State& state) {
    const DynArray<Vector2> outline = notchedBar(static_cast<int>(state.range(0)));
    DynArray<Vector2> result;
    for (auto _ : state) {
        offsetOutline(outline, 3.0, result);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetItemsProcessed(state.iterations() * outline.count());
    state.counters["points"] = outline.count();
}
BENCHMARK(BM_OffsetNotchedBar)->Arg(8)->Arg(24)->Arg(64)->Arg(249)->Arg(1023);

// A glyph-sized wavy ring (radius 40, 37 waves of 6) sampled by range(0) points: the same contour
// finer and finer, offset outward by 3 so that the wave troughs fold.
void BM_OffsetWavyRing(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    DynArray<Vector2> outline;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * M_PI * i / n;
        const double r = 40.0 + 6.0 * std::sin(37.0 * t);
        outline.append({r * std::cos(t), r * std::sin(t)});
    }
    DynArray<Vector2> result;
    for (auto _ : state) {
        offsetOutline(outline, 3.0, result);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_OffsetWavyRing)->Arg(100)->Arg(1000)->Arg(4096);

}  // namespace outline_offset_bench
