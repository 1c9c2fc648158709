// facetforge: the program. With a project file (".vlp" or ".vla") it opens it; without one it
// offers the start-up dialog. --screenshot OUT.png FILE saves the whole window as the X server
// shows it once it is drawn and idle, then quits. With FACETFORGE_IDLE_FD naming an inherited
// pipe the program writes a line there each time it is drawn and idle (see IdleMark).

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/shell/app_frame_window.h"
#include "app/shell/app_parts.h"
#include "app/shell/desktop_integration.h"
#include "app/shell/idle_mark.h"
#include "app/shell/program_icon.h"
#include "app/shell/velloran_app.h"
#include "app/views/lumi_3d_panel.h"
#include "app/views/lumi_scene_view.h"
#include "geometry/diagnostic_print.h"
#include "platform/draw/canvas.h"
#include "platform/heap_pages.h"
#include "platform/menu/menu.h"
#include "platform/menu/menu_bar.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "startup/program_startup.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_window.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: facetforge [PROJECT.vlp]\n"
                 "       facetforge --screenshot OUT.png PROJECT.vlp\n"
                 "       facetforge --install-desktop-entry\n");
}

// The ids of the menu bar's items that cannot be chosen, as the menus last showed them: " off"
// and each id, empty when every item can.
std::string disabledMenuItems(plat::Menu menu) {
    std::string ids;
    for (const plat::MenuItem& item : plat::menuItems(menu)) {
        if (item.submenu != nullptr) ids += disabledMenuItems(item.submenu);
        if (item.flags & (plat::mf::kDisabled | plat::mf::kGrayed))
            ids += " " + std::to_string(item.id);
    }
    return ids;
}

// The pictures of a new frame that the 3D Preview's views have shown so far, all four added up.
int previewFramePictures() {
    const auto* preview = dynamic_cast<Lumi3DPanel*>(projectPanel(kPreviewPanel));
    int pictures = 0;
    for (int k = 1; preview != nullptr && k <= Lumi3DPanel::kViewportCount; ++k) {
        if (const LumiSceneView* view = preview->viewport(k))
            pictures += view->framePicturesShown();
    }
    return pictures;
}

// Dispatches what the X server sent until nothing has arrived for the quiet time (the window is
// drawn and idle) or the limit passes.
void settle(int quietMs, int limitMs, IdleMark* mark) {
    using Clock = std::chrono::steady_clock;
    const auto limit = Clock::now() + std::chrono::milliseconds(limitMs);
    auto lastMessage = Clock::now();
    while (Clock::now() < limit) {
        plat::Message m;
        bool any = false;
        while (plat::peekMessage(&m, true)) {
            any = true;
            if (m.message == plat::msg::kQuit) return;
            plat::dispatchMessage(m);
        }
        if (!any) noteLoopRestingPass();
        runIdleTasks();
        // A view still drawing in slices keeps the run going: its picture is not drawn yet.
        const bool drawing = drawingLeft();
        if (!any && !drawing && mark != nullptr) mark->pass();
        if (!any && !drawing) runDrawnAndIdleTasks();
        plat::syncDisplay();
        if (any || drawing) lastMessage = Clock::now();
        if (Clock::now() - lastMessage >= std::chrono::milliseconds(quietMs)) return;
        plat::waitMessage(drawing ? 0 : 20);
    }
}

