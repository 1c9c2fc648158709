#pragma once

#include <cstdint>

#include "core/vector3.h"

class vlRect;

// Four 32-bit integers. As a viewport they are left, right, bottom, top in window pixels: top lies
// above bottom on screen, so top - bottom is the negative height.
struct IntQuad {
    int32_t left = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t top = 0;

    IntQuad() = default;
    IntQuad(int32_t l, int32_t r, int32_t b, int32_t t) : left(l), right(r), bottom(b), top(t) {}
    void set(int32_t l, int32_t r, int32_t b, int32_t t) {
        left = l;
        right = r;
        bottom = b;
        top = t;
    }
    // (left, right, bottom, top) of a window rectangle.
    static IntQuad fromRect(const vlRect& rect);
    bool operator==(const IntQuad&) const = default;

    // The signed spans the view formulas divide by, never 0: a view not yet laid out (or shrunk
    // to nothing) counts as one pixel, so no drag or zoom divides by zero.
    double spanX() const { return right != left ? double(right) - double(left) : 1.0; }
    double spanY() const { return top != bottom ? double(top) - double(bottom) : -1.0; }
    // True when the viewport has no width or no height: the manipulator then changes nothing.
    bool empty() const { return right == left || top == bottom; }
};

// Euclidean distance of two points; 0 when the squared distance is not positive.
double distance3D(const Vector3& p, const Vector3& q);
