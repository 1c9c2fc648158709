#pragma once

#include <cmath>

#include "core/vector2.h"

namespace line2 {

// Segments shorter than this (squared) have no usable direction.
constexpr double kShortSquared = 1e-05;

}  // namespace line2

// A line in the plane carried with one of its segments.
struct Line2 {
    Vector2 p;       // start of the segment, a point of the line
    Vector2 d;       // end minus start, not normalised
    Vector2 n;       // unit normal to the left of d; (1, 0) for a near-zero segment
    double c = 0.0;  // n . p + c = 0

    Line2() = default;
    Line2(const Vector2& start, const Vector2& end) { set(start, end); }

    // Inline: an offset sets up a line for every corner and every closeness test beside an edge.
    void set(const Vector2& start, const Vector2& end) {
        p = start;
        d = end - start;
        const double d2 = Vector2::dot(d, d);
        if (d2 <= line2::kShortSquared || !std::isfinite(d2)) {
            n = {1.0, 0.0};
        } else {
            n = Vector2{-d.y, d.x}.normalized();
        }
        c = -Vector2::dot(n, p);
    }

    // Parameter of the projection of q (0 at the start, 1 at the end); 0 for a
    // zero-length segment.
    double projectParam(const Vector2& q) const;
    Vector2 pointAt(double t) const { return p + d * t; }
    // Positive on the left of d.
    double signedDistance(const Vector2& q) const { return Vector2::dot(n, q) + c; }
    double lengthSquared() const { return Vector2::dot(d, d); }
    double length() const;
    bool isOnLeft(const Vector2& q) const { return signedDistance(q) >= 0.0; }
    // The line moved by s along its normal.
    Line2 offsetCopy(double s) const;

    // True when this segment and the other's cross; the parameter along this
    // segment goes to *s when given.
    bool intersectsSegment(const Line2& other, double* s = nullptr) const;
    // True and the meeting point of the two lines; false when they are parallel.
    bool intersectLine(const Line2& other, Vector2& point) const;
};
