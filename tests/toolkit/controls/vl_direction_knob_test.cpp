/*
 * Turns a direction knob with one or two handles by synthetic mouse events and by typed angles,
 * then checks its angles, its drag mode and the reports its parent receives. Degrees run clockwise
 * from straight up. A press chooses the handle or handles to drag, moves turn them with snapping
 * unless Shift is held, and the release ends the drag.
 */
#include "toolkit/controls/vl_direction_knob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_slider.h"

namespace {

using Reports = std::vector<std::string>;

// The pane's knob size, 135 x 40: dial of radius 20 centred at (105, 20).
class DirectionKnobTest : public ::testing::Test {
  protected:
    void SetUp() override { setRealtimeSliders(true); }
    // The realtime switch is global, so it is put back on for tests that run after one that turns
    // it off.
    void TearDown() override { setRealtimeSliders(true); }
    // Zero is up and y grows downwards, hence sine for x and minus cosine for y: 90 degrees gives
    // (123, 20). Rounding to whole pixels shifts the angle by up to about 2 degrees; 85 lands on
    // (123, 18), which reads as roughly 84.
    static vlPoint onDial(double degrees, double length = 18) {
        const double a = degrees * 3.14159265358979323846 / 180;
        return vlPoint(static_cast<int>(std::lround(105 + std::sin(a) * length)),
                       static_cast<int>(std::lround(20 - std::cos(a) * length)));
    }
    static void pressAt(vlDirectionKnob& k, vlPoint p, bool shift = false) {
        vlEvent e = mouseAt(&k, p.x(), p.y());
        e.shift = shift;
        k.onMouseDown(e);
    }
    static void moveTo(vlDirectionKnob& k, vlPoint p, bool shift = false) {
        vlEvent e = mouseAt(&k, p.x(), p.y());
        e.shift = shift;
        k.onMouseMove(e);
    }
    static void releaseAt(vlDirectionKnob& k, vlPoint p) {
        vlEvent e = mouseAt(&k, p.x(), p.y());
        k.onMouseUp(e);
    }
    ReportingParent parent{vlRect(0, 0, 300, 200)};
};

TEST_F(DirectionKnobTest, PointerDirectionAndNormalising) {
    vlDirectionKnob k("Direction", vlRect(0, 0, 135, 40), &parent, 9, 0, 0, false, true, true);
    EXPECT_EQ(k.centreX(), 105);
    EXPECT_EQ(k.centreY(), 20);
    const struct {
        int x, y;
        double m;
    } cases[] = {{105, 0, 0}, {125, 20, 90}, {105, 40, 180}, {85, 20, 270}, {105, 20, 90}};
    // The last case presses the exact centre, which has no direction of its own; the knob answers
    // 90.
    for (const auto& c : cases) {
        pressAt(k, vlPoint(c.x, c.y), true);
        EXPECT_NEAR(k.mouseAngle(), c.m, 1e-4) << c.x << "," << c.y;
        releaseAt(k, vlPoint(c.x, c.y));
    }
    const double norms[][2] = {{-10, 350}, {360, 0}, {725, 5}, {359.5, 359.5}, {-720, 0}};
    // Results lie from 0 up to but not including 360: 725 loses two turns and gives 5, and -10
    // gives 350.
    for (const auto& n : norms)
        EXPECT_DOUBLE_EQ(normalizeDegrees(n[0]), n[1]) << n[0];
    // Narrower than the label area: a dial of radius 0.
    vlDirectionKnob narrow("", vlRect(0, 50, 80, 90), &parent, 9, 0, 0, false, false, false);
    // Both sizes fit a centre at (85 + radius, radius): radius 20 gives (105, 20) and radius 0
    // gives (85, 0). The control's own top of 50 plays no part.
    EXPECT_EQ(narrow.centreX(), 85);
    EXPECT_EQ(narrow.centreY(), 0);
}

TEST_F(DirectionKnobTest, OneHandleGrabsJumpsAndSnaps) {
    const struct {
        double start;
        double press;
        double to;
        bool shift;
        double want;
    } cases[] = {
        {0, 90, 90, false, 90},  // a click away jumps to the click
        {0, 0, 85, false, 90},   // within 10 degrees of a quarter turn: snapped
        {0, 0, 85, true, 84},    // Shift: free
        {0, 0, 45, false, 45},
        {5, 355, 340, false, 0},  // grabbed from just left of up: -10, then snapped to 0
        {355, 5, 5, true, 366},   // just right of up does not grab 355: it jumps past 360
        {200, 200, 150, false, 150},
    };
    for (const auto& c : cases) {
        vlDirectionKnob k("", vlRect(0, 0, 135, 40), &parent, 9, c.start, 0, false, false, false);
        pressAt(k, onDial(c.press), c.shift);
        moveTo(k, onDial(c.to), c.shift);
        // The tolerance covers the pixel rounding in onDial. Angles are not wrapped during a drag:
        // a press at 5 lands near 6.3, which from 355 counts as about 366.
        EXPECT_NEAR(k.angle(), c.want, 2) << c.start << " " << c.press << " " << c.to;
        releaseAt(k, onDial(c.to));
    }
}

TEST_F(DirectionKnobTest, TwoHandlesDragTheNearerOrBoth) {
    vlDirectionKnob k("", vlRect(0, 0, 135, 40), &parent, 9, 0, 90, true, true, false);
    // Inside the arc both move, keeping their difference.
    pressAt(k, onDial(45));
    EXPECT_EQ(k.dragMode(), vlDirectionKnob::kBothHandles);
    moveTo(k, onDial(75), true);
    // The drag from 45 to 75 turns both handles by about 30. Their difference is held to 1e-9,
    // because both must receive the same change.
    EXPECT_NEAR(k.angle(), 30, 2);
    EXPECT_NEAR(k.secondAngle() - k.angle(), 90, 1e-9);
    releaseAt(k, onDial(75));
    // Outside it, the nearer pointer jumps.
    k.setAngle(0);
    k.setSecondAngle(90);
    // 140 is 50 degrees from the second handle and 140 from the first, so the second jumps. At 300
    // below, the first is 60 away and the second, now at 140, is 160 away.
    pressAt(k, onDial(140));
    EXPECT_EQ(k.dragMode(), vlDirectionKnob::kSecondHandle);
    EXPECT_NEAR(k.secondAngle(), 140, 1);
    releaseAt(k, onDial(140));
    pressAt(k, onDial(300));
    EXPECT_EQ(k.dragMode(), vlDirectionKnob::kFirstHandle);
    releaseAt(k, onDial(300));
}

TEST_F(DirectionKnobTest, ReleaseOutsideAfterADragReportsOnce) {
    setRealtimeSliders(false);
    vlDirectionKnob k("", vlRect(0, 0, 135, 40), &parent, 9, 0, 0, false, false, false);
    pressAt(k, onDial(0));
    moveTo(k, onDial(60));
    moveTo(k, vlPoint(200, 100));  // off the control
    releaseAt(k, vlPoint(200, 100));
    // With realtime off the two moves add no stream of reports, and the release at (200, 100),
    // outside the 135 by 40 control, still sends the final 0 once.
    EXPECT_EQ(parent.reports, (Reports{"9=-12345", "9=0"}));
}

TEST_F(DirectionKnobTest, FieldsShowDecimalsAndTakeOnlyTheTypedAngle) {
    vlDirectionKnob k("", vlRect(0, 0, 135, 40), &parent, 9, 10.5, 200.25, true, true, false);
    ASSERT_NE(k.secondField(), nullptr);
    EXPECT_EQ(k.firstField()->getText(), "10.5");
    EXPECT_EQ(k.secondField()->getText(), "200.25");
    k.secondField()->setText("90");
    // The same command serves both fields, so the knob must apply only the one whose text was
    // typed.
    k.sendCommand(9, 1, kEventOther);
    EXPECT_EQ(k.angle(), 10.5);
    EXPECT_EQ(k.secondAngle(), 90);
    k.firstField()->setText(".");  // no number: the angle stays
    k.sendCommand(9, 1, kEventOther);
    EXPECT_EQ(k.angle(), 10.5);
    // The unreadable entry is reported too, although it changed no angle.
    EXPECT_EQ(parent.reports, (Reports{"9=1", "9=1"}));

    k.setTwoHandles(false);
    // The second field goes away with its handle, so a pointer kept from before must not be used.
    // The second angle itself survives and fills the field again when the handle returns.
    EXPECT_EQ(k.secondField(), nullptr);
    EXPECT_EQ(k.firstField()->getText(), "10.5");
    k.setTwoHandles(true);
    EXPECT_EQ(k.secondField()->getText(), "90");
    // Tab from the first field reaches the second.
    ASSERT_EQ(k.tabOrder().size(), 2u);
    k.firstField()->focus();
    ASSERT_TRUE(k.firstField()->hasFocus());
    // The Tab arrives as a command under the first field's window id, and the knob moves the focus
    // on.
    k.sendCommand(k.firstField()->windowId(), vlEditField::kTabbed, kEventOther);
    EXPECT_TRUE(k.secondField()->hasFocus());
}

}  // namespace
