/*
 * Edits outlines whose shapes are paths of Linear and Bezier curves: it spaces handles, closes or
 * joins paths, replaces a section with a stroke and gives points handles. Callers name points by
 * address or position, and the code turns these into indices or copied positions before it inserts
 * or removes curves, because that moves the records. Neighbouring curves each store their own copy
 * of the shared anchor, so a joint is two coincident points. Edits that change a path's list of
 * curves finish with updateLinks.
 */
#include "geometry/input_profile2.h"

#include <utility>

#include "geometry/curve_split.h"

namespace outline_edit_detail {

// A two-point curve holding an anchor and one handle at an open end of a path.
bool leadingDangling(const Curve2& c) {
    // The handle is stored before its anchor here, while a trailing one is stored after it, so the
    // test looks at the outermost record of the path.
    return c.pointCount() == 2 && !c.points[0].isAnchor();
}

bool trailingDangling(const Curve2& c) {
    return c.pointCount() == 2 && !c.points[1].isAnchor();
}

// A handle turned into h and, when asked, moved onto its anchor.
void makeHandle(CurvePoint2& handle, const Vector2& anchor, int16_t type, bool move) {
    if (move) handle.setPosition(anchor);
    handle.pType = type;
    // The tightness is reset even when the handle keeps its position.
    handle.pPointTightness = CurvePoint2::kDefaultTightness;
}

// A point of the outline held as indices, since restructuring moves the records.
struct PointRef {
    // A negative curve means that no point has been found yet.
    int curve = -1;
    int index = -1;
};

// Shifts a reference past a curve inserted at position at.
void curveInserted(PointRef& ref, int at) {
    // A curve already at the insertion position moves up too: with a curve inserted at 2,
    // references to 2 become 3 and references to 1 stay.
    if (ref.curve >= at) ++ref.curve;
}

void curveRemoved(PointRef& ref, int at) {
    if (ref.curve > at) --ref.curve;
}

// The comparison is by address because both copies of a joint's anchor have the same position and
// only the address tells which curve is meant.
int indexOf(const Curve2& c, const CurvePoint2* p) {
    for (int k = 0; k < c.pointCount(); ++k) {
        if (&c.points[k] == p) return k;
    }
    return -1;
}

// On failure shape and ref are left as they were.
bool locate(InputProfile2& outline, const CurvePoint2* p, int& shape, PointRef& ref) {
    for (int s = 0; s < outline.shapes.count(); ++s) {
        DynArray<Curve2>& curves = outline.shapes[s].baseCurves;
        for (int c = 0; c < curves.count(); ++c) {
            const int k = indexOf(curves[c], p);
            if (k >= 0) {
                shape = s;
                ref = {c, k};
                return true;
            }
        }
    }
    return false;
}

// Finds an open end of the shape by address; dangling handle curves at that end are dropped.
// 1 at the start, 2 at the end, 0 when the point is no open end of this shape.
int findEnd(CompositeCurve2& shape, const CurvePoint2* p) {
    DynArray<Curve2>& curves = shape.baseCurves;
    const int n = curves.count();
    if (n == 0) return 0;
    Curve2& first = curves[0];
    if (!first.points.isEmpty() && p == &first.points[0]) return 1;
    // With a leading handle curve, either copy of the anchor counts as the start: its own second
    // point or the first point of the next curve. Dropping the handle curve makes that anchor the
    // real start. The n > 1 test keeps a path from losing its only curve.
    if (n > 1 && first.pointCount() >= 2 && !first.points[0].isAnchor() &&
        !curves[1].points.isEmpty() && (p == &first.points[1] || p == &curves[1].points[0])) {
        curves.removeAt(0);
        return 1;
    }
    Curve2& last = curves[n - 1];
    const int m = last.pointCount();
    if (m > 0 && p == &last.points[m - 1]) return 2;
    // The mirror case at the end. As p may point into a removed or moved record afterwards,
    // callers should go on with the returned side, not with p.
    if (n > 1 && m >= 2 && !last.points[m - 1].isAnchor() && !curves[n - 2].points.isEmpty() &&
        (p == &last.points[m - 2] || p == curves[n - 2].lastPoint())) {
        curves.removeAt(n - 1);
        return 2;
    }
    return 0;
}

}  // namespace outline_edit_detail

