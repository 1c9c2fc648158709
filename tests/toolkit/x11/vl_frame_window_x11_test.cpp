#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/alert_message.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_window.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_panel.h"

namespace vl_frame_window_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

void settle(int ms = 150) {
    pumpUntil([] { return false; }, ms);
}

std::string str(const vlRect& r) {
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
           std::to_string(r.right()) + "," + std::to_string(r.bottom());
}

std::string xid(const vlWindow& w) {
    return std::to_string(plat::nativeWindowId(w.handle()));
}

// A frame window of 800 x 600 with a top bar: holder (0, 25)-(800, 580), layout inside it at
// (4, 4)-(796, 551). The left frame holds Objects and Materials (in front), the right Lights.
class FrameWindowX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<vlFrameWindow>(vlRect(40, 30, 840, 630), nullptr, "Workspace",
                                                 true, false);
        setDocumentWindows({window.get()});
        for (int i = 0; i < 3; ++i)
            panels[i] =
                std::make_unique<vlPanel>(vlRect(0, 0, 50, 50), window->holder(), kNames[i], i);
        vlFrameTree* tree = window->currentTree();
        vlFrame* root = tree->root()->frame.get();
        root->addPanelAndSelect(panels[0].get());
        root->addPanelAndSelect(panels[1].get());
        tree->splitNode(4, tree->root(), panels[2].get(), 0.5);
        window->show();
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(window->handle()); }));
        settle();
    }
    void TearDown() override {
        setDocumentWindows({});
        window.reset();
        for (auto& p : panels)
            p.reset();
        settle(20);
    }
    vlFrame* frameAt(int x, int y) {
        vlFrameTreeNode* node = window->currentTree()->nodeAtPoint(vlPoint(x, y));
        return node != nullptr ? node->frame.get() : nullptr;
    }
    // The client area as the X server shows it.
    std::unique_ptr<plat::Surface> shot() {
        int x = 0, y = 0;
        plat::screenPosition(window->handle(), &x, &y);
        auto s = std::make_unique<plat::Surface>(1, 1);
        EXPECT_TRUE(plat::captureScreen(x, y, 800, 600, s.get()));
        return s;
    }
    static constexpr const char* kNames[3] = {"Objects", "Materials", "Lights"};
    std::unique_ptr<vlFrameWindow> window;
    std::unique_ptr<vlPanel> panels[3];
};

void expectGrey(const plat::Surface& s, int x, int y, int grey) {
    const plat::Rgb c = s.pixel(x, y);
    EXPECT_NEAR(c.r, grey, 2) << x << "," << y;
    EXPECT_NEAR(c.g, grey, 2) << x << "," << y;
    EXPECT_NEAR(c.b, grey, 2) << x << "," << y;
}

TEST_F(FrameWindowX11Test, BarsHolderFramesAndPanelsOnTheScreen) {
    const vlFrameWindowLayout& layout = window->layout();
    EXPECT_EQ(str(layout.holderRect()), str(vlRect(0, 25, 800, 580)));
    std::vector<vlFrameControl*> frames = window->frameWindows();
    ASSERT_EQ(frames.size(), 2u);
    vlFrame* left = frames[0]->frame();
    vlFrame* right = frames[1]->frame();
    EXPECT_EQ(str(left->bounds()), str(vlRect(4, 4, 400, 551)));
    EXPECT_EQ(str(right->bounds()), str(vlRect(400, 4, 796, 551)));
    EXPECT_EQ(left->selectedTab, 1);
    // Each frame's window sits on its frame, and the panels in front are children of it.
    vlRect placed;
    frames[1]->bounds(&placed);
    EXPECT_EQ(str(placed), str(right->bounds()));
    EXPECT_EQ(panels[1]->parent(), frames[0]);
    EXPECT_EQ(panels[2]->parent(), frames[1]);
    EXPECT_TRUE(plat::isViewable(panels[1]->handle()));
    EXPECT_FALSE(plat::isViewable(panels[0]->handle()));

    const std::unique_ptr<plat::Surface> shotNow = shot();
    const plat::Surface& s = *shotNow;
    // Top bar tile: grey 172 with two lines of 162 and 200 at its foot.
    for (auto [y, grey] : {std::pair{0, 172}, {12, 172}, {23, 162}, {24, 200}})
        expectGrey(s, 300, y, grey);
    // Bottom bar tile: 108, 203, 160, then 172.
    for (auto [y, grey] : {std::pair{580, 108}, {581, 203}, {582, 160}, {590, 172}})
        expectGrey(s, 650, y, grey);
    // The holder's border and the frames' borders and tab rows are one dark grey.
    for (auto [x, y] : {std::pair{0, 25},
                        {2, 300},
                        {797, 300},
                        {400, 577},
                        {5, 100},
                        {398, 100},
                        {402, 100},
                        {200, 25 + 4 + 1},
                        {380, 25 + 4 + 10}})
        expectGrey(s, x, y, 60);
    // The panels in front fill their frames' content (an empty panel is grey 197): the content
    // of the left frame starts 21 pixels below its top.
    expectGrey(s, 200, 25 + 4 + 21 + 2, 197);
    expectGrey(s, 600, 25 + 300, 197);
    expectGrey(s, 200, 25 + 550 - 4, 197);
}

