#include <benchmark/benchmark.h>
#include <omp.h>

#include "app/dialogs/lumi_shader_dialog.h"
#include "materials/noise/shader_noise_perlin.h"
#include "materials/noise/shader_noise_worley.h"
#include "startup/program_startup.h"

// The shader dialog's preview: one change shades the 250 x 250 frame again (62,500 evaluations of
// the shader) on 1, 2 and 8 threads, for the cloudy and the cellular noise.
namespace lumi_shader_dialog_bench {

template <class Noise>
void BM_ShaderPreview(benchmark::State& state) {
    startProgramOrExit();
    const int kept = omp_get_max_threads();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    Noise shader;
    ShaderParamRows rows;
    LumiShaderDialog dialog(vlRect(0, 0, 485, 660), "Cellular Noise Editor", &shader, &rows,
                            nullptr, 0);
    for (auto _ : state) {
        dialog.computePreview();
        benchmark::DoNotOptimize(dialog.previewFrame());
    }
    omp_set_num_threads(kept);
}
BENCHMARK(BM_ShaderPreview<ShaderNoisePerlin>)
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ShaderPreview<ShaderNoiseWorley>)
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace lumi_shader_dialog_bench
