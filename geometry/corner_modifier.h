#pragma once

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"

// The two derived forms of a shape that flattening can use instead of its base curves: the
// point-modified curves, with bevelled or rounded joints wherever a joint's anchor carries a corner
// type and a positive radius, and the mirrored curves, the shape and its mirror image about x = 0
// joined into one loop. The base curves are never changed.

// The point where the curve, followed from its start (fromStart) or its end, first leaves the
// circle of the given radius around center. The far end when the whole curve lies inside the
// circle; center itself when no sample lies outside, the curve cannot be sampled or it has no
// points.
Vector2 pointAtRadius(const Curve2& curve, const Vector2& center, double radius, bool fromStart);

// Rebuilds the shape's point-modified curves; false (and the list left empty) when the shape's
// pointModification is clear.
bool applyPointModification(CompositeCurve2& shape);
// Sets the shape's mirror flag and rebuilds its mirrored curves from the point-modified curves
// (usePointModified) or the base curves.
void applyMirror(CompositeCurve2& shape, bool usePointModified);

// The same over every shape of an outline, when the outline's option is set. True when any shape
// derived its point-modified curves.
bool applyPointModification(DynArray<CompositeCurve2>& shapes, bool outlinePointModification);
void applyMirror(DynArray<CompositeCurve2>& shapes, bool outlineMirror, bool usePointModified);
