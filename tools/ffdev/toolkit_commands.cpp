// ffdev commands of the window toolkit.
#include "tools/ffdev/toolkit_commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "toolkit/controls/vl_workspace_frame_window.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_window.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_panel.h"
#include "tools/ffdev/output_files.h"
#include "tools/ffdev/workspace_demo.h"

namespace {

// Handles the server's events with the idle pass for a while.
void pumpFor(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        plat::Message m;
        while (plat::peekMessage(&m, true))
            plat::dispatchMessage(m);
        runIdleTasks();
        plat::waitMessage(10);
    }
}

// Handles the server's events until the window is closed (or destroyed from outside).
void pumpUntilClosed(vlWindow& window) {
    while (plat::isWindow(window.handle())) {
        plat::Message m;
        while (plat::peekMessage(&m, true)) {
            if (m.message == plat::msg::kClose && m.window == window.handle()) return;
            plat::dispatchMessage(m);
        }
        runIdleTasks();
        plat::waitMessage(50);
    }
}

// Wide enough for the bottom bar's eighth workspace button, whose place is fixed.
int demoWidth(int height) {
    const vlFrameWindowLayout bars(true, 960, height, nullptr, nullptr);
    return std::max(960, bars.buttonRect(vlFrameWindowLayout::kButtonCount - 1).right() + 10);
}

bool saveWorkspaceDemo(const std::string& out, bool keepOpen) {
    constexpr int kHeight = 600;
    const int kWidth = demoWidth(kHeight);
    DemoWorkspaces workspaces(demoWorkspaceFile(out));
    DemoPrompts prompts;
    auto window = std::make_unique<vlWorkspaceFrameWindow>(
        vlRect(0, 0, kWidth, kHeight), nullptr, "Workspace", true, false, &workspaces, &prompts);
    window->buildWorkspaceMenu();
    setDocumentWindows({window.get()});
    const char* names[] = {"Objects", "Materials", "Lights", "Animation", "Layers"};
    std::vector<std::unique_ptr<vlPanel>> panels;
    for (int i = 0; i < 5; ++i)
        panels.push_back(
            std::make_unique<vlPanel>(vlRect(0, 0, 50, 50), window->holder(), names[i], i));
    // Objects and Materials on the left; Lights above Animation and Layers on the right.
    vlFrameTree* tree = window->currentTree();
    vlFrame* root = tree->root()->frame.get();
    root->addPanelAndSelect(panels[0].get());
    root->addPanelAndSelect(panels[1].get());
    tree->splitNode(4, tree->root(), panels[2].get(), 0.6);
    const vlRect area = window->rootFrameRect();
    vlFrameTreeNode* right = tree->nodeAtPoint(vlPoint(area.right() - 10, area.top() + 10));
    tree->splitNode(2, right, panels[3].get(), 0.55);
    vlFrameTreeNode* lower = tree->nodeAtPoint(vlPoint(area.right() - 10, area.bottom() - 10));
    if (lower != nullptr && lower->frame) lower->frame->addPanel(panels[4].get(), false);
    std::vector<vlPanel*> shown;
    for (auto& p : panels)
        shown.push_back(p.get());
    workspaces.attach(window.get(), shown);
    window->show();
    pumpFor(400);

    int x = 0, y = 0;
    plat::screenPosition(window->handle(), &x, &y);
    plat::Surface shot(1, 1);
    const bool ok = plat::captureScreen(x, y, kWidth, kHeight, &shot) &&
                    ffdev_output::writeWhole(
                        out, [&shot](const std::string& file) { return shot.writePng(file); });
    if (ok && keepOpen) {
        std::printf("ffdev workspace-demo: picture saved to %s; close the window to end\n",
                    out.c_str());
        std::fflush(stdout);
        pumpUntilClosed(*window);
    }
    setDocumentWindows({});
    window.reset();
    panels.clear();
    return ok;
}

}  // namespace

int workspaceDemoCommand(int argc, char** argv) {
    const bool keepOpen = argc == 2 && std::string(argv[1]) == "--keep-open";
    if (argc != 1 && !keepOpen) {
        std::fprintf(stderr, "usage: ffdev workspace-demo OUT.png [--keep-open]\n");
        return 2;
    }
    if (!ffdev_output::namesPngFile(argv[0])) {
        std::fprintf(stderr, "ffdev workspace-demo: %s does not name a .png file\n", argv[0]);
        return 1;
    }
    if (!plat::openDisplay(nullptr)) {
        std::fprintf(stderr,
                     "ffdev workspace-demo: no X display could be opened; set DISPLAY or run it "
                     "under xvfb-run\n");
        return 1;
    }
    const bool ok = saveWorkspaceDemo(argv[0], keepOpen);
    plat::closeDisplay();
    if (!ok) {
        std::fprintf(stderr,
                     "ffdev workspace-demo: the window's picture could not be saved to %s\n",
                     argv[0]);
        return 1;
    }
    return 0;
}
