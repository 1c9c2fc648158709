/*
 * Turns a freehand polyline into curves and attaches them to a profile's outline. addStroke builds
 * the stroke as a CompositeCurve2 of its own, fitted cubic curves or one Linear curve, and sets
 * the handle types before looking at the outline. The two ends then decide the result: a new
 * shape, an open shape closed or extended, or a bridge between two places. Closing and extending
 * edit the hit shape in place, so reversals, removals and appends must keep their order and finish
 * with updateLinks.
 */
#include "objects/profile.h"

#include <cmath>
#include <utility>

#include "core/curve_fit.h"

namespace profile_stroke_detail {

// Fitting tolerance of a freehand stroke, outline units.
constexpr double kFitTolerance = 2.0;
// The fitting needs this many stroke points; shorter strokes add nothing.
constexpr int kMinStrokePoints = 6;
// Unit directions closer than this make two handles one smooth pair.
constexpr double kCollinearHandles = 0.01;

// The fitted runs as cubic curves: handles at the ends of a run start out
// broken.
void appendFittedCurves(const DynArray<FitRun>& runs, CompositeCurve2& s) {
    for (const FitRun& run : runs) {
        const int m = run.curve.segments.count();
        // A run of m segments needs m + 1 knots, so 3 segments with only 3 knots are skipped as a
        // whole.
        if (run.curve.knots.count() < m + 1) continue;
        for (int k = 0; k < m; ++k) {
            const BezierSegment2 b = run.curve.bezier(k);
            Curve2 c;
            c.type = Curve2::Bezier;
            c.appendPointRecord(pointOfType(b.p0, CurvePoint2::ANCHOR));
            // Only the outermost two handles of a run are broken. With m = 3 the pairs are
            // broken/fixed, fixed/fixed, fixed/broken. classifyHandlePairs later replaces these
            // types wherever it finds an opposite handle.
            c.appendPointRecord(
                pointOfType(b.p1, k == 0 ? CurvePoint2::HANDLE_BROKEN : CurvePoint2::HANDLE_FIXED));
            c.appendPointRecord(pointOfType(
                b.p2, k == m - 1 ? CurvePoint2::HANDLE_BROKEN : CurvePoint2::HANDLE_FIXED));
            c.appendPointRecord(pointOfType(b.p3, CurvePoint2::ANCHOR));
            s.baseCurves.append(c);
        }
    }
}

// Handles that continue each other straight through their anchor become fixed,
// all others broken. The curves count as a ring.
void classifyHandlePairs(DynArray<Curve2>& curves) {
    const int n = curves.count();
    for (int ci = 0; ci < n; ++ci) {
        Curve2& c = curves[ci];
        if (c.type != Curve2::Bezier) continue;
        const int count = c.pointCount();
        for (int i = 0; i < count; ++i) {
            // Points repeat as anchor, handle, handle, so every third index is an anchor. In a
            // four-point curve, handle 1 belongs to anchor 0 and handle 2 to anchor 3; their
            // opposites, indices -1 and 4, lie in the neighbouring curves.
            if (i % 3 == 0) continue;
            const bool afterAnchor = i % 3 == 1;
            const int a = afterAnchor ? i - 1 : i + 1;
            if (a < 0 || a >= count) continue;
            Curve2* other = &c;
            int o = afterAnchor ? i - 2 : i + 2;
            if (o < 0) {
                other = &curves[ci > 0 ? ci - 1 : n - 1];
                o = other->pointCount() - 2;
            } else if (o >= count) {
                other = &curves[ci + 1 < n ? ci + 1 : 0];
                o = 1;
            }
            // A handle beside a curve that is not Bezier has no partner and keeps the type it
            // already has.
            if (other->type != Curve2::Bezier || o < 0 || o >= other->pointCount()) continue;
            CurvePoint2& h = c.points[i];
            CurvePoint2& opposite = other->points[o];
            if (opposite.isAnchor()) continue;
            const Vector2 anchor = c.points[a].position();
            // Both directions run the same way through the anchor, so a straight pair gives equal
            // vectors whatever the handle lengths. Opposite (-1,0), anchor (0,0) and handle (2,0)
            // differ by 0 and become fixed; handle (0,2) differs by about 1.41 and becomes broken.
            // The limit of 0.01 is roughly 0.57 degrees.
            const Vector2 u = (h.position() - anchor).normalized();
            const Vector2 v = (anchor - opposite.position()).normalized();
            const int16_t type = (u - v).length() < kCollinearHandles ? CurvePoint2::HANDLE_FIXED
                                                                      : CurvePoint2::HANDLE_BROKEN;
            h.pType = type;
            opposite.pType = type;
        }
    }
}

CurvePoint2* firstPointOf(CompositeCurve2& s) {
    if (s.baseCurves.isEmpty() || s.baseCurves[0].points.isEmpty()) return nullptr;
    return &s.baseCurves[0].points[0];
}

CurvePoint2* lastPointOf(CompositeCurve2& s) {
    if (s.baseCurves.isEmpty()) return nullptr;
    return s.baseCurves[s.baseCurves.count() - 1].lastPoint();
}

// Position only; the point keeps its type and flags.
void moveOnto(CurvePoint2* point, const CurvePoint2* target) {
    if (point != nullptr && target != nullptr) point->setPosition(target->position());
}

bool startsWithHandle(const CompositeCurve2& s) {
    return !s.baseCurves.isEmpty() && !s.baseCurves[0].points.isEmpty() &&
           !s.baseCurves[0].points[0].isAnchor();
}

bool endsWithHandle(CompositeCurve2& s) {
    const CurvePoint2* last = lastPointOf(s);
    return last != nullptr && !last->isAnchor();
}

void appendCurves(CompositeCurve2& target, const CompositeCurve2& stroke) {
    for (const Curve2& c : stroke.baseCurves)
        target.baseCurves.append(c);
}

}  // namespace profile_stroke_detail

