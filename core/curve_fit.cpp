/*
 * Cuts a polyline at its sharp corners and fits each run between them with a chain of curve
 * segments. fitCurvesToPolyline thins the input, finds the corners and passes each stretch to
 * smoothPolylineRun, which stores subdivided points, divides them coarsely and halves the segments
 * that miss the tolerance. A run's counts give the points per segment, a boundary point counting
 * in both neighbours, so curve has to be rebuilt whenever counts or points change.
 */
#include "core/curve_fit.h"

FitRun::FitRun(const ArcPolyline& runPoints, double maxError, double smoothingWidth) {
    smoothPolylineRun(*this, runPoints, maxError, smoothingWidth);
}

void FitRun::initSegments(int pointsPerSegment) {
    const int n = pointsPerSegment;
    counts.setCount(0);
    int r = points.count();
    // A limit below 2 would never shorten the remainder.
    if (n >= 2) {
        while (r > n + 2) {
            // Only n - 1 points are used up, since the next segment starts on this one's last
            // point: 1200 points with a limit of 500 give 500, 500 and 202.
            counts.append(n);
            r -= n - 1;
        }
    }
    if (r != 0) counts.append(r);
    curve.build(points, counts);
    curve.optimize();
}

bool FitRun::refinePass(double maxError) {
    const DynArray<double> distances = curve.maxDistances();
    DynArray<int> next;
    bool split = false;
    int segment = 0;
    for (int n : counts) {
        // Counts below 2 built no segment and have no distance.
        if (n < 2) {
            next.append(n);
            continue;
        }
        const double d = segment < distances.count() ? distances[segment] : 0.0;
        ++segment;
        // The halves share the middle point, so 11 points become 6 and 6. Segments under 10 points
        // stay whole even above maxError, which also makes refine end.
        const int h = n / 2;
        if (d <= maxError || h < 5) {
            next.append(n);
        } else {
            next.append(h + 1);
            next.append(n - h);
            split = true;
        }
    }
    if (split) {
        counts = next;
        curve.build(points, counts);
        curve.optimize();
    }
    return split;
}

void FitRun::refine(double maxError) {
    while (refinePass(maxError)) {
    }
}

void FitRun::balanceBoundaries() {
    // The loop reads rms by the index of counts, so every count must have its own segment.
    if (counts.count() != curve.segments.count()) return;
    double error = curve.rmsTotal();
    for (;;) {
        const DynArray<double> rms = curve.rmsPerSegment();
        DynArray<int> moved = counts;
        bool changed = false;
        for (int b = 0; b + 1 < moved.count(); ++b) {
            // One point moves from the worse segment to its better neighbour, which keeps the
            // total; a segment gives points up only while it has more than 4.
            if (rms[b] > rms[b + 1] && moved[b] > 4) {
                --moved[b];
                ++moved[b + 1];
                changed = true;
            } else if (rms[b + 1] > rms[b] && moved[b + 1] > 4) {
                --moved[b + 1];
                ++moved[b];
                changed = true;
            }
        }
        if (!changed) return;
        FitCurve trial = curve;
        trial.build(points, moved);
        trial.optimize();
        const double trialError = trial.rmsTotal();
        // counts and curve change together and only for a strictly smaller total error, so a
        // rejected trial leaves the run as it was.
        if (!(trialError < error)) return;
        counts = moved;
        curve = trial;
        error = trialError;
    }
}

ArcPolyline FitRun::collectPoints(const DynArray<FitRun>& runs) {
    ArcPolyline out;
    for (const FitRun& run : runs) {
        const DynArray<ArcPoint>& p = run.points.points();
        out.appendPoints(p.data(), p.count());
    }
    return out;
}

void smoothPolylineRun(FitRun& run, const ArcPolyline& runPoints, double maxError,
                       double smoothingWidth) {
    // The points must be in place before initSegments, which divides them by their count.
    run.points = runPoints.subdivideCubic().subdivideCubic();
    if (smoothingWidth != 0.0) run.points = run.points.smoothByWindow(smoothingWidth);
    run.initSegments(500);
    run.refine(maxError);
}

void fitCurvesToPolyline(DynArray<FitRun>& out, const DynArray<Vector2>& input, double maxError,
                         double smoothingWidth) {
    out.setCount(0);
    const ArcPolyline line = thinPolyline(input, 0.01);
    const int n = line.count();
    if (n < 6) return;
    auto at = [&](int k) { return Vector2{line[k].x, line[k].y}; };
    int i0 = 0;
    while (i0 < n - 1) {
        // The sharpest corner of the first stretch whose wide turn exceeds 60 degrees; a sharp
        // turn on the narrow scale that is much smaller than the wide one is noise.
        double best = -1e20;
        bool found = false;
        int corner = 0;
        // Starting 5 points in keeps the wide window from reaching back past the previous corner.
        int j = i0 + 5;
        bool ended = false;
        for (; j < n - 1; ++j) {
            if (j >= n - 6) continue;
            const double a1 = angleAtPoint(at(j - 5), at(j), at(j + 5));
            if (a1 > 60.0) {
                const double a2 = angleAtPoint(at(j - 2), at(j), at(j + 2));
                // With a wide turn of 80 degrees, a narrow one of 75 qualifies and one of 65 does
                // not.
                if (a2 - a1 > -10.0 && a2 > best) {
                    best = a2;
                    found = true;
                    corner = j;
                }
            } else if (found) {
                // The cut is made only once the wide turn has dropped to 60 degrees or less, and
                // goes back to the sharpest point seen; the next run starts there.
                j = corner;
                ended = true;
                break;
            }
        }
        if (!ended) j = n - 1;
        FitRun run;
        smoothPolylineRun(run, line.subRange(i0, j), maxError, smoothingWidth);
        out.append(run);
        i0 = j;
    }
}
