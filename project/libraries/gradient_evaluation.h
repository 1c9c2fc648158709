#pragma once

#include <vector>

class Gradient;
class GradientUnit;

// What evaluating a gradient effect at a point needs, built from a GradientUnit's settings.
struct GradientContext {
    // Gradient space: rotate by (cosine, sine), after moving the start position to the origin.
    double cosine = 1.0;
    double sine = 0.0;
    double originX = 0.0;
    double originY = 0.0;
    double period = 1.0;
    double distanceScale = 1.0;
    double rotation = 0.0;
    double angle = 360.0;
    double angleScale = 1.0 / 360.0;
    bool stretched = false;
    double aspect = 1.0;
    double aspectSquared = 1.0;
    bool flip = false;
    double shift = 0.0;
    double asymmetry = 0.0;
    // Repeat bands: widths, inverse widths, cumulative ends (empty: no band tables).
    std::vector<double> bandWidths;
    std::vector<double> bandInverseWidths;
    std::vector<double> bandEnds;
    // Oversampling of the preview: level k and the refinement threshold.
    int oversamplingLevel = 0;
    double refineThreshold = 0.0;
};

// Limits that keep a unit read from a file from dividing by zero or looping without end.
inline constexpr double kMinGradientSize = 0.001;
inline constexpr int kMaxGradientBands = 4096;
inline constexpr int kMaxOversampling = 30;

// The shader's context: identity placement, distance scale 1, angle 360.
GradientContext shaderGradientContext();
// The preview's context for an image of width x height: the unit's geometry, its repeat bands
// (at most kMaxGradientBands; a zero, negative or non-finite size or repeat factor gives none
// beyond the first) and its oversampling, capped at kMaxOversampling.
GradientContext buildGradientContext(const GradientUnit& unit, int width, int height);
// The parameter t at the point (x, y) of the image: false where the point lies beyond the last
// band (transparent there).
bool gradientParameter(int type, double x, double y, const GradientContext& context, double& t);
// The colour (red, green, blue, alpha) at the point; beyond the bands (0, 0, 0, 0). Without
// wantColour only out[3] is written.
void evaluateGradient(const Gradient& gradient, double x, double y, bool wantColour, int edges,
                      const GradientContext& context, float out[4]);
