#pragma once

// What the panel benchmarks that draw with OpenGL share: the program started on its default
// project, and a shown top-level window to hold the panel. They need an X server (DISPLAY): run
// the program under xvfb-run, for example
// xvfb-run -a build/release/bench/ff_app_panels_bench --benchmark_min_time=2

#include <memory>
#include <string>

#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "render/gl/gl_context_family.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "startup/program_startup.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_window.h"

namespace bench_panel_host {

// host stays empty without an X server with OpenGL.
struct PanelHost {
    PanelHost(const vlRect& bounds, const char* title) {
        startProgramOrExit();
        if (!plat::openDisplay(nullptr)) return;
        std::string why;
        if (!loadGLExtensions(&why)) return;
        manager.setScene(buildDefaultScene("Untitled", true));
        manager.fixUpProjectScene();
        setSceneManager(&manager);
        setUndoDepth(manager.scene(), 30);
        host = std::make_unique<vlWindow>(bounds, nullptr, title, true, false, false, false, false,
                                          false, false);
        if (host->create() != 0) {
            host.reset();
            return;
        }
        pump();
    }
    ~PanelHost() {
        host.reset();
        setSceneManager(nullptr);
    }
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;

    // What the main loop does between messages: the messages, then the idle repaints.
    static void pump() {
        plat::Message m;
        while (plat::peekMessage(&m, true))
            plat::dispatchMessage(m);
        noteLoopRestingPass();
        runIdleTasks();
    }

    LumiSceneManager manager;
    std::unique_ptr<vlWindow> host;
};

}  // namespace bench_panel_host
