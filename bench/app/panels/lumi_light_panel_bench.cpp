// Needs an X server with OpenGL: see bench/support/panel_host.h.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/panels/lumi_light_panel.h"
#include "app/panels/lumi_lighting_viewer.h"
#include "bench/support/panel_host.h"
#include "toolkit/vl_event.h"

namespace lumi_light_panel_bench {

// The default project and a shown top-level window to hold the panel.
struct LightEditorScene : bench_panel_host::PanelHost {
    LightEditorScene() : PanelHost(vlRect(30, 30, 390, 440), "lights") {}
};

// Opening the panel: built with every control, laid out, and drawn once with its viewer's sphere.
void BM_LightEditorOpens(benchmark::State& state) {
    LightEditorScene s;
    if (s.host == nullptr) {
        state.SkipWithError("no X server with OpenGL (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        auto panel = std::make_unique<LumiLightPanel>(vlRect(0, 0, 360, 410), s.host.get());
        panel->show();
        s.host->markTreeForRedraw();
        LightEditorScene::pump();
        benchmark::DoNotOptimize(panel->viewer()->drawPreview());
        panel.reset();
        LightEditorScene::pump();
    }
}
BENCHMARK(BM_LightEditorOpens)->Unit(benchmark::kMillisecond)->UseRealTime();

// One step of a drag in the lighting viewer: the light turned, the swatch told, the sphere drawn
// again.
void BM_LightingViewerDragStep(benchmark::State& state) {
    LightEditorScene s;
    if (s.host == nullptr) {
        state.SkipWithError("no X server with OpenGL (run under xvfb-run)");
        return;
    }
    LumiLightPanel panel(vlRect(0, 0, 360, 410), s.host.get());
    panel.show();
    LightEditorScene::pump();
    LumiLightingViewer& viewer = *panel.viewer();
    vlEvent press;
    press.point = vlPoint(20, 60);
    viewer.onMouseDown(press);
    int x = 20;
    for (auto _ : state) {
        x = x >= 100 ? 20 : x + 1;
        vlEvent move;
        move.point = vlPoint(x, 60);
        viewer.onMouseMove(move);
        benchmark::DoNotOptimize(viewer.drawPreview());
    }
    viewer.onMouseUp(press);
}
BENCHMARK(BM_LightingViewerDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace lumi_light_panel_bench
