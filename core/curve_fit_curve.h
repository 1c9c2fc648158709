#pragma once

#include <cstdint>

#include "core/bezier_segment2.h"
#include "core/curve_fit_polyline.h"
#include "core/dyn_array.h"

class FitErrorTerms;
struct SimplexVertex;

// A knot of a fitted chain: a point of the run with its tangent angle (radians).
struct FitKnot {
    static constexpr int32_t kFixedAngle = 2;  // the angle is not optimised
    int32_t flags = 1;
    double x = 0.0;
    double y = 0.0;
    double s = 0.0;  // arc length of the run point the knot stands on
    double angle = 0.0;
};

// The run points one piece must approximate, and its two handle lengths.
struct FitSegment {
    ArcPolyline samples;
    double handle0 = 0.0;
    double handle1 = 0.0;
};

// A G1 chain of cubic pieces; segment i runs from knot i to knot i + 1, and both pieces at a
// knot use its angle.
class FitCurve {
  public:
    FitCurve();

    DynArray<FitKnot> knots;
    DynArray<FitSegment> segments;

    void clear();
    // Knots and segments for consecutive pieces of counts[k] points sharing their end points.
    void build(const ArcPolyline& points, const DynArray<int>& counts);
    // One more piece over points[start .. start + n - 1], built as in build.
    void addSegment(const ArcPolyline& points, int start, int n);
    // The knot at (x, y, s), or a new one whose angle is the direction d.
    int findOrAddKnot(const ArcPoint& p, const Vector2& d);
    BezierSegment2 bezier(int i) const;
    // The knot segment i ends on; a piece whose two ends fell onto one knot has no knot i + 1
    // of its own.
    int endKnotIndex(int i) const { return i + 1 < knots.count() ? i + 1 : knots.count() - 1; }

    // Sum of squared distances of the samples from the piece at their arc-length parameter.
    double squaredError(int i) const;
    // Largest distance of a sample from the piece (nearest-point search).
    double maxDistance(int i) const;
    DynArray<double> maxDistances() const;
    double rmsTotal() const;
    DynArray<double> rmsPerSegment() const;
    double worstDistance() const;

    // The optimised parameters: every free knot angle, then both handle lengths per segment.
    // The objective's context is the curve.
    static float objective(void* context, const SimplexVertex& vertex);
    void setParametersF(const DynArray<float>& parameters);
    void setParameters(const DynArray<double>& parameters);
    void optimizeOnce();
    // Repeats optimizeOnce while the error falls by more than 10 %.
    void optimize();

  private:
    const FitKnot& endKnot(int i) const;
    double totalError() const;

    // Set while optimizeOnce runs: the objective's fast form of the error.
    FitErrorTerms* errorTerms_ = nullptr;
};
