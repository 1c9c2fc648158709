#pragma once

#include "core/box2.h"
#include "core/vector2.h"

// One planar cubic Bezier held both as its control points and as the polynomial
// B(t) = a t^3 + b t^2 + c t + d on [0, 1]; a plain record of sixteen doubles.
struct BezierSegment2 {
    double ax = 0, ay = 0;   // t^3
    double bx = 0, by = 0;   // t^2
    double cx = 0, cy = 0;   // t
    double dx = 0, dy = 0;   // constant
    Vector2 p0, p1, p2, p3;  // start, handles, end

    void set(const Vector2& start, const Vector2& handle0, const Vector2& handle1,
             const Vector2& end);
    // B(t); B'(t) goes to *derivative when given.
    Vector2 evaluate(double t, Vector2* derivative = nullptr) const;
    // Parameter of the point nearest to (x, y); its distance goes to *distance when given.
    double nearestParameter(double x, double y, double* distance = nullptr) const;
    // Guarded Newton search for the nearest point inside the bracket [lo, hi].
    double refineParameter(double x, double y, double lo, double hi, double tolerance) const;
    Box2 bounds() const;
    // Arc length by 100 chords.
    double length() const;
};
