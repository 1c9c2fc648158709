/*
 * Creates the main frame window and turns its messages into calls on the application object.
 * Creation itself drives the start-up: the create message arrives inside createAppFrameWindow, and
 * onCreate then builds the menu bar, the document client and the rest of the application, in that
 * order. Later messages end in frameWindowProc or fall through to a default procedure, which is
 * chosen by whether the document client exists.
 */
#include "app/shell/app_frame_window.h"

#include <algorithm>

#include "app/shell/app_parts.h"
#include "app/shell/main_menu.h"
#include "app/shell/velloran_app.h"
#include "core/alert_message.h"
#include "platform/menu/mdi_client.h"
#include "platform/menu/menu_bar.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "toolkit/vl_loop.h"

namespace app_frame_window_detail {

constexpr char kFrameClass[] = "vlAppframe";

// By the Windows convention -1 refuses the window and 0 lets it stand, so only a missing
// application object makes the creation itself fail.
int64_t onCreate(plat::Window frame) {
    VelloranApp* app = theApp();
    if (app == nullptr) return -1;
    // The shortcuts first: without them nothing else is made, and the program ends.
    app->makeMenuBar();
    if (appMenuBar().accelerators() == nullptr) return 0;
    appMenuBar().attach(frame);
    // Read from the frame after attach, because the submenu comes from the menu the frame now
    // carries. The client gets it to list its documents there; a frame without a menu gives it
    // none.
    plat::Menu windowMenu = plat::windowMenu(frame) != nullptr
                                ? plat::subMenu(plat::windowMenu(frame), kWindowMenuPosition)
                                : nullptr;
    plat::Window mdiClient =
        plat::createMdiClient(frame, windowMenu, kFirstDocumentCommand, kMdiClientId);
    app->setFrameWindows(frame, mdiClient);
    setAppWindows(frame, mdiClient, appMenuBar().accelerators());
    // Both window handles are recorded before this call, so the start-up can already reach the
    // frame and its client.
    if (app->startUp(true, true)) return 0;
    alertMessage(kQuitMessage);
    endModalLoop();
    return 0;
}

void onClose(plat::Window frame) {
    VelloranApp* app = theApp();
    if (app == nullptr) {
        plat::destroyWindow(frame);
        return;
    }
    // A refused close must return before anything is saved or destroyed; the caller answers 0, so
    // no default handling closes the window either.
    if (!app->confirmClose()) return;
    // The layout is brought in step first, so the one save of the preferences holds it.
    app->saveForExit();
    plat::destroyWindow(frame);
}

}  // namespace app_frame_window_detail

using namespace app_frame_window_detail;

int64_t frameWindowProc(plat::Window window, uint32_t message, uint64_t wParam, int64_t lParam) {
    switch (message) {
        case plat::msg::kCreate:
            return onCreate(window);
        case plat::msg::kClose:
            onClose(window);
            return 0;
        case plat::msg::kDestroy:
            plat::postQuitMessage(0);
            return 0;
        // A wParam of 0 means the frame is losing the activation, and the message ends here.
        case plat::msg::kActivate:
            // Taken to the front again, the frame hands the activation on to its document.
            if (wParam == 0) return 0;
            break;
        // Runs just before a menu opens, so the item states are brought up to date at the moment
        // they are seen.
        case plat::msg::kInitMenu:
            if (VelloranApp* app = theApp()) app->updateMenus(-1);
            return 0;
        case plat::msg::kCommand: {
            VelloranApp* app = theApp();
            // Commands that arrive while the frame is still being made are dropped.
            if (app == nullptr || app->frameHandle() != window) return 0;
            // The low 16 bits hold the command id. A command the application does not take goes on
            // to the default frame procedure, which handles the client's own document items.
            if (app->dispatchMenuCommand(static_cast<int>(wParam & 0xFFFF))) return 0;
            break;
        }
        default:
            break;
    }
    VelloranApp* app = theApp();
    plat::Window client = app != nullptr ? app->mdiClient() : nullptr;
    // The frame procedure needs a living client. Messages that come before it is made, or after it
    // is destroyed, take the plain default instead.
    if (client != nullptr && plat::isWindow(client))
        return plat::defFrameProc(window, client, message, wParam, lParam);
    return plat::defaultWindowProc(window, message, wParam, lParam);
}

plat::Window createAppFrameWindow(VelloranApp& app) {
    (void)app;
    if (!plat::isWindowClassRegistered(kFrameClass))
        plat::registerWindowClass(kFrameClass, frameWindowProc, false);
    plat::CreateParams params;
    params.className = kFrameClass;
    params.title = "Facetforge";
    params.style = plat::ws::kPopup | plat::ws::kCaption | plat::ws::kResizable;
    params.x = 50;
    params.y = 50;
    // A 1920 by 1080 screen gives 1820 by 980; a screen 250 wide gives 200, not 150.
    params.width = std::max(200, plat::screenWidth() - 100);
    params.height = std::max(200, plat::screenHeight() - 100);
    // The frame class's background, shown until the first paint.
    params.background = 0xEEEEEE;
    return plat::createWindow(params);
}
