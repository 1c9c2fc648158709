// A drag step as the program makes it in the 3D Preview laid out as four views over 1920 x 1080:
// the move event through the view and its manipulator, then the idle pass that draws the four
// viewports with OpenGL. Needs an X display (DISPLAY); Xvfb serves.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/views/lumi_3d_panel.h"
#include "app/views/lumi_multi_scene_view.h"
#include "app/views/lumi_scene_view.h"
#include "app/views/tool_numbers.h"
#include "app/views/view_manipulator.h"
#include "bench/support/allocation_count.h"
#include "core/numbered_name.h"
#include "core/vector3.h"
#include "objects/object_p.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/project_prefs.h"
#include "render/gl/gl_context_family.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "tests/objects/mesh_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_window.h"

namespace four_view_drag_bench {

// The program's default project with n boxes in a row under a null, all selected (or n Preview
// spheres of radii 5 to 11 about the origin, none selected), in a shown 1920 x 1080 window filled
// by the 3D Preview in its four-view layout.
struct Preview {
    explicit Preview(int n, bool spheres = false) {
        startProgramOrExit();
        manager.setScene(buildDefaultScene("Untitled", true));
        manager.fixUpProjectScene();
        setSceneManager(&manager);
        SceneX& scene = *manager.scene();
        Object* holder = ObjectP::createNullObject(&scene, "holder", 0);
        for (int i = 0; spheres && i < n; ++i)
            ObjectP::createSphere(&scene, numberedName("ball", i).c_str(), 5.0 + i % 7);
        for (int i = 0; !spheres && i < n; ++i) {
            auto* box = new mesh_object::MeshObject(&scene, numberedName("box", i).c_str(),
                                                    mesh_object::makeBox({0.0, 0.0, 0.0}, 8.0));
            box->reparent(holder->nameHandle());
            // Rows of 20 around the origin, where the main camera looks.
            const int rows = (n + 19) / 20;
            box->localTransform().setTranslate((i % 20 - std::min(n, 20) / 2) * 10.0,
                                               (i / 20 - rows / 2) * 10.0, 0.0);
            scene.addToSelection(box, false, false, false);
        }
        host = std::make_unique<vlWindow>(vlRect(0, 0, 1920, 1080), nullptr, "bench", true, false,
                                          false, false, false, false, false);
        host->create();
        panel.reset(
            static_cast<Lumi3DPanel*>(makePreviewPanel(vlRect(0, 0, 1920, 1080), host.get())));
        for (int i = 0; i < 500 && !plat::isViewable(host->handle()); ++i) {
            settle();
            plat::waitMessage(10);
        }
        settle();
    }
    ~Preview() {
        panel.reset();
        host.reset();
        settle();
        setSceneManager(nullptr);
        destroyGLContexts();
    }
    // Handles what the server sent and draws what waits to be drawn.
    static void settle() {
        plat::syncDisplay();
        plat::Message m;
        while (plat::peekMessage(&m, true))
            plat::dispatchMessage(m);
        runIdleTasks();
    }
    // The idle pass of the program's loop, whose window here is the host.
    void drawIdle() {
        runIdleTasks();
        host->redrawTree(false);
    }
    int draws() const {
        int total = 0;
        for (int k = 1; k <= Lumi3DPanel::kViewportCount; ++k)
            total += panel->viewport(k)->drawCount();
        return total;
    }

    LumiSceneManager manager;
    std::unique_ptr<vlWindow> host;
    std::unique_ptr<Lumi3DPanel> panel;
};

// The X display and the OpenGL functions the views draw with, or the benchmark skipped saying
// which is missing.
bool displayAndGL(benchmark::State& state) {
    if (!plat::openDisplay(nullptr)) {
        state.SkipWithError("no X display: set DISPLAY (Xvfb serves)");
        return false;
    }
    std::string why;
    if (!loadGLExtensions(&why)) {
        state.SkipWithError(("no OpenGL: " + why).c_str());
        return false;
    }
    return true;
}

// One step of a track of n boxes in the main camera's viewport: with draw, the four viewports are
// drawn as the idle pass after the event draws them. After the first step (which takes the undo
// level) the event path may not allocate.
void dragStep(benchmark::State& state, bool draw) {
    if (!displayAndGL(state)) return;
    projectPrefs().doIAlertAboutTweaks = 0;
    Preview preview(static_cast<int>(state.range(0)));
    LumiSceneView* view = preview.panel->viewport(2);
    view->setMode(tool_numbers::kObjectMode);
    view->setTool(tool_numbers::kTrack);
    vlRect r;
    view->clientRect(&r);
    vlEvent event;
    event.point = vlPoint(r.width() / 2, r.height() / 2);
    Object* moved = view->manipulator()->pick(event.point.x(), event.point.y());
    if (moved == nullptr) {
        state.SkipWithError("no box under the middle of the main camera's view");
        return;
    }
    view->onMouseDown(event);
    event.point = vlPoint(r.width() / 2 + 1, r.height() / 2 + 1);
    view->onMouseMove(event);
    Preview::settle();
    const Vector3 placed = moved->localTransform().translate();
    preview.drawIdle();
    const int drawsBefore = preview.draws();
    const long before = counted_allocations::count.load();
    int dx = 0;
    for (auto _ : state) {
        dx = dx >= 200 ? -200 : dx + 2;
        event.point = vlPoint(r.width() / 2 + dx, r.height() / 2 + dx / 2);
        view->onMouseMove(event);
        if (draw) preview.drawIdle();
    }
    const long made = counted_allocations::count.load() - before;
    const Vector3 at = moved->localTransform().translate();
    const int drawn = preview.draws() - drawsBefore;
    view->onMouseUp(event);
    projectPrefs().doIAlertAboutTweaks = 1;
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
    state.counters["viewport draws"] =
        benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
    if (!draw && made != 0) state.SkipWithError("a drag step allocated");
    if (at.x == placed.x && at.y == placed.y) state.SkipWithError("the drag moved nothing");
    if (draw && drawn < 4 * static_cast<int>(state.iterations()))
        state.SkipWithError("a step did not draw the four viewports");
}

void BM_FourViewDragStepEvent(benchmark::State& state) {
    dragStep(state, false);
}
void BM_FourViewDragStepDrawn(benchmark::State& state) {
    dragStep(state, true);
}
BENCHMARK(BM_FourViewDragStepEvent)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FourViewDragStepDrawn)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

// The four viewports drawn again over n spheres, nothing changed: what a redraw costs the
// program's thread, most of it the OpenGL driver's.
void BM_FourViewRedraw(benchmark::State& state) {
    if (!displayAndGL(state)) return;
    Preview preview(static_cast<int>(state.range(0)), true);
    preview.drawIdle();
    const int drawsBefore = preview.draws();
    for (auto _ : state) {
        for (int k = 1; k <= Lumi3DPanel::kViewportCount; ++k)
            preview.panel->viewport(k)->requestRedraw();
        preview.drawIdle();
    }
    if (preview.draws() - drawsBefore < 4 * static_cast<int>(state.iterations()))
        state.SkipWithError("a redraw did not draw the four viewports");
}
BENCHMARK(BM_FourViewRedraw)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace four_view_drag_bench
