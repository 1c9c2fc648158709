/*
 * A gradient's settings are turned into a context, and the context turns a point into the
 * parameter t from which a colour is evaluated. These tests check that arithmetic with hand-made
 * contexts and with ones built from a GradientUnit, including repeated bands and extreme settings.
 * A point outside the gradient yields false instead of a parameter.
 */
#include "project/libraries/gradient_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "materials/shaders/gradient.h"
#include "materials/shaders/gradient_unit.h"

namespace gradient_evaluation_test {

// A context with its origin at (0, 0), no rotation and the period given.
GradientContext plain(double period) {
    GradientContext c;
    c.period = period;
    // The scale is the reciprocal of the period and the two must agree; a period of 100 gives
    // 0.01.
    c.distanceScale = 1.0 / period;
    return c;
}

// Only for points inside the gradient, since a false result fails the test.
double parameter(int type, double x, double y, const GradientContext& c) {
    double t = 0.0;
    EXPECT_TRUE(gradientParameter(type, x, y, c, t));
    return t;
}

TEST(GradientEvaluation, ParametersOfTheTypes) {
    GradientContext c = plain(100.0);
    // The distance share is 25 / 100 = 0.25, and an unflipped linear gradient runs the other way,
    // giving 1 - 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(parameter(Gradient::linear, 25.0, 7.0, c), 0.75);
    c.flip = true;
    EXPECT_DOUBLE_EQ(parameter(Gradient::linear, 25.0, 7.0, c), 0.25);
    c.flip = false;
    // MirrorWrap: directions 90 and 270 degrees meet.
    const GradientContext angular = shaderGradientContext();
    EXPECT_DOUBLE_EQ(parameter(Gradient::mirrorWrap, 1.0, 0.0, angular),
                     parameter(Gradient::mirrorWrap, -1.0, 0.0, angular));
    // Square: the same along a square's edge.
    for (double y : {-40.0, 0.0, 13.0, 40.0})
        EXPECT_DOUBLE_EQ(parameter(Gradient::square, 40.0, y, c), 0.4) << y;
    // The distance is the square root of 900 + 1600, which is 50, or half the period.
    EXPECT_DOUBLE_EQ(parameter(Gradient::circle, 30.0, 40.0, c), 0.5);
}

TEST(GradientEvaluation, BeyondTheBandsIsTransparent) {
    GradientUnit unit;
    unit.gradient().type = Gradient::circle;
    unit.size = 10.0;
    unit.scaleRepeats = 50.0;  // bands of 10, 5, 2.5, ... until one is at most 1 wide
    unit.startPosition[0] = unit.startPosition[1] = 0.0;
    const GradientContext c = buildGradientContext(unit, 100, 100);
    ASSERT_GE(c.bandEnds.size(), 2u);
    // The ends add up as 10, 15, 17.5 and so on. Halving widths approach 20 but never reach it.
    EXPECT_LT(c.bandEnds.back(), 20.0);
    double t = 0.0;
    EXPECT_TRUE(gradientParameter(Gradient::circle, 5.0, 0.0, c, t));
    EXPECT_NEAR(t, 0.5, 1e-12);
    // The second band runs from 10 to 15, so 12.5 lies halfway: 1 for the band passed plus 2.5 /
    // 5.
    EXPECT_TRUE(gradientParameter(Gradient::circle, 12.5, 0.0, c, t));
    EXPECT_NEAR(t, 1.5, 1e-12);
    EXPECT_FALSE(gradientParameter(Gradient::circle, 50.0, 0.0, c, t));
    // Starts as opaque white, so the zeros below must have been written by the call.
    float out[4] = {1, 1, 1, 1};
    for (int edges : {Gradient::edgeRepeat, Gradient::edgeClamp}) {
        evaluateGradient(unit.gradient(), 50.0, 0.0, true, edges, c, out);
        EXPECT_EQ(out[3], 0.0f);
        EXPECT_EQ(out[0], 0.0f);
    }
}

TEST(GradientEvaluation, SettingsFromFilesAreGuarded) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double size;
        double scaleRepeats;
        int oversampling;
    } cases[] = {
        {0.0, 100.0, 0},  {-5.0, 50.0, 10},    {nan, 200.0, 1000},
        {inf, 150.0, -7}, {1e-300, 200.0, 30}, {10.0, -50.0, 0},
        {10.0, nan, 0},   {10.0, 1e300, 0},    {1e-9, 100.00001, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.size);
        GradientUnit unit;
        unit.gradient().type = Gradient::circle;
        unit.size = k.size;
        unit.scaleRepeats = k.scaleRepeats;
        unit.oversampling = k.oversampling;
        const GradientContext c = buildGradientContext(unit, 176, 142);
        EXPECT_TRUE(std::isfinite(c.distanceScale));
        EXPECT_GT(c.period, 0.0);
        // A scale of 100.00001 percent hardly widens the bands, and from a size of 1e-9 the
        // picture would need far more of them than the limit allows.
        EXPECT_LE(c.bandEnds.size(), static_cast<size_t>(kMaxGradientBands));
        EXPECT_GE(c.oversamplingLevel, 0);
        // The integer division rounds up, so a maximum that is no multiple of 3 still gets its
        // last level.
        EXPECT_LE(c.oversamplingLevel, (kMaxOversampling + 2) / 3);
        double t = 0.0;
        // The result is ignored because a point may lie outside; only a NaN in t is a failure.
        gradientParameter(Gradient::circle, 100.0, 50.0, c, t);
        EXPECT_FALSE(std::isnan(t));
    }
}

}  // namespace gradient_evaluation_test
