#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/lumi_gradient_control.h"
#include "app/dialogs/lumi_gradient_editor.h"
#include "app/dialogs/lumi_gradient_preview.h"
#include "app/dialogs/lumi_gradient_undo.h"
#include "materials/shaders/gradient_unit.h"
#include "project/libraries/gradient_presets.h"
#include "project/libraries/lumi_preset_style.h"
#include "project/libraries/swatch_library_files.h"
#include "startup/program_startup.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_window.h"

// The gradient stop control and its renderer: one drag step (the stops moved, sorted and the
// 505-pixel bar rendered again) with 2, 20 and 200 stops, the 50 x 50 thumbnails of the six
// gradient types, a drag step in the editor's 176 x 142 preview and the editor opened over a
// folder of 1,000 presets. The presets live in a home folder of the benchmark's own.
namespace lumi_gradient_bench {

struct Setup {
    Setup() {
        char home[] = "/tmp/ff_gradient_bench_XXXXXX";
        if (mkdtemp(home) != nullptr) {
            setenv("FACETFORGE_HOME", home, 1);
            homeFolder = home;
        }
        startProgramOrExit();
        presetFolder = libraryFilePath(kGradientPresetFolder, nullptr, "");
        std::filesystem::create_directories(presetFolder);
        parent = std::make_unique<vlWindow>(vlRect(0, 0, 544, 687), nullptr, "bench", true, false,
                                            false, false, false, false, false);
        parent->create();
    }
    std::unique_ptr<vlWindow> parent;
    std::string homeFolder;
    std::string presetFolder;
};

Setup& setup() {
    // Never deleted: its window outlives the benchmarks; only the home folder is removed at exit.
    static Setup* s = [] {
        auto* made = new Setup();
        std::atexit([] {
            std::error_code ignored;
            if (!setup().homeFolder.empty())
                std::filesystem::remove_all(setup().homeFolder, ignored);
        });
        return made;
    }();
    return *s;
}

Gradient withStops(int n) {
    Gradient g;
    g.clearStops();
    for (int i = 0; i < n; ++i) {
        ColorStop s;
        const auto v = static_cast<uint16_t>(i * 65535 / (n > 1 ? n - 1 : 1));
        s.setRGB(v, static_cast<uint16_t>(65535 - v), 0x4000);
        s.position = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        g.addStop(false, s);
        ColorStop o(true);
        o.setRGB(v, v, v);
        o.position = s.position;
        g.addStop(true, o);
    }
    return g;
}

vlEvent mouse(vlWindow* w, int x, int y) {
    vlEvent e(w, 0, 0, 0);
    e.point.set(x, y);
    return e;
}

void BM_StopDragStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Gradient g = withStops(n);
    LumiGradient c(vlRect(3, 194, 532, 291), setup().parent.get(), 20, &g);
    // A stop in the middle is pressed and dragged to and fro; each step renders the bar again,
    // as the paint after it does.
    const int x = c.positionToX(g.colorStops[static_cast<size_t>(n / 2)].position);
    vlEvent down = mouse(&c, x, 20);
    c.onMouseDown(down);
    int step = 0;
    for (auto _ : state) {
        vlEvent move = mouse(&c, x + (step++ % 2 ? 30 : -30), 20);
        c.onMouseMove(move);
        auto bar = renderGradientPreview(g, c.barWidth(), c.barHeight(), Gradient::linear, 0.0, 1.0,
                                         true, false, true, false, 1);
        benchmark::DoNotOptimize(bar->pixels());
    }
    vlEvent up = mouse(&c, x, 20);
    c.onMouseUp(up);
}
BENCHMARK(BM_StopDragStep)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_TypeThumbnail(benchmark::State& state) {
    const Gradient g = withStops(5);
    const int type = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto picture =
            renderGradientPreview(g, 50, 50, type, 0.0, 1.0, true, true, false, false, 2);
        benchmark::DoNotOptimize(picture->pixels());
    }
}
BENCHMARK(BM_TypeThumbnail)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// One move of a drag in the editor's preview of a Circle gradient: 0 a plain pan (the picture
// stays), 1 an Alt-drag zoom and 2 a Control-drag turn (each renders the preview again).
void BM_PreviewDragStep(benchmark::State& state) {
    setup();
    GradientUnit unit;
    unit.gradient().type = Gradient::circle;
    GradientUndoHistory history;
    LumiGradientEditor editor(unit, history);
    const vlRect& r = editor.previewRect();
    const int cx = (r.left() + r.right()) / 2;
    const int cy = (r.top() + r.bottom()) / 2;
    vlEvent down = mouse(&editor, cx, cy);
    editor.onMouseDown(down);
    int step = 0;
    for (auto _ : state) {
        vlEvent move = mouse(&editor, cx + (step % 2 ? 40 : -40), cy + (step % 3) * 10);
        ++step;
        move.alt = state.range(0) == 1;
        move.control = state.range(0) == 2;
        editor.onMouseMove(move);
        benchmark::DoNotOptimize(editor.previewPicture());
    }
    vlEvent up = mouse(&editor, cx, cy);
    editor.onMouseUp(up);
}
BENCHMARK(BM_PreviewDragStep)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The editor opened (built, its preset list read from the folder and shown, the index written
// again) over 0 and 1,000 presets.
void BM_EditorOpenWithPresets(benchmark::State& state) {
    Setup& s = setup();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(s.presetFolder, ignored))
        std::filesystem::remove(entry.path(), ignored);
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<LumiPresetStyle>> records;
    std::vector<LumiPresetStyle*> listed;
    for (int i = 0; i < n; ++i) {
        auto gradient = std::make_unique<Gradient>(withStops(2 + i % 5));
        const std::string name = "Preset " + std::to_string(i + 1);
        records.push_back(std::make_unique<LumiPresetStyle>(name.c_str(), std::move(gradient)));
        if (saveGradientPreset(kGradientPresetFolder, name, records.back().get(), false, nullptr) !=
            0) {
            state.SkipWithError("a preset could not be written");
            return;
        }
        listed.push_back(records.back().get());
    }
    saveGradientPreset(kGradientPresetFolder, "", nullptr, true, &listed);
    GradientUnit unit;
    GradientUndoHistory history;
    for (auto _ : state) {
        LumiGradientEditor editor(unit, history);
        if (editor.presetCount() != n) {
            state.SkipWithError("the editor did not list every preset");
            break;
        }
        benchmark::DoNotOptimize(editor.presetCount());
    }
}
BENCHMARK(BM_EditorOpenWithPresets)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace lumi_gradient_bench
