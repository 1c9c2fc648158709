/*
 * Edits a path held as an ordered list of curves, straight polylines and Bezier pieces, where each
 * curve is meant to start where the one before it ends. Drawing, deleting, splitting, converting
 * and import clean-up all work directly on baseCurves, and the helpers in the detail namespace do
 * the per-curve work. Deletion is the longest path: points go first, then empty curves, then gaps
 * are bridged pair by pair. Adding or removing curves can shift or move the stored ones, so
 * references, indices and returned point pointers hold only until the next change to the list.
 */
#include "geometry/composite_curve2.h"

#include <utility>

#include "geometry/curve_split.h"

namespace composite_curve2_edit_detail {

// A two-point Bezier curve: an anchor and one handle while a curve is being drawn.
bool isStub(const Curve2& c) {
    // Only the count is tested, so the anchor may be either point; callers look at points[0] to
    // learn the order.
    return c.type == Curve2::Bezier && c.pointCount() == 2;
}

bool isFullCubic(const Curve2& c) {
    return c.type == Curve2::Bezier && c.pointCount() == 4;
}

void truncateCurves(DynArray<Curve2>& list, int count) {
    while (list.count() > count)
        list.removeAt(list.count() - 1);
}

void swapTwoPoints(Curve2& c) {
    std::swap(c.points[0], c.points[1]);
}

// A given position decides alone: the selection and invert are then ignored. Without one, invert
// turns "delete the selected" into "keep only the selected".
bool targeted(const CurvePoint2& p, const Vector2* position, bool invert) {
    if (position != nullptr) return pointsEqual2D(p.position(), *position);
    return invert ? p.selected == 0 : p.selected != 0;
}

// Deletes the targeted points of one curve (rejoin decides how a Linear curve reacts);
// true when some point was targeted.
bool deleteFromCurve(DynArray<Curve2>& curves, int ci, const Vector2* position, bool rejoin,
                     bool invert) {
    bool any = false;
    // Walking down keeps the indices still to visit valid when a point is removed.
    for (int pi = curves[ci].pointCount() - 1; pi >= 0; --pi) {
        // Fetched afresh each round, because appending a tail below can move the curves in memory.
        Curve2& c = curves[ci];
        const int n = c.pointCount();
        // Deleting an end anchor takes its handle too, so the index can run past the end: on a
        // cubic, deleting point 3 leaves two points, and index 2 is skipped here.
        if (pi >= n || !targeted(c.points[pi], position, invert)) continue;
        // Set before the type is looked at, so a targeted Bezier handle counts in the result
        // although it stays in place.
        any = true;
        if (c.type == Curve2::Linear) {
            // Only an inner point deleted without rejoin breaks the line in two. With five points
            // and pi 2, this curve keeps points 0 and 1, the tail takes 3 and 4, and point 2 ends
            // up in neither.
            if (rejoin || pi == 0 || pi == n - 1) {
                c.removePoint(pi);
                continue;
            }
            Curve2 tail;
            tail.type = Curve2::Linear;
            for (int k = pi + 1; k < n; ++k)
                tail.appendPointRecord(c.points[k]);
            c.points.setCount(pi);
            c.computeLength();
            tail.computeLength();
            curves.append(tail);
        } else if (c.type == Curve2::Bezier && n >= 2 && c.points[pi].isAnchor()) {
            if (pi == 0) {
                // The second call removes the handle, which has moved down to index 0 once the
                // anchor is gone.
                c.removePoint(0);
                c.removePoint(0);
            } else if (pi == n - 1) {
                c.removePoint(n - 1);
                c.removePoint(n - 2);
            }
        }
    }
    return any;
}

// Bridges the gap between curve i and its successor j after points were deleted. i follows
// curve i when a curve before it goes; removedA tells that curve i itself went away.
void bridgeGap(DynArray<Curve2>& curves, int& i, int j, bool& removedA) {
    // Works by the types of the two curves: it extends one, fills up a stub to four points, or
    // puts a new cubic between them. The caller guarantees that both have points and that i and j
    // differ.
    removedA = false;
    Curve2& a = curves[i];
    Curve2& b = curves[j];
    // A copy, so that it outlives the insertions and removals below.
    const CurvePoint2 aLast = *a.lastPoint();
    const bool aLinear = a.type == Curve2::Linear;
    const bool bLinear = b.type == Curve2::Linear;
    if (aLinear && (bLinear || (b.type == Curve2::Bezier && !isStub(b)))) {
        // A one-point successor takes the end of curve i as its start and becomes a segment. If
        // curve i had just that one point, it has nothing left to draw and goes; its successor
        // then sits at index i.
        if (b.pointCount() == 1) {
            b.insertPoint(aLast.position(), -1);
            if (a.pointCount() < 2) {
                curves.removeAt(i);
                removedA = true;
            }
        } else {
            a.appendPoint(b.points[0].position());
        }
    } else if (aLinear && isStub(b)) {
        // The stub must run handle, anchor, because it becomes the second half of the cubic. The
        // two insertions at the front go in reverse order, giving anchor, handle, handle, anchor.
        if (b.points[0].isAnchor()) swapTwoPoints(b);
        b.insertPoint(retyped(aLast, CurvePoint2::HANDLE_BROKEN), -1);
        b.insertPoint(retyped(aLast, CurvePoint2::ANCHOR), -1);
    } else if (isFullCubic(a) && bLinear) {
        b.insertPoint(aLast, -1);
    } else if (isFullCubic(a) && isFullCubic(b)) {
        const Vector2 a3 = aLast.position();
        const Vector2 a2 = a.points[2].position();
        const Vector2 b0 = b.points[0].position();
        const Vector2 b1 = b.points[1].position();
        Curve2 bridge;
        bridge.type = Curve2::Bezier;
        bridge.appendPointRecord(retyped(aLast, CurvePoint2::ANCHOR));
        // Each handle of the bridge mirrors the neighbour's handle through the shared anchor, so
        // the direction carries on smoothly. With a2 at (2,0) and a3 at (3,0), the new handle lies
        // at (4,0).
        bridge.appendPointRecord(pointOfType(a3 + (a3 - a2), CurvePoint2::HANDLE_FIXED));
        bridge.appendPointRecord(pointOfType(b0 + (b0 - b1), CurvePoint2::HANDLE_FIXED));
        bridge.appendPointRecord(retyped(b.points[0], CurvePoint2::ANCHOR));
        bridge.computeLength();
        curves.insertAfter(bridge, i);
    } else if (isFullCubic(a) && isStub(b)) {
        const Vector2 a3 = aLast.position();
        const Vector2 a2 = a.points[2].position();
        if (b.points[0].isAnchor()) swapTwoPoints(b);
        b.insertPoint(retyped(aLast, CurvePoint2::ANCHOR), -1);
        b.insertPoint(pointOfType(a3 + (a3 - a2), CurvePoint2::HANDLE_FIXED), 0);
    } else if (isStub(a) && bLinear) {
        a.appendPointRecord(retyped(b.points[0], CurvePoint2::HANDLE_BROKEN));
        a.appendPointRecord(retyped(b.points[0], CurvePoint2::ANCHOR));
    } else if (isStub(a) && isStub(b)) {
        // Anchor and handle of one stub plus handle and anchor of the other make one full cubic,
        // so the second stub is dropped.
        if (b.points[0].isAnchor()) swapTwoPoints(b);
        a.appendPointRecord(b.points[0]);
        a.appendPointRecord(b.points[1]);
        curves.removeAt(j);
        // Across the closing joint j is 0, so removing it moves curve i down by one place.
        if (j < i) --i;
    }
}

}  // namespace composite_curve2_edit_detail

