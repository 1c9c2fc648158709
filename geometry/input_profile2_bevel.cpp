// Bevel outline orientation and the normalisation of outlines after loading.
#include "geometry/input_profile2.h"
#include "geometry/outline_joints.h"

#include <cmath>
#include <utility>

namespace input_profile2_bevel_detail {

bool inRange(double v, double lo, double hi) {
    return v >= lo && v <= hi;
}

void typeAsCubic(Curve2& c) {
    c.points[0].pType = CurvePoint2::ANCHOR;
    c.points[1].pType = CurvePoint2::HANDLE_BROKEN;
    c.points[2].pType = CurvePoint2::HANDLE_BROKEN;
    c.points[3].pType = CurvePoint2::ANCHOR;
}

void normalizeDegree(Curve2& c, bool firstOfShape, bool deferLengths) {
    const int n = c.pointCount();
    if (c.type == Curve2::Bezier && n == 2) {
        c.points[0].pType = firstOfShape ? CurvePoint2::HANDLE_BROKEN : CurvePoint2::ANCHOR;
        c.points[1].pType = firstOfShape ? CurvePoint2::ANCHOR : CurvePoint2::HANDLE_BROKEN;
    } else if (c.type == Curve2::Bezier && n == 3) {
        // Raise the quadratic to the cubic of the same shape.
        Vector2 h1;
        Vector2 h2;
        raiseQuadratic(c.points[0].position(), c.points[1].position(), c.points[2].position(), h1,
                       h2);
        c.points[1].setPosition(h1);
        c.insertPoint(CurvePoint2(h2), 1);
        // Typed as every cubic is, so that loading the raised curve again changes nothing: a
        // quadratic whose control point was read as an anchor (or whose ends were read as
        // handles) would otherwise keep those types only until the next load.
        typeAsCubic(c);
        if (deferLengths) {
            c.deferLength();
        } else {
            c.computeLength();
        }
    } else if (c.type == Curve2::Bezier && n == 4) {
        typeAsCubic(c);
    } else {
        for (CurvePoint2& p : c.points)
            p.pType = CurvePoint2::ANCHOR;
    }
}

// The handle on the other side of the anchor next to handle i of curve ci, or null.
CurvePoint2* partnerHandle(DynArray<Curve2>& curves, int ci, int i, int* anchorIndex) {
    Curve2& c = curves[ci];
    const int n = c.pointCount();
    const int count = curves.count();
    if (i % 3 == 1) {
        *anchorIndex = i - 1;
        if (i - 2 >= 0) {
            CurvePoint2* p = c.point(i - 2);
            return p->isAnchor() ? nullptr : p;
        }
        Curve2& prev = curves[ci == 0 ? count - 1 : ci - 1];
        if (prev.type != Curve2::Bezier || prev.pointCount() < 2) return nullptr;
        CurvePoint2* p = prev.point(prev.pointCount() - 2);
        return p->isAnchor() ? nullptr : p;
    }
    *anchorIndex = i + 1;
    if (i + 1 >= n) return nullptr;
    if (i + 2 < n) {
        CurvePoint2* p = c.point(i + 2);
        return p->isAnchor() ? nullptr : p;
    }
    Curve2& next = curves[ci + 1 == count ? 0 : ci + 1];
    if (next.type != Curve2::Bezier || next.pointCount() < 2) return nullptr;
    CurvePoint2* p = next.point(1);
    return p->isAnchor() ? nullptr : p;
}

void normalizeHandles(DynArray<Curve2>& curves) {
    // The pair typed last: the two handles of a joint come one after the other, and the second
    // finds the first as its partner. Around the same anchor position the test is symmetric (the
    // unit vectors swap and change sign), so that visit would set the same types again.
    const CurvePoint2* lastHandle = nullptr;
    const CurvePoint2* lastPartner = nullptr;
    Vector2 lastAnchor;
    for (int ci = 0; ci < curves.count(); ++ci) {
        Curve2& c = curves[ci];
        if (c.type != Curve2::Bezier) continue;
        for (int i = 1; i < c.pointCount(); ++i) {
            // Only handles: the anchor of a leading dangling handle sits at index 1.
            if (i % 3 == 0 || c.points[i].isAnchor()) continue;
            int anchorIndex = -1;
            CurvePoint2* partner = partnerHandle(curves, ci, i, &anchorIndex);
            if (partner == nullptr) continue;
            CurvePoint2& handle = c.points[i];
            const Vector2 anchor = c.points[anchorIndex].position();
            if (partner == lastHandle && &handle == lastPartner && anchor == lastAnchor) continue;
            lastHandle = &handle;
            lastPartner = partner;
            lastAnchor = anchor;
            const int16_t type = jointHandleType(handle.position(), anchor, partner->position());
            handle.pType = type;
            partner->pType = type;
        }
    }
}

}  // namespace input_profile2_bevel_detail

