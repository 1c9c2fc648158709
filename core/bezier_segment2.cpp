/*
 * Evaluates and measures one cubic curve for t from 0 to 1. set derives the polynomial
 * coefficients from the four control points, and evaluate, on which the nearest-point search, the
 * bounds and the length rest, reads only those coefficients. The search and the bounds also read
 * the end points directly, so changing p0 or p3 without calling set leaves the two forms in
 * disagreement.
 */
#include "core/bezier_segment2.h"

#include <cmath>

void BezierSegment2::set(const Vector2& start, const Vector2& handle0, const Vector2& handle1,
                         const Vector2& end) {
    p0 = start;
    p1 = handle0;
    p2 = handle1;
    p3 = end;
    // Each coefficient uses the ones before it, so c, b and a are computed in this order. With x
    // at 0, 1, 1, 0: cx = 3, bx = 0 - 3 = -3 and ax = 0 - 0 - 3 + 3 = 0.
    cx = 3.0 * (p1.x - p0.x);
    cy = 3.0 * (p1.y - p0.y);
    bx = 3.0 * (p2.x - p1.x) - cx;
    by = 3.0 * (p2.y - p1.y) - cy;
    ax = p3.x - p0.x - cx - bx;
    ay = p3.y - p0.y - cy - by;
    dx = p0.x;
    dy = p0.y;
}

Vector2 BezierSegment2::evaluate(double t, Vector2* derivative) const {
    if (derivative) {
        derivative->x = 3.0 * ax * t * t + 2.0 * bx * t + cx;
        derivative->y = 3.0 * ay * t * t + 2.0 * by * t + cy;
    }
    return {((ax * t + bx) * t + cx) * t + dx, ((ay * t + by) * t + cy) * t + dy};
}

double BezierSegment2::nearestParameter(double x, double y, double* distance) const {
    const Vector2 point{x, y};
    const Vector2 e0 = point - p0, e3 = point - p3;
    const double d0 = Vector2::dot(e0, e0), d3 = Vector2::dot(e3, e3);
    // The ends are candidates from the start, because the nearest point can be an end without any
    // sign change of g. Equal distances pick 1.
    double best = d0 < d3 ? 0.0 : 1.0;
    double bestD2 = d0 < d3 ? d0 : d3;
    // g > 0 while the curve still approaches the point with growing t; a change from + to -
    // between two of the eight samples brackets a local minimum of the distance.
    double previousT = 0.0, previousG = 0.0;
    for (int i = 0; i <= 7; ++i) {
        const double t = i / 7.0;
        Vector2 d;
        const Vector2 r = point - evaluate(t, &d);
        const double g = Vector2::dot(r, d);
        if (i > 0 && previousG > 0.0 && g < 0.0) {
            const double found = refineParameter(x, y, previousT, t, 0.001);
            const Vector2 e = point - evaluate(found);
            const double d2 = Vector2::dot(e, e);
            if (d2 < bestD2) {
                bestD2 = d2;
                best = found;
            }
        }
        previousT = t;
        previousG = g;
    }
    if (distance) *distance = std::sqrt(bestD2);
    return best;
}

double BezierSegment2::refineParameter(double x, double y, double lo, double hi,
                                       double tolerance) const {
    double t = (lo + hi) / 2.0;
    // The Newton steps creep when the derivative is huge; the cap only ends such a crawl.
    for (int iteration = 0; iteration < 1000 && hi - lo > tolerance; ++iteration) {
        Vector2 d;
        const Vector2 r = Vector2{x, y} - evaluate(t, &d);
        const double dd = Vector2::dot(d, d);
        const double len = dd > 0.0 ? std::sqrt(dd) : 0.0;
        const Vector2 u = (dd > 0.0 && len != 0.0) ? d * (1.0 / len) : d;
        // The offset to the point measured along the unit tangent: positive when the search must
        // go on to larger t.
        const double g = static_cast<float>(Vector2::dot(u, r));
        if (std::fabs(g) < 0.001) return t;
        // A zero derivative gives g = 0 and has already returned, so len is not 0 here. Dividing
        // by the speed turns a length into a step in t.
        const double dt = g / len;
        double next = t + dt;
        // The sign of g tells on which side of t to go on, so t becomes the bound on the other
        // side. A step that would leave the bracket is replaced by the midpoint of what remains.
        if (dt > 0.0) {
            lo = t;
            if (next > hi) next = (t + hi) / 2.0;
        } else {
            hi = t;
            if (next < lo) next = (t + lo) / 2.0;
        }
        t = next;
    }
    return t;
}

Box2 BezierSegment2::bounds() const {
    Box2 box;
    box.include(p0.x, p0.y);
    box.include(p3.x, p3.y);
    // Interior extremes where a coordinate's derivative 3a t^2 + 2b t + c is 0.
    const double a[2] = {ax, ay}, b[2] = {bx, by}, c[2] = {cx, cy};
    for (int axis = 0; axis < 2; ++axis) {
        double roots[2];
        int count = 0;
        const double qa = 3.0 * a[axis], qb = 2.0 * b[axis], qc = c[axis];
        if (qa != 0.0) {
            const double disc = qb * qb - 4.0 * qa * qc;
            if (disc >= 0.0) {
                const double s = std::sqrt(disc);
                roots[count++] = (-qb + s) / (2.0 * qa);
                roots[count++] = (-qb - s) / (2.0 * qa);
            }
        } else if (qb != 0.0) {
            // A curve of degree two on this axis still has one extreme.
            roots[count++] = -qc / qb;
        }
        for (int k = 0; k < count; ++k) {
            const double t = roots[k];
            // Roots outside the open interval are not on this piece, and the ends are already in
            // the box. With x at 0, 1, 1, 0 the root is -3 / -6 = 0.5, where x reaches 0.75.
            if (!(t > 0.0 && t < 1.0)) continue;
            const Vector2 p = evaluate(t);
            const double v = axis == 0 ? p.x : p.y;
            double& lo = axis == 0 ? box.xMin : box.yMin;
            double& hi = axis == 0 ? box.xMax : box.yMax;
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
    }
    return box;
}

// Chords cut across bends, so a curved segment measures slightly short.
double BezierSegment2::length() const {
    double sum = 0.0;
    Vector2 previous = evaluate(0.0);
    for (int i = 1; i <= 100; ++i) {
        const Vector2 p = evaluate(i / 100.0);
        sum += (p - previous).length();
        previous = p;
    }
    return sum;
}
