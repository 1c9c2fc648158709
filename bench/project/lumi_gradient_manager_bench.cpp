// The gradient editor's 176 x 142 preview over an opaque source at oversampling 0, 10 and 30,
// and in draft mode (one sample per pixel).

#include <benchmark/benchmark.h>

#include <vector>

#include "materials/shaders/gradient.h"
#include "materials/shaders/gradient_unit.h"
#include "project/libraries/lumi_gradient_manager.h"

namespace lumi_gradient_manager_bench_detail {

constexpr int kWidth = 176;
constexpr int kHeight = 142;

void BM_GradientPreview(benchmark::State& state) {
    GradientUnit unit;
    unit.gradient().setBandDefault();
    unit.gradient().type = Gradient::circle;
    unit.size = 30.0;
    // A negative argument selects draft mode: -1 gives draft with oversampling 0, while 0 gives
    // the same oversampling without draft.
    const bool draft = state.range(0) < 0;
    unit.oversampling = draft ? 0 : static_cast<int>(state.range(0));
    LumiGradientManager manager;
    manager.setUnit(&unit);
    // Four floats per pixel, all 1.0 and so opaque: 176 * 142 * 4 = 99,968 values.
    const std::vector<float> source(static_cast<size_t>(kWidth) * kHeight * 4, 1.0f);
    std::vector<float> target(source.size());
    for (auto _ : state) {
        manager.render(source.data(), 0, target.data(), 0, kWidth, kHeight, 1.0, draft);
        benchmark::DoNotOptimize(target.data());
    }
    // Items are output pixels, 24,992 per iteration whatever the oversampling, so the rate falls
    // as each pixel costs more.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_GradientPreview)->Arg(-1)->Arg(0)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace lumi_gradient_manager_bench_detail
