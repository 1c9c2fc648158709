#include "toolkit/vl_frame_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "toolkit/vl_event.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_picture.h"

namespace vl_frame_window_test {

// Windows in memory (no display): the frames get windows of their own, and a panel deleted while
// docked leaves its frame instead of leaving a dangling tab behind.
TEST(VlFrameWindowTest, ADeletedPanelLeavesItsFrame) {
    vlFrameWindow window(vlRect(0, 0, 800, 600), nullptr, "Workspace", false, false);
    auto kept = std::make_unique<vlPanel>(vlRect(0, 0, 50, 50), window.holder(), "Kept", 0);
    auto gone = std::make_unique<vlPanel>(vlRect(0, 0, 50, 50), window.holder(), "Gone", 1);
    vlFrame* frame = window.currentTree()->root()->frame.get();
    frame->addPanelAndSelect(kept.get());
    frame->addPanelAndSelect(gone.get());
    ASSERT_EQ(window.frameWindows().size(), 1u);
    EXPECT_EQ(gone->parent(), window.windowOf(frame));
    gone.reset();
    EXPECT_EQ(frame->panelCount(), 1);
    EXPECT_EQ(frame->selectedTab, 0);
    EXPECT_EQ(frame->panelAt(0), kept.get());
    window.markTreeForRedraw();
    window.redrawTree(false);
}

// The application's builder fills the top bar; a second build replaces the first's controls, which
// the window owns, and painting the bar's tile has them paint again over it.
TEST(VlFrameWindowTest, TopBarBuilderFillsTheBarAndItsControlsPaintAfterTheTile) {
    vlFrameWindow window(vlRect(0, 0, 800, 600), nullptr, "Workspace", true, false);
    EXPECT_EQ(window.firstTopBarMenu(), nullptr);
    vlControl* menu = nullptr;
    vlControl* button = nullptr;
    auto build = [&](vlFrameWindow& w, int32_t x, int32_t inset, const vlPicture* tile,
                     vlFrameWindow::TopBarControls& buttons, vlFrameWindow::TopBarControls& menus) {
        EXPECT_EQ(&w, &window);
        EXPECT_EQ(x, 5);
        EXPECT_EQ(inset, 2);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->height(), 25);
        buttons.clear();
        menus.clear();
        buttons.push_back(
            std::make_unique<vlControl>(vlRect(x, inset, x + 40, inset + 20), &w, "Render", 600));
        menus.push_back(std::make_unique<vlControl>(vlRect(x + 50, inset, x + 120, inset + 20), &w,
                                                    "Window", 601));
        button = buttons.back().get();
        menu = menus.back().get();
    };
    window.runThenRedraw(build);
    vlControl* firstMenu = menu;
    EXPECT_EQ(window.firstTopBarMenu(), firstMenu);
    window.runThenRedraw(build);
    EXPECT_NE(window.firstTopBarMenu(), nullptr);
    EXPECT_EQ(window.firstTopBarMenu(), menu);
    EXPECT_EQ(menu->parent(), &window);
    EXPECT_TRUE(window.needsRedraw());
    for (vlControl* c : {button, menu})
        c->setNeedsRedraw(false);
    vlEvent paint;
    window.draw(paint);
    EXPECT_TRUE(button->needsRedraw());
    EXPECT_TRUE(menu->needsRedraw());
}

// The frame window with an initial tree whose frames are not built yet sizes and paints, and
// builds them when the workspace is applied.
TEST(VlFrameWindowTest, AnInitialTreeWaitsForItsWorkspace) {
    vlFrameTree initial;
    initial.rootNode = std::make_unique<vlFrameTreeNode>(2, vlRect(4, 4, 304, 204), 100,
                                                         std::make_unique<vlFrameTreeNode>(),
                                                         std::make_unique<vlFrameTreeNode>());
    initial.rootNode->firstChild->frameRect.set(4, 4, 304, 104);
    initial.rootNode->secondChild->frameRect.set(4, 104, 304, 204);
    initial.rootNode->firstChild->panelNumbers = {0};
    initial.rootNode->secondChild->panelNumbers = {1};
    vlFrameWindow window(vlRect(0, 0, 640, 480), nullptr, "Workspace", false, false, nullptr,
                         nullptr, &initial);
    EXPECT_TRUE(window.frameWindows().empty());
    window.markTreeForRedraw();
    window.redrawTree(false);
    window.useTree(*window.currentTree(), nullptr, 2);
    EXPECT_EQ(window.frameWindows().size(), 2u);
}

}  // namespace vl_frame_window_test