// Each anchor gets one direction for the handles on both its sides, which keeps the path smooth
// there. The handle lengths are separate: chord length of the handle's own curve times the
// tightness of the anchor it belongs to.
int CompositeCurve2::computeAutoHandles() {
    if (hasLinearCurve()) convertToBezier();
    // The count is read after the conversion so that it matches the converted curves.
    const int n = baseCurves.count();
    const bool wrapAround = isClosed();
    for (int i = 0; i < n; ++i) {
        Curve2& k = baseCurves[i];
        // Handle curves of two points have no inner handles to place, but can still serve as the
        // previous curve below.
        if (k.pointCount() < 4) continue;
        const Vector2 k0 = k.points[0].position();
        const Vector2 k3 = k.points[3].position();
        const bool hasPrevious = i > 0 || wrapAround;
        Curve2& previous = baseCurves[i > 0 ? i - 1 : n - 1];
        // With no previous curve, q stays at K0 and the first handle points straight at the
        // curve's own end anchor.
        Vector2 q = k0;
        if (hasPrevious && !previous.points.isEmpty()) q = previous.points[0].position();
        // The tangent at K0 runs along the chord from the previous anchor to the next one.
        const Vector2 u = (k3 - q).normalized();
        // With the previous anchor at (0,0), K0 at (10,0), K3 at (10,10) and tightness 0.25, u is
        // about (0.71, 0.71) and the handle lands near (11.77, 1.77).
        k.points[1].setPosition(k0 + u * ((k3 - k0).length() * k.points[0].pPointTightness));
        // The handle before K0 goes the opposite way along u; in the same example it lands near
        // (8.23, -1.77).
        if (hasPrevious && previous.pointCount() >= 4) {
            const Vector2 p0 = previous.points[0].position();
            const Vector2 p3 = previous.points[3].position();
            previous.points[2].setPosition(
                p3 - u * ((p3 - p0).length() * previous.points[3].pPointTightness));
        }
        // An open path has no next curve whose turn would set this last handle, so it points back
        // along its own chord.
        if (i == n - 1 && !wrapAround) {
            const Vector2 w = (k3 - k0).normalized();
            k.points[2].setPosition(k3 - w * ((k3 - k0).length() * k.points[3].pPointTightness));
        }
    }
    return 1;
}

