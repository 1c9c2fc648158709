/*
 * Plays mouse presses, moves and releases into vlFrame and checks what they do to tabs, the tab
 * scroller, the rails between frames and whole panels. A gesture is a call of onMouseDown, then
 * onMouseMove if it drags, then onMouseUp, and the frame keeps its state between them in public
 * flags that the tests read. The first three tests use a lone frame on a fake host; the last two
 * need a window layout, because their drags reach the tree and the neighbouring frame. Points are
 * in the coordinates of the frame that was pressed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/frame_fakes.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_window_layout.h"

namespace vl_frame_mouse_test {

using frame_fakes::FakeHost;
using frame_fakes::FakePanel;
using frame_fakes::FakePanels;

// Tabs of 74 pixels (titles 40) from x = 3: tab i spans 3 + 75 i to 77 + 75 i; the header row
// is y 5 to 21.
int tabX(int i) {
    return 3 + 75 * i;
}

// Lists the panel numbers from left to right, so that one comparison shows both which tabs are
// left and how they are arranged.
std::vector<int> order(const vlFrame& f) {
    std::vector<int> out;
    for (int i = 0; i < f.panelCount(); ++i)
        out.push_back(f.panelAt(i)->panelNumber());
    return out;
}

TEST(VlFrameMouseTest, CloseBoxAndClicks) {
    FakeHost host;
    // Locals are destroyed in reverse order, so declaring the panels before the frame lets them
    // outlive it.
    FakePanels panels(3);
    vlFrame frame(vlRect(0, 0, 400, 300), &host);
    for (int i = 0; i < 3; ++i)
        frame.addPanelAndSelect(panels.at(i));
    frame.selectTab(1, true);
    // Press and release on the front tab's close box.
    const vlPoint box(tabX(1) + 12, 5 + 8);
    // A press on the close box must not count as a press on the tab, or the release would select
    // or drag it; the panel goes only on the release.
    frame.onMouseDown(box, false);
    EXPECT_FALSE(frame.tabPressed);
    frame.onMouseUp(box);
    EXPECT_EQ(order(frame), (std::vector<int>{0, 2}));
    // The index stays at 1 but now means panel 2, which moved up into the place of the closed one.
    EXPECT_EQ(frame.selectedTab, 1);
    // A click selects on release; a drag of one pixel inside the tab's span selects nothing.
    frame.onMouseDown(vlPoint(tabX(0) + 30, 10), false);
    EXPECT_EQ(frame.selectedTab, 1);
    frame.onMouseUp(vlPoint(tabX(0) + 30, 10));
    EXPECT_EQ(frame.selectedTab, 0);
    // The count runs since the panel was made: one in total, although the panel was also brought
    // to the front when it was added.
    EXPECT_EQ(panels.at(0)->activations, 1);
    frame.onMouseDown(vlPoint(tabX(1) + 30, 10), false);
    frame.onMouseMove(vlPoint(tabX(1) + 31, 10));
    frame.onMouseUp(vlPoint(tabX(1) + 31, 10));
    EXPECT_EQ(frame.selectedTab, 0);
    EXPECT_EQ(order(frame), (std::vector<int>{0, 2}));
    EXPECT_EQ(frame.hoverZone, 0);
}

TEST(VlFrameMouseTest, TabsReorderAlongTheStrip) {
    struct Case {
        int from;
        int into;
        bool rightHalf;
        std::vector<int> result;
    };
    const Case cases[] = {
        {3, 1, true, {0, 1, 3, 2}},
        {0, 2, false, {1, 0, 2, 3}},
        {0, 3, true, {1, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        FakeHost host;
        FakePanels panels(4);
        vlFrame frame(vlRect(0, 0, 600, 300), &host);
        for (int i = 0; i < 4; ++i)
            frame.addPanelAndSelect(panels.at(i));
        // The front tab is not one of those dragged in the cases, so its index has to follow its
        // panel: in the first case panel 2 ends at index 3, in the last at index 1.
        frame.selectTab(2, false);
        vlFramePanel* selected = frame.panelAt(2);
        frame.onMouseDown(vlPoint(tabX(c.from) + 30, 10), false);
        // The half of the tab under the mouse decides the side: 60 of 74 pixels is the right half
        // and drops behind that tab, 10 is the left half and drops before it. Tab 3 over the right
        // half of tab 1 thus gives 0, 1, 3, 2.
        const vlPoint to(tabX(c.into) + (c.rightHalf ? 60 : 10), 10);
        frame.onMouseMove(to);
        frame.onMouseUp(to);
        EXPECT_EQ(order(frame), c.result) << c.from << " into " << c.into;
        EXPECT_EQ(frame.panelAt(frame.selectedTab), selected);
    }
}

TEST(VlFrameMouseTest, ScrollerPagesAndDragsTheThumb) {
    FakeHost host;
    FakePanels panels(4);
    vlFrame frame(vlRect(0, 0, 150, 200), &host);
    for (int i = 0; i < 4; ++i)
        frame.addPanelAndSelect(panels.at(i));
    ASSERT_TRUE(frame.tabsOverflow());
    const int thumb = frame.thumbWidth;
    frame.thumbPosition = 20;
    frame.onMouseDown(vlPoint(5, 8), false);  // left of the thumb
    frame.onMouseUp(vlPoint(5, 8));
    EXPECT_EQ(frame.thumbPosition, 0);
    // The thumb is back at x 3, so this point lies 10 pixels past its right end. The step is one
    // thumb width, cut off where the thumb meets the end of its 144 pixel track (150 less 3 on
    // each side).
    frame.onMouseDown(vlPoint(3 + thumb + 10, 8), false);
    frame.onMouseUp(vlPoint(3 + thumb + 10, 8));
    EXPECT_EQ(frame.thumbPosition, std::min(thumb, 144 - thumb));
    // Dragging the thumb: it stops following outside the frame.
    frame.thumbPosition = 0;
    frame.onMouseDown(vlPoint(10, 8), false);
    ASSERT_TRUE(frame.thumbDragging);
    frame.onMouseMove(vlPoint(15, 8));
    EXPECT_EQ(frame.thumbPosition, 5);
    // The frame is only 200 high, so y 300 is outside it; the move is refused and the thumb keeps
    // its last place.
    EXPECT_FALSE(frame.onMouseMove(vlPoint(15, 300)));
    EXPECT_EQ(frame.thumbPosition, 5);
    frame.onMouseUp(vlPoint(15, 8));
}

TEST(VlFrameMouseTest, BordersDragTheRailsOfTheLayout) {
    FakePanels panels(3);
    vlFrameWindowLayout window(false, 608, 428, nullptr, nullptr);  // layout (4, 4, 604, 404)
    vlFrameTree* tree = window.currentTree();
    tree->root()->frame->addPanelAndSelect(panels.at(0));
    tree->splitNode(4, tree->root(), panels.at(1), 0.5);  // rail at 304
    // The split leaves the root without a frame of its own; the old frame now hangs in the first
    // child.
    vlFrame* left = tree->root()->firstChild->frame.get();
    ASSERT_EQ(left->bounds().right(), 304);
    // Press on the left frame's right border and drag 40 pixels right.
    const vlPoint press(left->width() - 2, 200);
    left->onMouseDown(press, false);
    ASSERT_TRUE(left->borderDragging);
    EXPECT_EQ(left->borderMode, 4);
    // The left frame's left edge stays put during the drag, so its own coordinates remain usable:
    // 40 pixels take the rail from 304 to 344.
    left->onMouseMove(vlPoint(press.x() + 40, 200));
    EXPECT_EQ(tree->root()->railPosition(), 344);
    EXPECT_EQ(left->bounds().right(), 344);
    EXPECT_EQ(tree->root()->secondChild->frame->bounds().left(), 344);
    left->onMouseUp(vlPoint(press.x() + 40, 200));
    EXPECT_FALSE(left->borderDragging);
    EXPECT_TRUE(tree->isValid());

    // The left frame's own left border lies on the holder's edge: no drag starts there.
    left->onMouseDown(vlPoint(1, 200), false);
    EXPECT_FALSE(left->borderDragging);
    left->onMouseUp(vlPoint(1, 200));
}

TEST(VlFrameMouseTest, ATornOffTabIsDroppedOnAnotherFrame) {
    FakePanels panels(3);
    vlFrameWindowLayout window(false, 608, 428, nullptr, nullptr);
    vlFrameTree* tree = window.currentTree();
    vlFrame* first = tree->root()->frame.get();
    first->addPanelAndSelect(panels.at(0));
    first->addPanelAndSelect(panels.at(2));
    tree->splitNode(4, tree->root(), panels.at(1), 0.5);
    // Looked up again after the split, since the root no longer holds a frame.
    vlFrame* left = tree->root()->firstChild->frame.get();
    vlFrame* right = tree->root()->secondChild->frame.get();
    left->onMouseDown(vlPoint(tabX(1) + 30, 10), false);
    // Off the strip, then over the middle of the right frame (holder coordinates 450, 200).
    left->onMouseMove(vlPoint(tabX(1) + 31, 100));
    EXPECT_TRUE(left->tabTearingOff);
    // The moves still go to the frame that was pressed, so the holder point is converted to its
    // coordinates: 450 - 4 = 446 and 200 - 4 = 196, beyond its right edge.
    const vlPoint over(450 - left->bounds().left(), 200 - left->bounds().top());
    left->onMouseMove(over);
    EXPECT_EQ(right->hoverZone, 1);
    left->onMouseUp(over);
    EXPECT_EQ(order(*left), (std::vector<int>{0}));
    EXPECT_EQ(order(*right), (std::vector<int>{1, 2}));
    EXPECT_EQ(right->selectedTab, 1);
    EXPECT_TRUE(tree->isValid());
}

}  // namespace vl_frame_mouse_test
