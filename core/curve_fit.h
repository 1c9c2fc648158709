#pragma once

#include "core/curve_fit_curve.h"
#include "core/curve_fit_polyline.h"
#include "core/dyn_array.h"
#include "core/vector2.h"

// One run of a drawn outline between two corners, and the chain of pieces fitted to it.
class FitRun {
  public:
    FitRun() = default;
    // Fits the points at once (see smoothPolylineRun).
    FitRun(const ArcPolyline& runPoints, double maxError, double smoothingWidth);

    ArcPolyline points;    // the working points
    DynArray<int> counts;  // points per segment; neighbours share their end point
    FitCurve curve;

    // Cuts the working points into segments of at most pointsPerSegment points, then builds
    // and optimises the curve.
    void initSegments(int pointsPerSegment);
    // Splits every segment that strays further than maxError from its samples, until none
    // does or the halves would get fewer than 5 points.
    void refine(double maxError);
    // One pass of refine; true when a segment was split.
    bool refinePass(double maxError);
    // Moves end points from the worse of two neighbouring segments to the better one while the
    // total error falls.
    void balanceBoundaries();

    // Every run's working points in one list.
    static ArcPolyline collectPoints(const DynArray<FitRun>& runs);
};

// Densifies (and with a non-zero width smooths) the run's points, then fits and refines.
void smoothPolylineRun(FitRun& run, const ArcPolyline& runPoints, double maxError,
                       double smoothingWidth);

// Thins the points, cuts them at sharp corners and fits one FitRun per run; fewer than 6
// points after thinning give no run.
void fitCurvesToPolyline(DynArray<FitRun>& out, const DynArray<Vector2>& input, double maxError,
                         double smoothingWidth);
