// Baking 1024 x 1024 samples of each shader kind through a shader block, at the defaults and at
// the editors' heaviest settings (largest blur, radial pattern with rotation), on one thread and
// on all of them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_color.h"
#include "materials/shaders/shader_gradient.h"
#include "materials/shaders/shader_grid.h"

namespace shaders_bench {

constexpr int kSide = 1024;

enum Kind { colorKind, gradientKind, gridKind };

std::unique_ptr<ShaderBlock> makeBlock(int kind, bool heaviest) {
    auto block = std::make_unique<ShaderBlock>();
    Shader* shader = nullptr;
    if (kind == colorKind) {
        shader = new ShaderColor();
    } else if (kind == gradientKind) {
        auto* g = new ShaderGradient();
        if (heaviest) {
            g->gradientUnit().gradient().type = Gradient::mirrorWrap;
            g->gradientUnit().gradient().interpType = Gradient::interpSpecialRGB;
        }
        shader = g;
    } else {
        auto* g = new ShaderGrid();
        if (heaviest) {
            GridSettings s = ShaderGrid::presets()[8];  // radial triangles with spokes
            s.rotation = 33.0;
            s.vShift = 50.0;
            s.hColor[3] = 0.5f;
            g->setKey(s);
        }
        shader = g;
    }
    block->setRgbShader(shader);
    if (heaviest) block->setRgbBlur(ShaderBlock::kMaxBlur);
    return block;
}

// Rows split round-robin over the threads; the sum keeps the work from being dropped.
double bake(const ShaderBlock& block, int threads, int side) {
    std::vector<double> sums(static_cast<size_t>(threads), 0.0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            const double d = 1.0 / side;
            double sum = 0.0;
            for (int y = t; y < side; y += threads) {
                for (int x = 0; x < side; ++x) {
                    float out[4];
                    block.evaluate(out, false, x * d, y * d, (x + 1) * d, (y + 1) * d, 0.0, false,
                                   0, 0, false, false);
                    sum += out[0] + out[3];
                }
            }
            sums[static_cast<size_t>(t)] = sum;
        });
    }
    for (std::thread& th : pool)
        th.join();
    double total = 0.0;
    for (double s : sums)
        total += s;
    return total;
}

void BM_ShaderBake(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const bool heaviest = state.range(1) != 0;
    const int threads = state.range(2) != 0
                            ? std::max(1, static_cast<int>(std::thread::hardware_concurrency()))
                            : 1;
    const std::unique_ptr<ShaderBlock> block = makeBlock(kind, heaviest);
    // The 21 x 21 blur kernel makes each sample 441 shader samples: bake 256 x 256 of them and
    // count what was baked.
    const int side = heaviest ? kSide / 4 : kSide;
    for (auto _ : state)
        benchmark::DoNotOptimize(bake(*block, threads, side));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(side) * side);
    state.counters["threads"] = threads;
}

// kind (0 colour, 1 gradient, 2 grid) x heaviest x all threads.
BENCHMARK(BM_ShaderBake)
    ->ArgsProduct({{colorKind, gradientKind, gridKind}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace shaders_bench