bool CompositeCurve2::addPoint(const Vector2& position, bool joinStart, bool bezier) {
    using namespace composite_curve2_edit_detail;
    // A copy, so that p stays unchanged even if the caller passed a reference into data edited
    // below.
    const Vector2 p = position;
    if (baseCurves.isEmpty()) {
        Curve2 c;
        if (bezier) {
            c.type = Curve2::Bezier;
            c.appendPoint(p);
            c.appendPointRecord(pointOfType(p, CurvePoint2::HANDLE_FIXED));
        } else {
            c.type = Curve2::Linear;
            c.appendPoint(p);
        }
        baseCurves.append(c);
        updateLinks();
        return true;
    }

    const int count = baseCurves.count();
    Curve2& first = baseCurves[0];
    if (isStub(first) && pointsEqual2D(p, first.points[1].position())) {
        // Closing onto the start. With one curve the stub is its own last curve: nothing to close.
        Curve2& last = baseCurves[count - 1];
        if (count >= 2 && isStub(last)) {
            // Collapsing the handle onto its anchor makes the path arrive at the start without a
            // bend of its own there.
            if (joinStart) first.points[0].setPosition(first.points[1].position());
            const CurvePoint2 start = first.points[0];
            const CurvePoint2 handle = retyped(first.points[1], CurvePoint2::ANCHOR);
            last.appendPointRecord(start);
            last.appendPointRecord(handle);
            baseCurves.removeAt(0);
        } else if (count >= 2 && isFullCubic(last)) {
            if (joinStart) {
                first.points[0].setPosition(first.points[1].position());
                Curve2& second = baseCurves[1];
                if (second.pointCount() >= 2)
                    second.points[1].setPosition(second.points[0].position());
            }
            const CurvePoint2 handle = last.points[2];
            const CurvePoint2 anchor = retyped(last.points[3], CurvePoint2::ANCHOR);
            // Both go to the front, handle first, so the stub ends up as anchor, handle and then
            // its own two points.
            first.insertPoint(handle, -1);
            first.insertPoint(anchor, -1);
        }
        updateLinks();
        return true;
    }

    Curve2& last = baseCurves[count - 1];
    const int n = last.pointCount();
    // The type of the last curve decides here; the bezier flag has no effect while a polyline is
    // being continued.
    if (last.type == Curve2::Linear) {
        last.appendPoint(p);
    } else if (isFullCubic(last)) {
        const CurvePoint2 end = last.points[3];
        Curve2 c;
        c.type = bezier ? Curve2::Bezier : Curve2::Linear;
        c.appendPointRecord(retyped(end, CurvePoint2::ANCHOR));
        if (bezier) {
            // Both handles lie on their anchors, so the new cubic is straight until a handle is
            // moved.
            c.appendPointRecord(retyped(end, CurvePoint2::HANDLE_FIXED));
            c.appendPointRecord(pointOfType(p, CurvePoint2::HANDLE_FIXED));
        }
        c.appendPoint(p);
        baseCurves.append(c);
    } else if (isStub(last) && last.points[0].isAnchor()) {
        last.appendPointRecord(pointOfType(p, CurvePoint2::HANDLE_FIXED));
        last.appendPoint(p);
    } else if (isStub(last)) {
        if (count == 1) {
            const Vector2 a = last.points[1].position();
            const Vector2 h = last.points[0].position();
            Curve2 c;
            c.type = Curve2::Bezier;
            c.appendPoint(a);
            // The path leaves the stub's anchor opposite to its handle: with h at (1,0) and a at
            // (2,0), the new handle is at (3,0).
            c.appendPointRecord(pointOfType(a + (a - h), CurvePoint2::HANDLE_FIXED));
            c.appendPointRecord(pointOfType(p, CurvePoint2::HANDLE_FIXED));
            c.appendPoint(p);
            baseCurves.append(c);
        }
    } else if (last.type == Curve2::Bezier && n >= 1) {
        Curve2 c;
        c.type = Curve2::Linear;
        c.appendPointRecord(last.points[0]);
        c.appendPoint(p);
        baseCurves.append(c);
    }
    updateLinks();
    return true;
}

