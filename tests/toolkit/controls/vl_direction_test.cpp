/*
 * Drives a direction control with synthetic mouse events and reads back its elevation and azimuth,
 * or the reports collected by its parent. Presses, moves and releases go straight into the
 * handlers, so a test spells out the whole gesture in order. A click without travel turns the
 * point into angles, a drag turns the starting angles by the distance moved, and a double click
 * sends the point to the far side. The realtime setting lives outside the fixture, which is why it
 * is set again before each test.
 */
#include "toolkit/controls/vl_direction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_slider.h"

namespace {

using Reports = std::vector<std::string>;

// A 100 x 100 control: centre (49, 49), snap tolerance 9.
class DirectionTest : public ::testing::Test {
  protected:
    void SetUp() override { setRealtimeSliders(true); }
    // The id 4 is the number in front of the reports, as in "4=0". Controls are locals of the test
    // body, so they are destroyed before the fixture's parent they point to.
    vlDirection make(double elevation = 0, double azimuth = 0, bool twoAxis = true) {
        return vlDirection("", vlRect(0, 0, 100, 100), &parent, 4, elevation, azimuth, twoAxis);
    }
    static void pressAt(vlDirection& d, int x, int y) {
        vlEvent e = mouseAt(&d, x, y);
        d.onMouseDown(e);
    }
    static void moveTo(vlDirection& d, int x, int y) {
        vlEvent e = mouseAt(&d, x, y);
        d.onMouseMove(e);
    }
    static void releaseAt(vlDirection& d, int x, int y) {
        vlEvent e = mouseAt(&d, x, y);
        d.onMouseUp(e);
    }
    // Passes null for the angle that is not wanted; azimuthOf does the same with the other one.
    static double elevationOf(const vlDirection& d) {
        double e = 0;
        d.angles(&e, nullptr);
        return e;
    }
    static double azimuthOf(const vlDirection& d) {
        double a = 0;
        d.angles(nullptr, &a);
        return a;
    }
    ReportingParent parent{vlRect(0, 0, 300, 200)};
};

TEST_F(DirectionTest, ClicksSnapOrMapThePoint) {
    // Off the targets a pixel counts 1.8 degrees from the centre: (30, 20) gives (49 - 20) * 1.8 =
    // 52.2 and (49 - 30) * 1.8 = 34.2.
    const struct {
        int x, y;
        double elevation, azimuth;
    } cases[] = {
        {50, 50, 0, 0},   {50, 5, 90, 0},       {45, 95, -90, 0},  {3, 50, 0, 90},
        {95, 48, 0, -90}, {80, 80, -45, -90},   {18, 80, -45, 90}, {80, 18, 45, -90},
        {18, 18, 45, 90}, {30, 20, 52.2, 34.2},  // no target: the point itself
    };
    for (const auto& c : cases) {
        // Starts away from zero, so that a result of 0, 0 shows the click did set both angles.
        vlDirection d = make(10, 20);
        pressAt(d, c.x, c.y);
        releaseAt(d, c.x, c.y);
        EXPECT_DOUBLE_EQ(elevationOf(d), c.elevation) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(azimuthOf(d), c.azimuth) << c.x << "," << c.y;
    }
}

TEST_F(DirectionTest, DoubleClickTurnsToTheBack) {
    // Elevation is the same as for a single click. Azimuth a becomes 180 - a, or -180 - a when a
    // is negative: x = 70 gives (49 - 70) * 1.8 = -37.8, hence -180 + 37.8.
    const struct {
        int x, y;
        double elevation, azimuth;
    } cases[] = {{50, 50, 0, 180}, {30, 20, 52.2, 180 - 34.2}, {70, 20, 52.2, -180 + 37.8}};
    for (const auto& c : cases) {
        vlDirection d = make();
        vlEvent e = mouseAt(&d, c.x, c.y);
        pressAt(d, c.x, c.y);
        releaseAt(d, c.x, c.y);
        d.onDoubleClick(e);
        EXPECT_DOUBLE_EQ(elevationOf(d), c.elevation) << c.x;
        EXPECT_NEAR(azimuthOf(d), c.azimuth, 1e-9) << c.x;
    }
}

TEST_F(DirectionTest, DragsTurnOneDegreeAPixel) {
    // Travel is subtracted from the starting angle, so 350 with dx = -30 ends at 380. With a
    // single axis dx turns the elevation, 15 - 25 = -10, and dy = 40 has no effect.
    const struct {
        double elevation, azimuth;
        bool twoAxis;
        int dx, dy;
        double wantElevation, wantAzimuth;
    } cases[] = {
        {0, 0, true, 20, 200, -90, -20},  // elevation stops at -90
        {0, 0, true, 0, -300, 90, 0},     // and at 90
        {0, 180, true, 30, 0, 0, 210},    // facing away: right turns the other way
        {0, 450, true, 30, 0, 0, 420},    // 450 is 90: the usual way
        {0, 350, true, -30, 0, 0, 380},   // the azimuth is not wrapped
        {15, 0, false, 25, 40, -10, 0},   // single axis: horizontal travel only
    };
    for (const auto& c : cases) {
        vlDirection d = make(c.elevation, c.azimuth, c.twoAxis);
        pressAt(d, 50, 50);
        moveTo(d, 50 + c.dx, 50 + c.dy);
        // Read before the release: the move alone has to bring the angles up to date.
        EXPECT_DOUBLE_EQ(elevationOf(d), c.wantElevation) << c.azimuth << " " << c.dx;
        EXPECT_DOUBLE_EQ(azimuthOf(d), c.wantAzimuth) << c.azimuth << " " << c.dx;
        releaseAt(d, 50 + c.dx, 50 + c.dy);
    }
}

TEST_F(DirectionTest, ReportsOfAClickAndADrag) {
    vlDirection d = make();
    pressAt(d, 30, 20);
    releaseAt(d, 30, 20);
    EXPECT_EQ(parent.reports, (Reports{"4=-12345", "4=0"}));
    parent.reports.clear();
    // With realtime off the two moves add no reports, so a drag leaves the same pair as a click.
    setRealtimeSliders(false);
    pressAt(d, 50, 50);
    moveTo(d, 60, 50);
    moveTo(d, 250, 50);  // off the control: the release reports the end
    releaseAt(d, 250, 50);
    EXPECT_EQ(parent.reports, (Reports{"4=-12345", "4=0"}));
    setRealtimeSliders(true);
}

TEST_F(DirectionTest, AnglesFromAndToADirection) {
    // Along the x axis the azimuth stops just short of 90 and the elevation gets the tiny
    // remainder, which the tolerance of 1e-5 absorbs. The zero vector has no direction and gives
    // 0, 0 instead of keeping 30 and 40.
    const struct {
        double x, y, z;
        double elevation, azimuth;
    } cases[] = {{0, 0, 1, 0, 0},
                 {1, 0, 0, 90 - 89.9999987, 89.9999987},
                 {0, 1, 0, 90, 89.9999987},
                 {0, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        vlDirection d = make(30, 40);
        d.setDirection(c.x, c.y, c.z);
        EXPECT_NEAR(elevationOf(d), c.elevation, 1e-5) << c.x << c.y << c.z;
        EXPECT_NEAR(azimuthOf(d), c.azimuth, 1e-5) << c.x << c.y << c.z;
    }
    vlDirection d = make(0, 0);
    // Set to 9 so that an output left unwritten would fail the checks.
    double x = 9, y = 9, z = 9;
    d.direction(&x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 1);
    // A quarter turn gives an exact axis.
    vlDirection single = make(90, 0, false);
    single.direction(&x, &y, &z);
    EXPECT_NEAR(std::abs(x), 1, 1e-12);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
}

TEST_F(DirectionTest, DisabledIgnoresThePointer) {
    // Neither angle is one a click or drag from the centre would produce, so any reaction shows.
    vlDirection d = make(5, 6);
    d.disable();
    pressAt(d, 50, 50);
    moveTo(d, 90, 90);
    releaseAt(d, 90, 90);
    vlEvent e = mouseAt(&d, 50, 50);
    d.onDoubleClick(e);
    EXPECT_EQ(elevationOf(d), 5);
    EXPECT_EQ(azimuthOf(d), 6);
    EXPECT_TRUE(parent.reports.empty());
}

}  // namespace