// With other equal to this the path is closed on itself; otherwise other is turned to start at
// otherEnd and its curves are copied onto the end of this one. The joint is at the end of this
// path whatever thisEnd says, so the caller must have turned the path already. otherMerged becomes
// true only when curves were copied, so closing leaves it false. A successful merge does not empty
// other.
bool CompositeCurve2::join(CompositeCurve2* other, Vector2 thisEnd, Vector2 otherEnd, bool broken,
                           bool* otherMerged) {
    using namespace outline_edit_detail;
    (void)thisEnd;
    bool mergedDummy = false;
    bool& merged = otherMerged != nullptr ? *otherMerged : mergedDummy;
    merged = false;
    if (other == nullptr || isClosed() || other->isClosed() || baseCurves.isEmpty() ||
        other->baseCurves.isEmpty())
        return false;

    if (other == this) {
        if (baseCurves[0].type == Curve2::Bezier) {
            // Handle curves at the two ends go first; otherwise a loose handle would be taken for
            // an end anchor.
            if (leadingDangling(baseCurves[0])) baseCurves.removeAt(0);
            if (!baseCurves.isEmpty() && trailingDangling(*baseCurves.fromEnd(0)))
                baseCurves.removeAt(baseCurves.count() - 1);
            Curve2* first = baseCurves.isEmpty() ? nullptr : &baseCurves[0];
            Curve2* last = baseCurves.isEmpty() ? nullptr : baseCurves.fromEnd(0);
            if (first == nullptr || first->pointCount() < 2 || last->pointCount() < 2) {
                updateLinks();
                return false;
            }
            // These references stay valid because no curve or point is added or removed before
            // updateLinks.
            CurvePoint2& f0 = first->points[0];
            CurvePoint2& f1 = first->points[1];
            const int m = last->pointCount();
            CurvePoint2& lastAnchor = last->points[m - 1];
            CurvePoint2& lastHandle = last->points[m - 2];
            if (!broken) {
                // u points from the start handle through the start anchor, so laying the end
                // handle along it puts both handles on one line. With both ends at (0,0), the
                // start handle at (3,0) and an end handle of length 5, the end handle goes to
                // (-5,0).
                const Vector2 u = (f0.position() - f1.position()).normalized();
                const Vector2 w = (lastAnchor.position() - lastHandle.position()).normalized();
                if (Vector2::dot(u, u) >= 1e-5 || Vector2::dot(w, w) <= 1e-5) {
                    const double len = (lastAnchor.position() - lastHandle.position()).length();
                    const Vector2 h = lastAnchor.position() + u * len;
                    lastAnchor.setPosition(f0.position());
                    // An end handle without length is put on the moved anchor instead of staying
                    // at the anchor's old position.
                    lastHandle.setPosition(len < 0.0001 ? lastAnchor.position() : h);
                    lastHandle.pType = CurvePoint2::HANDLE_FIXED;
                    f1.pType = CurvePoint2::HANDLE_FIXED;
                } else {
                    // Only the end handle has a direction here, so the start moves to the end and
                    // its own handle collapses onto it, leaving the end handle untouched.
                    f0.setPosition(lastAnchor.position());
                    f1.setPosition(f0.position());
                }
            } else {
                lastAnchor.setPosition(f0.position());
                f1.pType = CurvePoint2::HANDLE_BROKEN;
                lastHandle.pType = CurvePoint2::HANDLE_BROKEN;
                // Zero tightness makes computeAutoHandles give the handles at these anchors no
                // length, so a later automatic pass leaves the corner sharp.
                f0.pPointTightness = 0.0;
                lastAnchor.pPointTightness = 0.0;
                // Handles almost on their anchor are put exactly on it. The end handle is measured
                // after its anchor has moved.
                if ((f1.position() - f0.position()).length() < 1e-5) f1.setPosition(f0.position());
                if ((lastHandle.position() - lastAnchor.position()).length() < 1e-5)
                    lastHandle.setPosition(lastAnchor.position());
            }
        } else if (baseCurves[0].type == Curve2::Linear) {
            CurvePoint2* start =
                baseCurves[0].points.isEmpty() ? nullptr : &baseCurves[0].points[0];
            CurvePoint2* end = baseCurves.fromEnd(0)->lastPoint();
            if (start != nullptr && end != nullptr) {
                // Linear curves have no handles to align, so moving the last point onto the first
                // is enough to close the path.
                end->setPosition(start->position());
                start->selected = 1;
                end->selected = 1;
            }
        }
        updateLinks();
        return true;
    }

    // The first curve's type stands for the whole path. When the kinds differ, the Linear side is
    // converted in place, so other can be changed too.
    const bool thisBezier = baseCurves[0].type == Curve2::Bezier;
    const bool otherBezier = other->baseCurves[0].type == Curve2::Bezier;
    if (thisBezier != otherBezier) {
        if (!thisBezier) convertToBezier();
        if (!otherBezier) other->convertToBezier();
    }
    // Reversing twice restores a shape whose ends are both away from otherEnd.
    for (int pass = 0; pass < 2; ++pass) {
        // The anchor is fetched anew in each pass because reversing changes which one is first. An
        // end within 0.01 of otherEnd stops the turning.
        const CurvePoint2* o0 = other->firstAnchor();
        if (o0 == nullptr || distance2D(otherEnd, o0->position()) <= 0.01) break;
        other->reverse();
    }
    if (!baseCurves.isEmpty() && baseCurves[0].type == Curve2::Bezier) {
        // Handle curves on either side of the joint would end up in the middle of the merged path,
        // so both are dropped.
        if (trailingDangling(*baseCurves.fromEnd(0))) baseCurves.removeAt(baseCurves.count() - 1);
        if (!other->baseCurves.isEmpty() && leadingDangling(other->baseCurves[0]))
            other->baseCurves.removeAt(0);
        // A path that was nothing but a handle curve is empty now. The join then fails with both
        // paths already trimmed, so the links of both are rebuilt.
        if (baseCurves.isEmpty() || other->baseCurves.isEmpty()) {
            updateLinks();
            other->updateLinks();
            return false;
        }
        Curve2& last = *baseCurves.fromEnd(0);
        const Curve2& otherFirst = other->baseCurves[0];
        const int m = last.pointCount();
        if (!broken && m >= 2 && otherFirst.pointCount() >= 2) {
            const Vector2 ln1 = last.points[m - 1].position();
            const Vector2 ln2 = last.points[m - 2].position();
            const Vector2 dir =
                (otherFirst.points[0].position() - otherFirst.points[1].position()).normalized();
            // The last handle keeps its length but turns to lie opposite other's first handle.
            // With the joint at (10,0), this handle at (8,0) and other's at (10,3), it moves to
            // (10,-2).
            last.points[m - 2].setPosition(ln1 + dir * (ln1 - ln2).length());
        }
    }
    CurvePoint2* end = lastAnchor();
    const CurvePoint2* start = other->firstAnchor();
    // This path's end gives way to other's start, so the copied curves need no adjustment.
    if (end != nullptr && start != nullptr) end->setPosition(start->position());
    for (int i = 0; i < other->baseCurves.count(); ++i)
        baseCurves.append(other->baseCurves[i]);
    updateLinks();
    merged = true;
    return true;
}

