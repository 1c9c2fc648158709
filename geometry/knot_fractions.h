#pragma once

#include "core/dyn_array.h"
#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"

// The fractions of a shape's length (the cached lengths of its base curves) at which its knots
// lie, appended in path order: 0 at the start, then every polyline vertex and every Bezier curve's
// end. A shape of total length 0 gives 0 for every knot.
void knotFractions(const CompositeCurve2& shape, DynArray<double>& fractions);
// One curve's knots, offset being the length of the shape before it and total the shape's length.
void appendKnotFractions(const Curve2& curve, double offset, double total,
                         DynArray<double>& fractions);
