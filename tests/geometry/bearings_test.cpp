/*
 * Checks the bearing of a point about a centre and the test of whether a bearing lies in an arc,
 * using tables of cases, then feeds the arc test huge and non-finite angles.
 */
#include "geometry/bearings.h"

#include <gtest/gtest.h>

#include <limits>

namespace bearings_test {

TEST(AngleAbout, BearingsAroundCentre) {
    struct Case {
        Vector2 point, centre;
        double bearing;
    };
    // Bearings start at 0 along +y and grow towards +x, so (1, 0) gives 90. A point on its centre
    // gives 90 too.
    const Case cases[] = {
        {{0, 1}, {0, 0}, 0},  {{1, 0}, {0, 0}, 90},  {{0, -1}, {0, 0}, 180}, {{-1, 0}, {0, 0}, 270},
        {{3, 3}, {2, 2}, 45}, {{1, 3}, {2, 2}, 315}, {{5, 5}, {5, 5}, 90},   {{0, -5}, {0, 0}, 180},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(angleAbout(c.point, c.centre), c.bearing, 1e-5)
            << c.point.x << ',' << c.point.y;
}

TEST(AngleInArc, BothDirectionsAndEnds) {
    struct Case {
        double angle, a, b, span;
        bool inside;
    };
    // The sign of the span picks the direction: from 0 to 90 with span -270 passes through 135,
    // with span 90 it does not. Ends have a small tolerance, so 90.0009 counts, and angles wrap,
    // so -10 is tested as 350.
    const Case cases[] = {
        {45, 0, 90, 90, true},    {135, 0, 90, 90, false},     {135, 0, 90, -270, true},
        {45, 0, 90, -270, false}, {0.0005, 0, 90, -270, true}, {90.0009, 0, 90, 90, true},
        {350, 300, 20, 80, true}, {10, 300, 20, 80, true},     {290, 300, 20, 80, false},
        {-10, 300, 20, 80, true}, {720 + 45, 0, 90, 90, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(angleInArc(c.angle, c.a, c.b, c.span), c.inside)
            << c.angle << " in " << c.a << ".." << c.b << " span " << c.span;
}

TEST(AngleInArc, HugeAndNonFiniteAnglesReturn) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(angleInArc(inf, 0, 90, 90));
    EXPECT_FALSE(angleInArc(nan, 0, 90, 90));
    // 1e30 degrees is some bearing; only that the call returns matters.
    (void)angleInArc(1e30, 0, 90, 90);
    (void)angleInArc(-1e30, 0, 90, -90);
}

}  // namespace bearings_test
