/*
 * Checks three small controls by painting them to a surface and reading pixels, and by feeding
 * them mouse events and comparing what reaches the parent. The divider only draws: it takes the
 * mouse but reports nothing. The width marker turns horizontal travel into a value held within its
 * range. The tab strip reports the tab under a release but leaves its own selection alone, so the
 * caller has to set it. Reports gather in the fixture's parent in order, and a test clears them
 * when it needs a fresh start.
 */
#include "toolkit/controls/vl_divider.h"

#include <gtest/gtest.h>

#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_tabs.h"
#include "toolkit/controls/vl_width_marker.h"

namespace {

using Reports = std::vector<std::string>;

// Input state belongs to the platform layer and outlives a test, so it is reset before each one;
// the parent is rebuilt with the fixture.
class SmallControlsTest : public ::testing::Test {
  protected:
    void SetUp() override { plat::resetInputState(); }
    ReportingParent parent{vlRect(0, 0, 400, 200)};
};

TEST_F(SmallControlsTest, DividerHalvesAndShades) {
    // The first half is the given grey and the second its shade, at 3/2 when lighter and 2/3 when
    // darker. For 26214 that is 39321 or 17476, and dividing by 256 gives the bytes 102, 153 and
    // 68. 50000 * 3/2 = 75000 does not fit 16 bits and has to stop at white, not wrap round to a
    // dark grey. Bounds taller than wide put the halves side by side.
    struct Case {
        const char* what;
        vlRect bounds;
        bool darker;
        uint16_t grey;
        plat::Rgb first, second;
        vlPoint inFirst, inSecond;
    };
    const Case cases[] = {
        {"lighter, horizontal",
         vlRect(0, 0, 50, 2),
         false,
         26214,
         {102, 102, 102},
         {153, 153, 153},
         vlPoint(10, 0),
         vlPoint(10, 1)},
        {"darker, horizontal",
         vlRect(0, 0, 50, 2),
         true,
         26214,
         {102, 102, 102},
         {68, 68, 68},
         vlPoint(10, 0),
         vlPoint(10, 1)},
        {"darker, upright",
         vlRect(0, 0, 2, 40),
         true,
         32767,
         {127, 127, 127},
         {85, 85, 85},
         vlPoint(0, 10),
         vlPoint(1, 10)},
        {"lighter past 16 bits stays white",
         vlRect(0, 0, 50, 2),
         false,
         50000,
         {195, 195, 195},
         {255, 255, 255},
         vlPoint(10, 0),
         vlPoint(10, 1)},
    };
    for (const Case& c : cases) {
        const vlColor grey(c.grey, c.grey, c.grey, vlColor::kModelRGB);
        vlDivider d(c.bounds, &parent, grey, c.darker);
        plat::Surface* s = paintedSurface(&d);
        // Fatal on purpose: the pixel reads below would go through a null pointer.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->pixel(c.inFirst.x(), c.inFirst.y()), c.first) << c.what;
        EXPECT_EQ(s->pixel(c.inSecond.x(), c.inSecond.y()), c.second) << c.what;
    }
    vlDivider d(vlRect(0, 0, 50, 2), &parent, vlColor(26214, 26214, 26214, vlColor::kModelRGB),
                true);
    EXPECT_EQ(d.shadeColor()->rgbRed(), 17476);
    vlEvent e = mouseAt(&d, 3, 1);
    // The divider claims both events as handled, yet the parent hears nothing.
    EXPECT_TRUE(d.onMouseDown(e));
    EXPECT_TRUE(d.onMouseUp(e));
    EXPECT_TRUE(parent.reports.empty());
}

TEST_F(SmallControlsTest, WidthMarkerDragsWithinItsRange) {
    struct Case {
        int dragTo;
        double expected;
    };
    // The range is 0 to 200, so a drag to 250 stops at 200 and one to -5 stops at 0.
    const Case cases[] = {{250, 200}, {-5, 0}, {120, 120}};
    for (const Case& c : cases) {
        parent.reports.clear();
        vlWidthMarker m(vlRect(0, 0, 300, 12), &parent, 9, 0, 200, 50);
        vlEvent press = mouseAt(&m, 50, 5);
        m.onMouseDown(press);
        vlEvent move = mouseAt(&m, c.dragTo, 5);
        m.onMouseMove(move);
        m.onMouseUp(move);
        EXPECT_DOUBLE_EQ(m.value(), c.expected) << c.dragTo;
        EXPECT_EQ(parent.reports.front(), "9=1");
        EXPECT_EQ(parent.reports.back(), "9=0");
    }
    vlWidthMarker m(vlRect(0, 0, 300, 12), &parent, 9, 0, 200, 150);
    // setValue does not clamp, but lowering the maximum does: both the value 500 and the default
    // 150 come down to 100.
    m.setValue(500);
    EXPECT_DOUBLE_EQ(m.value(), 500);
    m.setMaximum(100);
    EXPECT_DOUBLE_EQ(m.value(), 100);
    EXPECT_DOUBLE_EQ(m.defaultValue(), 100);
    // The marker sits at the value less the offset, cut to a whole pixel: 57.9 - 10 = 47.9 gives
    // 47. Its left edge lies 6 further left, at 41.
    m.setValue(57.9);
    m.setOffset(10);
    EXPECT_EQ(m.markerX(), 47);
    EXPECT_EQ(m.leftX(), 41);
    // A dragged release with Shift held sends no click notice.
    parent.reports.clear();
    vlEvent press = mouseAt(&m, 20, 5);
    m.onMouseDown(press);
    vlEvent move = mouseAt(&m, 30, 5);
    m.onMouseMove(move);
    move.shift = true;
    m.onMouseUp(move);
    // Compares the complete list, so one extra notice would fail as well.
    EXPECT_EQ(parent.reports, (Reports{"9=1", "9=0", "9=0"}));
}

TEST_F(SmallControlsTest, WidthMarkerDrawsItsTriangleUnlessDisabled) {
    vlWidthMarker m(vlRect(0, 0, 100, 12), &parent, 9, 0, 100, 40);
    plat::Surface* s = paintedSurface(&m);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixel(40, 4), (plat::Rgb{221, 221, 221}));
    EXPECT_NE(s->pixel(40, 11), (plat::Rgb{221, 221, 221}));
    // A surface already painted does not change with the state, so the marker is painted again
    // after disabling.
    m.disable();
    s = paintedSurface(&m);
    EXPECT_NE(s->pixel(40, 4), (plat::Rgb{221, 221, 221}));
}

