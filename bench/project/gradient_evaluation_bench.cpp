// Gradient colour lookups per sample for each of the six types, over repeat bands that grow by
// 1 % (hundreds of bands, found by binary search) and without bands.

#include <benchmark/benchmark.h>

#include "materials/shaders/gradient.h"
#include "materials/shaders/gradient_unit.h"
#include "project/libraries/gradient_evaluation.h"

namespace gradient_evaluation_bench_detail {

void BM_GradientSample(benchmark::State& state) {
    GradientUnit unit;
    unit.gradient().setBandDefault();
    unit.gradient().type = static_cast<int32_t>(state.range(0));
    unit.size = 4.0;
    unit.scaleRepeats = state.range(1) != 0 ? 101.0 : 100.0;
    const GradientContext c = buildGradientContext(unit, 176, 142);
    float out[4];
    double x = 0.0;
    for (auto _ : state) {
        x = x >= 176.0 ? 0.0 : x + 0.37;
        evaluateGradient(unit.gradient(), x, 71.0 - x * 0.3, true, Gradient::edgeRepeat, c, out);
        benchmark::DoNotOptimize(out);
    }
    state.counters["bands"] = static_cast<double>(c.bandEnds.size());
}
BENCHMARK(BM_GradientSample)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}});

}  // namespace gradient_evaluation_bench_detail