// Returns the shape that received the stroke, or nullptr when there is no outline or the stroke
// has no points; for a bridge it passes on what joinStroke returns. The checks run from most to
// least specific: self-closing stroke, both ends on the outline, one end on an open shape, and
// last a separate shape.
CompositeCurve2* Profile::addStroke(const DynArray<Vector2>& stroke, double snapDistance,
                                    double smoothness) {
    using namespace profile_stroke_detail;
    InputProfile2* o = outline();
    if (o == nullptr) return nullptr;

    // Fit the stroke into the working shape; a stroke too short for the fitting (or one that
    // fits no curve) becomes one Linear curve through all its points.
    CompositeCurve2 s;
    if (stroke.count() >= kMinStrokePoints) {
        DynArray<Vector2> points(stroke);
        DynArray<FitRun> runs(0, 4);
        // The smoothness is passed inverted: 0.25 reaches the fitting as 0.75.
        fitCurvesToPolyline(runs, points, kFitTolerance, 1.0 - smoothness);
        appendFittedCurves(runs, s);
    }
    if (s.baseCurves.isEmpty()) {
        Curve2 line;
        line.type = Curve2::Linear;
        for (const Vector2& p : stroke)
            line.appendPoint(p);
        line.computeLength();
        s.baseCurves.append(line);
    }
    // An empty stroke still yields one Linear curve, but without points. Leaving here keeps the
    // end point lookups below from returning nullptr.
    if (s.baseCurves[0].points.isEmpty()) return nullptr;
    s.updateLinks();
    classifyHandlePairs(s.baseCurves);

    // s is captured by reference, so the shape added is the stroke as it stands at the call, with
    // ends already moved or reversed.
    const auto addAsNewShape = [&]() -> CompositeCurve2* {
        const int at = o->shapes.append(s);
        return &o->shapes[at];
    };

    // A stroke that comes back to where it began is a closed shape of its own.
    if (s.baseCurves[0].pointCount() > 2 &&
        distance2D(firstPointOf(s)->position(), lastPointOf(s)->position()) < snapDistance) {
        // The gap is removed by moving the last point, so the ends coincide when the links are
        // rebuilt. With a snapDistance of 5, ends 3 apart close and ends exactly 5 apart do not.
        moveOnto(lastPointOf(s), firstPointOf(s));
        s.updateLinks();
        return addAsNewShape();
    }

    const auto findAnchor = [&](const CurvePoint2* end) {
        return o->findPointNear(end->position(), snapDistance, true, true, false, nullptr, nullptr);
    };
    CurvePoint2* startAnchor = findAnchor(firstPointOf(s));
    CurvePoint2* endAnchor = findAnchor(lastPointOf(s));
    bool startTouches = startAnchor != nullptr;
    bool endTouches = endAnchor != nullptr;
    double fs = 0.0;
    double fe = 0.0;
    CompositeCurve2* hitShape = nullptr;
    int hitIndex = -1;
    // A touch now means: on the outline but at no anchor.
    if (pickOutlineFraction(false, firstPointOf(s)->position(), snapDistance, &hitShape, &hitIndex,
                            &fs))
        startTouches = startAnchor == nullptr;
    if (pickOutlineFraction(false, lastPointOf(s)->position(), snapDistance, &hitShape, &hitIndex,
                            &fe))
        endTouches = endAnchor == nullptr;
    // True only with a shape picked, which lets the branches below dereference hitShape.
    const bool openHit = hitShape != nullptr && !hitShape->isClosed();

    if (fs >= 0.0 && fe >= 0.0) {
        if (std::fabs(fe - fs) >= 0.9 && openHit) {
            // The stroke runs from one end of an open shape to the other: it closes
            // it.
            CompositeCurve2& shape = *hitShape;
            // The stroke has to start where the shape ends. With fs = 0.02 and fe = 0.98 it was
            // drawn from start to end and is turned round; with 0.98 and 0.02 it already fits.
            if (fe > 0.5) s.reverse();
            if (startsWithHandle(shape)) shape.baseCurves.removeAt(0);
            if (endsWithHandle(shape)) shape.baseCurves.removeAt(shape.baseCurves.count() - 1);
            if (!shape.baseCurves.isEmpty()) {
                // The stroke's ends move, not the shape's, so the existing outline keeps its
                // geometry.
                moveOnto(firstPointOf(s), lastPointOf(shape));
                moveOnto(lastPointOf(s), firstPointOf(shape));
            }
            appendCurves(shape, s);
            // Turning the joined shape round gives the stroke its drawn direction back.
            if (fe > 0.5) shape.reverse();
            shape.updateLinks();
            return &shape;
        }
        // A bridge between two places of the outline.
        if ((fe < fs && fs - fe < 0.5) || (fs < fe && fe - fs > 0.5)) {
            // Makes the stroke follow rising fractions along the shorter way, wrapping from 1 to
            // 0. 0.6 to 0.4 is reversed, and so is 0.1 to 0.8, since 0.8 on through 1 to 0.1 is
            // only 0.3 long; 0.4 to 0.6 stays.
            s.reverse();
            s.updateLinks();
            // These describe the ends, so they must change places with them.
            std::swap(startAnchor, endAnchor);
            std::swap(startTouches, endTouches);
        }
        const auto box = [&](const Vector2& p, Vector2& lo, Vector2& hi) {
            lo = {p.x - snapDistance, p.y - snapDistance};
            hi = {p.x + snapDistance, p.y + snapDistance};
        };
        if (startAnchor == nullptr && startTouches) {
            const Vector2 p = firstPointOf(s)->position();
            Vector2 lo, hi;
            box(p, lo, hi);
            CurvePoint2* inserted = nullptr;
            // The stroke's end is put exactly on the new point so that the lookup below finds it.
            if (insertPointAt(p, lo, hi, true, true, &inserted, true))
                moveOnto(firstPointOf(s), inserted);
        }
        if (endAnchor == nullptr && endTouches) {
            const Vector2 p = lastPointOf(s)->position();
            Vector2 lo, hi;
            box(p, lo, hi);
            CurvePoint2* inserted = nullptr;
            if (insertPointAt(p, lo, hi, true, false, &inserted, true))
                moveOnto(lastPointOf(s), inserted);
        }
        // Looked up again because the insertions may have added points, and pointers taken before
        // them may no longer hold.
        startAnchor = findAnchor(firstPointOf(s));
        endAnchor = findAnchor(lastPointOf(s));
        if (startAnchor != nullptr && startAnchor != endAnchor)
            return o->joinStroke(s, startAnchor, endAnchor);
        return addAsNewShape();
    }

    if ((std::fabs(fs) < 0.1 || std::fabs(fe) < 0.1) && openHit) {
        // Extends the open shape at its start.
        CompositeCurve2& shape = *hitShape;
        // Appending works only at a shape's end, so the shape is reversed first. For shape A-B and
        // a stroke drawn C-A, the stroke becomes A-C, the shape B-A, the sum B-A-C, and the last
        // reversal gives C-A-B.
        const bool endsAtShape = std::fabs(fe) < 0.1;
        if (endsAtShape) s.reverse();
        if (startsWithHandle(shape)) shape.baseCurves.removeAt(0);
        shape.reverse();
        if (!shape.baseCurves.isEmpty()) moveOnto(firstPointOf(s), lastPointOf(shape));
        appendCurves(shape, s);
        if (endsAtShape) shape.reverse();
        shape.updateLinks();
        return &shape;
    }
    if ((fs > 0.9 || fe > 0.9) && openHit) {
        // Extends the open shape at its end.
        CompositeCurve2& shape = *hitShape;
        // For shape A-B and a stroke drawn C-B, appending the reversed stroke gives A-B-C, and the
        // final reversal C-B-A restores the drawn direction.
        const bool endsAtShape = fe > 0.9;
        if (endsAtShape) s.reverse();
        if (endsWithHandle(shape)) shape.baseCurves.removeAt(shape.baseCurves.count() - 1);
        if (!shape.baseCurves.isEmpty()) moveOnto(firstPointOf(s), lastPointOf(shape));
        appendCurves(shape, s);
        if (endsAtShape) shape.reverse();
        shape.updateLinks();
        return &shape;
    }
    return addAsNewShape();
}