void InputProfile2::appendTranslated(const InputProfile2& other, double dx, double dy) {
    // Counted first: appending to this outline must not feed the loop when other is this.
    const int n = other.shapes.count();
    for (int i = 0; i < n; ++i) {
        // The empty shape is appended before other.shapes[i] is looked up, because growing the
        // array may move the shapes when other is this outline.
        shapes.append(CompositeCurve2());
        shapes.fromEnd(0)->appendTranslated(other.shapes[i], dx, dy);
    }
}

// Replaces the part of the selected shape between start and end with a copy of the stroke, and
// returns that shape. The section is found by position, so start and end need not belong to the
// shape. Every null return comes before any curve of the outline is changed, though point
// selection may already be cleared.
CompositeCurve2* InputProfile2::joinStroke(const CompositeCurve2& stroke, const CurvePoint2* start,
                                           const CurvePoint2* end) {
    using namespace outline_edit_detail;
    if (start == nullptr || end == nullptr) return nullptr;
    // Positions first: the records may belong to the curves restructured below.
    const Vector2 startPos = start->position();
    const Vector2 endPos = end->position();
    // Copied first: the stroke may be one of this outline's shapes.
    DynArray<Curve2> inserted(0, 2);
    inserted.appendAll(stroke.baseCurves);
    if (inserted.isEmpty() || inserted[0].points.isEmpty() || inserted.fromEnd(0)->points.isEmpty())
        return nullptr;
    for (CompositeCurve2& shape : shapes)
        shape.selectAllPoints(nullptr, false);
    CompositeCurve2* target = nullptr;
    // When several shapes are selected, the last one is used.
    for (CompositeCurve2& shape : shapes) {
        if (shape.selected) target = &shape;
    }
    if (target == nullptr) return nullptr;

    DynArray<Curve2>& curves = target->baseCurves;
    PointRef s;
    PointRef e;
    for (int c = 0; c < curves.count() && (s.curve < 0 || e.curve < 0); ++c) {
        const Curve2& curve = curves[c];
        const int n = curve.pointCount();
        for (int k = 0; k < n; ++k) {
            const Vector2 p = curve.points[k].position();
            const bool bezier = curve.type == Curve2::Bezier;
            // A Bezier curve can be entered only at its first point and left only at its last,
            // while a Linear curve may be cut at inner points. At a joint the start therefore goes
            // to the following curve and the end to the preceding one: with lines A and B meeting
            // at (5,0), a start there is B's point 0 and an end there is A's last point.
            if (s.curve < 0 && (bezier ? k == 0 : k < n - 1) && pointsEqual2D(p, startPos))
                s = {c, k};
            if (e.curve < 0 && (bezier ? k == n - 1 : k > 0) && pointsEqual2D(p, endPos))
                e = {c, k};
        }
    }
    if (s.curve < 0 || e.curve < 0) return nullptr;

    // The section must begin and end at curve ends: split Linear curves at inner points.
    const auto splitAt = [&](int c, int k, bool isStart) {
        Curve2 first;
        Curve2 second;
        if (!splitAtIndex(curves[c], k, first, second)) return;
        // The first half takes the old place and the second goes right after it, with both keeping
        // the split point.
        curves[c] = std::move(first);
        curves.insertAfter(second, c);
        // On a 5-point line with start 1 and end 3, splitting at 1 puts the start at point 0 of
        // the new curve and the end at point 3 - 1 = 2 of it. An end split leaves its own
        // reference alone, since it already names the last point of the first half.
        PointRef& own = isStart ? s : e;
        PointRef& otherRef = isStart ? e : s;
        if (isStart) own = {c + 1, 0};
        if (otherRef.curve == c && otherRef.index > k)
            otherRef = {c + 1, otherRef.index - k};
        else if (otherRef.curve > c)
            ++otherRef.curve;
    };
    // The start is split first, and splitAt corrects e, so the next test must read e afresh.
    if (curves[s.curve].type == Curve2::Linear && s.index > 0) splitAt(s.curve, s.index, true);
    if (curves[e.curve].type == Curve2::Linear && e.index < curves[e.curve].pointCount() - 1)
        splitAt(e.curve, e.index, false);

    Curve2& head = inserted[0];
    // The stroke's outer points are put exactly on the picked positions. Its outermost handles
    // stay where they are but become broken, so they need not line up with the path's handles.
    head.points[0].setPosition(startPos);
    if (head.type == Curve2::Bezier && head.pointCount() >= 2 && !head.points[1].isAnchor())
        head.points[1].pType = CurvePoint2::HANDLE_BROKEN;
    Curve2& tail = *inserted.fromEnd(0);
    const int tn = tail.pointCount();
    tail.points[tn - 1].setPosition(endPos);
    if (tail.type == Curve2::Bezier && tn >= 2 && !tail.points[tn - 2].isAnchor())
        tail.points[tn - 2].pType = CurvePoint2::HANDLE_BROKEN;

    const int n = curves.count();
    int at = s.curve < e.curve ? s.curve : e.curve;
    // When the section reaches from the first curve to the last, no curve is removed. The turned
    // stroke is inserted at 0, in front of the path, where it runs into the path's start.
    if (s.curve == 0 && e.curve == n - 1) {
        // The stroke closes the path from its end back to its start; its ends were put on the
        // section's ends above, so it is turned only now.
        target->reverse(&inserted);
    } else if (e.curve < s.curve) {
        // The section runs over the end of the list and on from its beginning. With 6 curves,
        // start curve 4 and end curve 1, curves 4, 5, 1 and 0 are removed and 2 and 3 stay.
        while (curves.count() > s.curve)
            curves.removeAt(curves.count() - 1);
        for (int k = e.curve; k >= 0; --k)
            curves.removeAt(k);
    } else {
        // Removing from the highest index down keeps the lower indices valid. With start curve 1
        // and end curve 2, curve 0 stays in front and the stroke is inserted at 1.
        for (int k = e.curve; k >= s.curve; --k)
            curves.removeAt(k);
    }
    if (at > curves.count()) at = curves.count();
    // Position -1 means in front of the first curve, which is what at = 0 gives for the first
    // inserted curve.
    for (int k = 0; k < inserted.count(); ++k)
        curves.insertAfter(inserted[k], at + k - 1);
    target->updateLinks();
    return target;
}

