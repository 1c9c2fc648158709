/*
 * Cuts Linear and Bezier curves in two, drops degenerate segments, and gathers or filters the
 * point pointers of a shape. splitNearPoint samples a curve, turns the nearest place into a
 * parameter and passes it to splitAt, which picks splitLinear or splitBezier by curve type and
 * then refreshes both lengths. splitAtIndex needs no parameter and cuts at an existing point. The
 * halves are reset only after the input has passed its checks, so a false return leaves them as
 * they were. Neither half may be the source curve, because both are cleared while its points are
 * still needed.
 */
#include "geometry/curve_split.h"

#include <unordered_set>
#include <utility>

#include "geometry/outline_flattener.h"

namespace curve_split_detail {

Vector2 lerp(const Vector2& a, const Vector2& b, double t) {
    return a * (1.0 - t) + b * t;
}

double squaredDistance(const Vector2& a, const Vector2& b) {
    const Vector2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

// A fresh half of the given type, its link bits taken from the source where they face outward.
void startHalf(Curve2& half, int16_t type, uint16_t sourceFlags, uint16_t keepBit,
               uint16_t setBit) {
    half.clear();
    half.type = type;
    // Of the source's flags only keepBit survives; setBit is set whatever the source had, since
    // that end now meets the other half.
    half.flags = static_cast<uint16_t>((sourceFlags & keepBit) | setBit);
}

void startHalves(const Curve2& curve, int16_t type, Curve2& first, Curve2& second) {
    startHalf(first, type, curve.flags, Curve2::attachedHead, Curve2::attachedTail);
    startHalf(second, type, curve.flags, Curve2::attachedTail, Curve2::attachedHead);
}

// An outer end of a Bezier half: an anchor at the source point that keeps the corner treatment
// the user gave it, so that splitting next to a rounded corner does not lose the rounding.
CurvePoint2 outerAnchor(const CurvePoint2& source, double tightness) {
    // Only the corner fields are carried over; the rest stays as the constructor leaves it.
    CurvePoint2 p(source.x, source.y);
    p.pCornerType = source.pCornerType;
    p.pCornerRadius = source.pCornerRadius;
    p.pPointTightness = tightness;
    return p;
}

bool splitLinear(const Curve2& curve, double t, Curve2& first, Curve2& second) {
    const int n = curve.pointCount();
    // A t above 1 or a NaN passes this test but matches no segment below, so it still ends in
    // false.
    if (t < 0.0 || n < 2) return false;
    double total = 0.0;
    for (int k = 1; k < n; ++k)
        total += distance2D(curve.point(k - 1)->position(), curve.point(k)->position());
    // Points that all coincide would make the fractions 0/0; the negated form also catches a NaN
    // total.
    if (!(total > 0.0)) return false;
    double before = 0.0;
    for (int k = 1; k < n; ++k) {
        const Vector2 a = curve.point(k - 1)->position();
        const Vector2 b = curve.point(k)->position();
        const double segment = distance2D(a, b);
        // Both ends from the running sum, so neighbouring segments share their fraction exactly
        // and the last one ends on 1.
        const double f0 = before / total;
        before += segment;
        const double f1 = before / total;
        // Points at x = 0, 3 and 10 with t = 0.65: the second segment spans 0.3 to 1, the local
        // fraction is 0.35 / 0.7 = 0.5 and the cut falls at x = 6.5. A t on a shared border goes
        // to the earlier segment, so at t = 0.3 the second half starts with the split point and
        // the equal source point. Zero-length segments are skipped because they would divide by
        // zero.
        if (!(f0 <= t && t <= f1) || f1 == f0) continue;
        const CurvePoint2 split(lerp(a, b, (t - f0) / (f1 - f0)));
        startHalves(curve, Curve2::Linear, first, second);
        for (int i = 0; i < k; ++i)
            first.appendPointRecord(*curve.point(i));
        first.appendPointRecord(split);
        second.appendPointRecord(split);
        for (int i = k; i < n; ++i)
            second.appendPointRecord(*curve.point(i));
        return true;
    }
    return false;
}

bool splitBezier(const Curve2& curve, double t, bool exact, Curve2& first, Curve2& second,
                 int16_t h) {
    const int n = curve.pointCount();
    // Negated so that a NaN parameter is refused as well.
    if (!(t >= 0.0 && t <= 1.0) || (n != 3 && n != 4)) return false;
    const CurvePoint2& src0 = *curve.point(0);
    const CurvePoint2& src1 = *curve.point(1);
    const CurvePoint2& srcLast = *curve.point(n - 1);
    const Vector2 p0 = src0.position();
    const Vector2 p1 = src1.position();
    startHalves(curve, Curve2::Bezier, first, second);
    // Three points make a quadratic, where exact plays no part: (0,0), (1,2), (2,0) at t = 0.5
    // give handles (0.5,1) and (1.5,1) and the split (1,1).
    if (n == 3) {
        const Vector2 p2 = srcLast.position();
        const Vector2 q0 = lerp(p0, p1, t);
        const Vector2 q1 = lerp(p1, p2, t);
        const CurvePoint2 split(lerp(q0, q1, t));
        first.appendPointRecord(outerAnchor(src0, CurvePoint2::kDefaultTightness));
        first.appendPointRecord(pointOfType(q0, h));
        first.appendPointRecord(split);
        second.appendPointRecord(split);
        second.appendPointRecord(pointOfType(q1, h));
        second.appendPointRecord(outerAnchor(srcLast, CurvePoint2::kDefaultTightness));
        return true;
    }
    const CurvePoint2& src2 = *curve.point(2);
    const Vector2 p2 = src2.position();
    const Vector2 p3 = srcLast.position();
    // Repeated interpolation (de Casteljau): p0, q0, r0, s control the exact first half and s, r1,
    // q2, p3 the exact second half.
    const Vector2 q0 = lerp(p0, p1, t);
    const Vector2 q1 = lerp(p1, p2, t);
    const Vector2 q2 = lerp(p2, p3, t);
    const Vector2 r0 = lerp(q0, q1, t);
    const Vector2 r1 = lerp(q1, q2, t);
    const Vector2 s = lerp(r0, r1, t);
    // The limit applies to the squared distance, so a handle closer than 0.1 counts as collapsed.
    const bool headOnAnchor = squaredDistance(p1, p0) < kCollapsedHandleSquared;
    const bool tailOnAnchor = squaredDistance(p2, p3) < kCollapsedHandleSquared;
    const bool bothOnAnchors = headOnAnchor && tailOnAnchor;
    const CurvePoint2 split(s);

    // A collapsed handle is kept from the source even for an exact split, and its anchor then gets
    // tightness 0 instead of the default.
    if (headOnAnchor || !exact) {
        first.appendPointRecord(outerAnchor(src0, 0.0));
        first.appendPointRecord(retyped(src1, src1.pType));
    } else {
        first.appendPointRecord(outerAnchor(src0, CurvePoint2::kDefaultTightness));
        first.appendPointRecord(pointOfType(q0, src1.pType));
    }
    // With both source handles on their anchors the curve is practically a straight line, so the
    // new handles collapse onto the split point and each half has the same form as the source.
    first.appendPointRecord(pointOfType(bothOnAnchors ? s : r0, h));
    first.appendPointRecord(split);

    second.appendPointRecord(split);
    second.appendPointRecord(pointOfType(bothOnAnchors ? s : r1, h));
    // Mirror of the head: each end decides for itself, so one half may keep its source handle
    // while the other gets a computed one.
    if (tailOnAnchor || !exact) {
        second.appendPointRecord(retyped(src2, src2.pType));
        second.appendPointRecord(outerAnchor(srcLast, 0.0));
    } else {
        second.appendPointRecord(pointOfType(q2, src2.pType));
        second.appendPointRecord(outerAnchor(srcLast, CurvePoint2::kDefaultTightness));
    }
    return true;
}

// Storage cut down to the points that are left.
void shrinkPoints(Curve2& curve) {
    // The points move to new storage, so pointers into curve.points taken earlier must not be used
    // afterwards.
    DynArray<CurvePoint2> kept(curve.pointCount(), Curve2::kPointGrowStep);
    for (const CurvePoint2& p : curve.points)
        kept.append(p);
    curve.points = std::move(kept);
}

// Compares addresses, not positions: a different point at the same place does not count.
bool isBaseOf(const CompositeCurve2& shape, const CurvePoint2* p) {
    for (const Curve2& c : shape.baseCurves) {
        for (const CurvePoint2& q : c.points) {
            if (&q == p) return true;
        }
    }
    return false;
}

}  // namespace curve_split_detail

bool splitAt(const Curve2& curve, double t, bool exact, Curve2& first, Curve2& second,
             bool broken) {
    using namespace curve_split_detail;
    const int16_t h = broken ? CurvePoint2::HANDLE_BROKEN : CurvePoint2::HANDLE_FIXED;
    bool done = false;
    // Curves of other types, Empty among them, fall through and yield false.
    if (curve.type == Curve2::Linear)
        done = splitLinear(curve, t, first, second);
    else if (curve.type == Curve2::Bezier)
        done = splitBezier(curve, t, exact, first, second, h);
    if (done) {
        first.computeLength();
        second.computeLength();
    }
    return done;
}

bool splitAtIndex(const Curve2& curve, int index, Curve2& first, Curve2& second) {
    const int n = curve.pointCount();
    // Both end points are refused so that each half has at least two points; index 1 of three
    // gives points 0-1 and 1-2.
    if (curve.type != Curve2::Linear || index <= 0 || index >= n - 1) return false;
    curve_split_detail::startHalves(curve, Curve2::Linear, first, second);
    for (int i = 0; i <= index; ++i)
        first.appendPointRecord(*curve.point(i));
    for (int i = index; i < n; ++i)
        second.appendPointRecord(*curve.point(i));
    first.computeLength();
    second.computeLength();
    return true;
}

bool splitNearPoint(const Curve2& curve, const Vector2& point, const Vector2& pickMin,
                    const Vector2& pickMax, bool exact, Curve2& first, Curve2& second,
                    bool broken) {
    // An inverted rectangle makes the radius negative, and then nothing is found.
    const double radius = (pickMax.x - pickMin.x) * 0.5;
    DynArray<Vector2> samples;
    DynArray<Vector2> normals;
    if (curve.type == Curve2::Bezier)
        flattenBezierFixed(curve, kSplitPickSteps, samples, normals);
    else
        flattenLinearFixed(curve, kSplitPickSteps, samples, normals, true);
    const int m = samples.count() - 1;
    if (m < 1) return false;

    bool found = false;
    double bestDistance = 0.0;
    double bestParameter = 0.0;
    double bestArc = 0.0;
    double along = 0.0;
    for (int i = 0; i < m; ++i) {
        const Vector2 a = samples[i];
        const Vector2 b = samples[i + 1];
        const double segment = distance2D(a, b);
        Vector2 closest;
        const double d = distanceToSegment2D(point, a, b, &closest);
        // The strict comparison keeps the earliest of equally near segments; found makes the
        // initial bestDistance of 0 harmless.
        if (d <= radius && (!found || d < bestDistance)) {
            const double into = distance2D(closest, a);
            found = true;
            bestDistance = d;
            // Treats the samples as evenly spaced in the parameter: halfway along segment 10 of 25
            // gives 10.5 / 25 = 0.42. A zero-length segment counts as its start.
            bestParameter = (i + (segment > 0.0 ? into / segment : 0.0)) / m;
            bestArc = along + into;
        }
        along += segment;
    }
    if (!found) return false;
    // splitAt reads t as the curve parameter for a Bezier but as a fraction of length for a Linear
    // curve, hence the two results kept by the loop.
    if (curve.type == Curve2::Bezier)
        return splitAt(curve, bestParameter, exact, first, second, broken);
    if (!(along > 0.0)) return false;
    return splitAt(curve, bestArc / along, exact, first, second, broken);
}

void removeShortSegments(Curve2& curve, int& removed) {
    removed = 0;
    if (curve.type == Curve2::Linear) {
        // Walking backwards, the surviving point is next compared with its new predecessor, and
        // the last point always stays. For x = 0, 0.05, 0.12, 5 the point at 0.05 goes, then 0 and
        // 0.12 are 0.12 apart and both remain.
        for (int k = curve.pointCount() - 1; k >= 1; --k) {
            if (distance2D(curve.point(k)->position(), curve.point(k - 1)->position()) <=
                kShortSegment) {
                curve.removePoint(k - 1);
                ++removed;
            }
        }
        // A single point left over has no segment, so it is dropped and counted too: three
        // coincident points give removed = 3.
        if (curve.pointCount() < 2) {
            removed += curve.pointCount();
            curve.clearPoints();
            curve.type = Curve2::Empty;
        }
    } else if (curve.type == Curve2::Bezier) {
        const int n = curve.pointCount();
        const Vector2 start = n > 0 ? curve.point(0)->position() : Vector2{0.0, 0.0};
        const bool shortChord =
            n == 0 || distance2D(start, curve.point(n - 1)->position()) < kShortSegment;
        const bool shortHandle =
            n < 2 || distance2D(start, curve.point(1)->position()) < kShortSegment;
        // Both must be short: a loop whose ends meet is kept when its first handle reaches out 0.1
        // or more.
        if (shortChord && shortHandle) {
            removed = n;
            curve.clearPoints();
            curve.type = Curve2::Empty;
        }
    }
    curve_split_detail::shrinkPoints(curve);
    curve.computeLength();
}

bool collectSelectedPoints(CompositeCurve2& shape, DynArray<CurvePoint2*>& anchors,
                           DynArray<CurvePoint2*>& points) {
    // A preset is all or nothing: unselected it adds nothing, selected it counts every point as
    // selected.
    const bool preset = shape.shapeType != ShapePreset::CUSTOM;
    if (preset && !shape.selected) return false;
    bool considered = false;
    // Each pointer once: a shape's points are only ever gathered by this call, so the pointers
    // added here are checked against a set of their own instead of scanning the lists (a
    // selected outline of thousands of points would otherwise cost a scan per point).
    std::unordered_set<const CurvePoint2*> inAnchors;
    std::unordered_set<const CurvePoint2*> inPoints;
    const auto addAnchor = [&anchors, &inAnchors](CurvePoint2* p) {
        if (inAnchors.insert(p).second) anchors.append(p);
    };
    const auto addPoint = [&points, &inPoints](CurvePoint2* p) {
        if (inPoints.insert(p).second) points.append(p);
    };
    const int curveCount = shape.baseCurves.count();
    CurvePoint2* veryFirst = curveCount > 0 && shape.baseCurves[0].pointCount() > 0
                                 ? shape.baseCurves[0].point(0)
                                 : nullptr;
    for (int ci = 0; ci < curveCount; ++ci) {
        Curve2& c = shape.baseCurves[ci];
        const int n = c.pointCount();
        for (int pi = 0; pi < n; ++pi) {
            CurvePoint2* p = c.point(pi);
            if (!preset && !p->selected) continue;
            // Set before the filters below, so a selected handle makes the result true even if
            // nothing is gathered for it.
            considered = true;
            // The last point of a curve counts as an end only on the final curve; elsewhere the
            // start of the next curve stands for the joint.
            const bool end = p->isAnchor() && (pi == 0 || (ci == curveCount - 1 && pi == n - 1));
            if (c.type != Curve2::Linear && !end) continue;
            CurvePoint2* joined = shape.joinedEndPoint(p);
            // The start of a closed path was already gathered as the end joined to it.
            if (points.count() >= 2 && ci >= 1 && pi >= 1 &&
                (p == veryFirst || (joined != nullptr && joined == veryFirst)))
                continue;
            addAnchor(p);
            addPoint(p);
            if (joined != nullptr) {
                addAnchor(joined);
                addPoint(joined);
            }
            // Handles go into points alone, while each anchor added goes into both lists. Presets
            // contribute no handles.
            if (!preset) {
                if (CurvePoint2* before = shape.handleBefore(p, joined)) addPoint(before);
                if (CurvePoint2* after = shape.handleAfter(p, joined)) addPoint(after);
            }
        }
    }
    return considered;
}

void removeOwnPoints(const CompositeCurve2& shape, DynArray<CurvePoint2*>& list) {
    int kept = list.count();
    // Going backwards, a shift moves only entries already checked, so none is skipped and the
    // order holds. With x and y owned, [x, A, y] first loses y, then A moves to the front and kept
    // ends at 1.
    for (int i = list.count() - 1; i >= 0; --i) {
        if (!curve_split_detail::isBaseOf(shape, list[i])) continue;
        for (int j = i; j + 1 < kept; ++j)
            list[j] = list[j + 1];
        --kept;
    }
    list.setCount(kept);
}
