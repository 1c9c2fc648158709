/*
 * Drives the picture slider, the picture chooser and the picture frame with made-up mouse events
 * and reads back their values, pictures and reports. The controls are children of a
 * ReportingParent, which keeps each report as text in the form "id=value", so the tests can
 * compare both what was sent and in which order. Sliders also depend on a realtime switch that
 * lies outside the control and therefore has to be put back after each test.
 */
#include "app/controls/vl_picture_slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/vl_picture_chooser.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_picture_frame.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace {

using Reports = std::vector<std::string>;

// Holds the parent as a member while the tests make their controls as locals, so the controls are
// gone before the parent is.
class PictureControlsTest : public ::testing::Test {
  protected:
    void SetUp() override { plat::resetInputState(); }
    // The switch outlives the slider that read it; left off, it would change the reports seen by
    // later tests.
    void TearDown() override { setRealtimeSliders(true); }
    // Presses at one x, moves a pixel at a time and releases at the other, in either direction.
    // From 58 to 78 the loop moves over 58 to 77 and the last move lands on 78. With equal ends
    // the loop does not run, and one move is still sent.
    void drag(vlControl& c, int from, int to, bool shift) {
        vlEvent e = mouseAt(&c, from, 2);
        e.shift = shift;
        c.onMouseDown(e);
        const int step = to > from ? 1 : -1;
        for (int x = from; x != to; x += step) {
            e.point.set(x, 2);
            c.onMouseMove(e);
        }
        e.point.set(to, 2);
        c.onMouseMove(e);
        c.onMouseUp(e);
    }
    ReportingParent parent{vlRect(0, 0, 400, 300)};
};

TEST_F(PictureControlsTest, KnobSitsAlongTheTrack) {
    struct Case {
        double value;
        int knob;
    };
    vlPictureSlider s(vlRect(0, 0, 111, 20), &parent, 5, 0, 100, 0, false);
    // The track starts at 5 and gives one pixel per unit here, so 50 lies at 55. A value above the
    // range stops the knob at 106, one pixel past the place of the maximum; one below it stops at
    // 5.
    for (const Case& c : {Case{0, 5}, Case{50, 55}, Case{100, 105}, Case{150, 106}, Case{-9, 5}}) {
        s.setValue(c.value);
        EXPECT_EQ(s.knobX(), c.knob) << c.value;
    }
    s.setValue(80);
    // Moving a limit past the value takes the value along: 80 falls to the new maximum 60, then
    // rises to the new minimum 70.
    s.setMaximum(60);
    EXPECT_DOUBLE_EQ(s.value(), 60);
    s.setMinimum(70);
    EXPECT_DOUBLE_EQ(s.value(), 70);
}

TEST_F(PictureControlsTest, PressOnTheTrackJumpsAndOnTheKnobKeepsItsOffset) {
    vlPictureSlider s(vlRect(0, 0, 111, 20), &parent, 5, 0, 100, 50, false);
    // Press on the knob 3 pixels right of its point and drag by 20: the value moves by 20.
    drag(s, 58, 78, false);
    EXPECT_DOUBLE_EQ(s.value(), 70);
    // Press on the track away from the knob: the value follows the pointer at once.
    vlEvent e = mouseAt(&s, 25, 2);
    s.onMouseDown(e);
    // The pointer's x less the 5 pixels before the track gives the value: 25 - 5 = 20.
    EXPECT_DOUBLE_EQ(s.value(), 20);
    s.onMouseUp(e);
}

TEST_F(PictureControlsTest, ReportsLiveOrOnceByTheSwitchAndShift) {
    struct Case {
        bool realtime, shift;
        bool live;
    };
    // Shift turns the switch round for one drag: reports are live when exactly one of the two is
    // set.
    const Case cases[] = {
        {true, false, true}, {true, true, false}, {false, false, false}, {false, true, true}};
    for (const Case& c : cases) {
        setRealtimeSliders(c.realtime);
        parent.reports.clear();
        vlPictureSlider s(vlRect(0, 0, 111, 20), &parent, 5, 0, 100, 0, false);
        drag(s, 30, 60, c.shift);
        // Stops here on an empty list, since front() below needs at least one element.
        ASSERT_FALSE(parent.reports.empty());
        EXPECT_EQ(parent.reports.front(), "5=-12345");
        if (c.live)
            EXPECT_GT(parent.reports.size(), 3u);
        else
            EXPECT_EQ(parent.reports, (Reports{"5=-12345", "5=0"}));
    }
}