// The frame window's pixels as the X server holds them, written as a PNG.
bool saveScreenshot(plat::Window frame, const std::string& path) {
    int x = 0, y = 0, width = 0, height = 0;
    plat::windowBounds(frame, &x, &y, &width, &height);
    plat::screenPosition(frame, &x, &y);
    plat::Surface pixels(0, 0);
    if (!plat::captureScreen(x, y, width, height, &pixels) || pixels.empty()) return false;
    return pixels.writePng(path);
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread: the start's window surfaces, fonts and scene are fresh memory, and its
    // small-page faults cost about a third of the processor time to the first drawn window.
    // Run again by the file's own name, so that the process keeps its name.
    std::error_code failed;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", failed).string();
    plat::restartWithHugePageHeap(failed ? "/proc/self/exe" : self.c_str(), argv);
    std::string project;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (arg == "--install-desktop-entry") {
            return runInstallDesktopEntry();
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (project.empty()) {
            project = arg;
        } else {
            usage();
            return 2;
        }
    }
    if (!screenshot.empty() && project.empty()) {
        usage();
        return 2;
    }
    // The driver loads over the start's own work; every way out below waits for it.
    const OpenGLStartedAhead openGL = startOpenGLAhead();
    startProgramOrExit();
    setDiagnosticsShown(std::getenv("FACETFORGE_DIAGNOSTICS") != nullptr);
    if (!plat::openDisplay(nullptr)) {
        std::fprintf(stderr, "facetforge: cannot open the X display \"%s\"\n",
                     std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "");
        return 1;
    }
    showProgramIcon();

    std::unique_ptr<IdleMark> idleMark;
    if (const char* fd = std::getenv("FACETFORGE_IDLE_FD")) {
        std::string why;
        const int descriptor = IdleMark::descriptorFrom(fd, &why);
        if (descriptor < 0) {
            std::fprintf(stderr, "facetforge: FACETFORGE_IDLE_FD: %s; no idle marks\n",
                         why.c_str());
        } else {
            idleMark = std::make_unique<IdleMark>(descriptor);
            // What a driver checks between its inputs: the levels to undo and redo, the selected
            // members, the objects, the document windows, the frame the views show, the pictures
            // of new frames the 3D Preview's views have shown, whether the timeline plays and the
            // menu items that cannot be chosen.
            idleMark->setDetail([] {
                VelloranApp* app = theApp();
                LumiSceneManager* manager = app != nullptr ? app->sceneManager() : nullptr;
                SceneX* scene = manager != nullptr ? manager->scene() : nullptr;
                int position = 0, redo = 0;
                undoState(scene, position, redo);
                const int selected = scene != nullptr ? scene->selectionCount() : 0;
                const int objects = scene != nullptr ? scene->objectCount() : 0;
                const LumiTrackManager* tracks =
                    manager != nullptr ? manager->trackManager() : nullptr;
                const double frame = tracks != nullptr ? tracks->sceneCurrentFrame() : 0.0;
                return "undo " + std::to_string(position) + " " + std::to_string(redo) +
                       " selected " + std::to_string(selected) + " objects " +
                       std::to_string(objects) + " windows " +
                       std::to_string(app != nullptr ? app->windows().size() : 0) + " frame " +
                       std::to_string(std::isfinite(frame) ? static_cast<long long>(frame) : 0) +
                       " pictures " + std::to_string(previewFramePictures()) + " playing " +
                       (timelinePlaying() ? "1" : "0") + " off" +
                       (app != nullptr ? disabledMenuItems(plat::windowMenu(app->frameHandle()))
                                       : std::string());
            });
            setLoopIdleWatcher(idleMark.get());
        }
    }

    int result = 0;
    bool saved = true;
    {
        auto* app = new VelloranApp(true);
        if (!screenshot.empty()) {
            app->setSplashShown(false);
            app->setLoopRunner([&](vlWindow*) {
                settle(2500, 20000, idleMark.get());
                saved = saveScreenshot(app->frameHandle(), screenshot);
            });
        }
        plat::Window frame = createAppFrameWindow(*app);
        if (frame == nullptr) {
            delete app;
            plat::closeDisplay();
            return 1;
        }
        // A screenshot run has no one to answer a notice or a question.
        if (!screenshot.empty()) answerDialogsUnattended();
        if (!project.empty()) app->openCommandLineFile(project);
        plat::showWindow(frame, true);
        if (app->mdiClient() == nullptr) {
            plat::Message m;
            while (plat::getMessage(&m))
                plat::dispatchMessage(m);
        } else {
            result = app->runGuarded(false);
        }
        if (plat::isWindow(frame)) plat::destroyWindow(frame);
        delete app;
    }
    setLoopIdleWatcher(nullptr);
    plat::closeDisplay();
    if (!saved) {
        std::fprintf(stderr, "facetforge: could not save the screenshot %s\n", screenshot.c_str());
        return 1;
    }
    if (!screenshot.empty()) std::printf("%s\n", screenshot.c_str());
    return result == 0 ? 0 : 1;
}
