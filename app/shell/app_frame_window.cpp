#include "app/shell/app_frame_window.h"

#include <algorithm>

#include "app/shell/app_parts.h"
#include "app/shell/velloran_app.h"
#include "core/alert_message.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "toolkit/vl_loop.h"

namespace app_frame_window_detail {

constexpr char kFrameClass[] = "vlAppframe";
constexpr char kClientClass[] = "mdiclient";
constexpr int kClientId = 3244;

void paintGrey(plat::Window window) {
    plat::Canvas* canvas = plat::beginPaint(window);
    if (canvas != nullptr) {
        int x = 0, y = 0, width = 0, height = 0;
        plat::windowBounds(window, &x, &y, &width, &height);
        canvas->fillRect(0, 0, width, height,
                         plat::Rgb{kAppFrameGrey, kAppFrameGrey, kAppFrameGrey});
    }
    plat::endPaint(window);
}

int64_t clientProc(plat::Window window, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message == plat::msg::kPaint) {
        paintGrey(window);
        return 0;
    }
    return plat::defaultWindowProc(window, message, wParam, lParam);
}

// The client area below the menu bar holds the document windows.
void placeClient(plat::Window frame) {
    VelloranApp* app = theApp();
    if (app == nullptr || app->mdiClient() == nullptr) return;
    int x = 0, y = 0, width = 0, height = 0;
    plat::windowBounds(frame, &x, &y, &width, &height);
    const int top = appMenuBar().height();
    plat::moveWindow(app->mdiClient(), 0, top, width, std::max(0, height - top));
}

int64_t onCreate(plat::Window frame) {
    VelloranApp* app = theApp();
    if (app == nullptr) return -1;
    plat::registerWindowClass(kClientClass, clientProc, false);
    plat::CreateParams client;
    client.className = kClientClass;
    client.parent = frame;
    client.style = plat::ws::kChild | plat::ws::kVisible;
    client.id = kClientId;
    plat::Window mdiClient = plat::createWindow(client);
    app->setFrameWindows(frame, mdiClient);
    appMenuBar().attach(frame);
    placeClient(frame);
    setAppWindows(frame, mdiClient, appMenuBar().accelerators());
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
    if (!app->confirmClose()) return;
    // The layout is brought in step first, so the one save of the preferences holds it.
    appFrameManager().syncFrameLayout();
    if (LumiSceneManager* scenes = app->sceneManager()) savePrefs(*scenes);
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
        case plat::msg::kActivate:
            return 0;
        case plat::msg::kSize:
            placeClient(window);
            return 0;
        case plat::msg::kPaint:
            paintGrey(window);
            return 0;
        case plat::msg::kCommand: {
            VelloranApp* app = theApp();
            // Commands that arrive while the frame is still being made are dropped.
            if (app == nullptr || app->frameHandle() != window) return 0;
            if (app->dispatchMenuCommand(static_cast<int>(wParam & 0xFFFF))) return 0;
            break;
        }
        default:
            break;
    }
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
    params.width = std::max(200, plat::screenWidth() - 100);
    params.height = std::max(200, plat::screenHeight() - 100);
    return plat::createWindow(params);
}
