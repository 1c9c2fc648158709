/*
 * Drives the scale control with mouse events and commands, then checks its factors, its painted
 * pixels and the reports its parent collects. The fixture owns the parent and each test keeps its
 * control as a local, so the parent outlives the control that reports to it.
 */
#include "toolkit/controls/vl_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_slider.h"

namespace {

using Reports = std::vector<std::string>;

// A 120 x 100 control: cube of front edge 40, corners C0 (2, 46) to C6 (42, 46).
class ScaleTest : public ::testing::Test {
  protected:
    // The setting lives outside the fixture and other tests switch it off, so it is set before
    // each test.
    void SetUp() override { setRealtimeSliders(true); }
    vlScale make(double x = 1, double y = 1, double z = 1) {
        return vlScale("Scale", vlRect(0, 0, 120, 100), &parent, 6, x, y, z, true);
    }
    // Stops before the release, because activePart() is read while the button is still down.
    static void dragOn(vlScale& s, int px, int py, int qx, int qy, bool control = false) {
        vlEvent d = mouseAt(&s, px, py);
        d.control = control;
        s.onMouseDown(d);
        vlEvent m = mouseAt(&s, qx, qy);
        m.control = control;
        s.onMouseMove(m);
    }
    static void releaseAt(vlScale& s, int x, int y) {
        vlEvent e = mouseAt(&s, x, y);
        s.onMouseUp(e);
    }
    ReportingParent parent{vlRect(0, 0, 300, 200)};
};

TEST_F(ScaleTest, LayoutOfTheCube) {
    vlScale s = make();
    const struct {
        int n, x, y;
    } corners[] = {{0, 2, 46},  {1, 22, 26}, {2, 61, 26}, {3, 61, 65},
                   {4, 42, 86}, {5, 2, 86},  {6, 42, 46}};
    for (const auto& c : corners) {
        EXPECT_EQ(s.corner(c.n).x(), c.x) << c.n;
        EXPECT_EQ(s.corner(c.n).y(), c.y) << c.n;
    }
    vlRect f;
    s.field(2)->bounds(&f);
    EXPECT_EQ(f.left(), 87);
    EXPECT_EQ(f.top(), 32 + 40);
}

TEST_F(ScaleTest, HitTestAndDragFactors) {
    // Travel t, to the right or up, multiplies the factor held at the press by 1 + t / 200. On the
    // red edge 40 right gives 2 * 1.2 = 2.4. On the blue edge 30 right outweighs 10 down, so 6 *
    // 1.15 = 6.9; with 10 right and 10 down the vertical travel counts, so 6 * 0.95 = 5.7. Down
    // 300 would give a negative multiplier, and the factors stop at 0.
    const struct {
        int px, py, qx, qy;
        bool control;
        int part;
        double x, y, z;
    } cases[] = {
        {20, 60, 20, -40, false, vlScale::kInside, 3, 6, 9},  // up 100: x 1.5
        {20, 60, 20, 360, false, vlScale::kInside, 0, 0, 0},  // down 300: to 0
        {20, 60, 120, 60, true, vlScale::kInside, 3, 3, 3},   // Control: all from X
        {30, 26, 30, -74, false, vlScale::kXPart, 2, 4, 6},   // red edge takes only mx
        {30, 26, 70, 26, false, vlScale::kXPart, 2.4, 4, 6},
        {2, 60, 2, 40, false, vlScale::kYPart, 2, 4.4, 6},    // green edge
        {12, 37, 42, 47, false, vlScale::kZPart, 2, 4, 6.9},  // blue: larger travel (x)
        {12, 37, 22, 47, false, vlScale::kZPart, 2, 4, 5.7},  // tie of opposite signs
        {100, 10, 150, 10, false, vlScale::kNone, 2, 4, 6},
    };
    for (const auto& c : cases) {
        vlScale s = make(2, 4, 6);
        dragOn(s, c.px, c.py, c.qx, c.qy, c.control);
        EXPECT_EQ(s.activePart(), c.part) << c.px << "," << c.py;
        EXPECT_DOUBLE_EQ(s.x(), c.x) << c.px << "," << c.py;
        EXPECT_DOUBLE_EQ(s.y(), c.y) << c.px << "," << c.py;
        EXPECT_DOUBLE_EQ(s.z(), c.z) << c.px << "," << c.py;
        releaseAt(s, c.qx, c.qy);
    }
}

TEST_F(ScaleTest, TypedFactorIsTakenForItsAxisAlone) {
    vlScale s = make(1.5, 1.234567, 2);
    EXPECT_EQ(s.field(0)->getText(), "1.5");  // not cut to "1"
    s.field(2)->setText("3");
    // The 1 sent here is not the factor: z takes its 3 from the field's text.
    s.sendCommand(6, 1, kEventOther);
    EXPECT_EQ(s.x(), 1.5);
    EXPECT_DOUBLE_EQ(s.y(), 1.234567);
    EXPECT_EQ(s.z(), 3);
    // Always reported, even unchanged, and a value of 1 or 2 is preceded by -12345.
    s.sendCommand(6, 2, kEventOther);
    EXPECT_EQ(parent.reports, (Reports{"6=-12345", "6=1", "6=-12345", "6=2"}));
}

// The drag turns 1, 2, 3 into 1.5, 3, 4.5. The press and release without travel must not become
// the state to go back to, or y would stay at 3.
TEST_F(ScaleTest, DoubleClickRestoresAndDisabledDrawsTheOutline) {
    vlScale s = make(1, 2, 3);
    dragOn(s, 20, 60, 20, -40);
    releaseAt(s, 20, -40);
    // The button's first press and release, then the double click.
    dragOn(s, 20, 60, 20, 60);
    releaseAt(s, 20, 60);
    parent.reports.clear();
    vlEvent e = mouseAt(&s, 20, 60);
    s.onDoubleClick(e);
    EXPECT_EQ(s.y(), 2);
    EXPECT_EQ(parent.reports, (Reports{"6=-12345", "6=0"}));

    s.disable();
    plat::Surface* px = paintedSurface(&s);
    EXPECT_EQ(px->pixel(20, 60), (plat::Rgb{255, 255, 255}));  // white face
    EXPECT_EQ(px->pixel(20, 46), (plat::Rgb{150, 150, 150}));  // grey front top edge
}

}  // namespace
