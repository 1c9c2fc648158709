// Needs an X server with OpenGL: see bench/support/panel_host.h.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/panels/lumi_object_editor_panel.h"
#include "app/panels/lumi_object_editor_panel_ui_state.h"
#include "app/vector/lumi_scene_view_vector.h"
#include "bench/support/panel_host.h"
#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "toolkit/vl_event.h"

namespace lumi_object_editor_panel_bench {

// The default project and a shown top-level window to hold the panel.
struct DrawingScene : bench_panel_host::PanelHost {
    DrawingScene() : PanelHost(vlRect(30, 30, 630, 530), "drawing") {}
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
