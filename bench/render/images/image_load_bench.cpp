// Loading and resampling a 4096 x 4096 picture: our loader (float RGBA, bottom line first) and
// area resampling against a plain FreeImage load and box rescale of the same file.

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"

namespace {

constexpr int kSide = 4096;
constexpr int kTarget = 1024;

// A 24-bit PNG of smooth colour with some detail, written once per run.
const std::string& picturePath() {
    static const std::string path = [] {
        const std::string p = "/tmp/ff_image_load_bench_4096.png";
        RasterImage image(kSide, kSide, RasterImage::kFloat);
        auto* px = reinterpret_cast<float*>(image.pixels());
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                float* p4 = px + (static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4;
                p4[0] = static_cast<float>(x) / kSide;
                p4[1] = static_cast<float>(y) / kSide;
                p4[2] = 0.5f + 0.5f * std::sin(static_cast<float>(x ^ y) * 0.05f);
                p4[3] = 1.0f;
            }
        }
        if (saveImageFile(image, p.c_str(), false) != 0)
            std::fprintf(stderr, "cannot write %s\n", p.c_str());
        return p;
    }();
    return path;
}

void setPixelCounters(benchmark::State& state) {
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(kSide) * kSide / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LoadOurs(benchmark::State& state) {
    const std::string& path = picturePath();
    for (auto _ : state) {
        RasterImage image;
        if (image.load(path.c_str(), false) != 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.pixels());
    }
    setPixelCounters(state);
}

void BM_LoadFreeImage(benchmark::State& state) {
    const std::string& path = picturePath();
    for (auto _ : state) {
        FIBITMAP* dib = FreeImage_Load(FIF_PNG, path.c_str(), 0);
        if (dib == nullptr) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(FreeImage_GetBits(dib));
        FreeImage_Unload(dib);
    }
    setPixelCounters(state);
}

void BM_LoadAndResampleOurs(benchmark::State& state) {
    const std::string& path = picturePath();
    for (auto _ : state) {
        RasterImage image;
        if (image.load(path.c_str(), false) != 0) state.SkipWithError("load failed");
        RasterImage small(kTarget, kTarget, RasterImage::kFloat);
        image.resampleInto(small);
        benchmark::DoNotOptimize(small.pixels());
    }
    setPixelCounters(state);
}

void BM_LoadAndRescaleFreeImage(benchmark::State& state) {
    const std::string& path = picturePath();
    for (auto _ : state) {
        FIBITMAP* dib = FreeImage_Load(FIF_PNG, path.c_str(), 0);
        FIBITMAP* small = FreeImage_Rescale(dib, kTarget, kTarget, FILTER_BOX);
        benchmark::DoNotOptimize(FreeImage_GetBits(small));
        FreeImage_Unload(small);
        FreeImage_Unload(dib);
    }
    setPixelCounters(state);
}

void BM_ResampleOurs(benchmark::State& state) {
    RasterImage image;
    image.load(picturePath().c_str(), false);
    for (auto _ : state) {
        RasterImage small(kTarget, kTarget, RasterImage::kFloat);
        image.resampleInto(small);
        benchmark::DoNotOptimize(small.pixels());
    }
    setPixelCounters(state);
}

void BM_RescaleFreeImage(benchmark::State& state) {
    FIBITMAP* dib = FreeImage_Load(FIF_PNG, picturePath().c_str(), 0);
    for (auto _ : state) {
        FIBITMAP* small = FreeImage_Rescale(dib, kTarget, kTarget, FILTER_BOX);
        benchmark::DoNotOptimize(FreeImage_GetBits(small));
        FreeImage_Unload(small);
    }
    FreeImage_Unload(dib);
    setPixelCounters(state);
}

}  // namespace

BENCHMARK(BM_LoadOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFreeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndResampleOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndRescaleFreeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescaleFreeImage)->Unit(benchmark::kMillisecond);
