/*
 * Pins the cubic gamma curve and the tone curve built on it. One table checks the control points
 * derived from a gamma and the height sampled from them; the other sends single inputs through
 * black and white points, smoothing and gamma. The second test shares one prebuilt curve between
 * its rows, and a nonzero gamma setting is what brings it into play.
 */
#include "materials/noise/gamma_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(GammaCurve, ControlPointsAndSamples) {
    struct Case {
        double gamma;
        double p1x, p1y, p2x, p2y;
        double t, y;
    };
    const Case cases[] = {
        // Full gamma puts both inner points at a corner: 1 - (1 - t)^3 and t^3.
        {1.0, 0.0, 1.0, 0.0, 1.0, 0.5, 0.875},
        {-1.0, 1.0, 0.0, 1.0, 0.0, 0.5, 0.125},
        {0.5, 0.1666666665, 0.6666666665, 0.3333333335, 0.8333333335, 0.5, 0.6875},
        {-0.5, 0.6666666665, 0.1666666665, 0.8333333335, 0.3333333335, 0.5, 0.3125},
        {0.5, 0.1666666665, 0.6666666665, 0.3333333335, 0.8333333335, 0.0, 0.0},
        {0.5, 0.1666666665, 0.6666666665, 0.3333333335, 0.8333333335, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        GammaCurve curve;
        curve.build(c.gamma);
        EXPECT_EQ(curve.p[0][0], 0.0);
        EXPECT_EQ(curve.p[3][1], 1.0);
        EXPECT_NEAR(curve.p[1][0], c.p1x, 1e-12) << c.gamma;
        EXPECT_NEAR(curve.p[1][1], c.p1y, 1e-12);
        EXPECT_NEAR(curve.p[2][0], c.p2x, 1e-12);
        EXPECT_NEAR(curve.p[2][1], c.p2y, 1e-12);
        // t is the curve parameter, not an x position: for gamma 0.5 the heights give 3/8 *
        // (0.6666666665 + 0.8333333335) + 1/8 = 0.6875.
        EXPECT_NEAR(curve.sample(c.t), c.y, 1e-9) << c.gamma << " " << c.t;
    }
}

TEST(ToneCurve, PointsClampSmoothingAndGamma) {
    GammaCurve lift;
    lift.build(1.0);
    struct Case {
        const char* what;
        ToneCurveSettings s;
        double in, out;
    };
    // Settings run black point, white point, smoothing, gamma. Equal points act as a ramp 1e-5
    // wide, so 0.000004 past the step gives 0.4. Smoothing 0.25 lands midway between the input
    // 0.25 and 3t^2 - 2t^3 = 0.15625, at 0.203125.
    const Case cases[] = {
        {"identity", {0, 1, 0, 0}, 0.3, 0.3},
        {"clamp low", {0, 1, 0, 0}, -0.2, 0.0},
        {"clamp high", {0, 1, 0, 0}, 1.7, 1.0},
        {"ramp", {0.2, 0.6, 0, 0}, 0.4, 0.5},
        {"inverted ramp", {0.6, 0.2, 0, 0}, 0.3, 0.75},
        {"hard step below", {0.5, 0.5, 0, 0}, 0.49999, 0.0},
        {"hard step above", {0.5, 0.5, 0, 0}, 0.500004, 0.4},
        {"light smoothing", {0, 1, 0.25, 0}, 0.25, 0.203125},
        {"full smoothing low", {0, 1, 1.0, 0}, 0.25, 0.0751953125},
        {"full smoothing high", {0, 1, 1.0, 0}, 0.75, 0.9248046875},
        {"half way", {0, 1, 0.75, 0}, 0.25, 0.11572265625},
        {"gamma", {0, 1, 0, 1.0}, 0.5, 0.875},
        {"NaN", {0, 1, 0, 0}, std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(applyToneCurve(c.in, c.s, lift), c.out, 1e-9) << c.what;
    }
    // Gamma 0 leaves an older curve unused.
    EXPECT_EQ(applyToneCurve(0.5, {0, 1, 0, 0}, lift), 0.5);
}

}  // namespace