TEST_F(FrameWindowX11Test, AResizedWindowLaysItsFramesOutAgain) {
    ASSERT_EQ(runTool("xdotool windowsize " + xid(*window) + " 1000 700"), 0);
    ASSERT_TRUE(pumpUntil([&] { return window->layout().holderRect().right() == 1000; }));
    settle();
    // Holder (0, 25)-(1000, 680): the rail at 396 of 792 scales to 496 of 992, the outer edges
    // stay on the margin.
    EXPECT_EQ(str(window->layout().holderRect()), str(vlRect(0, 25, 1000, 680)));
    vlFrame* left = frameAt(100, 100);
    vlFrame* right = frameAt(900, 100);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(str(left->bounds()), str(vlRect(4, 4, 500, 651)));
    EXPECT_EQ(str(right->bounds()), str(vlRect(500, 4, 996, 651)));
    vlRect placed;
    window->windowOf(right)->bounds(&placed);
    EXPECT_EQ(str(placed), str(right->bounds()));
}

TEST_F(FrameWindowX11Test, TabsClickedAndRailsDraggedWithTheMouse) {
    vlFrame* left = frameAt(100, 100);
    ASSERT_NE(left, nullptr);
    vlFrameControl* leftWindow = window->windowOf(left);
    ASSERT_NE(leftWindow, nullptr);
    // The first tab starts at x = 3 of the frame, its row at y = 5.
    ASSERT_EQ(runTool("xdotool mousemove --window " + xid(*leftWindow) + " 30 12 click 1"), 0);
    ASSERT_TRUE(pumpUntil([&] { return left->selectedTab == 0; }));
    settle();
    EXPECT_TRUE(plat::isViewable(panels[0]->handle()));
    EXPECT_FALSE(plat::isViewable(panels[1]->handle()));

    // Over the border the pointer shows the program's own left-right picture.
    registerToolkitServices();
    ASSERT_EQ(runTool("xdotool mousemove --window " + xid(*leftWindow) + " 394 300"), 0);
    EXPECT_TRUE(pumpUntil([] { return plat::pointerShape() >= plat::pointer::kCount; }));
    setAlertMessageHandler(nullptr);

    // The left frame's right border, dragged 120 pixels to the right, takes the rail along.
    ASSERT_EQ(runTool("xdotool mousemove --window " + xid(*leftWindow) +
                      " 394 300 mousedown 1 sleep 0.05 mousemove_relative -- 60 0 sleep 0.05 "
                      "mousemove_relative -- 60 0 sleep 0.05 mouseup 1"),
              0);
    ASSERT_TRUE(pumpUntil([&] { return left->bounds().right() == 520; })) << left->bounds().right();
    settle();
    vlFrame* right = frameAt(700, 100);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(str(right->bounds()), str(vlRect(520, 4, 796, 551)));
    EXPECT_EQ(window->currentTree()->root()->splitAmount, 516);
    const std::unique_ptr<plat::Surface> shotNow = shot();
    const plat::Surface& s = *shotNow;
    expectGrey(s, 518, 300, 60);
    expectGrey(s, 522, 300, 60);
    expectGrey(s, 460, 300, 197);
    // The right frame's panel was laid out again in its narrower frame.
    vlRect panelBounds;
    panels[2]->bounds(&panelBounds);
    EXPECT_EQ(str(panelBounds), str(vlRect(3, 21, 273, 544)));
}

