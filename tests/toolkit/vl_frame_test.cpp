/*
 * Checks a single vlFrame through its methods and public fields, with a fake host and fake panels
 * that note what is done to them. Adding, removing or selecting panels changes the tab strip, and
 * the strip in turn decides the content rectangle, the scroller thumb and which panel is shown.
 * The later tests ask where a point hits the frame and what a dragged rectangle would become if
 * dropped on it.
 */
#include "toolkit/vl_frame.h"

#include <gtest/gtest.h>

#include "tests/toolkit/frame_fakes.h"

namespace vl_frame_test {

using frame_fakes::FakeHost;
using frame_fakes::FakePanel;

TEST(VlFrameTest, StripGeometryFitsOrOverflowsWithItsThumb) {
    FakeHost host;
    FakePanel p(0, 40), q(1, 60);
    struct Case {
        int width;
        bool overflow;
        int thumb;
        int contentTop;
    };
    // Titles of 40 and 60 make tabs of 74 and 94, so the strip needs 74 + 1 + 94 = 169 pixels. A
    // frame 180 wide has 174 between its borders and fits them; one of 150 has 144 and overflows,
    // which moves the content down 8 pixels. The thumb of 122 is 144 x 144 / 169, cut to a whole
    // number.
    for (const Case& c : {Case{180, false, 0, 21}, Case{150, true, 122, 29}}) {
        vlFrame frame(vlRect(0, 0, c.width, 200), &host);
        frame.addPanel(&p, true);
        frame.addPanel(&q, true);
        EXPECT_EQ(frame.tabWidth(0), 74);
        EXPECT_EQ(frame.tabWidth(1), 94);
        EXPECT_EQ(frame.tabStripWidth, 169);
        EXPECT_EQ(frame.tabsOverflow(), c.overflow) << c.width;
        EXPECT_EQ(frame.thumbWidth, c.thumb) << c.width;
        EXPECT_EQ(frame.contentRect().top(), c.contentTop) << c.width;
        // Only the front panel shows, placed in the content rectangle.
        EXPECT_TRUE(q.shown);
        EXPECT_FALSE(p.shown);
        EXPECT_EQ(q.placed.top(), c.contentTop);
        EXPECT_EQ(q.placed.right(), c.width - 3);
    }
}

TEST(VlFrameTest, PanelsKeepTheirPlaceAsFractionsOfTheLayout) {
    FakeHost host;
    FakePanel p(0, 40);
    vlFrame frame(vlRect(4, 4, 404, 304), &host);
    frame.addPanelAndSelect(&p);
    EXPECT_DOUBLE_EQ(p.values[0], 0);
    EXPECT_DOUBLE_EQ(p.values[1], 0);
    // The frame starts at the layout's corner, hence the zeros above; the halves mean that its 400
    // x 300 are half of the layout each way.
    EXPECT_DOUBLE_EQ(p.values[2], 0.5);
    EXPECT_DOUBLE_EQ(p.values[3], 0.5);
    // A frame outside the layout area records nothing but zeros.
    frame.setFrameBounds(vlRect(0, 4, 404, 304));
    EXPECT_DOUBLE_EQ(p.values[2], 0);
}

TEST(VlFrameTest, RemovingTabsMovesTheSelectionAndParksThePanels) {
    FakeHost host;
    FakePanel a(0, 40), b(1, 40), c(2, 40);
    vlFrame frame(vlRect(0, 0, 400, 300), &host);
    for (FakePanel* p : {&a, &b, &c})
        frame.addPanelAndSelect(p);
    EXPECT_EQ(frame.selectedTab, 2);
    EXPECT_EQ(frame.removePanelAt(2), &c);
    EXPECT_EQ(frame.selectedTab, 1);
    EXPECT_TRUE(b.shown);
    // An index past the end removes nothing and parks nothing, which the count of parked panels at
    // the end relies on.
    EXPECT_EQ(frame.removePanelAt(7), nullptr);
    // Removing a tab before the front one keeps the same panel in front.
    FakePanel d(3, 40);
    frame.addPanelAndSelect(&d);  // a, b, d with d in front
    frame.removePanel(&a);
    // The front index has to drop from 2 to 1 here, because the tabs behind the removed one move
    // up.
    EXPECT_EQ(frame.panelAt(frame.selectedTab), &d);
    EXPECT_TRUE(d.shown);
    EXPECT_FALSE(b.shown);
    frame.removePanel(&d);
    frame.addPanelAndSelect(&a);
    frame.selectTab(0, false);  // b, a with b in front
    EXPECT_EQ(frame.panelAt(-1), nullptr);
    frame.removePanel(&a);
    frame.removePanel(&b);
    // With no tabs left the selection is -1, an index for which panelAt gives null.
    EXPECT_EQ(frame.selectedTab, -1);
    EXPECT_EQ(frame.panelCount(), 0);
    // The removals were c, a, d, a and b; a was added twice and so is parked twice.
    EXPECT_EQ(host.parked.size(), 5u);
    EXPECT_FALSE(a.shown || b.shown || c.shown);
}

TEST(VlFrameTest, ScrollingATabIntoViewFromTheLeft) {
    FakeHost host;
    FakePanel a(0, 40), b(1, 40), c(2, 40), d(3, 40);
    vlFrame frame(vlRect(0, 0, 150, 200), &host);
    for (FakePanel* p : {&a, &b, &c, &d})
        frame.addPanelAndSelect(p);
    ASSERT_TRUE(frame.tabsOverflow());
    // Selecting each added tab has scrolled the strip to its last tab: four tabs of 74 with gaps
    // take 299 pixels and only 144 are free.
    EXPECT_GT(frame.tabScroll, 0);
    frame.scrollTabIntoView(0);
    EXPECT_EQ(frame.tabLeft(0), 3);
    EXPECT_EQ(frame.thumbPosition, 0);
}

TEST(VlFrameTest, HitTestBandsAndHover) {
    FakeHost host;
    vlFrame frame(vlRect(100, 50, 300, 250), &host);  // 200 x 200
    struct Case {
        int x, y, hit;
    };
    const Case cases[] = {
        {103, 150, vlFrame::hitLeft},  {104, 150, vlFrame::hitFrame},
        {297, 150, vlFrame::hitRight}, {296, 150, vlFrame::hitFrame},
        {200, 53, vlFrame::hitTop},    {200, 247, vlFrame::hitBottom},
        {200, 150, vlFrame::hitFrame}, {350, 150, vlFrame::hitNone},
    };
    // A band reaches 3 pixels inwards from its edge, the limit included: 103 - 100 = 3 still hits
    // the left band and 104 does not; 300 - 297 = 3 hits the right one. The points are not
    // relative to the frame.
    for (const Case& c : cases)
        EXPECT_EQ(frame.hitTest(vlPoint(c.x, c.y)), c.hit) << c.x << "," << c.y;
    // The frame a tab is torn off from answers only on its bands.
    frame.tabTearingOff = true;
    // Answering none here keeps a torn-off tab from being dropped back as a tab on its own frame,
    // while the bands still answer.
    EXPECT_EQ(frame.hitTest(vlPoint(200, 150)), vlFrame::hitNone);
    EXPECT_EQ(frame.hitTest(vlPoint(101, 150)), vlFrame::hitLeft);
    frame.tabTearingOff = false;

    frame.updateHover(vlPoint(101, 150));
    EXPECT_EQ(frame.hoverZone, 2);
    const int redraws = frame.redrawRequests;
    frame.updateHover(vlPoint(102, 150));
    // Another point in the same zone asks for no redraw; only a change of zone does, as the
    // clearing below shows.
    EXPECT_EQ(frame.redrawRequests, redraws);
    frame.clearHover();
    EXPECT_EQ(frame.hoverZone, 0);
    EXPECT_EQ(frame.redrawRequests, redraws + 1);
}

TEST(VlFrameTest, DropZonesAndShares) {
    FakeHost host;
    vlFrame frame(vlRect(0, 0, 200, 200), &host);
    struct Case {
        vlRect dragged;
        int minW, minH;
        int zone;
        double share;
    };
    const Case cases[] = {
        {vlRect(0, 0, 200, 122), 0, 0, 0, -1},     // 61 % of the frame: a tab
        {vlRect(120, 0, 200, 200), 0, 0, 4, 0.5},  // 40 %, right of the centre
        {vlRect(0, 0, 80, 200), 30, 0, 3, 36 / 200.0},
        {vlRect(0, 150, 200, 200), 0, 50, 2, 71 / 200.0},
        {vlRect(0, 0, 200, 50), 0, 100, 1, 0.5},  // 200 <= 21 + 2 x 100
    };
    // Zone 0 means a new tab and 1 to 4 mean top, bottom, left and right. The share for a split
    // comes from the panel's minimum plus the frame's own parts: 30 + 2 x 3 = 36 across, 50 + 21 =
    // 71 down. Without a minimum, or when two such parts would not fit, it is one half.
    for (const Case& c : cases) {
        // Serves as input and output: it brings in the best overlap found so far and takes the
        // bounds of a frame that beats it.
        vlRect best;
        int zone = -1;
        double share = -1;
        ASSERT_TRUE(frame.dropZone(c.dragged, c.minW, c.minH, best, zone, share));
        EXPECT_EQ(zone, c.zone);
        EXPECT_DOUBLE_EQ(share, c.share) << c.zone;
        EXPECT_TRUE(best.equals(frame.bounds()));
    }
    // A frame that overlaps less than the best so far is not the answer.
    vlRect best(0, 0, 200, 200);
    int zone = 9;
    double share = 9;
    // The overlap is 50 x 50 against a best of 200 x 200. The nines show that a refused call
    // leaves the zone alone.
    EXPECT_FALSE(frame.dropZone(vlRect(150, 150, 400, 400), 0, 0, best, zone, share));
    EXPECT_EQ(zone, 9);
}

}  // namespace vl_frame_test
