#pragma once

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/curve_point2.h"

// Curve splitting and the point gathering of the point tools. A split writes two new curves (the
// halves, each with its cached length) and leaves the source unchanged; the halves keep the
// source's outer links and are attached to each other. The handles made at the split point are
// HANDLE_BROKEN for a broken split, else HANDLE_FIXED.

// A handle whose squared distance to its anchor is below this counts as lying on it.
inline constexpr double kCollapsedHandleSquared = 0.01;
// Points at most this far from their successor are dropped by removeShortSegments.
inline constexpr double kShortSegment = 0.1;
// Steps per curve of the sampling behind splitNearPoint.
inline constexpr int kSplitPickSteps = 25;

// Linear: t is a fraction of the polyline's length (t >= 0). Bezier (3 or 4 points): t in 0..1 is
// the curve parameter; with exact the halves trace the curve, without it they keep the source's
// outer handles. False for other curves and parameters.
bool splitAt(const Curve2& curve, double t, bool exact, Curve2& first, Curve2& second, bool broken);
// A Linear curve at one of its inner points.
bool splitAtIndex(const Curve2& curve, int index, Curve2& first, Curve2& second);
// Splits where the curve passes nearest to point, within half the width of the pick rectangle.
bool splitNearPoint(const Curve2& curve, const Vector2& point, const Vector2& pickMin,
                    const Vector2& pickMax, bool exact, Curve2& first, Curve2& second, bool broken);
// Drops points lying within kShortSegment of their successor; a curve left without geometry
// becomes Empty. removed gets the number of points dropped; the storage shrinks to the rest.
void removeShortSegments(Curve2& curve, int& removed);

// Gathers the shape's selected anchors (all points of a selected preset) with the coincident ends
// of neighbouring curves into anchors, and those plus their handles into points, each pointer
// once. True when some point of the shape was considered.
bool collectSelectedPoints(CompositeCurve2& shape, DynArray<CurvePoint2*>& anchors,
                           DynArray<CurvePoint2*>& points);
// Removes from list every entry pointing at one of the shape's base points.
void removeOwnPoints(const CompositeCurve2& shape, DynArray<CurvePoint2*>& list);