void InputProfile2::orientBevel() {
    bool downward = false;
    for (CompositeCurve2& s : shapes) {
        if (s.baseCurves.isEmpty() || s.isClosed()) continue;
        const Curve2& first = s.baseCurves[0];
        const Curve2& last = *s.baseCurves.fromEnd(0);
        if (first.pointCount() == 0 || last.pointCount() == 0) break;
        Vector2 start;
        Vector2 end;
        Vector2 direction;
        first.startPointAndDirection(&start, &direction);
        last.endPointAndDirection(&end, &direction);
        if (start.y >= 0.0 && end.y >= 0.0 && end.y < start.y) {
            downward = true;
            break;
        }
    }
    if (downward) {
        for (CompositeCurve2& s : shapes)
            s.reverse();
    }
    snapBevelEndpoints();
}

void InputProfile2::orientShapesUpward() {
    for (CompositeCurve2& s : shapes)
        s.orientUpward();
}

void InputProfile2::snapBevelEndpoints() {
    using input_profile2_bevel_detail::inRange;
    for (CompositeCurve2& s : shapes) {
        for (Curve2& c : s.baseCurves) {
            for (CurvePoint2& p : c.points) {
                if (!inRange(p.x, -kBevelSnap, kBevelSnap)) continue;
                if (inRange(p.y, -kBevelSnap, kBevelSnap))
                    p.setPosition(Vector2{0.0, 0.0});
                else if (inRange(p.y, kBevelTop - kBevelSnap, kBevelTop + kBevelSnap))
                    p.setPosition(Vector2{0.0, kBevelTop});
            }
            c.computeLength();
        }
    }
}

int InputProfile2::bevelEndPoints(DynArray<Vector2>& lowerEnds, DynArray<Vector2>& upperEnds) {
    if (shapes.isEmpty() || shapes[0].baseCurves.isEmpty() ||
        shapes[0].baseCurves[0].pointCount() < 2)
        return -1;
    for (CompositeCurve2& s : shapes) {
        s.updateLinks();
        if (s.isClosed() || s.baseCurves.isEmpty()) continue;
        const CurvePoint2* lower = s.baseCurves[0].firstAnchor();
        const CurvePoint2* upper = s.baseCurves.fromEnd(0)->lastAnchor();
        if (lower == nullptr || upper == nullptr) continue;
        Vector2 lo = lower->position();
        Vector2 hi = upper->position();
        if (hi.y < lo.y) std::swap(lo, hi);
        lowerEnds.append(lo);
        upperEnds.append(hi);
    }
    return 0;
}

void InputProfile2::normalizeCurves(bool deferLengths) {
    using namespace input_profile2_bevel_detail;
    for (CompositeCurve2& s : shapes) {
        for (int ci = 0; ci < s.baseCurves.count(); ++ci)
            normalizeDegree(s.baseCurves[ci], ci == 0, deferLengths);
    }
    for (CompositeCurve2& s : shapes)
        normalizeHandles(s.baseCurves);
    for (CompositeCurve2& s : shapes)
        s.updateLinks();
}
