#pragma once

#include <cmath>

// A position or direction in the plane.
struct Vector2 {
    double x = 0.0;
    double y = 0.0;

    // 0 for a vector whose squared length is not positive (also NaN), so callers
    // never see NaN from a zero vector.
    double length() const {
        const double l2 = x * x + y * y;
        return l2 > 0.0 ? std::sqrt(l2) : 0.0;
    }

    // The unit vector; a zero vector comes back unchanged rather than as NaN.
    Vector2 normalized() const {
        const double l2 = x * x + y * y;
        if (!(l2 > 0.0)) return *this;
        const double len = std::sqrt(l2);
        if (len == 0.0) return *this;
        const double inv = 1.0 / len;
        return {x * inv, y * inv};
    }

    // Points closer than 1e-6 on both axes count as the same point of a 2D curve.
    static bool equals(const Vector2& a, const Vector2& b) {
        return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6;
    }

    static double dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }

    Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(double s) const { return {x * s, y * s}; }
    bool operator==(const Vector2& o) const = default;
};

// Intersection of two ranges held as (low, high) pairs; an empty result has low
// > high.
inline Vector2 rangeIntersection(const Vector2& a, const Vector2& b) {
    return {a.x > b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
}

// Distance from p to the segment a-b; the parameter of the nearest point (0 at
// a, 1 at b) goes to *t when given. A segment shorter than about 0.03 is taken
// as the point a.
inline double pointSegmentDistance(const Vector2& p, const Vector2& a, const Vector2& b,
                                   double* t = nullptr) {
    const Vector2 d = b - a;
    const Vector2 ap = a - p;
    const double d2 = Vector2::dot(d, d);
    double u = 0.0;
    if (d2 >= 0.001) u = -Vector2::dot(ap, d) / d2;
    double dist = 0.0;
    if (d2 < 0.001 || u <= 0.0) {
        u = 0.0;
        dist = ap.length();
    } else if (u < 1.0) {
        dist = (ap + d * u).length();
    } else {
        u = 1.0;
        dist = (p - b).length();
    }
    if (t) *t = u;
    return dist;
}
