#pragma once

#include "core/vector2.h"

// Intersection of the segments a0-a1 and b0-b1: true with the meeting point in out. Parallel
// segments on different lines give false; collinear ones give true with b0 (b1 when it lies to
// the left of b0).
bool intersectSegments(const Vector2& a0, const Vector2& a1, const Vector2& b0, const Vector2& b1,
                       Vector2& out);
