#pragma once

#include "core/vector2.h"

// A 2x2 matrix a, b, c, d stored row by row; solve applies it to a column vector.
struct Matrix2 {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0;

    // No test for a zero determinant: a singular matrix gives infinities.
    static Matrix2 inverseOf(const Matrix2& m) {
        const double k = 1.0 / (m.a * m.d - m.b * m.c);
        return {k * m.d, -k * m.b, -k * m.c, k * m.a};
    }
    void invert() { *this = inverseOf(*this); }
    // The inverse applied to v: the x with M x = v.
    Vector2 solve(const Vector2& v) const {
        const Matrix2 i = inverseOf(*this);
        return {i.a * v.x + i.b * v.y, i.c * v.x + i.d * v.y};
    }
};
