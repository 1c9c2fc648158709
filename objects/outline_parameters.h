#pragma once

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "core/vector3.h"

// Parallel arrays carried along a closed outline by the side and cap builders:
// length parameters, bisecting normals, and the cut of all of them to an
// angular sector about the outline's centre. Angles are bearings in degrees: 0
// along +y, 90 along +x.

// params gets each point's share of the outline's length (the closing edge
// counted when closed); the length goes to *totalOut when given. -1, with
// params left as cumulative lengths, when the length is 0 or less.
int outlineArcParameters(const DynArray<Vector2>& points, DynArray<double>& params, bool closed,
                         double* totalOut);

// One unit normal per point of a closed outline, bisecting its two edges on the
// right of travel (outward on a counter-clockwise loop); zero where the outline
// doubles back.
void outlineVertexNormals(const DynArray<Vector2>& points, DynArray<Vector2>& normals);

// Inserts into all five arrays one interpolated entry where the boundary ray at
// `angle` from centre crosses the outline (the first crossing found walking
// back from the end), unless the crossing lies within 0.001 of an edge's end.
// Returns 0.
int insertAngleCrossing(double angle, const Vector2& centre, DynArray<Vector2>& points,
                        DynArray<Vector2>& offsetPoints, DynArray<double>& params,
                        DynArray<Vector3>& normals, DynArray<Vector3>& tangents);

// Cuts the five arrays down to the run of the outline between the bearings
// startAngle and endAngle about the outline's bounds centre, in the outline's
// own direction, closing the run through the centre (or repeating its end
// entries when repeatedEnds). 0 when cut; -1 when the angles are equal (all
// arrays emptied), when no point lies on a boundary (arrays kept), or when the
// arrays differ in length (nothing changed).
int clipOutlineToSector(bool repeatedEnds, double startAngle, double endAngle,
                        DynArray<Vector2>& points, DynArray<Vector2>& offsetPoints,
                        DynArray<double>& params, DynArray<Vector3>& normals,
                        DynArray<Vector3>& tangents);
