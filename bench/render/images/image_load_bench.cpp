// Loading, saving and resampling a 4096 x 4096 picture: our loader (float RGBA, bottom line
// first), saver (float to clamped bytes, top line first) and area resampling against a plain
// FreeImage load, save and box rescale of the same file, as PNG and as JPEG. Freed pixel blocks
// leave their pages to the next ones; BM_LoadOursFreshPages loads into pages never written before,
// as the first load of a program does.

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/memory_block.h"
#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"

namespace {

// At 16 bytes a pixel in float RGBA, a picture of this side takes 4096 x 4096 x 16 bytes = 256
// MiB.
constexpr int kSide = 4096;
// A quarter of kSide, so a target pixel covers a block of 4 x 4 source pixels exactly.
constexpr int kTarget = 1024;

// The picture in float RGBA: smooth colour with some detail.
const RasterImage& picture() {
    // Made on the first call and never deleted, so the reference stays good until the program
    // ends.
    static const RasterImage* image = [] {
        auto* made = new RasterImage(kSide, kSide, RasterImage::kFloat);
        auto* px = reinterpret_cast<float*>(made->pixels());
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                float* p4 = px + (static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4;
                p4[0] = static_cast<float>(x) / kSide;
                p4[1] = static_cast<float>(y) / kSide;
                // The exclusive or of the coordinates breaks the smooth ramps up with fine detail,
                // and the scaling keeps the sine within 0 to 1. On the diagonal x ^ y is 0, which
                // gives 0.5.
                p4[2] = 0.5f + 0.5f * std::sin(static_cast<float>(x ^ y) * 0.05f);
                p4[3] = 1.0f;
            }
        }
        return made;
    }();
    return *image;
}

// Format 0 is PNG, 1 JPEG: a 24-bit file of the picture, written once per run.
const char* const kExtensions[2] = {"png", "jpg"};
// Indexed by the same format number as kExtensions and the paths in picturePath, so the three must
// keep the same order.
const FREE_IMAGE_FORMAT kFormats[2] = {FIF_PNG, FIF_JPEG};

// Callers fetch the path before their timing loop, so making and encoding the picture is not
// measured. Without an argument the PNG is meant.
const std::string& picturePath(int format = 0) {
    static const std::string paths[2] = {
        "/tmp/ff_image_load_bench_4096.png",
        "/tmp/ff_image_load_bench_4096.jpg",
    };
    static bool written[2] = {false, false};
    if (!written[format]) {
        if (saveImageFile(picture(), paths[format].c_str(), false) != 0)
            std::fprintf(stderr, "cannot write %s\n", paths[format].c_str());
        // Set after a failed save as well: the message is printed once, and the benchmarks that
        // need the file then report the failed load.
        written[format] = true;
    }
    return paths[format];
}

