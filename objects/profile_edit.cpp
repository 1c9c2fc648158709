/*
 * Implements picking, selecting and editing a profile's outline. Outline hit tests flatten the
 * curves through the profile's ports, walk the contours with ContourReader and turn each contour's
 * shape number, which counts from 1, into an index of the outline's shapes. Point tests and edits
 * work on the base curves directly. Selection is kept as flags on the shapes and points
 * themselves, so one call leaves its result there for the next. Shape and point pointers handed
 * out are addresses inside the outline's arrays, so they should not be kept across an edit that
 * adds or removes elements.
 */
#include "objects/profile.h"

#include <climits>
#include <cmath>

#include "core/vector3.h"
#include "core/vl_point.h"
#include "core/vl_rect.h"
#include "geometry/curve_split.h"
#include "scene/object.h"

namespace profile_edit_detail {

// Handles closer than this (squared) to their anchor yield to it in the point
// hit tests.
constexpr double kHandleOnAnchorSquared = 1e-5;

// Toward zero, with values beyond the int range (and NaN) kept inside it.
int32_t truncToInt(double v) {
    // NaN is the one value that differs from itself. Converting it, or a number outside the int
    // range, is undefined in C++, so these cases are answered before the cast: 3e9 gives
    // 2147483647, while -2.7 reaches the cast and gives -2.
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Each coordinate loses its fraction, so tests on such points are only accurate to a whole outline
// unit: (3.9, -3.9) becomes (3, -3).
vlPoint toIntPoint(const Vector2& p) {
    return vlPoint(truncToInt(p.x), truncToInt(p.y));
}

// The integer rectangle of a pick box in y-up coordinates.
vlRect pickRect(const Vector2& boxMin, const Vector2& boxMax) {
    // With y pointing up, the larger y is the top edge and goes second. A box from (1.5, 2.5) to
    // (6.2, 8.9) becomes 1, 8, 6, 2.
    return vlRect(truncToInt(boxMin.x), truncToInt(boxMax.y), truncToInt(boxMax.x),
                  truncToInt(boxMin.y));
}

bool segmentCrossesPickBox(const Vector2& a, const Vector2& b, const Vector2& boxMin,
                           const Vector2& boxMax) {
    // The corners go in the same left, top, right, bottom order as in pickRect, but unrounded, so
    // this test is finer than the integer one.
    return segmentCrossesBox(a.x, a.y, b.x, b.y, boxMin.x, boxMax.y, boxMax.x, boxMin.y);
}

bool inBox(const CurvePoint2& p, const Vector2& boxMin, const Vector2& boxMax) {
    // Points on the edge count as inside. The corners must be ordered: if boxMin exceeds boxMax on
    // either axis, no point matches.
    return boxMin.x <= p.x && p.x <= boxMax.x && boxMin.y <= p.y && p.y <= boxMax.y;
}

double squaredDistance(const CurvePoint2& a, const CurvePoint2& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Point 2 of a four-point Bezier curve lying on point 3: it never counts as
// picked.
bool isHandleOnEndAnchor(const Curve2& c, int k) {
    // The limit applies to the squared distance: a handle 0.003 from its anchor gives 0.000009 and
    // is ignored, one 0.004 away gives 0.000016 and can still be picked.
    return c.type == Curve2::Bezier && c.pointCount() == 4 && k == 2 &&
           squaredDistance(c.points[2], c.points[3]) < kHandleOnAnchorSquared;
}

// One contour of a flattened outline read into its vertices; the index lists
// are sized per contour, so no contour is cut short.
struct ContourReader {
    // Held by reference, so the geometry must outlive the reader and stay unchanged while contours
    // are being read.
    const ProfileGeometry& geometry;
    DynArray<int32_t> indices{0, 64};
    DynArray<Vector2> vertices{0, 64};
    int shapeNumber = 0;

    explicit ContourReader(const ProfileGeometry& g) : geometry(g) {}

    // Replaces the contents of the previous contour. The vertices are copies of the coordinates
    // and last until the next read; shapeNumber stays 0 if getContour does not set it.
    void read(int i) {
        int type = 0;
        shapeNumber = 0;
        indices.setCount(0);
        geometry.getContour(i, type, shapeNumber, &indices, nullptr, nullptr);
        vertices.setCount(indices.count());
        for (int k = 0; k < indices.count(); ++k)
            vertices[k] = *geometry.point(indices[k]);
    }

    // Segment s of the walk that starts with the closing segment: q(n-1)->q0,
    // q0->q1, ...
    int segmentCount() const { return vertices.count(); }
    // With four vertices the segments run 3-0, 0-1, 1-2, 2-3. Needs at least one vertex; loops
    // bounded by segmentCount do not call it for an empty contour.
    Vector2 segmentStart(int s) const {
        return s == 0 ? vertices[vertices.count() - 1] : vertices[s - 1];
    }
    Vector2 segmentEnd(int s) const { return vertices[s]; }
};

// Length bookkeeping of the fraction of the hit tests: lengths restart at every
// shape until something is hit; after that only the hit shape's further
// contours add to the total.
struct FractionTracker {
    int currentShape = 0;  // shape number; 0 before the first contour
    bool started = false;
    // Set by the hit tests themselves; from then on startContour no longer resets the lengths.
    bool hit = false;
    // Once false it stays false, so lengths of shapes after the hit one cannot leak into the
    // total.
    bool totalGrows = true;
    double total = 0.0;
    // Length walked up to the hit; the callers add to it and stop when hit is set.
    double running = 0.0;

    // Must be called before the lengths of a contour are added. Contours of the same shape in a
    // row share one total, so a shape with an outer contour of 30 and a hole of 10 is measured as
    // 40.
    void startContour(int shapeNumber) {
        if (!started || shapeNumber != currentShape) {
            if (!hit) {
                currentShape = shapeNumber;
                total = 0.0;
                running = 0.0;
            } else {
                totalGrows = false;
            }
            started = true;
        }
    }
    void addToTotal(double length) {
        if (totalGrows) total += length;
    }
    // A hit after 15 units of a shape 40 units long gives 0.375. A shape without length gives 0
    // instead of dividing by zero, and -1 is kept for no hit.
    double fraction() const {
        if (!hit) return -1.0;
        return total > 0.0 ? running / total : 0.0;
    }
};

bool isCustom(const CompositeCurve2& shape) {
    return shape.shapeType == ShapePreset::CUSTOM;
}

// The anchor a picked point belongs to: itself, the other point of a two-point
// curve, or the anchor next to a handle of a cubic. Null when that index lies
// outside the curve.
CurvePoint2* anchorOf(Curve2& c, int k) {
    // In a cubic, points 0, 3, 6 are the anchors, so handle 1 leads to 0 and handle 2 to 3. The
    // range check at the end covers incomplete curves: a lone handle at index 0 would ask for
    // point 1 and gets null.
    CurvePoint2& p = c.points[k];
    if (p.isAnchor()) return &p;
    int a = 0;
    if (c.pointCount() == 2) {
        a = 1 - k;
    } else {
        a = k % 3 == 1 ? k - 1 : k + 1;
    }
    return a >= 0 && a < c.pointCount() ? &c.points[a] : nullptr;
}

// The coincident anchor of the neighbouring curve (wrapping around the list) at
// a curve end.
CurvePoint2* twinOf(DynArray<Curve2>& curves, int ci, const CurvePoint2* anchor) {
    // The list is treated as a ring, so the start of curve 0 is compared with the end of the last
    // curve. On an open shape those two normally lie apart and the coordinate test rejects them. A
    // single closed curve is its own neighbour, and its two ends are twins.
    Curve2& c = curves[ci];
    const int n = curves.count();
    CurvePoint2* candidate = nullptr;
    if (c.pointCount() > 0 && anchor == &c.points[0]) {
        Curve2& prev = curves[ci > 0 ? ci - 1 : n - 1];
        if (prev.pointCount() > 0) candidate = prev.lastPoint();
    } else if (c.pointCount() > 0 && anchor == c.lastPoint()) {
        Curve2& next = curves[ci + 1 < n ? ci + 1 : 0];
        if (next.pointCount() > 0) candidate = &next.points[0];
    }
    if (candidate == nullptr || candidate == anchor || !candidate->isAnchor()) return nullptr;
    // Joined ends must hold exactly equal coordinates; there is no tolerance, so an edit that
    // moves one of them has to move the other alike.
    if (candidate->x != anchor->x || candidate->y != anchor->y) return nullptr;
    return candidate;
}

// Calls that pass nullptr as the value must spell out T, because nullptr gives the compiler no
// type to deduce.
template <typename T>
void setIfGiven(T** out, T* value) {
    if (out != nullptr) *out = value;
}

}  // namespace profile_edit_detail

bool Profile::selectShapes(DynArray<CurvePoint2*>* points, bool onlySelected) {
    InputProfile2* o = outline();
    if (o == nullptr) return false;
    bool any = false;
    for (CompositeCurve2& shape : o->shapes) {
        if (onlySelected && !shape.selected) continue;
        shape.selected = 1;
        // Preset shapes are selected as a whole, so only their shape flag changes and no point of
        // theirs enters the list.
        if (profile_edit_detail::isCustom(shape)) shape.selectAllPoints(points, true);
        any = true;
    }
    return any;
}

// Looks at the shape flags only; a selected point inside an unselected shape does not count.
bool Profile::hasSelectedShape() {
    InputProfile2* o = outline();
    if (o == nullptr) return false;
    for (const CompositeCurve2& shape : o->shapes) {
        if (shape.selected) return true;
    }
    return false;
}

bool Profile::isFullySelected() {
    InputProfile2* o = outline();
    if (o == nullptr) return true;
    for (const CompositeCurve2& shape : o->shapes) {
        if (!shape.selected) return false;
        // A preset shape is judged by its own flag alone, matching selectShapes, which leaves the
        // points of presets untouched.
        if (!profile_edit_detail::isCustom(shape)) continue;
        for (const Curve2& c : shape.baseCurves) {
            for (const CurvePoint2& p : c.points) {
                if (!p.selected) return false;
            }
        }
    }
    return true;
}

// The pointer is compared by address and not read, so it may be asked about a shape that has since
// been removed. A shape now stored at the same address would match as well.
bool Profile::ownsShape(const CompositeCurve2* shape) {
    InputProfile2* o = outline();
    if (o == nullptr || shape == nullptr) return false;
    for (const CompositeCurve2& s : o->shapes) {
        if (&s == shape) return true;
    }
    return false;
}

bool Profile::collectSelection(DynArray<CurvePoint2*>& anchors, DynArray<CurvePoint2*>& points,
                               DynArray<CompositeCurve2*>& shapes) {
    InputProfile2* o = outline();
    if (o == nullptr) return false;
    bool any = false;
    for (CompositeCurve2& shape : o->shapes) {
        if (shape.selected) {
            shapes.append(&shape);
            any = true;
        }
        // The helper reports nothing this method uses, so growth of the two lists shows whether
        // the shape contributed points. Entries the caller already had in the lists do not count.
        const int before = anchors.count() + points.count();
        collectSelectedPoints(shape, anchors, points);
        if (anchors.count() + points.count() > before) any = true;
    }
    return any;
}

// Casts a ray from p along +x and counts, per shape, how often the flattened contours cross it. An
// odd count means p is inside, and among the enclosing shapes the one with the nearest crossing
// wins.
CompositeCurve2* Profile::shapeEnclosing(const Vector2& p, double* distance) {
    using namespace profile_edit_detail;
    if (distance != nullptr) *distance = -1.0;
    InputProfile2* o = outline();
    ProfileGeometry* g = flattenedProfile(kProfilePreview2D);
    if (o == nullptr || g == nullptr || o->shapes.isEmpty()) return nullptr;
    const int shapeCount = o->shapes.count();
    DynArray<int> crossings(shapeCount, 10);
    DynArray<double> nearest(shapeCount, 10);
    crossings.setCount(shapeCount);
    nearest.setCount(shapeCount);
    for (int i = 0; i < shapeCount; ++i) {
        crossings[i] = 0;
        nearest[i] = -1.0;
    }
    // The ray is finite: crossings more than 1000000 units to the right of p are not found.
    const Vector2 rayEnd{p.x + 1000000.0, p.y};
    ContourReader reader(*g);
    for (int ci = 0; ci < g->numContours(); ++ci) {
        reader.read(ci);
        // Contour numbers outside the list are charged to the first or last shape, which keeps the
        // array indices valid. The early return for an outline without shapes makes sure there is
        // at least one.
        int si = reader.shapeNumber - 1;
        if (si >= shapeCount) si = shapeCount - 1;
        if (si < 0) si = 0;
        for (int s = 0; s < reader.segmentCount(); ++s) {
            const Vector2 a = reader.segmentStart(s);
            const Vector2 b = reader.segmentEnd(s);
            // Cheap test that drops segments lying wholly above or below the ray before the
            // intersection is computed.
            const bool spans = (a.y <= p.y && p.y <= b.y) || (b.y <= p.y && p.y <= a.y);
            if (!spans) continue;
            Vector2 hitPoint;
            if (!intersectSegments(a, b, p, rayEnd, hitPoint)) continue;
            // All contours of a shape share one counter, so a point in the hole of a ring crosses
            // the inner and the outer contour, gets 2 and counts as outside.
            ++crossings[si];
            const double d = distance2D(p, hitPoint);
            if (nearest[si] < 0.0 || d < nearest[si]) nearest[si] = d;
        }
    }
    int best = -1;
    for (int i = 0; i < shapeCount; ++i) {
        // If an inner shape is crossed at distance 3 and the one around it at 12, both counts are
        // odd and the inner one is returned. On equal distances the earlier shape stays.
        if (nearest[i] < 0.0 || crossings[i] % 2 == 0) continue;
        if (best < 0 || nearest[i] < nearest[best]) best = i;
    }
    if (best < 0) return nullptr;
    if (distance != nullptr) *distance = nearest[best];
    return &o->shapes[best];
}

// Walks every contour even after a hit, and with firstOnly too, because the fraction needs the
// full length of the hit shape, including its later contours.
bool Profile::pickShapes(bool includePresets, const Vector2& boxMin, const Vector2& boxMax,
                         DynArray<CompositeCurve2*>& shapes, DynArray<int>& indices,
                         double* fraction, bool firstOnly) {
    using namespace profile_edit_detail;
    FractionTracker track;
    InputProfile2* o = outline();
    ProfileGeometry* g = flattenedProfile(kProfilePreview2D);
    if (o != nullptr && g != nullptr) {
        const vlRect rect = pickRect(boxMin, boxMax);
        bool taken = false;
        ContourReader reader(*g);
        for (int ci = 0; ci < g->numContours(); ++ci) {
            reader.read(ci);
            const int si = reader.shapeNumber - 1;
            if (si < 0 || si >= o->shapes.count()) continue;
            track.startContour(reader.shapeNumber);
            CompositeCurve2& shape = o->shapes[si];
            for (int s = 0; s < reader.segmentCount(); ++s) {
                const Vector2 a = reader.segmentStart(s);
                const Vector2 b = reader.segmentEnd(s);
                const double length = distance2D(a, b);
                track.addToTotal(length);
                // The segment is added before it is tested, so the fraction counts the hit segment
                // in full. The walk begins with the closing segment, whose length is therefore
                // part of it, for open shapes too.
                if (!track.hit) track.running += length;
                // The walk compares the flattened points in single precision.
                const Vector2 af{static_cast<float>(a.x), static_cast<float>(a.y)};
                const Vector2 bf{static_cast<float>(b.x), static_cast<float>(b.y)};
                if (!segmentCrossesPickBox(af, bf, boxMin, boxMax)) continue;
                if (!includePresets && !isCustom(shape)) continue;
                bool listed = false;
                // Checks the caller's list as well: a shape whose index was already in indices on
                // entry is neither added again nor reported as a hit.
                for (int k : indices) {
                    if (k == si) listed = true;
                }
                if (listed || (firstOnly && taken)) continue;
                if (s == 0 && !shape.isClosed()) {
                    // The closing edge of an open shape is not drawn: it counts only
                    // where it stands for an end anchor inside the box.
                    const CurvePoint2* first = shape.firstAnchor();
                    const CurvePoint2* last = shape.lastAnchor();
                    if (first != nullptr && last != nullptr) {
                        const bool endInside = rect.containsPoint(toIntPoint(first->position())) ||
                                               rect.containsPoint(toIntPoint(last->position()));
                        // The closing edge is dropped only when neither end anchor is in the box
                        // and the straight line between the two crosses it. If an end anchor is
                        // missing, the edge counts like any other segment.
                        if (!endInside && segmentCrossesPickBox(first->position(), last->position(),
                                                                boxMin, boxMax))
                            continue;
                    }
                }
                shapes.append(&shape);
                indices.append(si);
                taken = true;
                track.hit = true;
            }
        }
    }
    if (fraction != nullptr) *fraction = track.fraction();
    return track.hit;
}

bool Profile::pickShape(bool includePresets, const Vector2& boxMin, const Vector2& boxMax,
                        CompositeCurve2** shape, int* index, double* fraction) {
    DynArray<CompositeCurve2*> shapes(0, 2);
    DynArray<int> indices(0, 2);
    // The lists start empty and firstOnly is set, so they hold at most one shape, and a true
    // answer guarantees that entry 0 exists.
    const bool hit = pickShapes(includePresets, boxMin, boxMax, shapes, indices, fraction, true);
    if (index != nullptr) *index = hit ? indices[0] : -1;
    if (hit && shape != nullptr) *shape = shapes[0];
    return hit;
}

bool Profile::pickOutlineFraction(bool includePresets, const Vector2& p, double tolerance,
                                  CompositeCurve2** shape, int* index, double* fraction) {
    using namespace profile_edit_detail;
    if (index != nullptr) *index = -1;
    FractionTracker track;
    InputProfile2* o = outline();
    ProfileGeometry* g =
        o != nullptr ? flattened(true, false, false, 0.1, hardShadingAngleDefault()) : nullptr;
    if (g != nullptr) {
        ContourReader reader(*g);
        for (int ci = 0; ci < g->numContours(); ++ci) {
            reader.read(ci);
            const int si = reader.shapeNumber - 1;
            if (si < 0 || si >= o->shapes.count()) continue;
            track.startContour(reader.shapeNumber);
            const bool qualifies = includePresets || isCustom(o->shapes[si]);
            // Open-polyline segments only: the closing edge is not part of the drawn
            // outline.
            for (int k = 0; k + 1 < reader.vertices.count(); ++k) {
                const Vector2 a = reader.vertices[k];
                const Vector2 b = reader.vertices[k + 1];
                const double length = distance2D(a, b);
                track.addToTotal(length);
                // After the hit the loop goes on only to complete the total length of the shape.
                // The hit is the first segment in walking order that is near enough, not
                // necessarily the nearest one.
                if (track.hit) continue;
                Vector2 nearestPoint;
                const double d = distanceToSegment2D(p, a, b, &nearestPoint);
                if (qualifies && d <= tolerance) {
                    track.hit = true;
                    // Only the part of the segment up to the point nearest p is added. Ten units
                    // of earlier segments and 4 into the hit one, on an outline of 40, give 14 /
                    // 40 = 0.35.
                    track.running += distance2D(a, nearestPoint);
                    setIfGiven(shape, &o->shapes[si]);
                    if (index != nullptr) *index = si;
                } else {
                    track.running += length;
                }
            }
        }
    }
    if (fraction != nullptr) *fraction = track.fraction();
    return track.hit;
}

bool Profile::pickPointOrHandle(bool includePresets, bool anchorsOnly, const Vector2& boxMin,
                                const Vector2& boxMax, double margin, CurvePoint2** hit,
                                CurvePoint2** anchor, CurvePoint2** twin, CurvePoint2** before,
                                CurvePoint2** after, CompositeCurve2** shape, bool skipSelected) {
    using namespace profile_edit_detail;
    // All outputs are cleared before the first return, so a caller does not read pointers left
    // from an earlier pick.
    setIfGiven<CurvePoint2>(hit, nullptr);
    setIfGiven<CurvePoint2>(anchor, nullptr);
    setIfGiven<CurvePoint2>(twin, nullptr);
    setIfGiven<CurvePoint2>(before, nullptr);
    setIfGiven<CurvePoint2>(after, nullptr);
    setIfGiven<CompositeCurve2>(shape, nullptr);
    InputProfile2* o = outline();
    if (o == nullptr) return false;
    // Selected shapes first, so their points win over points of shapes lying
    // underneath.
    for (int pass = 0; pass < 2; ++pass) {
        const bool wantSelected = pass == 0;
        for (CompositeCurve2& s : o->shapes) {
            if ((s.selected != 0) != wantSelected) continue;
            if (!includePresets && !isCustom(s)) continue;
            for (int ci = 0; ci < s.baseCurves.count(); ++ci) {
                Curve2& c = s.baseCurves[ci];
                for (int k = 0; k < c.pointCount(); ++k) {
                    CurvePoint2& p = c.points[k];
                    if (anchorsOnly && !p.isAnchor()) continue;
                    // Lets repeated picks reach an unselected point lying under a selected one.
                    if (skipSelected && p.selected) continue;
                    if (!inBox(p, boxMin, boxMax)) continue;
                    // Passing over the handle lets the loop go on to point 3, the anchor in the
                    // same place.
                    if (isHandleOnEndAnchor(c, k)) continue;
                    if (c.type == Curve2::Bezier && c.pointCount() == 2 && !p.isAnchor() &&
                        squaredDistance(c.points[0], c.points[1]) < kHandleOnAnchorSquared)
                        continue;
                    CurvePoint2* a = anchorOf(c, k);
                    CurvePoint2* t = a != nullptr ? twinOf(s.baseCurves, ci, a) : nullptr;
                    setIfGiven(shape, &s);
                    setIfGiven(hit, &p);
                    setIfGiven(anchor, a);
                    setIfGiven(twin, t);
                    // The pick still succeeds here, but before and after stay null for a ROUND2
                    // anchor or when no anchor was found.
                    if (a == nullptr || a->pCornerType == CurvePoint2::ROUND2) return true;
                    setIfGiven(before, o->handleBefore(a, t));
                    setIfGiven(after, o->handleAfter(a, t));
                    return true;
                }
            }
        }
    }
    // A box from (10, 10) to (12, 12) with margin 3 becomes (7, 7) to (15, 15). Only this outline
    // test is widened; points must lie in the box as given.
    const Vector2 wideMin{boxMin.x - margin, boxMin.y - margin};
    const Vector2 wideMax{boxMax.x + margin, boxMax.y + margin};
    CompositeCurve2* picked = nullptr;
    // Since hit stays null on this path, callers can tell an outline pick from a point pick
    // although both answer true. The anchorsOnly and skipSelected filters have no effect here.
    if (!pickShape(includePresets, wideMin, wideMax, &picked, nullptr, nullptr)) return false;
    setIfGiven(shape, picked);
    return true;
}

bool Profile::insertPointAt(const Vector2& p, const Vector2& boxMin, const Vector2& boxMax,
                            bool exact, bool secondPart, CurvePoint2** newPoint, bool broken) {
    using namespace profile_edit_detail;
    setIfGiven<CurvePoint2>(newPoint, nullptr);
    InputProfile2* o = outline();
    ProfileGeometry* g = flattenedProfile(kProfilePreview2D);
    if (o == nullptr || g == nullptr) return false;
    const vlRect rect = pickRect(boxMin, boxMax);
    int target = -1;
    ContourReader reader(*g);
    for (int ci = 0; ci < g->numContours() && target < 0; ++ci) {
        reader.read(ci);
        for (int s = 0; s < reader.segmentCount(); ++s) {
            // Works in whole units on both sides, and includes the closing segment of each
            // contour.
            if (!rect.intersectsSegment(toIntPoint(reader.segmentStart(s)),
                                        toIntPoint(reader.segmentEnd(s))))
                continue;
            const int si = reader.shapeNumber - 1;
            if (si >= 0 && si < o->shapes.count()) target = si;
            // Only the first crossing segment of a contour matters. If its shape number matches no
            // shape, the outer loop moves on to the next contour.
            break;
        }
    }
    if (target < 0) return false;
    // The selection moves to the hit shape before the insertion is tried, so it has changed even
    // when the method then returns false.
    for (CompositeCurve2& s : o->shapes)
        s.deselectAll();
    CompositeCurve2& shape = o->shapes[target];
    shape.selected = 1;
    CurvePoint2* inserted = nullptr;
    const bool done = shape.insertPointAt(p, boxMin, boxMax, exact, secondPart, &inserted, broken);
    if (!done || inserted == nullptr) return false;
    setIfGiven(newPoint, inserted);
    updateAutoHandles();
    return true;
}

// Works in stages: apply the box to the flags, prune the caller's list, fall back to picking a
// whole shape if no point is selected, then bring handles in line with anchors and list the
// selected points. The order matters because each stage reads the flags left by the one before.
int Profile::selectPointsInBox(DynArray<Profile*>& profiles, DynArray<CurvePoint2*>& points,
                               const Vector2& boxMin, const Vector2& boxMax, bool select,
                               bool toggle) {
    using namespace profile_edit_detail;
    InputProfile2* o = outline();
    if (o == nullptr) return -1;
    bool changed = false;
    CurvePoint2* firstSelected = nullptr;
    for (CompositeCurve2& s : o->shapes) {
        // Without toggle the old selection is wiped first. This marks the outline changed even if
        // the box then catches nothing, so the notice is still sent.
        if (!toggle) {
            s.selected = 0;
            changed = true;
        }
        if (!isCustom(s)) continue;
        if (!toggle) {
            for (Curve2& c : s.baseCurves)
                c.deselectAllPoints();
        }
        for (Curve2& c : s.baseCurves) {
            for (int k = 0; k < c.pointCount(); ++k) {
                CurvePoint2& p = c.points[k];
                if (inBox(p, boxMin, boxMax) && !isHandleOnEndAnchor(c, k)) {
                    s.selected = 1;
                    changed = true;
                    if (p.isAnchor()) {
                        // Toggle flips each anchor by its own state; otherwise all anchors in the
                        // box get the same value. A handle in the box selects its shape but does
                        // not change its own flag.
                        const uint8_t value = toggle ? (p.selected ? 0 : 1) : (select ? 1 : 0);
                        p.selected = value;
                        // A cubic's anchor carries its handles along.
                        if (c.type == Curve2::Bezier && k % 3 == 0) {
                            // For anchor 3 of a four-point cubic, handle 2 takes the value and
                            // index 4 is out of range. A handle on the neighbouring curve is dealt
                            // with further down.
                            if (k - 1 >= 0) c.points[k - 1].selected = value;
                            if (k + 1 < c.pointCount()) c.points[k + 1].selected = value;
                        }
                    }
                }
                if (firstSelected == nullptr && p.selected) {
                    firstSelected = &p;
                    points.append(&p);
                }
            }
        }
    }
    // Forget entries that lost their selection.
    int kept = 0;
    // Compacts the list in place and keeps its order: of five entries with the second and fourth
    // deselected, the first, third and fifth remain. Every non-null entry is read, so it must
    // still point to a live point.
    for (int i = 0; i < points.count(); ++i) {
        if (points[i] != nullptr && points[i]->selected) points[kept++] = points[i];
    }
    points.setCount(kept);

    bool anySelected = false;
    for (CompositeCurve2& s : o->shapes) {
        for (Curve2& c : s.baseCurves) {
            for (CurvePoint2& p : c.points) {
                if (p.selected) anySelected = true;
            }
        }
    }
    if (!anySelected) {
        int index = -1;
        CompositeCurve2* picked = nullptr;
        // With no point selected, the click is taken as meant for a shape. The shape's index is
        // returned and the profile listed, but no points are added.
        if (pickShape(true, boxMin, boxMax, &picked, &index, nullptr)) {
            for (CompositeCurve2& s : o->shapes)
                s.deselectAll();
            picked->selected = 1;
            updateAutoHandles();
            profiles.append(this);
            return index;
        }
        if (changed) updateAutoHandles();
        return -1;
    }

    // Handles follow their anchors.
    for (CompositeCurve2& s : o->shapes) {
        for (Curve2& c : s.baseCurves) {
            for (CurvePoint2& a : c.points) {
                if (!a.isAnchor()) continue;
                CurvePoint2* t = o->joinedEndPoint(&a);
                CurvePoint2* hb = o->handleBefore(&a, t);
                CurvePoint2* ha = o->handleAfter(&a, t);
                const bool handleSelected =
                    (hb != nullptr && hb->selected) || (ha != nullptr && ha->selected);
                // One selected handle selects its anchor and the handle on the other side, even
                // across a joint between two curves. Either handle can be missing, hence the null
                // checks. A selected anchor without selected handles is left as it is.
                if (handleSelected) {
                    a.selected = 1;
                    if (hb != nullptr) hb->selected = 1;
                    if (ha != nullptr) ha->selected = 1;
                } else if (!a.selected) {
                    if (hb != nullptr) hb->selected = 0;
                    if (ha != nullptr) ha->selected = 0;
                }
            }
        }
    }

    int result = -1;
    for (int si = 0; si < o->shapes.count(); ++si) {
        for (Curve2& c : o->shapes[si].baseCurves) {
            for (CurvePoint2& p : c.points) {
                if (!p.selected) continue;
                // The profile is appended once, at the first selected point, however many shapes
                // hold selected points.
                if (result < 0) {
                    result = si;
                    profiles.append(this);
                }
                // The first selected point was already appended in the box loop, so it is passed
                // over here.
                if (&p != firstSelected) points.append(&p);
            }
        }
    }
    if (changed) updateAutoHandles();
    return result;
}

bool Profile::penAddPoint(const Vector2& p, bool joinStart, bool constrain, Vector3* constrained) {
    InputProfile2* o = outline();
    if (o == nullptr) return false;
    const bool bezier = o->autoHandle != 0;
    // An empty outline has no earlier anchor to measure a direction from, so constrain has no
    // effect and the output for the constrained position is not written.
    if (o->shapes.isEmpty()) {
        CompositeCurve2 fresh;
        fresh.addPoint(p, false, bezier);
        o->shapes.append(fresh);
        return true;
    }
    CompositeCurve2* target = o->firstSelectedShape();
    if (target == nullptr) return false;
    target->updateLinks();
    if (target->isClosed()) return false;
    Vector2 q = p;
    if (constrain && !target->baseCurves.isEmpty()) {
        Curve2& last = target->baseCurves[target->baseCurves.count() - 1];
        const CurvePoint2* a = last.pointCount() > 0 ? last.lastAnchor() : nullptr;
        if (a != nullptr) {
            const Vector2 d = p - a->position();
            const double len = d.length();
            // Steps of 0.01 or less have no dependable direction; this also keeps the division by
            // len away from zero.
            if (len > 0.01) {
                const Vector2 unit = d * (1.0 / len);
                // Both vectors have length 1, so their dot product is the cosine of the angle
                // between them, and exceeding about 0.924 means less than 22.5 degrees apart.
                const double limit = std::cos(0.39269908755);
                // The nearest of the eight compass directions, within 22.5 degrees.
                for (int k = 0; k <= 8; ++k) {
                    const double angle = k * 0.78539816339744830962;
                    const Vector2 u{std::cos(angle), std::sin(angle)};
                    if (Vector2::dot(u, unit) > limit) {
                        // The direction snaps but the length is kept: a step of (10, 1) is about
                        // 10.05 long and becomes (10.05, 0). A step exactly halfway between two
                        // directions may match neither and then stays unsnapped.
                        q = a->position() + u * len;
                        if (constrained != nullptr) *constrained = Vector3{q.x, q.y, 0.0};
                        break;
                    }
                }
            }
        }
    }
    target->addPoint(q, joinStart, bezier);
    return true;
}

void Profile::setAutoHandle(bool on) {
    InputProfile2* o = outline();
    if (o == nullptr) return;
    o->autoHandle = on ? 1 : 0;
    // The conversion runs when the setting is switched off as well, and switching it back does not
    // restore Linear curves.
    for (CompositeCurve2& s : o->shapes)
        s.convertToBezier();
}

void Profile::removeDegenerateEndCurves() {
    InputProfile2* o = outline();
    if (o == nullptr) return;
    bool changed = false;
    for (CompositeCurve2& s : o->shapes) {
        if (s.removeDegenerateEndCurves()) changed = true;
    }
    if (changed) updateAutoHandles();
}

void Profile::splitAtBreaks() {
    InputProfile2* o = outline();
    if (o == nullptr) return;
    bool changed = false;
    // The count is taken before anything is appended. Pieces split off are followed through
    // current by the inner loop, so the outer loop need not visit them.
    const int n = o->shapes.count();
    for (int i = 0; i < n; ++i) {
        int current = i;
        // Every split leaves fewer curves behind, so this ends.
        for (;;) {
            CompositeCurve2 rest;
            // Shapes are looked up by index each time, because appending can move the array and
            // leave a reference dangling. A single shape with two breaks ends up as shapes 0, 1
            // and 2.
            if (!o->shapes[current].splitAtBreak(&rest)) break;
            const int added = o->shapes.append(rest);
            o->shapes[current].updateLinks();
            o->shapes[added].updateLinks();
            current = added;
            changed = true;
        }
    }
    if (changed) updateAutoHandles();
}

bool Profile::deleteSelectedPoints(const Vector2* position, bool rejoin) {
    InputProfile2* o = outline();
    if (o == nullptr) return false;
    bool any = false;
    for (CompositeCurve2& s : o->shapes) {
        if (s.deleteSelectedPoints(position, rejoin, false)) {
            s.chainCurves();
            s.updateLinks();
            any = true;
        }
    }
    // Runs backwards so that a removal does not shift shapes still to be checked. Shapes that were
    // empty beforehand go too, even when no point was targeted.
    for (int i = o->shapes.count() - 1; i >= 0; --i) {
        if (o->shapes[i].baseCurves.isEmpty()) o->shapes.removeAt(i);
    }
    if (any) {
        // Splitting sends the notice only if it cut something, so the call after it covers
        // deletions that left no break.
        splitAtBreaks();
        updateAutoHandles();
    }
    return any;
}

bool Profile::removeShape(const CompositeCurve2* shape) {
    InputProfile2* o = outline();
    if (o == nullptr || shape == nullptr) return false;
    for (int i = 0; i < o->shapes.count(); ++i) {
        if (&o->shapes[i] == shape) {
            // Returns at once, since the removal changes the indices the loop relies on. The
            // caller's pointer no longer refers to the removed shape and must not be used
            // afterwards.
            o->shapes.removeAt(i);
            return true;
        }
    }
    return false;
}