// False means that automatic handles are off and that no handle was moved.
bool InputProfile2::computeAutoHandles() {
    if (!autoHandle) return false;
    for (CompositeCurve2& shape : shapes)
        shape.computeAutoHandles();
    return true;
}

void InputProfile2::refreshHandlesAndLinks() {
    // Handles come first because that pass may convert Linear curves, and the links must describe
    // the curves that result.
    if (autoHandle) computeAutoHandles();
    for (CompositeCurve2& shape : shapes)
        shape.updateLinks();
}

// Gives the anchor at *point a handle on each side, creating or converting neighbouring curves
// where there is none to use. Since records move, *point is rewritten at the end to a record at
// the same position, possibly in another curve. A point that is not in this outline leaves
// everything unchanged.
void InputProfile2::convertCurveAtPoint(CurvePoint2** point, bool broken, bool keepHandles) {
    using namespace outline_edit_detail;
    if (point == nullptr || *point == nullptr) return;
    int si = -1;
    PointRef ref;
    if (!locate(*this, *point, si, ref)) return;
    CompositeCurve2& shape = shapes[si];
    DynArray<Curve2>& curves = shape.baseCurves;
    const int16_t h = broken ? CurvePoint2::HANDLE_BROKEN : CurvePoint2::HANDLE_FIXED;
    // The position is copied because *point may no longer be valid once curves are inserted.
    const Vector2 pos = (*point)->position();

    if (curves[ref.curve].type == Curve2::Linear) {
        // The straight curve is converted first, and the call then repeats on the resulting anchor
        // to set the handles on both sides. If no anchor comes back, *point is left null.
        CurvePoint2* anchor = shape.convertCurveToBezier(ref.curve, pos);
        *point = anchor;
        if (anchor != nullptr) convertCurveAtPoint(point, broken, false);
        return;
    }
    if (curves[ref.curve].type != Curve2::Bezier) return;

    int ci = ref.curve;
    // Both sides are decided from this first index. A point that is neither first nor last in its
    // curve, such as a handle, changes nothing.
    const int j = ref.index;
    const int n = curves[ci].pointCount();
    bool restructured = false;
    const auto coincides = [&](const CurvePoint2* p) {
        return p != nullptr && pointsEqual2D(p->position(), pos);
    };
    // Both neighbours wrap round, so the first and last curves of a closed path adjoin. On an open
    // path the wrapped neighbour fails the position test instead.
    const auto previousIndex = [&]() { return ci > 0 ? ci - 1 : curves.count() - 1; };
    const auto nextIndex = [&]() { return ci + 1 < curves.count() ? ci + 1 : 0; };

    // Outgoing side.
    if (j == 0) {
        if (n >= 2) makeHandle(curves[ci].points[1], pos, h, !keepHandles);
    } else if (j == n - 1) {
        const int ni = nextIndex();
        Curve2& after = curves[ni];
        const bool counts = !after.points.isEmpty() && coincides(&after.points[0]);
        if (!counts) {
            Curve2 dangling;
            dangling.type = Curve2::Bezier;
            // The anchor comes before its handle, the order trailingDangling looks for.
            dangling.appendPointRecord(curves[ci].points[j]);
            dangling.appendPointRecord(retyped(curves[ci].points[j], h));
            curves.append(dangling);
            ref = {curves.count() - 1, 0};
            restructured = true;
        } else if (after.type == Curve2::Linear && after.pointCount() >= 2) {
            // Only the first segment is converted, with its handles on its anchors so that it
            // stays straight: a line A, B, C becomes a cubic A, A, B, B followed by a line B, C.
            const CurvePoint2 a = after.points[0];
            const CurvePoint2 b = after.points[1];
            Curve2 cubic;
            cubic.type = Curve2::Bezier;
            cubic.appendPointRecord(a);
            cubic.appendPointRecord(pointOfType(a.position(), h));
            cubic.appendPointRecord(pointOfType(b.position(), h));
            cubic.appendPointRecord(b);
            cubic.computeLength();
            if (after.pointCount() == 2) {
                curves[ni] = std::move(cubic);
            } else {
                // The line is shortened before the insertion, which may move the record that after
                // refers to.
                after.removePoint(0);
                after.computeLength();
                curves.insertAfter(cubic, ni - 1);
                // When the next curve was reached by wrapping to 0, the insertion shifts the
                // current curve, and the incoming side below needs its new index.
                if (ci >= ni) ++ci;
            }
            ref = {ni, 0};
            restructured = true;
        } else if (after.type == Curve2::Bezier && after.pointCount() >= 2) {
            makeHandle(after.points[1], pos, h, true);
        }
    }

    // Incoming side, on the curve as it now stands.
    if (j == n - 1 && n >= 2) {
        makeHandle(curves[ci].points[n - 2], pos, h, true);
    } else if (j == 0) {
        const int bi = previousIndex();
        Curve2& before = curves[bi];
        const bool counts = n != 2 && coincides(before.lastPoint());
        if (!counts) {
            Curve2 dangling;
            dangling.type = Curve2::Bezier;
            // The handle comes before its anchor, as leadingDangling expects, and the curve goes
            // to the front of the path. That is why ci moves up and the point is now record 1 of
            // curve 0.
            dangling.appendPointRecord(retyped(curves[ci].points[0], h));
            dangling.appendPointRecord(curves[ci].points[0]);
            curves.insertAfter(dangling, -1);
            curveInserted(ref, 0);
            ++ci;
            ref = {0, 1};
            restructured = true;
        } else if (before.type == Curve2::Bezier && before.pointCount() >= 2) {
            makeHandle(before.points[before.pointCount() - 2], pos, h, !keepHandles);
        } else if (before.type == Curve2::Linear && before.pointCount() >= 2) {
            const int m = before.pointCount();
            // Only the last segment is converted: a line A, B, C becomes a line A, B followed by a
            // cubic B, B, C, C. The point is then the cubic's record 3.
            const CurvePoint2 r = before.points[m - 2];
            const CurvePoint2 q = before.points[m - 1];
            Curve2 cubic;
            cubic.type = Curve2::Bezier;
            cubic.appendPointRecord(r);
            cubic.appendPointRecord(pointOfType(r.position(), h));
            cubic.appendPointRecord(pointOfType(q.position(), h));
            cubic.appendPointRecord(q);
            cubic.computeLength();
            int at = bi;
            if (m == 2) {
                curves[bi] = std::move(cubic);
            } else {
                before.removePoint(m - 1);
                before.computeLength();
                curves.insertAfter(cubic, bi);
                at = bi + 1;
                curveInserted(ref, at);
            }
            ref = {at, 3};
            restructured = true;
        }
    }
    // Moving handles leaves the list of curves as it was, so links are rebuilt only after an
    // insertion or replacement.
    if (restructured) shape.updateLinks();
    *point = &curves[ref.curve].points[ref.index];
}

