#pragma once

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/geo2_interface.h"

// Flattening of outlines into polygonal contours with a normal and a texture coordinate per point,
// adaptively under a distance tolerance or in a fixed number of steps per curve. Results: 0, or -1
// for a curve of an unknown type or with unusable coordinates (contours emitted before it stay in
// the store).
//
// The per-curve flatteners empty `points` and `normals` and then write one normal per point: Bezier
// curves unit normals, Linear curves the unnormalised perpendicular of each segment (or piece),
// both to the left of the direction of travel.

// Tolerances at or below this (or not a number) are raised to it, so refinement always ends.
inline constexpr double kMinFlattenTolerance = 1e-6;
// Step counts above this are lowered to it.
inline constexpr int kMaxFlattenSteps = 65536;
// A shape with a control point farther out than this on either axis (or not a number) is not
// flattened: squared distances of such points overflow, and the store would get infinities.
inline constexpr double kMaxFlattenCoordinate = 1e100;

// Linear to flattenLinear, Bezier to flattenBezier; Empty leaves both lists as they are.
int flatten(const Curve2& curve, double tolerance, DynArray<Vector2>& points,
            DynArray<Vector2>& normals);
// Linear to flattenLinearFixed with subdivision, Bezier to flattenBezierFixed; Empty leaves both
// lists as they are.
int flattenFixed(const Curve2& curve, int stepCount, DynArray<Vector2>& points,
                 DynArray<Vector2>& normals);
// Samples at the control points' parameters, refined wherever a sample lies farther than the
// tolerance from the chord of its neighbours.
int flattenBezier(const Curve2& curve, double tolerance, DynArray<Vector2>& points,
                  DynArray<Vector2>& normals);
// The polyline with every interior vertex twice, once with each segment's normal.
int flattenLinear(const Curve2& curve, DynArray<Vector2>& points, DynArray<Vector2>& normals);
// max(2, stepCount + 1) evenly spaced parameters.
int flattenBezierFixed(const Curve2& curve, int stepCount, DynArray<Vector2>& points,
                       DynArray<Vector2>& normals);
// With subdivide, every segment in stepCount equal pieces (a count below 1 counts as 1); without,
// flattenLinear.
int flattenLinearFixed(const Curve2& curve, int stepCount, DynArray<Vector2>& points,
                       DynArray<Vector2>& normals, bool subdivide);

// One shape into the store: the curve list in effect (derived curves allowed when useDerivedCurves
// is set) is flattened curve by curve and gathered into contours that end where the curves stop
// being attached. Joints turning by less than shadingAngle degrees share one point. Contours record
// shapeIndex + 1.
int flatten(CompositeCurve2& shape, bool useDerivedCurves, double tolerance, double shadingAngle,
            int shapeIndex, Geo2Interface* store);
// As the adaptive form with fixed-step curves; keepJointPoints keeps the first point of a smooth
// joint (and the last point of a smooth closing seam) with the neighbouring normal instead of
// dropping it.
int flattenFixed(CompositeCurve2& shape, bool useDerivedCurves, int stepCount, double shadingAngle,
                 bool keepJointPoints, int shapeIndex, Geo2Interface* store);

// A whole outline, given by its shapes and its `pointModification` and `mirror` options: derives
// the point-modified and mirrored curves where both the request and the option ask for them, then
// flattens the shapes in order. The first failing shape ends it.
int flattenOutline(DynArray<CompositeCurve2>& shapes, bool outlinePointModification,
                   bool outlineMirror, bool applyPointModification, bool applyMirror,
                   double tolerance, double shadingAngle, Geo2Interface* store);
int flattenOutlineFixed(DynArray<CompositeCurve2>& shapes, bool outlinePointModification,
                        bool outlineMirror, bool applyPointModification, bool applyMirror,
                        int stepCount, double shadingAngle, bool keepJointPoints,
                        Geo2Interface* store);
