#include "geometry/corner_modifier.h"

#include <utility>

#include "geometry/outline_flattener.h"

namespace corner_modifier_detail {

// Samples per curve when looking for where it leaves a circle.
constexpr int kRadiusSteps = 25;

// A straight Bezier bridge from one anchor to another, its handles at half the ends' x.
Curve2 mirrorBridge(const CurvePoint2& from, const CurvePoint2& to) {
    Curve2 bridge;
    bridge.type = Curve2::Bezier;
    CurvePoint2 p0 = from;
    CurvePoint2 p1 = from;
    CurvePoint2 p2 = to;
    CurvePoint2 p3 = to;
    p0.pType = CurvePoint2::ANCHOR;
    p3.pType = CurvePoint2::ANCHOR;
    p1.pType = CurvePoint2::HANDLE_BROKEN;
    p2.pType = CurvePoint2::HANDLE_BROKEN;
    p1.x = from.x / 2;
    p2.x = to.x / 2;
    bridge.appendPointRecord(p0);
    bridge.appendPointRecord(p1);
    bridge.appendPointRecord(p2);
    bridge.appendPointRecord(p3);
    bridge.setFlags(Curve2::attachedHead | Curve2::attachedTail, 1);
    return bridge;
}

// Half-way from `end` towards `corner`.
Vector2 halfwayTowards(const Vector2& end, const Vector2& corner) {
    const Vector2 d = corner - end;
    return end + d.normalized() * (d.length() * 0.5);
}

bool isHandle(const CurvePoint2& p) {
    return p.pType != CurvePoint2::ANCHOR;
}

// Cuts the joint between the curves at prev and at, whose corner point is `corner` (the first point
// of the curve at `at`), with a straight bevel or a round arc inserted between them at `at`.
void cutCorner(CompositeCurve2& shape, int prevIndex, int at, const CurvePoint2& corner) {
    DynArray<Curve2>& list = shape.modifiedCurves;
    const Vector2 p = corner.position();
    const double r = corner.pCornerRadius;
    Curve2& prev = list[prevIndex];
    Curve2& curve = list[at];
    const Vector2 a = pointAtRadius(curve, p, r, true);
    const Vector2 b = pointAtRadius(prev, p, r, false);
    CurvePoint2* handleBefore = shape.handleBefore(prev.lastPoint(), nullptr, &list);
    CurvePoint2* handleAfter = shape.handleAfter(curve.point(0), nullptr, &list);

    const bool round = corner.pCornerType == CurvePoint2::ROUND;
    curve.point(0)->setPosition(a);
    prev.lastPoint()->setPosition(b);
    if (handleAfter) handleAfter->setPosition(a);
    if (handleBefore) handleBefore->setPosition(b);

    // The new joint curve: straight with its handles on its ends, or bowed towards the corner.
    Curve2 cut(curve);
    cut.setPoint(0, b);
    cut.setPoint(1, round ? halfwayTowards(b, p) : b);
    cut.setPoint(2, round ? halfwayTowards(a, p) : a);
    cut.setPoint(3, a);
    list.insertAfter(cut, at - 1);
}

// Makes the two handles at the corner collinear through it, each at the corner radius.
void smoothCorner(CompositeCurve2& shape, int prevIndex, int at, const CurvePoint2& corner) {
    DynArray<Curve2>& list = shape.modifiedCurves;
    Curve2& prev = list[prevIndex];
    Curve2& curve = list[at];
    const Vector2 p = corner.position();
    CurvePoint2* handleBefore = shape.handleBefore(prev.lastPoint(), nullptr, &list);
    CurvePoint2* handleAfter = shape.handleAfter(curve.point(0), nullptr, &list);
    const CurvePoint2* before = shape.previousAnchor(p, &list);
    const CurvePoint2* after = shape.nextAnchor(p, &list);
    if (!handleBefore || !handleAfter || !before || !after) return;
    if (before == curve.point(0) || after == curve.point(0) || before == prev.lastPoint() ||
        after == prev.lastPoint()) {
        return;
    }
    const Vector2 d = (after->position() - before->position()).normalized();
    handleAfter->setPosition(p + d * corner.pCornerRadius);
    handleBefore->setPosition(p - d * corner.pCornerRadius);
}

}  // namespace corner_modifier_detail

Vector2 pointAtRadius(const Curve2& curve, const Vector2& center, double radius, bool fromStart) {
    const int n = curve.pointCount();
    // No points: nothing leaves the circle.
    if (n == 0) return center;
    const Vector2 farEnd = curve.point(fromStart ? n - 1 : 0)->position();
    if (distance2D(farEnd, center) <= radius) return farEnd;

    DynArray<Vector2> samples;
    DynArray<Vector2> normals;
    switch (curve.type) {
        case Curve2::Linear:
            flattenLinearFixed(curve, corner_modifier_detail::kRadiusSteps, samples, normals, true);
            break;
        case Curve2::Bezier:
            flattenBezierFixed(curve, corner_modifier_detail::kRadiusSteps, samples, normals);
            break;
        case Curve2::Empty:
            break;
        default:
            return center;
    }
    // Walk from the centre's end; the previous sample of the first one is the far end's.
    const int count = samples.count();
    const double r2 = radius * radius;
    for (int step = 0; step < count; ++step) {
        const int k = fromStart ? step : count - 1 - step;
        const Vector2 s = samples[k];
        const Vector2 toS = s - center;
        if (!(Vector2::dot(toS, toS) > r2)) continue;
        int prevK = 0;
        if (fromStart) {
            prevK = k == 0 ? count - 1 : k - 1;
        } else {
            prevK = k == count - 1 ? 0 : k + 1;
        }
        const Vector2 prev = samples[prevK];
        const double a = toS.length();
        const double b = (prev - center).length();
        if (a - b <= 0.0) return s;
        return prev + (s - prev) * ((radius - b) / (a - b));
    }
    return center;
}

