// The Object Drawing panel needs an X server (DISPLAY): run the program under xvfb-run, for
// example xvfb-run -a build/release/bench/ff_app_panels_bench --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/panels/lumi_object_editor_panel.h"
#include "app/panels/lumi_object_editor_panel_ui_state.h"
#include "app/vector/lumi_scene_view_vector.h"
#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "render/gl/gl_context_family.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "startup/program_startup.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace lumi_object_editor_panel_bench {

// The default project and a shown top-level window to hold the panel.
struct DrawingScene {
    DrawingScene() {
        startProgramOrExit();
        if (!plat::openDisplay(nullptr)) return;
        std::string why;
        if (!loadGLExtensions(&why)) return;
        manager.setScene(buildDefaultScene("Untitled", true));
        manager.fixUpProjectScene();
        setSceneManager(&manager);
        setUndoDepth(manager.scene(), 30);
        host = std::make_unique<vlWindow>(vlRect(30, 30, 630, 530), nullptr, "drawing", true, false,
                                          false, false, false, false, false);
        if (host->create() != 0) {
            host.reset();
            return;
        }
        pump();
    }
    ~DrawingScene() {
        host.reset();
        setSceneManager(nullptr);
    }
    DrawingScene(const DrawingScene&) = delete;
    DrawingScene& operator=(const DrawingScene&) = delete;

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

// Opening the panel: its shelf and both views built, laid out and drawn once.
void BM_ObjectDrawingOpens(benchmark::State& state) {
    DrawingScene s;
    if (s.host == nullptr) {
        state.SkipWithError("no X server with OpenGL (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        auto panel = std::make_unique<LumiObjectEditorPanel>(vlRect(0, 0, 600, 500), s.host.get());
        panel->show();
        s.host->markTreeForRedraw();
        DrawingScene::pump();
        benchmark::DoNotOptimize(panel->canvas()->drawCount());
        panel.reset();
        DrawingScene::pump();
    }
}
BENCHMARK(BM_ObjectDrawingOpens)->Unit(benchmark::kMillisecond)->UseRealTime();

// A workspace's round of the panel's state: saved from the panel, written, read back and applied.
void BM_ObjectDrawingStateRoundTrip(benchmark::State& state) {
    DrawingScene s;
    if (s.host == nullptr) {
        state.SkipWithError("no X server with OpenGL (run under xvfb-run)");
        return;
    }
    LumiObjectEditorPanel panel(vlRect(0, 0, 600, 500), s.host.get());
    for (auto _ : state) {
        LumiObjectEditorPanelUIState saved;
        panel.saveUIState(saved);
        plat::MemoryBlock block;
        block.allocate(256);
        MemCmdIO out(&saved);
        out.attachWrite(&block, 0);
        saved.writeCommands(&out);
        out.writeText("end LumiObjectEditorPanelUIState\n");
        out.finishWrite();
        LumiObjectEditorPanelUIState read;
        MemCmdIO in(&read);
        in.attachRead(&block, 0);
        benchmark::DoNotOptimize(in.loadObject(&read));
        panel.applyUIState(read);
    }
}
BENCHMARK(BM_ObjectDrawingStateRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace lumi_object_editor_panel_bench
