/*
 * Prepares outline points for curve fitting by thinning, densifying and smoothing them, and
 * measures turns and extremes along them. The point list carries a running arc length, which
 * serves as the parameter for interpolation and as the axis of the smoothing window. Operations
 * that create new points build a fresh list through append, so its arc lengths follow the new
 * shape, while the source list stays readable with its old ones. Copying records keeps their
 * stored arc lengths instead.
 */
#include "core/curve_fit_polyline.h"

#include <algorithm>
#include <cmath>

#include "core/math_constants.h"
#include "core/matrix4.h"

namespace curve_fit_polyline_detail {

Vector2 at(const ArcPoint& p) {
    return {p.x, p.y};
}

// Stand-in when two points share an arc length and the polynomial cannot be formed: linear
// interpolation between the neighbours whose arc lengths enclose t.
Vector2 interpolateLinear(double t, const ArcPoint* points, int n) {
    // Stopping at n - 2 keeps k + 1 inside the array. For arc lengths 0, 2, 2, 5 and t = 3.5 the
    // walk reaches k = 2 and f is 0.5; a pair with equal arc lengths yields its midpoint.
    int k = 0;
    while (k < n - 2 && t > points[k + 1].s)
        ++k;
    const ArcPoint& a = points[k];
    const ArcPoint& b = points[k + 1];
    const double span = b.s - a.s;
    const double f = span != 0.0 ? std::clamp((t - a.s) / span, 0.0, 1.0) : 0.5;
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

}  // namespace curve_fit_polyline_detail

// The first point gets s = 0, and a repeated point gets the same s as its predecessor.
void ArcPolyline::append(double x, double y) {
    ArcPoint p{x, y, 0.0};
    if (points_.count() > 0) {
        const ArcPoint& last = points_[points_.count() - 1];
        const double dx = x - last.x, dy = y - last.y;
        const double d2 = dx * dx + dy * dy;
        p.s = last.s + (d2 > 0.0 ? std::sqrt(d2) : 0.0);
    }
    points_.append(p);
}

// Arc lengths are not adjusted to the points already present, so s may jump back where two lists
// meet.
int ArcPolyline::appendPoints(const ArcPoint* records, int n) {
    const int old = points_.count();
    for (int i = 0; i < n; ++i)
        points_.append(records[i]);
    return old;
}

// After clipping, i > j simply gives an empty list.
ArcPolyline ArcPolyline::copyRange(int i, int j) const {
    ArcPolyline out;
    i = std::max(i, 0);
    j = std::min(j, count() - 1);
    for (int k = i; k <= j; ++k)
        out.points_.append(points_[k]);
    return out;
}

ArcPolyline ArcPolyline::subRange(int i, int j) const {
    ArcPolyline out = copyRange(i, j);
    out.recomputeArcLength();
    return out;
}

void ArcPolyline::recomputeArcLength() {
    ArcPolyline rebuilt;
    for (const ArcPoint& p : points_)
        rebuilt.append(p.x, p.y);
    points_ = rebuilt.points_;
}

// Turns n points into 2n - 1, keeping the originals. Of 5 points, the inner gaps use cubics
// through points 0..3 and 1..4, while the first and last gaps, lacking a neighbour on one side,
// use parabolas through points 0..2 and 2..4.
ArcPolyline ArcPolyline::subdivideCubic() const {
    const int n = count();
    if (n < 3) return subdivideLinear();
    ArcPolyline out;
    out.append(points_[0].x, points_[0].y);
    for (int i = 1; i < n; ++i) {
        // The midpoint is taken in the source's arc lengths, the scale on which the polynomials
        // are formed.
        const double mid = (points_[i - 1].s + points_[i].s) / 2.0;
        Vector2 p;
        if (i >= 2 && i + 1 < n) {
            p = interpolateCubic(mid, &points_[i - 2]);
        } else if (i == 1) {
            p = interpolateQuadratic(mid, &points_[0]);
        } else {
            p = interpolateQuadratic(mid, &points_[n - 3]);
        }
        out.append(p);
        out.append(points_[i].x, points_[i].y);
    }
    return out;
}

ArcPolyline ArcPolyline::subdivideLinear() const {
    const int n = count();
    if (n < 2) return *this;
    ArcPolyline out;
    out.append(points_[0].x, points_[0].y);
    for (int i = 1; i < n; ++i) {
        const ArcPoint& a = points_[i - 1];
        const ArcPoint& b = points_[i];
        out.append((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
        out.append(b.x, b.y);
    }
    return out;
}

// The end points are copied unchanged so the run keeps its extent. Averages read the source, never
// points already smoothed. The width must be above zero, because windowAverage answers an empty
// window with the first point.
ArcPolyline ArcPolyline::smoothByWindow(double width) const {
    const int n = count();
    if (n < 2) return *this;
    ArcPolyline out;
    out.append(points_[0].x, points_[0].y);
    for (int i = 1; i < n - 1; ++i) {
        const double s = points_[i].s;
        out.append(windowAverage(i, s - width / 2.0, s + width / 2.0));
    }
    out.append(points_[n - 1].x, points_[n - 1].y);
    return out;
}

Vector2 ArcPolyline::windowAverage(int i, double low, double high) const {
    const int n = count();
    if (n == 0) return {};
    // Near an end the window is cut on one side: s = 1 with width 4 asks for -1..3 and gets 0..3.
    // The division below uses the cut length, so the result remains a mean.
    const double lo = std::max(low, 0.0);
    const double hi = std::min(high, points_[n - 1].s);
    if (!(hi - lo > 0.0)) return curve_fit_polyline_detail::at(points_[0]);
    i = std::clamp(i, 0, n - 1);
    Vector2 sum;
    Vector2 part;
    // Segment k joins points k and k + 1, so the walk goes forward from i and then back from i -
    // 1, ending each way at the first segment without overlap. The window therefore has to reach
    // point i, and neighbouring points need distinct arc lengths.
    for (int k = i; k <= n - 2 && segmentIntegral(k, lo, hi, part); ++k)
        sum = sum + part;
    for (int k = i - 1; k >= 0 && segmentIntegral(k, lo, hi, part); --k)
        sum = sum + part;
    return sum * (1.0 / (hi - lo));
}

bool ArcPolyline::segmentIntegral(int k, double lo, double hi, Vector2& out) const {
    if (k < 0 || k + 1 >= count()) return false;
    const ArcPoint& p = points_[k];
    const ArcPoint& q = points_[k + 1];
    const double a = std::max(lo, p.s);
    const double b = std::min(hi, q.s);
    if (!(a < b)) return false;
    // a < b inside [p.s, q.s], so the segment has positive length.
    const double f = ((a + b) / 2.0 - p.s) / (q.s - p.s);
    // Along a straight segment the integral equals the point at the middle of the overlap times
    // its length. With x going from 0 to 8 over s = 0..4, the window 1..3 gives 4 * 2 = 8.
    out = Vector2{p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f} * (b - a);
    return true;
}

// Moves only to a strictly larger projection, so the walk cannot circle and stops on a plateau.
// The result is a local maximum that depends on the start; when both neighbours are equally larger
// it goes forward.
int ArcPolyline::localExtreme(int i, const Vector2& direction) const {
    const int n = count();
    if (n == 0) return -1;
    i = std::clamp(i, 0, n - 1);
    auto projection = [&](int k) {
        return Vector2::dot(curve_fit_polyline_detail::at(points_[k]), direction);
    };
    for (;;) {
        const double here = projection(i);
        const double before = i > 0 ? projection(i - 1) : here;
        const double after = i + 1 < n ? projection(i + 1) : here;
        if (after > here && after >= before) {
            ++i;
        } else if (before > here) {
            --i;
        } else {
            return i;
        }
    }
}

// Distance is measured straight, not along the line. A result of 0 can mean either that point 0 is
// the one beyond the distance or that none is; an empty list gives -1.
int ArcPolyline::lastPointWithin(int i, double distance) const {
    if (count() == 0) return -1;
    i = std::clamp(i, 0, count() - 1);
    const Vector2 from = curve_fit_polyline_detail::at(points_[i]);
    for (int k = i - 1; k >= 0; --k) {
        if ((curve_fit_polyline_detail::at(points_[k]) - from).length() > distance) return k;
    }
    return 0;
}

ArcPolyline thinPolyline(const DynArray<Vector2>& points, double tolerance) {
    ArcPolyline out;
    if (points.count() == 0) return out;
    Vector2 kept = points[0];
    out.append(kept);
    for (int i = 1; i < points.count(); ++i) {
        // Measured from the last kept point, so small steps add up: with tolerance 1, x = 0, 0.6,
        // 1.2 keeps 0 and 1.2. The final input point gets no exception and may be dropped.
        if ((points[i] - kept).length() > tolerance) {
            kept = points[i];
            out.append(kept);
        }
    }
    return out;
}

// Each row holds the powers of one point's arc length, so the inverted matrix times the
// coordinates gives the coefficients, highest power first. Two equal arc lengths make two equal
// rows, which have no inverse.
Vector2 interpolateCubic(double t, const ArcPoint points[4]) {
    Matrix4 m;
    for (int k = 0; k < 4; ++k) {
        const double s = points[k].s;
        m.m[k * 4] = s * s * s;
        m.m[k * 4 + 1] = s * s;
        m.m[k * 4 + 2] = s;
        m.m[k * 4 + 3] = 1.0;
    }
    if (m.invert() != 0) return curve_fit_polyline_detail::interpolateLinear(t, points, 4);
    double cx[4], cy[4];
    for (int i = 0; i < 4; ++i) {
        cx[i] = cy[i] = 0.0;
        for (int j = 0; j < 4; ++j) {
            cx[i] += m.m[i * 4 + j] * points[j].x;
            cy[i] += m.m[i * 4 + j] * points[j].y;
        }
    }
    return {((cx[0] * t + cx[1]) * t + cx[2]) * t + cx[3],
            ((cy[0] * t + cy[1]) * t + cy[2]) * t + cy[3]};
}

Vector2 interpolateQuadratic(double t, const ArcPoint points[3]) {
    // Starting from the identity leaves the fourth row and column neutral, so the 4x4 inverse
    // holds the needed 3x3 inverse in its upper left. Arc lengths 0, 1, 2 with x = 0, 1, 4 give
    // coefficients 1, 0, 0 and 2.25 at t = 1.5.
    Matrix4 m = Matrix4::identity();
    for (int k = 0; k < 3; ++k) {
        const double s = points[k].s;
        m.m[k * 4] = s * s;
        m.m[k * 4 + 1] = s;
        m.m[k * 4 + 2] = 1.0;
    }
    if (m.invert() != 0) return curve_fit_polyline_detail::interpolateLinear(t, points, 3);
    double cx[3], cy[3];
    for (int i = 0; i < 3; ++i) {
        cx[i] = cy[i] = 0.0;
        for (int j = 0; j < 3; ++j) {
            cx[i] += m.m[i * 4 + j] * points[j].x;
            cy[i] += m.m[i * 4 + j] * points[j].y;
        }
    }
    return {(cx[0] * t + cx[1]) * t + cx[2], (cy[0] * t + cy[1]) * t + cy[2]};
}

// Compares the directions of travel, not the inner angle at b: (0,0), (1,0), (1,1) has dot product
// 0 and gives 90.
double angleAtPoint(const Vector2& a, const Vector2& b, const Vector2& c) {
    const Vector2 u = (b - a).normalized();
    const Vector2 v = (c - b).normalized();
    // Rounding can push the dot product of two unit vectors just past 1.
    const double cosine = std::clamp(Vector2::dot(u, v), -1.0, 1.0);
    return std::acos(cosine) * kRadiansToDegrees;
}
