// The image filters on finished frames: the box filter (cost flat in its size thanks to the
// prefix sums), the triple box blur, the Gaussian blur, and the summed-area table build of the
// texture sampler, at 1080p and 4096 x 4096.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <utility>

#include "platform/memory_block.h"
#include "render/effects/image_filters.h"
#include "render/images/raster_image.h"
#include "render/images/summed_area_table.h"

namespace {

// An opaque coloured disc over transparent black filling most of the frame, made once per size.
RasterImage& frame(int w, int h) {
    static std::map<std::pair<int, int>, std::unique_ptr<RasterImage>> frames;
    auto& slot = frames[{w, h}];
    if (slot == nullptr) {
        slot = std::make_unique<RasterImage>(w, h, RasterImage::kFloat);
        auto* px = reinterpret_cast<float*>(slot->pixels());
        const double cx = w / 2.0;
        const double cy = h / 2.0;
        const double r = 0.45 * std::min(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float* p =
                    px +
                    (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                const bool inside = std::hypot(x - cx, y - cy) <= r;
                p[0] = inside ? static_cast<float>(x) / static_cast<float>(w) : 0.0f;
                p[1] = inside ? static_cast<float>(y) / static_cast<float>(h) : 0.0f;
                p[2] = inside ? 0.5f : 0.0f;
                p[3] = inside ? 1.0f : 0.0f;
            }
        }
        slot->setHasAlpha(true);
    }
    return *slot;
}

void setPixelsProcessed(benchmark::State& state, int w, int h) {
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w) * h);
}

// Arguments: width, height, size x 10.
void BM_BoxFilter(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const float size = static_cast<float>(state.range(2)) / 10.0f;
    RasterImage& image = frame(w, h);
    BoxFilterScratch scratch;
    for (auto _ : state) {
        boxFilter(image, size, nullptr, 15, &scratch);
        benchmark::ClobberMemory();
    }
    setPixelsProcessed(state, w, h);
}
BENCHMARK(BM_BoxFilter)
    ->Args({1920, 1080, 10})
    ->Args({1920, 1080, 40})
    ->Args({1920, 1080, 165})
    ->Args({1920, 1080, 640})
    ->Args({4096, 4096, 10})
    ->Args({4096, 4096, 165})
    ->Args({4096, 4096, 640})
    ->Unit(benchmark::kMillisecond);

void BM_TripleBoxBlur(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const float size = static_cast<float>(state.range(2)) / 10.0f;
    RasterImage& image = frame(w, h);
    for (auto _ : state) {
        tripleBoxBlur(image, size, nullptr, FilterAlpha);
        benchmark::ClobberMemory();
    }
    setPixelsProcessed(state, w, h);
}
BENCHMARK(BM_TripleBoxBlur)
    ->Args({1920, 1080, 40})
    ->Args({4096, 4096, 40})
    ->Unit(benchmark::kMillisecond);

// Arguments: width, height, radius x 10.
void BM_GaussianBlur(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const float radius = static_cast<float>(state.range(2)) / 10.0f;
    RasterImage& image = frame(w, h);
    for (auto _ : state) {
        gaussianBlur(image, radius, nullptr);
        benchmark::ClobberMemory();
    }
    setPixelsProcessed(state, w, h);
}
BENCHMARK(BM_GaussianBlur)
    ->Args({1920, 1080, 10})
    ->Args({1920, 1080, 20})
    ->Args({1920, 1080, 40})
    ->Args({4096, 4096, 10})
    ->Args({4096, 4096, 20})
    ->Unit(benchmark::kMillisecond);

void BM_SummedAreaTableBuild(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    RasterImage& image = frame(side, side);
    for (auto _ : state) {
        SummedAreaTable table(image);
        benchmark::DoNotOptimize(table.cell(side - 1, side - 1));
    }
    setPixelsProcessed(state, side, side);
}
BENCHMARK(BM_SummedAreaTableBuild)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The floor of any table build: a fresh block of 32 bytes a pixel written once, front to back.
// On machines where first touches of memory are dear it is most of the build.
void BM_TableMemoryFloor(benchmark::State& state) {
    const size_t side = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        plat::MemoryBlock block;
        if (!block.allocate(side * side * 4 * sizeof(double))) state.SkipWithError("no memory");
        auto* cells = static_cast<double*>(block.lock());
        for (size_t i = 0; i < side * side * 4; ++i)
            cells[i] = static_cast<double>(i);
        benchmark::DoNotOptimize(cells);
        block.unlock();
    }
    setPixelsProcessed(state, static_cast<int>(side), static_cast<int>(side));
}
BENCHMARK(BM_TableMemoryFloor)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