TEST_F(SmallControlsTest, TabStripReportsTheTabUnderTheRelease) {
    vlTabs tabs(vlRect(0, 0, 200, 16), &parent, 4);
    tabs.addTab(22005, 40);
    tabs.addTab(0, 45);  // no bitmap, no tab
    tabs.addTab(22008, 50);
    tabs.addTab(22005, 60);
    EXPECT_EQ(tabs.tabCount(), 3);
    // Tab 0 covers x up to and including 40, tab 1 starts at 41, and the widths 40 + 50 + 60 end
    // at 150, so the release at 151 hits nothing. The refused tab takes neither an index nor any
    // width.
    for (int x : {40, 41, 151}) {
        vlEvent e = mouseAt(&tabs, x, 5);
        tabs.onMouseUp(e);
    }
    EXPECT_EQ(parent.reports, (Reports{"4=0", "4=1"}));
    // Releases only report; the selection is still unset.
    EXPECT_EQ(tabs.selectedTab(), -1);
    tabs.setSelectedTab(1);
    plat::Surface* s = paintedSurface(&tabs);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixel(20, 5), (plat::Rgb{130, 130, 130}));
}

// A strip drawn from the labelled strip pictures shows its selected tab light and raised and
// both labels as ink; selecting the other tab swaps the faces.
TEST_F(SmallControlsTest, TabStripShowsItsLabelsAndItsSelectedTab) {
    vlTabs tabs(vlRect(0, 0, 100, 16), &parent, 4);
    tabs.addTab(22030, 50);
    tabs.addTab(22031, 50);
    // Dark pixels inside a tab, away from its edges: the label's letters.
    auto inkIn = [](const plat::Surface& s, int left) {
        int ink = 0;
        for (int y = 3; y < 14; ++y)
            for (int x = left + 3; x < left + 46; ++x)
                ink += s.pixel(x, y).r < 90 ? 1 : 0;
        return ink;
    };
    for (int selected : {0, 1}) {
        tabs.setSelectedTab(selected);
        plat::Surface* s = paintedSurface(&tabs);
        ASSERT_NE(s, nullptr);
        const int other = 1 - selected;
        EXPECT_EQ(s->pixel(selected * 50 + 4, 14).r, 200) << selected;
        EXPECT_EQ(s->pixel(other * 50 + 4, 14).r, 130) << selected;
        // The selected tab reaches the top line; the other is set back.
        EXPECT_GT(s->pixel(selected * 50 + 25, 0).r, 200) << selected;
        EXPECT_EQ(s->pixel(other * 50 + 25, 0).r, 60) << selected;
        EXPECT_GT(inkIn(*s, 0), 10) << selected;
        EXPECT_GT(inkIn(*s, 50), 10) << selected;
    }
}

}  // namespace