bool applyPointModification(CompositeCurve2& shape) {
    DynArray<Curve2>& list = shape.modifiedCurves;
    list.setCount(0);
    if (!shape.pointModification) return false;

    CompositeCurve2 copy(shape);
    if (copy.hasLinearCurve()) copy.convertToBezier();
    list.assign(copy.baseCurves);

    const bool closedShape = shape.isClosed();
    for (int i = 0; i < list.count();) {
        int next = i + 1;
        const int prevIndex = i > 0 ? i - 1 : (closedShape ? list.count() - 1 : -1);
        if (prevIndex >= 0 && list[i].pointCount() > 3 && list[prevIndex].pointCount() > 3) {
            // A copy: the corner's own record moves while the joint is cut.
            const CurvePoint2 corner = *list[i].point(0);
            if (corner.pCornerRadius > 0.0 && corner.pType == CurvePoint2::ANCHOR) {
                switch (corner.pCornerType) {
                    case CurvePoint2::BEVEL:
                    case CurvePoint2::ROUND:
                        corner_modifier_detail::cutCorner(shape, prevIndex, i, corner);
                        next = i + 2;  // past the new curve and the one it was cut from
                        break;
                    case CurvePoint2::ROUND2:
                        corner_modifier_detail::smoothCorner(shape, prevIndex, i, corner);
                        break;
                    default:
                        break;
                }
            }
        }
        i = next;
    }
    for (Curve2& curve : list)
        curve.computeLength();
    shape.updateLinks(&list);
    return true;
}

void applyMirror(CompositeCurve2& shape, bool usePointModified) {
    shape.mirror = 1;
    DynArray<Curve2>& mirrored = shape.mirroredCurves;
    mirrored.setCount(0);
    CompositeCurve2 copy(shape);
    if (copy.hasLinearCurve()) copy.convertToBezier();
    DynArray<Curve2>& half = usePointModified ? copy.modifiedCurves : copy.baseCurves;
    if (half.count() == 0) return;

    // Dangling handles at the open ends go.
    if (half[0].pointCount() > 0 && corner_modifier_detail::isHandle(*half[0].point(0))) {
        half.removeAt(0);
    }
    if (half.count() > 0) {
        const CurvePoint2* last = half[half.count() - 1].lastPoint();
        if (last && corner_modifier_detail::isHandle(*last)) {
            half.removeAt(half.count() - 1);
        }
    }
    if (half.count() == 0) return;

    // The handles at the seams turn independent, so the halves meet at a corner.
    Curve2& head = half[0];
    if (head.pointCount() > 1 && corner_modifier_detail::isHandle(*head.point(1))) {
        head.point(1)->pType = CurvePoint2::HANDLE_BROKEN;
        head.setFlags(Curve2::attachedHead | Curve2::attachedTail, 1);
    }
    Curve2& tail = half[half.count() - 1];
    if (tail.pointCount() > 2 && corner_modifier_detail::isHandle(*tail.point(2))) {
        tail.point(2)->pType = CurvePoint2::HANDLE_BROKEN;
        tail.setFlags(Curve2::attachedHead | Curve2::attachedTail, 1);
    }

    // S..E, then the mirror image E'..S'.
    mirrored.assign(half);
    const int halfCount = half.count();
    copy.reverse(&half);
    for (const Curve2& curve : half) {
        Curve2 image(curve);
        for (CurvePoint2& p : image.points)
            p.x = -p.x;
        mirrored.append(image);
    }

    // An open shape closes into one loop: E to E' between the halves, S' back to S at the end.
    if (!shape.isClosed()) {
        const CurvePoint2* s = mirrored[0].pointCount() > 0 ? mirrored[0].point(0) : nullptr;
        const CurvePoint2* sMirror = mirrored[mirrored.count() - 1].lastPoint();
        const CurvePoint2* e = mirrored[halfCount - 1].lastPoint();
        const CurvePoint2* eMirror =
            mirrored[halfCount].pointCount() > 0 ? mirrored[halfCount].point(0) : nullptr;
        if (s && sMirror && e && eMirror) {
            const Curve2 closing = corner_modifier_detail::mirrorBridge(*sMirror, *s);
            const Curve2 middle = corner_modifier_detail::mirrorBridge(*e, *eMirror);
            mirrored.append(closing);
            mirrored.insertAfter(middle, halfCount - 1);
        }
    }
    shape.updateLinks(&mirrored);
}

bool applyPointModification(DynArray<CompositeCurve2>& shapes, bool outlinePointModification) {
    if (!outlinePointModification) return false;
    bool any = false;
    for (CompositeCurve2& shape : shapes) {
        if (applyPointModification(shape)) any = true;
    }
    return any;
}

void applyMirror(DynArray<CompositeCurve2>& shapes, bool outlineMirror, bool usePointModified) {
    if (!outlineMirror) return;
    for (CompositeCurve2& shape : shapes)
        applyMirror(shape, usePointModified);
}
