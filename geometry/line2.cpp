/*
 * Projects points onto a line held as point p and direction d, shifts it sideways and intersects
 * it with others. Both intersection tests interpolate signed distances to find the zero crossing,
 * as a fraction of d from p.
 */
#include "geometry/line2.h"

#include <cmath>

namespace line2 {

// Below this difference of signed distances the lines count as parallel.
constexpr double kParallel = 1e-05;

bool inUnitRange(double t) {
    return t >= 0.0 && t <= 1.0;
}

}  // namespace line2

// Unclamped: d = (4, 0) and q - p = (6, 3) give 24 / 16 = 1.5, beyond p + d.
double Line2::projectParam(const Vector2& q) const {
    const double d2 = Vector2::dot(d, d);
    if (d2 == 0.0) return 0.0;
    return Vector2::dot(q - p, d) / d2;
}

double Line2::length() const {
    const double d2 = Vector2::dot(d, d);
    return d2 > 0.0 ? std::sqrt(d2) : 0.0;
}

Line2 Line2::offsetCopy(double s) const {
    Line2 moved = *this;
    moved.p = p + n * s;
    // c depends on p, so it must be recomputed after the move; d and n stay valid.
    moved.c = -Vector2::dot(n, moved.p);
    return moved;
}

bool Line2::intersectsSegment(const Line2& other, double* s) const {
    // The other segment must straddle this line...
    const double e0 = signedDistance(other.p);
    const double e1 = signedDistance(other.p + other.d);
    if (e0 == e1) return false;
    // Distances 3 and -1 cross at 3 / 4 = 0.75; equal signs fall outside 0 to 1.
    if (!line2::inUnitRange(e0 / (e0 - e1))) return false;
    // ...and this segment the other line.
    const double f0 = other.signedDistance(p);
    const double f1 = other.signedDistance(p + d);
    const double den = f0 - f1;
    // Negated so that a NaN difference is rejected too.
    if (!(std::fabs(den) >= line2::kParallel)) return false;
    const double along = f0 / den;
    if (!line2::inUnitRange(along)) return false;
    if (s) *s = along;
    return true;
}

bool Line2::intersectLine(const Line2& other, Vector2& point) const {
    const double f0 = other.signedDistance(p);
    const double den = f0 - other.signedDistance(p + d);
    // On false, point is left untouched.
    if (!(std::fabs(den) >= line2::kParallel)) return false;
    point = pointAt(f0 / den);
    return true;
}