TEST_F(PictureControlsTest, ZeroRangeNeitherDividesByZeroNorLeavesTheRange) {
    // Minimum and maximum are both 40, so a position cannot be scaled by the range; the knob stays
    // at the track's start and a drag leaves the value alone.
    vlPictureSlider s(vlRect(0, 0, 111, 20), &parent, 5, 40, 40, 40, false);
    EXPECT_EQ(s.knobX(), 5);
    drag(s, 30, 90, false);
    EXPECT_DOUBLE_EQ(s.value(), 40);
    // At 8 pixels wide the slider is narrower than the 5 pixels kept free at each end, so no track
    // is left to scale by. The value must still stay within 0 and 10.
    vlPictureSlider narrow(vlRect(0, 0, 8, 20), &parent, 6, 0, 10, 5, false);
    drag(narrow, 2, 6, false);
    EXPECT_GE(narrow.value(), 0);
    EXPECT_LE(narrow.value(), 10);
}

TEST_F(PictureControlsTest, ChooserClearsLoadsAndTakesDrops) {
    vlPictureChooser a(vlRect(0, 0, 60, 40), &parent, 21, false, "Image: ");
    vlPictureChooser small(vlRect(100, 0, 130, 30), &parent, 22, false, "Image: ");
    // The placeholder depends on the chooser's size: 60 by 40 gets another picture than 30 by 30.
    EXPECT_EQ(a.placeholder()->resourceId(), 28100);
    EXPECT_EQ(small.placeholder()->resourceId(), 28103);
    const std::string internal = "|Marble";
    a.loadImage(&internal, nullptr);
    ASSERT_NE(a.path(), nullptr);
    EXPECT_EQ(*a.path(), "|Marble");
    ASSERT_NE(a.picture(), nullptr);
    EXPECT_EQ(a.picture()->resourceId(), 358);
    // Dropped on another chooser: the image and the path go with it.
    vlEvent e = mouseAt(&small, 3, 3);
    EXPECT_TRUE(small.dragEnter(&a, e));
    EXPECT_TRUE(small.drop(&a, e));
    ASSERT_NE(small.path(), nullptr);
    EXPECT_EQ(*small.path(), "|Marble");
    EXPECT_EQ(small.picture()->resourceId(), 358);
    // Only the chooser that took the drop reports, with its own id as the value. Loading an image
    // from code sent nothing.
    EXPECT_EQ(parent.reports, Reports{"9000=22"});
    // Shift-click clears the path and reports; the picture stays until the parent reloads it.
    parent.reports.clear();
    vlEvent click = mouseAt(&a, 5, 5);
    click.shift = true;
    a.onMouseDown(click);
    a.onMouseUp(click);
    EXPECT_EQ(a.path(), nullptr);
    EXPECT_EQ(a.picture()->resourceId(), 358);
    EXPECT_EQ(parent.reports, Reports{"9000=21"});
    // A chooser that offers no images clears its path on a click, without a dialog.
    small.onMouseDown(e);
    small.onMouseUp(e);
    EXPECT_EQ(small.path(), nullptr);
    // A path of no characters clears the picture; selecting then is refused.
    const std::string none;
    a.loadImage(&none, nullptr);
    EXPECT_EQ(a.picture(), nullptr);
    a.setSelected(true);
    EXPECT_FALSE(a.isSelected());
    // Once locked, the chooser sends the parent nothing for the same shift-click that reported
    // before.
    a.setLocked(true);
    parent.reports.clear();
    a.onMouseDown(click);
    a.onMouseUp(click);
    EXPECT_TRUE(parent.reports.empty());
}

TEST_F(PictureControlsTest, FrameHighlightsOnClickUnlessNotClickable) {
    vlPictureFrame f(vlRect(0, 0, 40, 30), &parent, 30);
    vlEvent e = mouseAt(&f, 5, 5);
    f.onMouseDown(e);
    f.onMouseUp(e);
    // Press and release are reported apart, as 1 and 2.
    EXPECT_EQ(parent.reports, (Reports{"30=1", "30=2"}));
    EXPECT_TRUE(f.isHighlighted());
    plat::Surface* s = paintedSurface(&f);
    ASSERT_NE(s, nullptr);
    // The highlight is a ring 3 pixels wide: x 0 to 2 have its colour and x 3 is already inside.
    for (int x : {0, 1, 2})
        EXPECT_EQ(s->pixel(x, 15), (plat::Rgb{211, 27, 24})) << x;
    EXPECT_EQ(s->pixel(3, 15), (plat::Rgb{0, 0, 0}));
    parent.reports.clear();
    f.setClickable(false);
    f.onMouseUp(e);
    // A frame that is not clickable also ignores a highlight set from code, so the one from the
    // first click stays.
    f.setHighlighted(false, true);
    EXPECT_TRUE(parent.reports.empty());
    EXPECT_TRUE(f.isHighlighted());
}

}  // namespace
