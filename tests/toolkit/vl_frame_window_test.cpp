#include "toolkit/vl_frame_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/window/native_window.h"
#include "tests/toolkit/vl_test_support.h"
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

// A frame's left border dragged from the rail at x 381 to 250 in the holder: the pointer's moves
// are queued before any is handled (as the X server hands them over), so every move after the
// first was measured from where the frame's window stood before the rail moved it. However many
// moves, the rail ends under the pointer.
TEST(VlFrameWindowTest, ARailDraggedInSeveralQueuedMovesEndsUnderThePointer) {
    for (int moves : {1, 2, 4}) {
        plat::resetInputState();
        vlFrameWindow window(vlRect(0, 0, 762, 600), nullptr, "Workspace", false, false);
        window.show();
        auto left = std::make_unique<vlPanel>(vlRect(0, 0, 50, 50), window.holder(), "Left", 0);
        auto right = std::make_unique<vlPanel>(vlRect(0, 0, 50, 50), window.holder(), "Right", 1);
        vlFrameTree* tree = window.currentTree();
        tree->root()->frame->addPanelAndSelect(left.get());
        tree->splitNode(4, tree->root(), right.get(), 0.5);
        vlFrame* frame = tree->root()->secondChild->frame.get();
        const int rail = frame->bounds().left();
        ASSERT_EQ(rail, 381) << "the split of this window's layout";
        vlWindow* holder = window.holder();
        const plat::Window frameWindow = window.windowOf(frame)->handle();
        // Press just inside the frame's left border, then move in even steps.
        plat::injectMouseMove(frameWindow, 1, 200);
        plat::injectButton(frameWindow, 1, 200, 1, true);
        dispatchQueued();
        ASSERT_TRUE(frame->borderDragging) << moves;
        const int target = 250;
        for (int i = 1; i <= moves; ++i)
            plat::injectMouseMove(holder->handle(), rail + 1 + (target - rail) * i / moves, 300);
        dispatchQueued();
        plat::injectButton(holder->handle(), target + 1, 300, 1, false);
        dispatchQueued();
        EXPECT_EQ(frame->bounds().left(), target) << moves << " moves";
        EXPECT_EQ(tree->root()->firstChild->frame->bounds().right(), target) << moves << " moves";
    }
}

}  // namespace vl_frame_window_test
