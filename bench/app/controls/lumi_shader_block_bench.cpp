// The Material Editor's refresh of one layer control: 36 x 32 samples of the RGB shader and as
// many of the alpha shader, the layer thumbnail composed from them, for Perlin and Worley noise
// and a blurred image (the blur is the renderer's; the thumbnail samples the image itself). And
// a whole channel row of 10 noise layers loaded: 10 controls made and refreshed, the channel
// thumbnail composed.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_material_channel.h"
#include "app/controls/lumi_shader_block.h"
#include "materials/material_channel_color.h"
#include "materials/noise/shader_noise_perlin.h"
#include "materials/noise/shader_noise_worley.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_image.h"
#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "toolkit/vl_window.h"

namespace lumi_shader_block_bench {

// Parent window for the controls under test, created as soon as it is constructed.
class Host : public vlWindow {
  public:
    Host()
        : vlWindow(vlRect(0, 0, 400, 1000), nullptr, "bench", false, false, false, false, false,
                   false, false) {
        create();
    }
    // Reports each command as handled, so what the controls send ends here and starts no further
    // work.
    bool onCommand(vlEvent&) override { return true; }
};

struct Setup {
    Setup() {
        startProgramOrExit();
        RasterImage picture(256, 256, RasterImage::kFloat);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                // x ^ y runs from 0 to 255 and the sine is scaled into 0 to 1, so red stays in
                // range; where x equals y it is 0.5. Green is a plain ramp from 0 to 1 across the
                // width.
                const float v = 0.5f + 0.5f * std::sin(static_cast<float>(x ^ y) * 0.07f);
                const float rgba[4] = {v, static_cast<float>(x) / 255.0f, 0.3f, 1.0f};
                picture.setPixel(x, y, rgba);
            }
        }
        // The picture goes through a file because makeLayer() gives the image shaders this path as
        // their key. A non-zero result means the write failed; it is reported and the run goes on.
        if (saveImageFile(picture, path.c_str(), true) != 0)
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
    }
    std::string path = "/tmp/ff_lumi_shader_block_bench.png";
    SceneX scene;
    Host host;
};

Setup& setup() {
    static Setup s;
    return s;
}

// The values double as benchmark arguments: state.range(0) is passed to makeLayer() and picks the
// label.
enum Kind { perlinKind, worleyKind, imageKind };

// Builds one layer with the same kind of shader for RGB and alpha. The caller owns the block.
std::unique_ptr<ShaderBlock> makeLayer(int kind) {
    auto block = std::make_unique<ShaderBlock>();
    switch (kind) {
        case perlinKind:
            block->setRgbShader(new ShaderNoisePerlin());
            block->setAlphaShader(new ShaderNoisePerlin());
            break;
        case worleyKind:
            block->setRgbShader(new ShaderNoiseWorley());
            block->setAlphaShader(new ShaderNoiseWorley());
            break;
        // Takes imageKind and any value that is not one of the two noises.
        default: {
            auto* image = new ShaderImage();
            image->setKey(setup().path.c_str());
            block->setRgbShader(image);
            // Only the RGB side is blurred; the alpha shader reads the same picture without a blur
            // setting.
            block->setRgbBlur(ShaderBlock::kMaxBlur);
            auto* alpha = new ShaderImage();
            alpha->setKey(setup().path.c_str());
            block->setAlphaShader(alpha);
            break;
        }
    }
    // Comes last, when the shaders and their image keys are in place to be linked.
    block->relinkMedia(&setup().scene);
    return block;
}

void BM_ShaderBlockRefresh(benchmark::State& state) {
    const std::unique_ptr<ShaderBlock> layer = makeLayer(static_cast<int>(state.range(0)));
    LumiShaderBlock control(vlRect(33, 45, 338, 125), &setup().host, 100000, false);
    // Loads the layer before the loop, so that control.block() already describes it when the timed
    // refreshes read it.
    control.refresh(*layer, false);
    control.bindScene(&setup().scene);
    for (auto _ : state) {
        // The control is handed its own block, so refresh() must cope with a source that is the
        // block it already holds.
        control.refresh(control.block(), false);
        benchmark::DoNotOptimize(control.thumbnailImage().pixels());
    }
    state.SetLabel(state.range(0) == perlinKind   ? "Perlin"
                   : state.range(0) == worleyKind ? "Worley"
                                                  : "blurred image");
    // Counts shader samples, not refreshes: 2 shaders x 36 x 32 points make 2,304 items for each
    // pass.
    state.SetItemsProcessed(state.iterations() * 2 * LumiShaderBlock::kThumbWidth *
                            LumiShaderBlock::kThumbHeight);
}
BENCHMARK(BM_ShaderBlockRefresh)
    ->Arg(perlinKind)
    ->Arg(worleyKind)
    ->Arg(imageKind)
    ->Unit(benchmark::kMillisecond);

void BM_ChannelRowLoadTenLayers(benchmark::State& state) {
    MaterialChannelColor channel;
    // Owns the blocks that list points to. Each block is a separate allocation, so the pointers
    // stay valid while this vector grows.
    std::vector<std::unique_ptr<ShaderBlock>> layers;
    std::vector<const ShaderBlock*> list;
    for (int i = 0; i < 10; ++i) {
        // Alternates the noises, giving five Perlin and five Worley layers.
        layers.push_back(makeLayer(i % 2 == 0 ? perlinKind : worleyKind));
        list.push_back(layers.back().get());
    }
    channel.setLayers(list);
    LumiMaterialChannel row(vlRect(0, 0, 340, 45), &setup().host, 100, 45, false);
    for (auto _ : state) {
        // The same row is loaded on each pass, so from the second pass on the time includes
        // dealing with the layers it already shows.
        row.loadFromChannel(&channel);
        benchmark::DoNotOptimize(row.channelThumbnail());
    }
    // Ten layers of 2,304 samples make 23,040 items a pass, which keeps the rate comparable with
    // the single-control benchmark.
    state.SetItemsProcessed(state.iterations() * 10 * 2 * LumiShaderBlock::kThumbWidth *
                            LumiShaderBlock::kThumbHeight);
}
BENCHMARK(BM_ChannelRowLoadTenLayers)->Unit(benchmark::kMillisecond);

}  // namespace lumi_shader_block_bench