// The three steps depend on their order: bridging reads the first and last points of neighbours,
// so empty curves must be gone by then. Without rejoin the gaps stay open.
bool CompositeCurve2::deleteSelectedPoints(const Vector2* position, bool rejoin, bool invert) {
    using namespace composite_curve2_edit_detail;
    bool any = false;
    // 1. From the last curve to the first; curves split off are appended behind the walk.
    for (int ci = baseCurves.count() - 1; ci >= 0; --ci) {
        if (deleteFromCurve(baseCurves, ci, position, rejoin, invert)) any = true;
    }
    // 2. Curves left without points go.
    for (int ci = baseCurves.count() - 1; ci >= 0; --ci) {
        if (baseCurves[ci].points.isEmpty()) baseCurves.removeAt(ci);
    }
    // 3. Bridge the gaps between consecutive curves (and across the closing joint).
    if (rejoin && any) {
        // Read once, before bridging starts to change the ends of the path.
        const bool wrap = isClosed();
        int i = 0;
        while (i < baseCurves.count()) {
            // Counted anew each round, since bridging can add or remove a curve.
            const int n = baseCurves.count();
            if (i == n - 1 && !(wrap && n >= 2)) break;
            const int j = (i + 1) % n;
            const CurvePoint2* end = baseCurves[i].lastPoint();
            if (end == nullptr || baseCurves[j].points.isEmpty() ||
                pointsEqual2D(end->position(), baseCurves[j].points[0].position())) {
                ++i;
                continue;
            }
            bool removedA = false;
            bridgeGap(baseCurves, i, j, removedA);
            // When curve i was removed, its successor has taken index i and must still be compared
            // with the curve after it.
            if (!removedA) ++i;
        }
    }
    updateLinks();
    return any;
}

