#include "toolkit/controls/vl_rotation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_slider.h"

namespace {

using Reports = std::vector<std::string>;

// Ball of radius 50 centred at (81, 51).
class RotationTest : public ::testing::Test {
  protected:
    void SetUp() override { setRealtimeSliders(true); }
    void TearDown() override { setRealtimeSliders(true); }
    vlRotation make(double x = 0, double y = 0, double z = 0) {
        return vlRotation("Rotate", vlRect(0, 0, 140, 160), &parent, 5, x, y, z, 40, true);
    }
    static void pressAt(vlRotation& r, int x, int y, bool control = false) {
        vlEvent e = mouseAt(&r, x, y);
        e.control = control;
        r.onMouseDown(e);
    }
    static void moveTo(vlRotation& r, int x, int y, bool control = false) {
        vlEvent e = mouseAt(&r, x, y);
        e.control = control;
        r.onMouseMove(e);
    }
    static void releaseAt(vlRotation& r, int x, int y) {
        vlEvent e = mouseAt(&r, x, y);
        r.onMouseUp(e);
    }
    ReportingParent parent{vlRect(0, 0, 300, 200)};
};

TEST_F(RotationTest, LayoutAndHitTest) {
    vlRotation r("Rotate", vlRect(0, 0, 140, 160), &parent, 5, 0, 0, 0, 40, true);
    EXPECT_EQ(r.radius(), 50);
    EXPECT_EQ(r.centreX(), 81);
    EXPECT_EQ(r.centreY(), 51);
    vlRect f;
    r.field(1)->bounds(&f);
    EXPECT_EQ(f.left(), 66);
    EXPECT_EQ(f.top(), 51 + 50 + 4 + 18);
    const struct {
        int dx, dy, part;
    } cases[] = {{0, 56, vlRotation::kNone},   {50, 0, vlRotation::kZPart},
                 {40, 0, vlRotation::kZPart},  {0, 0, vlRotation::kFree},
                 {0, 22, vlRotation::kYPart},  {22, 0, vlRotation::kXPart},
                 {-23, 0, vlRotation::kXPart}, {10, 10, vlRotation::kFree}};
    for (const auto& c : cases) {
        pressAt(r, 81 + c.dx, 51 + c.dy);
        EXPECT_EQ(r.activePart(), c.part) << c.dx << "," << c.dy;
        releaseAt(r, 81 + c.dx, 51 + c.dy);
        EXPECT_EQ(r.activePart(), vlRotation::kNone);
    }
}

TEST_F(RotationTest, DragsTurnAboutTheGrabbedAxis) {
    const struct {
        int px, py;  // press, relative to the centre
        int mx, my;  // travel
        bool control;
        double x, y, z;
    } cases[] = {
        {50, 0, 30, 0, false, 10, 20, 0},    // rim to the right lowers Z
        {0, 0, 30, 0, true, 10, 20, 60},     // Control inside the ball raises it
        {0, 0, 20, 10, false, 20, 40, 30},   // free: X by vertical, Y by horizontal travel
        {22, 0, 40, 15, false, 25, 20, 30},  // X ellipse: vertical travel only
        {0, 22, 40, 15, false, 10, 60, 30},  // Y ellipse: horizontal travel only
        {0, 56, 40, 15, false, 10, 20, 30},  // outside: nothing
    };
    for (const auto& c : cases) {
        vlRotation r = make(10, 20, 30);
        pressAt(r, 81 + c.px, 51 + c.py, c.control);
        moveTo(r, 81 + c.px + c.mx, 51 + c.py + c.my, c.control);
        EXPECT_DOUBLE_EQ(r.x(), c.x) << c.px << "," << c.py;
        EXPECT_DOUBLE_EQ(r.y(), c.y) << c.px << "," << c.py;
        EXPECT_DOUBLE_EQ(r.z(), c.z) << c.px << "," << c.py;
        releaseAt(r, 81 + c.px + c.mx, 51 + c.py + c.my);
    }
}

TEST_F(RotationTest, ReportsOfADragAndADoubleClick) {
    vlRotation r = make(10, 20, 30);
    pressAt(r, 81 + 56, 51);  // outside the ball: grabs nothing but still reports
    EXPECT_EQ(r.activePart(), vlRotation::kNone);
    releaseAt(r, 81 + 56, 51);
    EXPECT_EQ(parent.reports, (Reports{"5=-12345", "5=0"}));

    parent.reports.clear();
    setRealtimeSliders(false);
    pressAt(r, 81, 51);
    moveTo(r, 91, 51);
    moveTo(r, 101, 51);
    releaseAt(r, 101, 51);
    EXPECT_EQ(parent.reports, (Reports{"5=-12345", "5=0"}));  // only the end

    // The button's first press and release, then the double click.
    pressAt(r, 81, 51);
    releaseAt(r, 81, 51);
    parent.reports.clear();
    vlEvent e = mouseAt(&r, 81, 51);
    r.onDoubleClick(e);
    EXPECT_EQ(parent.reports, (Reports{"5=-12345", "5=0"}));
    EXPECT_EQ(r.x(), 10);
    EXPECT_EQ(r.y(), 20);
    EXPECT_EQ(r.z(), 30);
}

// A setter shows its angle at once, also while the control is disabled and draws nothing.
TEST_F(RotationTest, SettersShowTheirAnglesInTheFields) {
    const struct {
        const char* name;
        void (*set)(vlRotation&);
        int axis;
        const char* shown;
    } cases[] = {
        {"x", [](vlRotation& r) { r.setX(12.5); }, 0, "12.5"},
        {"y", [](vlRotation& r) { r.setY(-90); }, 1, "-90"},
        {"z", [](vlRotation& r) { r.setZ(1.0 / 3); }, 2, "0.333"},
        {"all", [](vlRotation& r) { r.setValues(7, 8, 9); }, 2, "9"},
    };
    for (const auto& c : cases) {
        for (bool disabled : {false, true}) {
            vlRotation r = make(1, 2, 3);
            if (disabled) r.disable();
            c.set(r);
            EXPECT_EQ(r.field(c.axis)->getText(), c.shown) << c.name << " disabled " << disabled;
        }
    }
}

TEST_F(RotationTest, TypedValueChangesOnlyItsOwnAxis) {
    vlRotation r = make(10.25, 20.75, -5.5);
    // Fields show the angles as they are, not cut to whole degrees.
    EXPECT_EQ(r.field(0)->getText(), "10.25");
    EXPECT_EQ(r.field(1)->getText(), "20.75");
    EXPECT_EQ(r.field(2)->getText(), "-5.5");
    r.setValues(1.0 / 3, 20.75, -5.5);
    paintedSurface(&r);  // a draw writes the fields
    EXPECT_EQ(r.field(0)->getText(), "0.333");

    r.field(1)->setText("33");
    r.sendCommand(5, 1, kEventOther);
    EXPECT_DOUBLE_EQ(r.x(), 1.0 / 3);  // untouched though its field shows 0.333
    EXPECT_EQ(r.y(), 33);
    EXPECT_EQ(r.z(), -5.5);
    EXPECT_EQ(parent.reports, (Reports{"5=1"}));

    // The same value again, or a text that is no number, changes nothing and sends nothing.
    parent.reports.clear();
    r.sendCommand(5, 0, kEventOther);
    r.field(2)->setText("-");
    r.sendCommand(5, 0, kEventOther);
    EXPECT_EQ(r.z(), -5.5);
    EXPECT_TRUE(parent.reports.empty());

    // A hidden control takes typed values without notifying.
    r.hide();
    r.field(2)->setText("12.5");
    r.sendCommand(5, 1, kEventOther);
    EXPECT_EQ(r.z(), 12.5);
    EXPECT_TRUE(parent.reports.empty());
}

}  // namespace
