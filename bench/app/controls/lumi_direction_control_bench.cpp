/*
 * Compares two ways of painting the direction control, at 60 and 120 pixels a side. Both
 * benchmarks build their control under one shared parent window and time the same forced paint,
 * but the second also renders the arrow preview before each one, so the gap between their times is
 * the price of that rendering. The shared Setup, made on first use, starts the program and
 * registers a scene manager before a control is built.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "app/controls/lumi_direction_control.h"
#include "project/lumi_scene_manager.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "toolkit/vl_window.h"

// The direction control's paint: its arrow preview kept between paints (what the control does)
// against the preview rendered again at every paint, at the sizes the panels use.
namespace lumi_direction_control_bench {

struct Setup {
    Setup() {
        startProgramOrExit();
        manager = std::make_unique<LumiSceneManager>();
        manager->setScene(new SceneX("Project"));
        // Registered as a raw pointer, which stays valid because this Setup owns the manager and
        // is never deleted.
        setSceneManager(manager.get());
        parent = std::make_unique<vlWindow>(vlRect(0, 0, 300, 300), nullptr, "bench", true, false,
                                            false, false, false, false, false);
        parent->create();
    }
    std::unique_ptr<LumiSceneManager> manager;
    std::unique_ptr<vlWindow> parent;
};

Setup& setup() {
    static Setup* s = new Setup();
    return *s;
}

// Marks the tree first, so that the control is painted even though nothing in it changed.
void paint(LumiDirectionControl& d) {
    d.markTreeForRedraw();
    d.redrawTree(true);
}

void BM_DirectionPreviewFromCache(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    LumiDirectionControl d("Light", vlRect(0, 0, side, side), setup().parent.get(), 7, 30, 40,
                           true);
    // One paint ahead of the loop fills the cache, so the first rendering is not timed.
    paint(d);
    for (auto _ : state) {
        paint(d);
        benchmark::DoNotOptimize(d.previewPicture());
    }
}
BENCHMARK(BM_DirectionPreviewFromCache)->Arg(60)->Arg(120)->Unit(benchmark::kMicrosecond);

void BM_DirectionPreviewPerPaint(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    LumiDirectionControl d("Light", vlRect(0, 0, side, side), setup().parent.get(), 7, 30, 40,
                           true);
    for (auto _ : state) {
        d.renderPreview(true);
        paint(d);
        benchmark::DoNotOptimize(d.previewPicture());
    }
}
BENCHMARK(BM_DirectionPreviewPerPaint)->Arg(60)->Arg(120)->Unit(benchmark::kMicrosecond);

}  // namespace lumi_direction_control_bench
