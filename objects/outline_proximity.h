#pragma once

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "core/vector3.h"
#include "geometry/line2.h"
#include "geometry/vector3f.h"

// 2D helpers for offsetting a closed outline (vertex i joined to vertex (i + 1) mod n), and small
// 3D measures. They keep no state.

// The line of the edge ending at vertex i, stepping back past zero-length edges (at most n);
// when every edge has zero length, the last line tried. A default line for an empty outline.
Line2 previousEdgeLine(const DynArray<Vector2>& outline, int i);
// The line of the edge starting at vertex i, stepping forward past zero-length edges.
Line2 nextEdgeLine(const DynArray<Vector2>& outline, int i);

// Whether point lies closer than d to the edge from vertex i to vertex (i + 1) mod n. Edges with
// a squared length below 0.001 are never near anything; false for i outside the outline.
bool pointNearEdge(const DynArray<Vector2>& outline, int i, const Vector2& point, double d);
// The first edge near the point, into edge; false (edge untouched) when there is none.
bool findEdgeNearPoint(const Vector2& point, const DynArray<Vector2>& outline, double d, int& edge);
// The last point of the segment a-b (found by bisection to 0.001 of its length) still at least d
// from every edge. edge gets the index after the edge that stopped the walk, and is left as the
// caller set it when none did.
void clearancePointOnSegment(const DynArray<Vector2>& outline, const Vector2& a, const Vector2& b,
                             double d, Vector2& point, int& edge);

// True when x, y and z each differ by less than 1e-6.
bool vector3fNearlyEqual(const Vector3f& a, const Vector3f& b);
// Half the length of (b - a) x (c - a); 0 when that is not positive.
double triangleArea3D(const Vector3& a, const Vector3& b, const Vector3& c);
// Sum of the fan triangles from the first point; 0 for fewer than three points.
double fanArea3D(const DynArray<Vector3>& points);