// Connects two open ends, either of two paths, which become one, or of a single path, which is
// then closed. Both paths are turned so that the joint runs from the last point of one to the
// first point of the other, and a wide gap is bridged with new geometry.
bool InputProfile2::joinEndpoints(CurvePoint2* from, CurvePoint2* to) {
    using namespace outline_edit_detail;
    if (from == nullptr || to == nullptr) return false;
    int fromShape = -1;
    int toShape = -1;
    int fromEnd = 0;
    int toEnd = 0;
    for (int si = 0; si < shapes.count() && (fromShape < 0 || toShape < 0); ++si) {
        // An end already found is not searched for again, since findEnd can remove curves.
        if (fromShape < 0) {
            fromEnd = findEnd(shapes[si], from);
            if (fromEnd != 0) fromShape = si;
        }
        if (toShape < 0) {
            toEnd = findEnd(shapes[si], to);
            if (toEnd != 0) toShape = si;
        }
    }
    if (fromShape < 0 || toShape < 0) return false;
    CompositeCurve2& source = shapes[fromShape];
    CompositeCurve2& target = shapes[toShape];
    // The join runs from the end of the from path to the start of the to path.
    if (fromEnd == 1) source.reverse();
    // For one path with from at its start and to at its end, both turns apply and cancel out; the
    // joint still runs from its last point to its first.
    if (toEnd == 2) target.reverse();
    if (source.baseCurves.isEmpty() || target.baseCurves.isEmpty()) return false;

    Curve2& last = *source.baseCurves.fromEnd(0);
    Curve2& first = target.baseCurves[0];
    if (last.points.isEmpty() || first.points.isEmpty()) return false;
    // Both end records are copied because appending curves or points may move them.
    const CurvePoint2 e = *last.lastPoint();
    const CurvePoint2 s = first.points[0];
    // A gap of up to 1.0 gets no bridge, and neither end is moved.
    if (distance2D(e.position(), s.position()) > 1.0) {
        if (last.type == Curve2::Linear && first.type == Curve2::Linear) {
            // Between two lines, one more point makes the straight connection without a new curve.
            last.appendPoint(s.position());
        } else {
            const int m = last.pointCount();
            // The bridge's handle mirrors the curve's last handle through the anchor, so the path
            // runs on smoothly: with the end at (10,0) and its handle at (8,1), the new one is at
            // (12,-1). Beside a Linear curve it stays on the anchor.
            CurvePoint2 eHandle = retyped(e, CurvePoint2::ANCHOR);
            if (last.type == Curve2::Bezier && m >= 2)
                eHandle = pointOfType(e.position() + (e.position() - last.points[m - 2].position()),
                                      CurvePoint2::HANDLE_FIXED);
            CurvePoint2 sHandle = retyped(s, CurvePoint2::ANCHOR);
            if (first.type == Curve2::Bezier && first.pointCount() >= 2)
                sHandle = pointOfType(s.position() + (s.position() - first.points[1].position()),
                                      CurvePoint2::HANDLE_FIXED);
            Curve2 bridge;
            bridge.type = Curve2::Bezier;
            const CurvePoint2 four[4] = {retyped(e, CurvePoint2::ANCHOR), eHandle, sHandle,
                                         retyped(s, CurvePoint2::ANCHOR)};
            for (CurvePoint2 q : four) {
                q.selected = 1;
                bridge.appendPointRecord(q);
            }
            bridge.computeLength();
            source.baseCurves.append(bridge);
        }
    }
    // Ends of one path are already connected by now, so only two separate paths need merging.
    if (fromShape != toShape) {
        source.baseCurves.appendAll(target.baseCurves);
        shapes.removeAt(toShape);
        // Removing a shape ahead of the source shifts it down: with from 3 and to 1, the merged
        // path is now shape 2. The index is used from here on because the removal may leave the
        // source reference naming another shape.
        if (fromShape > toShape) --fromShape;
    }
    shapes[fromShape].updateLinks();
    return true;
}
