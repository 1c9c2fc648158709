// Movies at 1920 x 1080: frames read one after the other through the image cache (a new entry
// per frame, float pixels, bottom line first) against the movie layer's reader alone (8-bit RGBA),
// and frames written as AVI, uncompressed and as Motion JPEG. The movie read is made by the ffmpeg
// tool once per run; without it the reading benchmarks are skipped.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "materials/images/image_map.h"
#include "platform/movie/movie.h"
#include "render/images/avi_writer.h"
#include "render/images/image_cache.h"
#include "render/images/image_services_install.h"
#include "render/images/raster_image.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"

namespace movie_bench {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 50;  // two seconds at 25 frames per second

std::string tempPath(const char* name) {
    return "/tmp/ff_movie_bench_" + std::to_string(getpid()) + "_" + name;
}

// An H.264 movie with a key frame every 25 frames, made once; "" without the ffmpeg tool.
const std::string& movieFile() {
    static const std::string file = [] {
        std::string path = tempPath("input.mp4");
        const std::string command =
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=1920x1080:r=25:d=2 -c:v libx264 "
            "-g 25 -pix_fmt yuv420p '" +
            path + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) path.clear();
        return path;
    }();
    return file;
}

void BM_ReaderSequentialFrames(benchmark::State& state) {
    if (movieFile().empty()) {
        state.SkipWithError("the ffmpeg tool is not installed");
        return;
    }
    auto reader = plat::MovieReader::open(movieFile().c_str());
    plat::MovieFrame frame;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            reader->frameAt(i / 25.0, frame);
            benchmark::DoNotOptimize(frame.rgba.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ReaderSequentialFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CacheSequentialFrames(benchmark::State& state) {
    if (movieFile().empty()) {
        state.SkipWithError("the ffmpeg tool is not installed");
        return;
    }
    startProgramOrExit();
    auto* scene = new SceneX();
    auto* map = new ImageMap(scene, "clip");
    map->setImageFileName(movieFile().c_str());
    ImageCache cache;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            ImageCacheEntry* entry = cache.lookupImage(map, i / 25.0, false);
            benchmark::DoNotOptimize(entry->image(false));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    cache.clearAll();
    delete scene;
}
BENCHMARK(BM_CacheSequentialFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: uncompressed, 1: Motion JPEG.
void BM_AviWriteFrames(benchmark::State& state) {
    RasterImage image(kWidth, kHeight, RasterImage::kFloat);
    auto* px = reinterpret_cast<float*>(image.pixels());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            float* p = px + (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
            p[0] = static_cast<float>(x) / kWidth;
            p[1] = static_cast<float>(y) / kHeight;
            p[2] = 0.5f + 0.5f * std::sin(static_cast<float>(x ^ y) * 0.05f);
            p[3] = 1.0f;
        }
    }
    AviCompressOptions options;
    if (state.range(0) == 1) options.codec = plat::MovieCodec::motionJpeg;
    const std::string file = tempPath("out.avi");
    constexpr int kWritten = 10;
    for (auto _ : state) {
        AviWriter* writer = aviOpen(file.c_str(), 1000, nullptr);
        aviSetCompression(writer, &image, &options, 25000, false, nullptr);
        for (int i = 0; i < kWritten; ++i)
            aviAddFrame(writer, &image);
        aviClose(writer);
    }
    std::remove(file.c_str());
    state.SetItemsProcessed(state.iterations() * kWritten);
}
BENCHMARK(BM_AviWriteFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The made movie goes when the run ends.
const struct Cleanup {
    ~Cleanup() { std::remove(tempPath("input.mp4").c_str()); }
} cleanup;

}  // namespace movie_bench