bool CompositeCurve2::insertPointAt(const Vector2& pick, const Vector2& pickMin,
                                    const Vector2& pickMax, bool exact, bool secondPart,
                                    CurvePoint2** newPoint, bool broken) {
    // Cleared first, so that a call that finds no curve leaves null behind.
    if (newPoint != nullptr) *newPoint = nullptr;
    for (int i = 0; i < baseCurves.count(); ++i) {
        Curve2 first;
        Curve2 second;
        if (!splitNearPoint(baseCurves[i], pick, pickMin, pickMax, exact, first, second, broken))
            continue;
        baseCurves[i] = std::move(first);
        baseCurves.insertAfter(second, i);
        updateLinks();
        // Taken only after the insertion, which can move the curves. The joint exists twice, as
        // the end of the first half and the start of the second, and secondPart picks the copy.
        CurvePoint2* joint =
            secondPart ? baseCurves[i + 1].points.data() : baseCurves[i].lastPoint();
        if (newPoint != nullptr) *newPoint = joint;
        return true;
    }
    return false;
}

// Replaces a polyline by one cubic per segment, then returns the first anchor in the whole path
// lying exactly at position. Null can therefore also follow a successful conversion, when no
// anchor matches.
CurvePoint2* CompositeCurve2::convertCurveToBezier(int index, const Vector2& position) {
    using namespace composite_curve2_edit_detail;
    if (index < 0 || index >= baseCurves.count()) return nullptr;
    if (baseCurves[index].type != Curve2::Linear) return nullptr;
    // Collected apart, because inserting into baseCurves while reading from one of its curves
    // could invalidate the reference c.
    DynArray<Curve2> converted(0, 2);
    {
        const Curve2& c = baseCurves[index];
        if (c.pointCount() == 1) {
            Curve2 b;
            b.type = Curve2::Bezier;
            b.appendPointRecord(retyped(c.points[0], CurvePoint2::ANCHOR));
            b.appendPointRecord(retyped(c.points[0], CurvePoint2::HANDLE_FIXED));
            converted.append(b);
        }
        // One straight cubic per segment; tightness 0 keeps automatic handles on the anchors.
        for (int k = 0; k + 1 < c.pointCount(); ++k) {
            Curve2 b;
            b.type = Curve2::Bezier;
            const CurvePoint2* ends[2] = {&c.points[k], &c.points[k + 1]};
            const int16_t types[4] = {CurvePoint2::ANCHOR, CurvePoint2::HANDLE_FIXED,
                                      CurvePoint2::HANDLE_FIXED, CurvePoint2::ANCHOR};
            for (int m = 0; m < 4; ++m) {
                // m / 2 gives 0, 0, 1, 1, so each handle starts out on its own anchor: a segment
                // from (0,0) to (4,0) becomes (0,0), (0,0), (4,0), (4,0).
                CurvePoint2 q = retyped(*ends[m / 2], types[m]);
                q.pPointTightness = 0.0;
                b.appendPointRecord(q);
            }
            b.computeLength();
            converted.append(b);
        }
    }
    // The old curve stays until the new ones are in. For index 2 and three cubics they go to 3, 4
    // and 5, then move to 2, 3 and 4 when it is removed.
    for (int k = 0; k < converted.count(); ++k)
        baseCurves.insertAfter(converted[k], index + k);
    baseCurves.removeAt(index);
    updateLinks();
    for (Curve2& c : baseCurves) {
        for (CurvePoint2& q : c.points) {
            if (q.isAnchor() && q.x == position.x && q.y == position.y) return &q;
        }
    }
    return nullptr;
}