TEST_F(FrameWindowX11Test, ALeftBorderDraggedInQuickMovesEndsUnderThePointer) {
    vlFrame* right = frameAt(700, 100);
    ASSERT_NE(right, nullptr);
    const int rail = right->bounds().left();
    vlFrameControl* rightWindow = window->windowOf(right);
    ASSERT_NE(rightWindow, nullptr);
    // Four moves of 33 pixels left with no pause: the server hands several over at once, each
    // measured from where the frame's window stood when it was made.
    const std::string moves = " mousemove_relative -- -33 0";
    ASSERT_EQ(runTool("xdotool mousemove --window " + xid(*rightWindow) + " 1 300 mousedown 1" +
                      moves + moves + moves + moves + " sleep 0.2 mouseup 1"),
              0);
    pumpUntil([&] { return !right->borderDragging; });
    settle();
    EXPECT_EQ(right->bounds().left(), rail - 132);
    EXPECT_EQ(window->currentTree()->root()->firstChild->frame->bounds().right(), rail - 132);
}

TEST_F(FrameWindowX11Test, ATabDroppedOnAnotherFrameTakesItsEmptyFrameAway) {
    vlFrame* right = frameAt(700, 100);
    ASSERT_NE(right, nullptr);
    // Lights' tab, torn off its strip and let go over the left frame's tabs: the right frame
    // empties during its own release and goes, its window with it at the next paint.
    ASSERT_EQ(runTool("xdotool mousemove --window " + xid(*window->windowOf(right)) +
                      " 30 12 mousedown 1 sleep 0.05 mousemove_relative -- 0 60 sleep 0.05 "
                      "mousemove_relative -- -400 -60 sleep 0.05 mouseup 1"),
              0);
    ASSERT_TRUE(pumpUntil([&] { return window->frameWindows().size() == 1; }));
    settle();
    vlFrame* only = window->frameWindows()[0]->frame();
    EXPECT_EQ(only->panelCount(), 3);
    EXPECT_EQ(str(only->bounds()), str(vlRect(4, 4, 796, 551)));
    EXPECT_EQ(panels[2]->parent(), window->windowOf(only));
    expectGrey(*shot(), 600, 25 + 300, 197);
}

TEST_F(FrameWindowX11Test, PanelsRemovedAndPutBackThroughTheWindows) {
    // Lights leaves: its frame goes, the left frame takes the whole layout, the panel waits
    // hidden in the holder.
    window->removePanel(panels[2].get());
    settle();
    ASSERT_EQ(window->frameWindows().size(), 1u);
    EXPECT_EQ(str(window->frameWindows()[0]->frame()->bounds()), str(vlRect(4, 4, 796, 551)));
    EXPECT_EQ(panels[2]->parent(), window->holder());
    EXPECT_FALSE(plat::isViewable(panels[2]->handle()));
    expectGrey(*shot(), 600, 25 + 300, 197);

    // It comes back where it was: the right half.
    window->reinsertPanel(panels[2].get());
    settle();
    std::vector<vlFrameControl*> frames = window->frameWindows();
    ASSERT_EQ(frames.size(), 2u);
    vlFrame* right = frameAt(700, 100);
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(right->containsPanel(panels[2].get()));
    EXPECT_EQ(panels[2]->parent(), window->windowOf(right));
    EXPECT_TRUE(plat::isViewable(panels[2]->handle()));
    const std::unique_ptr<plat::Surface> shotNow = shot();
    const plat::Surface& s = *shotNow;
    expectGrey(s, right->bounds().left() + 1, 300, 60);
}

}  // namespace vl_frame_window_x11_test
