#pragma once

#include "core/dyn_array.h"
#include "core/vector2.h"

// Offsetting of a closed outline (point i joined to point (i + 1) mod n) by a
// signed distance d to the right of the direction of travel: outward on a
// counter-clockwise loop (y up) for d > 0. Both give exactly one result point
// per input point, so successive offset copies can be stitched point by point;
// folded runs of points are collapsed onto one point, and an offset too large
// for the outline collapses it to its centroid. Both return 0.

// The variant for the bevelled sides and the head and tail caps.
int offsetOutline(const DynArray<Vector2>& outline, double d, DynArray<Vector2>& result);

// The variant for face preparation: a sharp corner is recognised on the side
// the offset moves to.
int offsetFaceOutline(const DynArray<Vector2>& outline, double d, DynArray<Vector2>& result);
