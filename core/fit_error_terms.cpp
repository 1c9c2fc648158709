/*
 * Measures how far a fitted curve lies from its samples without visiting the samples again for
 * each trial of angles and handle lengths. The constructor walks the samples once and reduces each
 * piece to a few sums, and squaredError combines those with the handles' movement since then. Both
 * must be given the same curve, because the arrays are sized by its segment and knot counts at
 * construction.
 */
#include "core/fit_error_terms.h"

#include <algorithm>
#include <cmath>

#include "core/curve_fit_curve.h"

FitErrorTerms::FitErrorTerms(const FitCurve& curve) {
    pieces_.setCount(curve.segments.count());
    directions_.setCount(curve.knots.count());
    for (int i = 0; i < curve.segments.count(); ++i) {
        Piece t;
        const double s0 = curve.knots[i].s, s1 = curve.knots[curve.endKnotIndex(i)].s;
        const BezierSegment2 b = curve.bezier(i);
        t.handle0 = b.p1 - b.p0;
        t.handle1 = b.p2 - b.p3;
        // Skipping the samples of such a piece also avoids dividing by zero when u is worked out.
        t.empty = s0 == s1;
        const ArcPolyline& samples = curve.segments[i].samples;
        for (int k = 0; k < samples.count() && !t.empty; ++k) {
            const double u = (samples[k].s - s0) / (s1 - s0);
            const double m = 1.0 - u;
            // The cubic Bernstein weights of p1 and p2; at u = 0.5 both are 0.375, so moving p1 by
            // 0.8 moves the curve there by 0.3.
            const double b1 = 3.0 * m * m * u, b2 = 3.0 * m * u * u;
            const Vector2 p = b.evaluate(u);
            const double rx = samples[k].x - p.x, ry = samples[k].y - p.y;
            t.rr += rx * rx + ry * ry;
            t.r1x += b1 * rx;
            t.r1y += b1 * ry;
            t.r2x += b2 * rx;
            t.r2y += b2 * ry;
            t.b11 += b1 * b1;
            t.b12 += b1 * b2;
            t.b22 += b2 * b2;
        }
        pieces_[i] = t;
    }
}

double FitErrorTerms::squaredError(const FitCurve& curve) {
    for (int k = 0; k < curve.knots.count(); ++k) {
        const double angle = curve.knots[k].angle;
        directions_[k] = {std::cos(angle), std::sin(angle)};
    }
    double sum = 0.0;
    for (int i = 0; i < pieces_.count(); ++i) {
        const Piece& t = pieces_[i];
        if (t.empty) continue;
        // Each sample's offset from the piece is now r - b1 e - b2 f, e and f being how far the
        // two handle vectors moved.
        const FitSegment& seg = curve.segments[i];
        const Vector2 e = directions_[i] * seg.handle0 - t.handle0;
        // The end handle runs backwards from its knot, hence the minus sign, which matches p2 - p3
        // in the constructor.
        const Vector2 f = directions_[curve.endKnotIndex(i)] * -seg.handle1 - t.handle1;
        const double error = t.rr - 2.0 * (e.x * t.r1x + e.y * t.r1y + f.x * t.r2x + f.y * t.r2y) +
                             t.b11 * Vector2::dot(e, e) + 2.0 * t.b12 * Vector2::dot(e, f) +
                             t.b22 * Vector2::dot(f, f);
        // Rounding must not turn an exact fit into a negative error.
        sum += std::max(error, 0.0);
    }
    return sum;
}
