#pragma once

// The cubic of a noise shader's tone curve: a planar Bezier segment from (0, 0) to (1, 1) whose
// inner control points lean toward the top left (positive gamma) or the bottom right (negative).
// Sampling evaluates the y polynomial at the parameter itself; the curve's x is never solved for.
struct GammaCurve {
    // Power-basis coefficients of t^3, t^2, t and 1, each an (x, y) pair.
    double k3[2] = {0.0, 0.0};
    double k2[2] = {0.0, 0.0};
    double k1[2] = {0.0, 0.0};
    double k0[2] = {0.0, 0.0};
    // The control points P0..P3.
    double p[4][2] = {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}};

    // Rebuilds the curve for a gamma amount in -1..1 (0 gives the straight diagonal).
    void build(double gamma);
    double sample(double t) const { return ((k3[1] * t + k2[1]) * t + k1[1]) * t + k0[1]; }

    bool operator==(const GammaCurve&) const = default;
};

// The settings of the tone curve shared by both noise shaders.
struct ToneCurveSettings {
    double blackPoint = 0.0;
    double whitePoint = 1.0;
    double pointSmooth = 0.0;
    double gamma = 0.0;
};

// Maps a raw noise value through black and white points, a clamp to 0..1, the smoothing of the
// ramp and, when gamma is not 0, the curve (which the caller rebuilt for that gamma).
double applyToneCurve(double t, const ToneCurveSettings& settings, const GammaCurve& curve);
