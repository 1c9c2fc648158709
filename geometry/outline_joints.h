#pragma once

#include <cstdint>

#include "core/vector2.h"

// What normalising an outline (InputProfile2::normalizeCurves) makes of one quadratic piece and of
// one joint, for readers that build their curves in that form directly.

// The two handles of the cubic a quadratic Bezier piece (p0, control p1, p2) is raised to: each
// two thirds of the way from its end towards the control point, along the unit vector and by the
// length Vector2::normalized and length give (an end at the control point stays where it is).
void raiseQuadratic(const Vector2& p0, const Vector2& p1, const Vector2& p2, Vector2& h1,
                    Vector2& h2);

// The type both handles of a joint take: HANDLE_FIXED when the handle leaves the anchor in the
// direction the partner handle arrives from (unit vectors within 0.01), HANDLE_BROKEN otherwise.
// Swapping handle and partner gives the same type.
int16_t jointHandleType(const Vector2& handle, const Vector2& anchor, const Vector2& partner);
