// The Light Editor needs an X server (DISPLAY): run the program under xvfb-run, for example
// xvfb-run -a build/release/bench/ff_app_panels_bench --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/panels/lumi_light_panel.h"
#include "app/panels/lumi_lighting_viewer.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "render/gl/gl_context_family.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "startup/program_startup.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace lumi_light_panel_bench {

// The default project and a shown top-level window to hold the panel.
struct LightEditorScene {
    LightEditorScene() {
        startProgramOrExit();
        if (!plat::openDisplay(nullptr)) return;
        std::string why;
        if (!loadGLExtensions(&why)) return;
        manager.setScene(buildDefaultScene("Untitled", true));
        manager.fixUpProjectScene();
        setSceneManager(&manager);
        setUndoDepth(manager.scene(), 30);
        host = std::make_unique<vlWindow>(vlRect(30, 30, 390, 440), nullptr, "lights", true, false,
                                          false, false, false, false, false);
        if (host->create() != 0) {
            host.reset();
            return;
        }
        pump();
    }
    ~LightEditorScene() {
        host.reset();
        setSceneManager(nullptr);
    }
    LightEditorScene(const LightEditorScene&) = delete;
    LightEditorScene& operator=(const LightEditorScene&) = delete;

    // What the main loop does between messages: the messages, then the idle repaints.
    static void pump() {
        plat::Message m;
        while (plat::peekMessage(&m, true))
            plat::dispatchMessage(m);
        runIdleTasks();
    }

    LumiSceneManager manager;
    std::unique_ptr<vlWindow> host;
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
