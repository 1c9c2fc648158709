// Baking 1024 x 1024 samples of the image and layer-map shaders through a shader block, at the
// default blur and at the editor's largest, on one thread and on all of them, over a 1024 x 1024
// picture. The floor beside them: the same footprints averaged straight from the picture's
// summed-area table, without shader, block or image map.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/images/image_media.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_image.h"
#include "materials/shaders/shader_layer_map.h"
#include "render/images/image_cache.h"
#include "render/images/image_cache_entry.h"
#include "render/images/image_file_io.h"
#include "render/images/image_services_install.h"
#include "render/images/raster_image.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"

namespace image_shaders_bench {

constexpr int kSide = 1024;
constexpr int kPicture = 1024;
constexpr int kLayer = 1;

enum Kind { imageKind, layerMapKind };

// Smooth colour with some detail and a soft alpha edge.
std::unique_ptr<RasterImage> makePicture() {
    auto image = std::make_unique<RasterImage>(kPicture, kPicture, RasterImage::kFloat);
    auto* px = reinterpret_cast<float*>(image->pixels());
    for (int y = 0; y < kPicture; ++y) {
        for (int x = 0; x < kPicture; ++x) {
            float* p = px + (static_cast<size_t>(y) * kPicture + static_cast<size_t>(x)) * 4;
            p[0] = static_cast<float>(x) / kPicture;
            p[1] = static_cast<float>(y) / kPicture;
            p[2] = 0.5f + 0.5f * std::sin(static_cast<float>(x ^ y) * 0.05f);
            p[3] = x < kPicture / 8 ? static_cast<float>(x) / (kPicture / 8) : 1.0f;
        }
    }
    image->setHasAlpha(true);
    image->updateTransparency();
    return image;
}

// The picture as a PNG file (for the image shader) and as the external layer image (for the
// layer map), made once per run.
struct Media {
    Media() {
        startProgramOrExit();
        const std::unique_ptr<RasterImage> picture = makePicture();
        if (saveImageFile(*picture, path.c_str(), true) != 0)
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::unique_ptr<RasterImage> layer = makePicture();
        layer->setFileName(("|ExtMap" + std::to_string(kLayer)).c_str());
        imageCache()->append(std::make_unique<ImageCacheEntry>(std::move(layer), false, true));
    }
    std::string path = "/tmp/ff_image_shaders_bench_1024.png";
    SceneX scene;
};

Media& media() {
    static Media m;
    return m;
}

std::unique_ptr<ShaderBlock> makeBlock(int kind, bool heaviest) {
    auto block = std::make_unique<ShaderBlock>();
    if (kind == imageKind) {
        auto* image = new ShaderImage();
        image->setKey(media().path.c_str());
        block->setRgbShader(image);
    } else {
        auto* layer = new ShaderLayerMap();
        layer->setLayerIndex(kLayer);
        block->setRgbShader(layer);
    }
    if (heaviest) block->setRgbBlur(ShaderBlock::kMaxBlur);
    // Main thread, before the bake: links the map and builds the tables sampling reads.
    block->relinkMedia(&media().scene);
    return block;
}

// Rows split round-robin over the threads; the sum keeps the work from being dropped.
template <class Sample>
double bake(int threads, int side, const Sample& sample) {
    std::vector<double> sums(static_cast<size_t>(threads), 0.0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            const double d = 1.0 / side;
            double sum = 0.0;
            for (int y = t; y < side; y += threads) {
                for (int x = 0; x < side; ++x) {
                    float out[4];
                    sample(out, x * d, y * d, (x + 1) * d, (y + 1) * d);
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

int threadCount(benchmark::State& state, int arg) {
    return state.range(arg) != 0
               ? std::max(1, static_cast<int>(std::thread::hardware_concurrency()))
               : 1;
}

void BM_ImageShaderBake(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const bool heaviest = state.range(1) != 0;
    const int threads = threadCount(state, 2);
    const std::unique_ptr<ShaderBlock> block = makeBlock(kind, heaviest);
    // The 21 x 21 blur kernel makes each sample 441 shader samples: bake 256 x 256 of them and
    // count what was baked.
    const int side = heaviest ? kSide / 4 : kSide;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            bake(threads, side, [&](float* out, double x0, double y0, double x1, double y1) {
                block->evaluate(out, false, x0, y0, x1, y1, 0.0, false, 0, 0, false, false);
            }));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(side) * side);
    state.counters["threads"] = threads;
}

// kind (0 image, 1 layer map) x heaviest x all threads.
BENCHMARK(BM_ImageShaderBake)
    ->ArgsProduct({{imageKind, layerMapKind}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor: the image shader's footprints averaged from the prepared table alone.
void BM_TableOnlyBake(benchmark::State& state) {
    const int threads = threadCount(state, 0);
    const std::unique_ptr<ShaderBlock> block = makeBlock(imageKind, false);
    const auto* image = static_cast<const ShaderImage*>(block->rgbShader());
    const ImageMedia* entry = image->imageMap()->imageFile()->cacheEntry();
    if (entry == nullptr || !entry->hasTable()) {
        state.SkipWithError("no table");
        return;
    }
    const double sx = entry->tableWidth() - 1;
    const double sy = entry->tableHeight() - 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            bake(threads, kSide, [&](float* out, double x0, double y0, double x1, double y1) {
                entry->tableSampleArea(x0 * sx, y0 * sy, x1 * sx, y1 * sy, out);
            }));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSide) * kSide);
    state.counters["threads"] = threads;
}

BENCHMARK(BM_TableOnlyBake)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace image_shaders_bench
