#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/shell/app_parts.h"
#include "app/shell/velloran_app.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "startup/program_startup.h"
#include "toolkit/vl_window.h"

namespace startup_bench {

// Copies a window's pixels and those of its child windows into the canvas.
void compose(vlWindow* w, plat::Canvas& canvas, int x, int y) {
    if (w->isHidden()) return;
    if (w->handle()) {
        if (plat::Surface* s = plat::windowSurface(w->handle()); s != nullptr && !s->empty())
            canvas.copyFrom(*s, 0, 0, x, y, s->width(), s->height());
    }
    for (vlWindow* child : w->children()) {
        vlRect b;
        child->bounds(&b);
        compose(child, canvas, x + b.left(), y + b.top());
    }
}

// A home of its own, so that the preferences and libraries a run writes stay out of the user's.
void useScratchHome() {
    static std::string home;
    if (!home.empty()) return;
    char pattern[] = "/tmp/ff_startup_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    home = pattern;
    setenv("FACETFORGE_HOME", home.c_str(), 1);
}

// What the user waits for between starting the program (without the splash) and the first
// drawn frame window: the managers and the start-up libraries, a new project, the panels, and
// the frame window's first paint, composed into one picture as the screen would show it.
void BM_StartUpToFirstPaint(benchmark::State& state) {
    useScratchHome();
    startProgramOrExit();
    for (auto _ : state) {
        auto app = std::make_unique<VelloranApp>(true);
        app->setSplashShown(false);
        if (!app->startUp(true)) {
            state.SkipWithError("the start-up failed");
            return;
        }
        newProject(*app->sceneManager(), nullptr, true);
        appFrameManager().createPanels(false, false);
        vlWindow* frame = appFrameManager().frameWindow();
        if (frame == nullptr) {
            state.SkipWithError("no frame window");
            return;
        }
        frame->markTreeForRedraw();
        frame->redrawTree(true);
        vlRect r;
        frame->bounds(&r);
        plat::Surface picture(r.width(), r.height());
        plat::Canvas canvas(&picture);
        compose(frame, canvas, 0, 0);
        benchmark::DoNotOptimize(picture.width());
        state.PauseTiming();
        appFrameManager().hideFrameWindow();
        appFrameManager().destroyPanels();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace startup_bench
