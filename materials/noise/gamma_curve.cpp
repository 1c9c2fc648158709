/*
 * Turns a raw noise value into a tone in two stages: a ramp that is clamped and smoothed, then an
 * optional cubic. The cubic's control points are turned into polynomial coefficients once, so each
 * sample costs only a few multiplications. A curve that was never built has all-zero coefficients
 * and maps every input to 0.
 */
#include "materials/noise/gamma_curve.h"

#include <cmath>

namespace {

// The thirds of the control polygon, as the curve has always used them (not exact thirds).
constexpr double kT1 = 0.333333333;
constexpr double kT2 = 0.666666667;

inline double smoothStep(double u) {
    return 3.0 * u * u - 2.0 * u * u * u;
}

}  // namespace

void GammaCurve::build(double gamma) {
    p[0][0] = 0.0;
    p[0][1] = 0.0;
    p[3][0] = 1.0;
    p[3][1] = 1.0;
    if (gamma > 0.0) {
        const double g = gamma;
        // Both inner points slide from the diagonal toward (0, 1); gamma 0.5 gives heights of
        // about 0.667 and 0.833, so sampling at 0.5 yields about 0.69.
        p[1][0] = (1.0 - g) * kT1;
        p[1][1] = (1.0 - g) * kT1 + g;
        p[2][0] = (1.0 - g) * kT2;
        p[2][1] = (1.0 - g) * kT2 + g;
    } else {
        const double h = -gamma;
        p[1][0] = h + (1.0 - h) * kT1;
        p[1][1] = (1.0 - h) * kT1;
        p[2][0] = h + (1.0 - h) * kT2;
        p[2][1] = (1.0 - h) * kT2;
    }
    for (int a = 0; a < 2; ++a) {
        k1[a] = 3.0 * (p[1][a] - p[0][a]);
        k2[a] = 3.0 * (p[2][a] - p[1][a]) - k1[a];
        // Taking the remainder makes the coefficients sum to P3, so the curve ends at 1.
        k3[a] = p[3][a] - p[0][a] - k1[a] - k2[a];
        k0[a] = p[0][a];
    }
}

double applyToneCurve(double t, const ToneCurveSettings& settings, const GammaCurve& curve) {
    const double black = settings.blackPoint;
    const double white = settings.whitePoint;
    if (black > 0.0 || white < 1.0) {
        // A black point above the white point inverts the ramp; equal points make a hard step.
        double d = white - black;
        if (std::fabs(d) < 1e-5) {
            d = 1e-5;
        }
        t = (t - black) / d;
    }
    // Clamping must precede the smoothing, where pow of a negative base would give NaN.
    if (t <= 0.0) {
        t = 0.0;
    } else if (t >= 1.0) {
        t = 1.0;
    } else if (!(t > 0.0)) {
        t = 0.0;  // NaN
    }
    const double p = settings.pointSmooth;
    if (p > 0.0) {
        if (p <= 0.5) {
            const double k = 2.0 * p;
            t = (1.0 - k) * t + k * smoothStep(t);
        } else {
            // At 0.5 this weight is 0, so both branches meet at the plain smoothstep.
            const double w = 2.0 * (p - 0.5);
            const double g = t < 0.5 ? 1.75 * smoothStep(std::pow(t, 1.5))
                                     : 1.0 - 1.75 * smoothStep(std::pow(1.0 - t, 1.5));
            t = (1.0 - w) * smoothStep(t) + w * g;
        }
    }
    if (settings.gamma != 0.0) {
        t = curve.sample(t);
    }
    return t;
}
