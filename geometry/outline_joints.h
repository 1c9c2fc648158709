#pragma once

#include <cmath>
#include <cstdint>

#include "core/vector2.h"
#include "geometry/curve_point2.h"

// What normalising an outline (InputProfile2::normalizeCurves) makes of one quadratic piece and of
// one joint, for readers that build their curves in that form directly. Inline: a font's outlines
// call both for every piece.

// A joint is smooth when its handles' unit vectors differ by less than 0.01. This is the least
// square whose rounded root reaches 0.01 (one step below 0.01 * 0.01): the distance is below
// 0.01 exactly when its square is below this, so the test needs no root.
inline constexpr double kSmoothJointSquare = 0x1.a36e2eb1c432cp-14;

// The two handles of the cubic a quadratic Bezier piece (p0, control p1, p2) is raised to: each
// two thirds of the way from its end towards the control point, along the unit vector and by the
// length Vector2::normalized and length give (an end at the control point stays where it is).
inline void raiseQuadratic(const Vector2& p0, const Vector2& p1, const Vector2& p2, Vector2& h1,
                           Vector2& h2) {
    auto twoThirdsToward = [](const Vector2& end, const Vector2& control) {
        const Vector2 d = control - end;
        const double l2 = d.x * d.x + d.y * d.y;
        if (!(l2 > 0.0)) return end + d * 0.0;
        const double len = std::sqrt(l2);
        const double inv = 1.0 / len;
        return end + Vector2{d.x * inv, d.y * inv} * (len * (2.0 / 3.0));
    };
    h1 = twoThirdsToward(p0, p1);
    h2 = twoThirdsToward(p2, p1);
}

// The type both handles of a joint take: HANDLE_FIXED when the handle leaves the anchor in the
// direction the partner handle arrives from (unit vectors within 0.01), HANDLE_BROKEN otherwise.
// Swapping handle and partner gives the same type.
inline int16_t jointHandleType(const Vector2& handle, const Vector2& anchor,
                               const Vector2& partner) {
    const Vector2 d = (handle - anchor).normalized() - (anchor - partner).normalized();
    // A length that is no number or not positive counts as 0.
    const double d2 = d.x * d.x + d.y * d.y;
    return !(d2 > 0.0) || d2 < kSmoothJointSquare ? CurvePoint2::HANDLE_FIXED
                                                  : CurvePoint2::HANDLE_BROKEN;
}