// Cuts at the first break only and moves everything behind it to other, which may hold further
// breaks. With five curves and a break before curve 3, this path keeps 0 to 2 and other gets 3 and
// 4.
bool CompositeCurve2::splitAtBreak(CompositeCurve2* other) {
    using namespace composite_curve2_edit_detail;
    if (other == nullptr || other == this) return false;
    // Emptied even when no break is found, so other never keeps earlier curves.
    other->clear();
    const int n = baseCurves.count();
    for (int i = 1; i < n; ++i) {
        const CurvePoint2* start = baseCurves[i].firstAnchor();
        // Anchors are compared exactly, without a tolerance, so even a tiny gap counts as a break.
        const CurvePoint2* end = baseCurves[i - 1].lastAnchor();
        // A curve without points cannot continue the chain.
        const bool joins =
            start != nullptr && end != nullptr && start->x == end->x && start->y == end->y;
        if (joins) continue;
        for (int k = i; k < n; ++k)
            other->baseCurves.append(baseCurves[k]);
        truncateCurves(baseCurves, i);
        return true;
    }
    return false;
}

bool CompositeCurve2::removeDegenerateEndCurves() {
    using namespace composite_curve2_edit_detail;
    if (baseCurves.isEmpty() || baseCurves[0].type != Curve2::Bezier) return false;
    const auto degenerate = [](const Curve2& c) {
        if (c.pointCount() != 2) return false;
        const Vector2 d = c.points[1].position() - c.points[0].position();
        // Compares the squared distance, so the limit is a length of about 0.032.
        return Vector2::dot(d, d) < 0.001;
    };
    bool removed = false;
    if (degenerate(baseCurves[0])) {
        baseCurves.removeAt(0);
        removed = true;
    }
    // Tested again because the first removal may have emptied the list.
    if (!baseCurves.isEmpty() && degenerate(*baseCurves.fromEnd(0))) {
        baseCurves.removeAt(baseCurves.count() - 1);
        removed = true;
    }
    return removed;
}

void CompositeCurve2::appendTranslated(const CompositeCurve2& other, double dx, double dy) {
    // The count is fixed up front and each curve is copied before it is appended, so the loop also
    // ends when other is this same path.
    const int n = other.baseCurves.count();
    for (int i = 0; i < n; ++i) {
        Curve2 c;
        c.assignTranslated(other.baseCurves[i], dx, dy);
        baseCurves.append(c);
    }
}

void CompositeCurve2::tidyImported() {
    using namespace composite_curve2_edit_detail;
    for (int i = baseCurves.count() - 1; i >= 0; --i) {
        int removed = 0;
        removeShortSegments(baseCurves[i], removed);
        // Curves that were already Empty and lost nothing here are kept.
        if (removed > 0 && baseCurves[i].type == Curve2::Empty) baseCurves.removeAt(i);
    }
    // Imported artwork leaves hairline gaps between pieces of one path.
    const int n = baseCurves.count();
    for (int i = n - 1; i >= 0; --i) {
        CurvePoint2* end = baseCurves[i].lastPoint();
        // The last curve is followed by the first, so a nearly closed path is closed too; a single
        // curve is compared with its own start.
        Curve2& next = baseCurves[i + 1 < n ? i + 1 : 0];
        if (end == nullptr || next.points.isEmpty()) continue;
        const Vector2 start = next.points[0].position();
        // Only the end moves, onto the next start: a gap of 0.05 closes, one of 0.1 stays. Going
        // backwards matters for one-point curves, whose start moves along with their end before
        // the curve in front is fitted to it.
        if (distance2D(end->position(), start) < 0.1) end->setPosition(start);
    }
    baseCurves.reserve(baseCurves.count());
}