void setPixelCounters(benchmark::State& state) {
    // The library multiplies the value by the iterations and divides by the time. One pass is 4096
    // x 4096 / 1e6 = 16.78 Mpixel, so a pass of 100 ms shows as about 168 Mpixel/s.
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(kSide) * kSide / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LoadOurs(benchmark::State& state) {
    const auto format = static_cast<int>(state.range(0));
    const std::string& path = picturePath(format);
    state.SetLabel(kExtensions[format]);
    for (auto _ : state) {
        // Declared inside the loop, so that taking and giving back the pixel block is timed with
        // the load, as FreeImage's bitmap is in BM_LoadFreeImage.
        RasterImage image;
        if (image.load(path.c_str(), false) != 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.pixels());
    }
    setPixelCounters(state);
}

void BM_LoadOursFreshPages(benchmark::State& state) {
    const auto format = static_cast<int>(state.range(0));
    const std::string& path = picturePath(format);
    state.SetLabel(kExtensions[format]);
    for (auto _ : state) {
        state.PauseTiming();
        // The image of the previous pass was destroyed at the end of the loop body, so its block
        // is already free when the kept memory is let go here. Doing so with the clock stopped
        // leaves the cost of touching new pages in the load itself.
        plat::MemoryBlock::releaseRetainedMemory();
        state.ResumeTiming();
        RasterImage image;
        if (image.load(path.c_str(), false) != 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.pixels());
    }
    setPixelCounters(state);
}

void BM_LoadFreeImage(benchmark::State& state) {
    const auto format = static_cast<int>(state.range(0));
    const std::string& path = picturePath(format);
    state.SetLabel(kExtensions[format]);
    for (auto _ : state) {
        FIBITMAP* dib = FreeImage_Load(kFormats[format], path.c_str(), 0);
        if (dib == nullptr) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(FreeImage_GetBits(dib));
        // The unload stays in the timed part to match the destruction of our image in BM_LoadOurs.
        FreeImage_Unload(dib);
    }
    setPixelCounters(state);
}

void BM_SaveOurs(benchmark::State& state) {
    const auto format = static_cast<int>(state.range(0));
    const std::string path = std::string("/tmp/ff_image_save_bench_ours.") + kExtensions[format];
    state.SetLabel(kExtensions[format]);
    // Fetched before the loop, since the first call fills the whole picture.
    const RasterImage& image = picture();
    for (auto _ : state) {
        if (saveImageFile(image, path.c_str(), false) != 0) state.SkipWithError("save failed");
    }
    // The passes overwrite one file, which is removed once the timing is over.
    std::remove(path.c_str());
    setPixelCounters(state);
}

// FreeImage saving a bitmap it already holds in its own 24-bit layout.
void BM_SaveFreeImage(benchmark::State& state) {
    const auto format = static_cast<int>(state.range(0));
    const std::string path = std::string("/tmp/ff_image_save_bench_fi.") + kExtensions[format];
    state.SetLabel(kExtensions[format]);
    // The bitmap comes from the file our own saver wrote, loaded once outside the timing, so that
    // the loop measures encoding and writing alone.
    FIBITMAP* dib = FreeImage_Load(kFormats[format], picturePath(format).c_str(), 0);
    for (auto _ : state) {
        if (!FreeImage_Save(kFormats[format], dib, path.c_str(), 0))
            state.SkipWithError("save failed");
    }
    FreeImage_Unload(dib);
    std::remove(path.c_str());
    setPixelCounters(state);
}

void BM_LoadAndResampleOurs(benchmark::State& state) {
    const std::string& path = picturePath();
    for (auto _ : state) {
        RasterImage image;
        if (image.load(path.c_str(), false) != 0) state.SkipWithError("load failed");
        // The target is made anew in each pass, because FreeImage_Rescale also allocates its
        // result in each call.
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
        // FreeImage_Rescale returns a new bitmap and leaves the source as it was, so both have to
        // be unloaded. The box filter is the counterpart of our area resampling.
        FIBITMAP* small = FreeImage_Rescale(dib, kTarget, kTarget, FILTER_BOX);
        benchmark::DoNotOptimize(FreeImage_GetBits(small));
        FreeImage_Unload(small);
        FreeImage_Unload(dib);
    }
    setPixelCounters(state);
}

void BM_ResampleOurs(benchmark::State& state) {
    RasterImage image;
    // Loaded once before the loop: here the resampling and the making of its target are timed,
    // without the decoding that BM_LoadAndResampleOurs includes.
    image.load(picturePath().c_str(), false);
    for (auto _ : state) {
        RasterImage small(kTarget, kTarget, RasterImage::kFloat);
        image.resampleInto(small);
        benchmark::DoNotOptimize(small.pixels());
    }
    // The rate counts the source pixels read, not the 1024 x 1024 written, so it can be set beside
    // the loading figures.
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

// Argument 0 is the PNG and 1 the JPEG; the label set in each benchmark shows which in the
// results.
BENCHMARK(BM_LoadOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOursFreshPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFreeImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFreeImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndResampleOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndRescaleFreeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescaleFreeImage)->Unit(benchmark::kMillisecond);
