// shade() per sample for every material style, under one point light and one ambient light, with
// one flat colour layer on each Color channel, so that the figures show the cost of the material
// and its channels rather than of a shader.

#include <benchmark/benchmark.h>

#include <cmath>

#include "materials/material_channel_color.h"
#include "materials/material_channel_highlight.h"
#include "materials/material_channel_reflectivity.h"
#include "materials/material_x.h"
#include "materials/shaders/shader_color.h"
#include "materials/shading_record.h"
#include "scene/light_x.h"
#include "scene/scene_x.h"

namespace {

void BM_Shade(benchmark::State& state) {
    SceneX scene;
    auto* key = new LightX(&scene, "key");
    key->localTransform().setTranslate(5.0, 5.0, 10.0);
    key->updateDirection();
    auto* fill = new LightX(&scene, "fill");
    fill->setType(3);
    fill->setIntensity(0.2);
    auto* m = new MaterialX(&scene, "bench");
    m->setMaterialStyle(static_cast<int32_t>(state.range(0)));
    for (int set = 0; set < 2; ++set) {
        ShaderBlock& layer = m->colorChannel(set).appendLayer(nullptr);
        auto* colour = new ShaderColor();
        colour->setColor(0.6f, 0.3f, 0.2f, 1.0f);
        layer.setRgbShader(colour);
        m->specularChannel(set).brightness = 0.4;
    }
    constexpr int kSamples = 1024;
    ShadingRecord record;
    record.rayOrigin = Vector3{0, 0, 10};
    record.surfaceU = Vector3{1, 0, 0};
    record.surfaceV = Vector3{0, 1, 0};
    const ShadeOptions options;
    float out[4];
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            const double a = i * 1.4 / kSamples;
            record.point = Vector3{std::sin(a), 0.0, 0.0};
            record.normal = Vector3{std::sin(a), 0.0, std::cos(a)};
            record.ua = record.ub = i / double(kSamples);
            record.va = record.vb = 0.5;
            record.copyLayers();
            m->shade(out, record, options);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    state.SetLabel(materialStyleName(static_cast<int32_t>(state.range(0))));
}
BENCHMARK(BM_Shade)->DenseRange(0, 7);

}  // namespace
