#include <benchmark/benchmark.h>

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

// One bevel sample; state.range(0) is the number of notches (n = 4 * notches + 3 points).
void BM_OffsetNotchedBar(benchmark::State& state) {
    const DynArray<Vector2> outline = notchedBar(static_cast<int>(state.range(0)));
    DynArray<Vector2> result;
    for (auto _ : state) {
        offsetOutline(outline, 3.0, result);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetItemsProcessed(state.iterations() * outline.count());
}
BENCHMARK(BM_OffsetNotchedBar)->Arg(8)->Arg(64);

}  // namespace outline_offset_bench
