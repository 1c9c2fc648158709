#include "geometry/outline_flattener.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/math_constants.h"
#include "geometry/shape2_db.h"
#include "tests/geometry/flatten_reference.h"

namespace outline_flattener_test {

Curve2 linear(const std::vector<Vector2>& pts, uint16_t flags = 0) {
    Curve2 c;
    c.type = Curve2::Linear;
    for (const Vector2& p : pts)
        c.appendPoint(p);
    c.flags = flags;
    return c;
}

Curve2 bezier(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d,
              uint16_t flags = 0) {
    Curve2 curve;
    curve.type = Curve2::Bezier;
    for (const Vector2& p : {a, b, c, d})
        curve.appendPoint(p);
    curve.point(1)->pType = CurvePoint2::HANDLE_BROKEN;
    curve.point(2)->pType = CurvePoint2::HANDLE_BROKEN;
    curve.flags = flags;
    return curve;
}

CompositeCurve2 shapeOf(const std::vector<Curve2>& curves) {
    CompositeCurve2 shape;
    for (const Curve2& c : curves)
        shape.baseCurves.append(c);
    shape.updateLinks();
    return shape;
}

// Four cubic quarter arcs of a circle, counter-clockwise from (r, 0).
CompositeCurve2 circle(double r) {
    const double k = 0.5522847498 * r;
    return shapeOf(
        {bezier({r, 0}, {r, k}, {k, r}, {0, r}), bezier({0, r}, {-k, r}, {-r, k}, {-r, 0}),
         bezier({-r, 0}, {-r, -k}, {-k, -r}, {0, -r}), bezier({0, -r}, {k, -r}, {r, -k}, {r, 0})});
}

std::vector<Vector2> contourPoints(const Shape2DB& db, int i) {
    std::vector<Vector2> out;
    for (int32_t k : db.contour(i)->pointIndices)
        out.push_back(*db.point(k));
    return out;
}

std::vector<Vector2> contourNormals(const Shape2DB& db, int i) {
    std::vector<Vector2> out;
    for (int32_t k : db.contour(i)->normalIndices)
        out.push_back(*db.normal(k));
    return out;
}

std::vector<double> contourU(const Shape2DB& db, int i) {
    std::vector<double> out;
    for (int32_t k : db.contour(i)->texCoordIndices)
        out.push_back(db.texCoord(k)->x);
    return out;
}

double signedArea(const std::vector<Vector2>& ring) {
    double a = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Vector2& p = ring[i];
        const Vector2& q = ring[(i + 1) % ring.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a * 0.5;
}

void expectVec(const Vector2& v, double x, double y, double eps = 1e-9) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
}

void expectVecs(const DynArray<Vector2>& got, const std::vector<Vector2>& want) {
    ASSERT_EQ(got.count(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        expectVec(got[static_cast<int>(i)], want[i].x, want[i].y);
    }
}

// ---- per-curve flatteners ----

TEST(CurveFlattening, BezierRefinesOnlyWhereItBends) {
    DynArray<Vector2> pts, nrm;
    // Handles on the chord: the two ends.
    ASSERT_EQ(flattenBezier(bezier({0, 0}, {3, 0}, {7, 0}, {10, 0}), 0.1, pts, nrm), 0);
    expectVecs(pts, {{0, 0}, {10, 0}});
    expectVecs(nrm, {{0, 1}, {0, 1}});

    // A symmetric S whose thirds lie near the chords flattens to its chord even though it bulges by
    // more than the tolerance.
    ASSERT_EQ(flattenBezier(bezier({0, 0}, {1, 1}, {2, -1}, {3, 0}), 1.5, pts, nrm), 0);
    expectVecs(pts, {{0, 0}, {3, 0}});

    // A quarter arc: every interior sample within the tolerance of its neighbours' chord, all on
    // the circle, unit normals turned left of travel (towards the centre).
    const CompositeCurve2 arc = circle(100);
    for (double tol : {0.1, 0.2, 1.5}) {
        SCOPED_TRACE(tol);
        ASSERT_EQ(flattenBezier(arc.baseCurves[0], tol, pts, nrm), 0);
        ASSERT_GE(pts.count(), 3);
        for (int j = 0; j < pts.count(); ++j) {
            EXPECT_NEAR(pts[j].length(), 100.0, 0.03);
            EXPECT_NEAR(nrm[j].length(), 1.0, 1e-9);
            EXPECT_LT(Vector2::dot(nrm[j], pts[j]), 0.0);
        }
        for (int j = 1; j + 1 < pts.count(); ++j) {
            const Vector2 d = (pts[j + 1] - pts[j - 1]).normalized();
            const Vector2 m{-d.y, d.x};
            EXPECT_LE(std::fabs(Vector2::dot(m, pts[j] - pts[j - 1])), tol);
        }
    }
    DynArray<Vector2> fine, coarse;
    flattenBezier(arc.baseCurves[0], 0.1, fine, nrm);
    flattenBezier(arc.baseCurves[0], 1.5, coarse, nrm);
    EXPECT_GT(fine.count(), coarse.count());
}

TEST(CurveFlattening, ClosedCurvesRepeatTheirStartOnlyWhenApart) {
    DynArray<Vector2> pts, nrm;
    // Ends 1 apart: the first point and its normal come again.
    ASSERT_EQ(
        flattenBezier(bezier({0, 0}, {10, 10}, {-10, 10}, {1, 0}, Curve2::closed), 0.1, pts, nrm),
        0);
    expectVec(pts[pts.count() - 1], 0, 0);
    expectVec(nrm[nrm.count() - 1], nrm[0].x, nrm[0].y);
    const int apart = pts.count();
    // Ends 0.005 apart: not repeated.
    flattenBezier(bezier({0, 0}, {10, 10}, {-10, 10}, {0.005, 0}, Curve2::closed), 0.1, pts, nrm);
    expectVec(pts[pts.count() - 1], 0.005, 0);
    EXPECT_EQ(pts.count(), apart - 1);

    // Fixed steps follow the same rule.
    flattenBezierFixed(bezier({0, 0}, {10, 10}, {-10, 10}, {1, 0}, Curve2::closed), 4, pts, nrm);
    EXPECT_EQ(pts.count(), 6);
    expectVec(pts[5], 0, 0);
}

TEST(CurveFlattening, LinearDoublesEveryInteriorVertex) {
    DynArray<Vector2> pts, nrm;
    // Closed square with the fifth point repeating the first: eight points, no extra closing.
    ASSERT_EQ(flattenLinear(linear({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, Curve2::closed),
                            pts, nrm),
              0);
    expectVecs(pts, {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 10}, {0, 0}});
    expectVecs(nrm, {{0, 10}, {0, 10}, {-10, 0}, {-10, 0}, {0, -10}, {0, -10}, {10, 0}, {10, 0}});

    // The four corners alone: seven, p0 again with the closing edge's normal, p3 not repeated.
    flattenLinear(linear({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, Curve2::closed), pts, nrm);
    expectVecs(pts, {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}});
    expectVecs(nrm, {{0, 10}, {0, 10}, {-10, 0}, {-10, 0}, {0, -10}, {0, -10}, {10, 0}});

    // Unnormalised normals: their length is the segment's.
    flattenLinear(linear({{0, 0}, {3, 4}}), pts, nrm);
    expectVecs(nrm, {{-4, 3}, {-4, 3}});
    // One point: nothing; the lists are emptied all the same.
    flattenLinear(linear({{1, 1}}), pts, nrm);
    EXPECT_EQ(pts.count(), 0);
    EXPECT_EQ(nrm.count(), 0);
}

TEST(CurveFlattening, FixedStepsSubdivideAndSample) {
    DynArray<Vector2> pts, nrm;
    ASSERT_EQ(flattenLinearFixed(linear({{0, 0}, {4, 0}, {4, 2}}), 2, pts, nrm, true), 0);
    expectVecs(pts, {{0, 0}, {2, 0}, {4, 0}, {4, 0}, {4, 1}, {4, 2}});
    expectVecs(nrm, {{0, 2}, {0, 2}, {0, 2}, {-1, 0}, {-1, 0}, {-1, 0}});
    // Without subdivision it is the plain polyline.
    flattenLinearFixed(linear({{0, 0}, {4, 0}, {4, 2}}), 2, pts, nrm, false);
    EXPECT_EQ(pts.count(), 4);
    // A step count below 1 counts as 1.
    flattenLinearFixed(linear({{0, 0}, {4, 0}}), 0, pts, nrm, true);
    expectVecs(pts, {{0, 0}, {4, 0}});
    // Closed: the closing edge's normal on the repeated start.
    flattenLinearFixed(linear({{0, 0}, {4, 0}, {4, 4}}, Curve2::closed), 1, pts, nrm, true);
    ASSERT_EQ(pts.count(), 5);
    expectVec(pts[4], 0, 0);
    expectVec(nrm[4], 4, -4);

    const Curve2 arc = circle(10).baseCurves[0];
    for (const auto& [steps, count] : std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {4, 5}}) {
        ASSERT_EQ(flattenBezierFixed(arc, steps, pts, nrm), 0);
        ASSERT_EQ(pts.count(), count);
        expectVec(pts[0], 10, 0);
        expectVec(pts[count - 1], 0, 10);
    }
    // Degenerate Bezier curves give nothing.
    Curve2 shortCurve = bezier({0, 0}, {1, 1}, {2, 1}, {3, 0});
    shortCurve.removePoint(3);
    flattenBezierFixed(shortCurve, 4, pts, nrm);
    EXPECT_EQ(pts.count(), 0);
    flattenBezier(shortCurve, 0.1, pts, nrm);
    EXPECT_EQ(pts.count(), 0);
}

TEST(CurveFlattening, DispatchByType) {
    DynArray<Vector2> pts, nrm;
    pts.append({9, 9});
    Curve2 empty;
    empty.clear();
    EXPECT_EQ(flatten(empty, 0.1, pts, nrm), 0);
    EXPECT_EQ(flattenFixed(empty, 3, pts, nrm), 0);
    EXPECT_EQ(pts.count(), 1);  // Empty leaves the lists alone

    Curve2 odd = linear({{0, 0}, {1, 0}});
    odd.type = 1;
    EXPECT_EQ(flatten(odd, 0.1, pts, nrm), -1);
    EXPECT_EQ(flattenFixed(odd, 3, pts, nrm), -1);

    EXPECT_EQ(flatten(linear({{0, 0}, {1, 0}}), 0.1, pts, nrm), 0);
    EXPECT_EQ(pts.count(), 2);
    EXPECT_EQ(flattenFixed(linear({{0, 0}, {1, 0}}), 3, pts, nrm), 0);
    EXPECT_EQ(pts.count(), 4);
    EXPECT_EQ(flattenFixed(circle(1).baseCurves[1], 3, pts, nrm), 0);
    EXPECT_EQ(pts.count(), 4);
}

TEST(CurveFlattening, UnusableTolerancesStillEnd) {
    DynArray<Vector2> pts, nrm;
    const Curve2 arc = circle(100).baseCurves[0];
    for (double tol : {0.0, -1.0, std::nan("")}) {
        ASSERT_EQ(flattenBezier(arc, tol, pts, nrm), 0);
        EXPECT_GT(pts.count(), 10);
    }
    // Coordinates that are not numbers give samples that never fail the chord test.
    const double inf = INFINITY;
    ASSERT_EQ(flattenBezier(bezier({0, 0}, {inf, 1}, {2, inf}, {3, 0}), 0.1, pts, nrm), 0);
    // Coordinates so large that no chord ever passes: refinement stops at its sample limit.
    ASSERT_EQ(flattenBezier(bezier({0, 0}, {1e150, 1e150}, {-1e150, 1e150}, {1, 0}), 0.1, pts, nrm),
              0);
    EXPECT_GT(pts.count(), 1000);
    ASSERT_EQ(flattenBezierFixed(arc, 2000000000, pts, nrm), 0);
    EXPECT_EQ(pts.count(), kMaxFlattenSteps + 1);
}

// ---- shapes ----

struct Flat {
    Shape2DB db;
    int result = 0;
};

Flat flattenAdaptive(CompositeCurve2 shape, double tol, double angle = 30, int index = 0) {
    Flat f;
    f.result = flatten(shape, false, tol, angle, index, &f.db);
    return f;
}

Flat flattenSteps(CompositeCurve2 shape, int steps, bool keepJointPoints, double angle = 30) {
    Flat f;
    f.result = flattenFixed(shape, false, steps, angle, keepJointPoints, 0, &f.db);
    return f;
}

TEST(ShapeFlattening, ClosedSquareAtEveryQuality) {
    // Preview2D 0.1, Preview and Render 1.5: a Linear square does not depend on the tolerance.
    for (double tol : {0.1, 1.5}) {
        SCOPED_TRACE(tol);
        const Flat f = flattenAdaptive(
            shapeOf({linear({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})}), tol, 30, 2);
        ASSERT_EQ(f.result, 0);
        ASSERT_EQ(f.db.numContours(), 1);
        int type = -1, shape = -1;
        DynArray<int32_t> p, n, t;
        f.db.getContour(0, type, shape, &p, &n, &t);
        EXPECT_EQ(type, Geo2Interface::kClosed);
        EXPECT_EQ(shape, 3);
        EXPECT_EQ(p.count(), 8);
        EXPECT_EQ(n.count(), 8);
        EXPECT_EQ(t.count(), 8);
        EXPECT_EQ(f.db.numPoints(), 8);
        Shape2DB measured = f.db;
        measured.computeContourLength(0);
        EXPECT_DOUBLE_EQ(measured.contour(0)->length, 40.0);  // the fifth point closes it
        const std::vector<double> u = contourU(f.db, 0);
        const std::vector<double> want = {1, 0.75, 0.75, 0.5, 0.5, 0.25, 0.25, 0};
        for (size_t k = 0; k < want.size(); ++k)
            EXPECT_NEAR(u[k], want[k], 1e-12);
    }
    // Fixed steps (Preview and Render with a step count): two pieces per side.
    const Flat f =
        flattenSteps(shapeOf({linear({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})}), 2, false);
    ASSERT_EQ(f.result, 0);
    ASSERT_EQ(f.db.numContours(), 1);
    EXPECT_EQ(contourPoints(f.db, 0).size(), 12u);
    EXPECT_NEAR(signedArea(contourPoints(f.db, 0)), 100.0, 1e-9);
}

TEST(ShapeFlattening, JointsShareOrDoubleTheirPoint) {
    // Square of four straight Bezier curves: every joint turns 90 degrees and is hard.
    const Flat hard = flattenAdaptive(shapeOf({bezier({0, 0}, {0, 0}, {10, 0}, {10, 0}),
                                               bezier({10, 0}, {10, 0}, {10, 10}, {10, 10}),
                                               bezier({10, 10}, {10, 10}, {0, 10}, {0, 10}),
                                               bezier({0, 10}, {0, 10}, {0, 0}, {0, 0})}),
                                      0.1);
    ASSERT_EQ(hard.db.numContours(), 1);
    const std::vector<Vector2> pts = contourPoints(hard.db, 0);
    ASSERT_EQ(pts.size(), 8u);
    expectVec(pts[1], 10, 0);
    expectVec(pts[2], 10, 0);
    const std::vector<Vector2> nrm = contourNormals(hard.db, 0);
    expectVec(nrm[1], 0, 1);
    expectVec(nrm[2], -1, 0);
    const std::vector<double> u = contourU(hard.db, 0);
    EXPECT_EQ(u[1], u[2]);
    EXPECT_EQ(hard.db.contour(0)->type, Geo2Interface::kClosed);
    // With a shading angle above 90 degrees the same joints are smooth.
    const Flat soft = flattenAdaptive(shapeOf({bezier({0, 0}, {0, 0}, {10, 0}, {10, 0}),
                                               bezier({10, 0}, {10, 0}, {10, 10}, {10, 10})}),
                                      0.1, 91);
    EXPECT_EQ(contourPoints(soft.db, 0).size(), 3u);
    EXPECT_EQ(soft.db.contour(0)->type, Geo2Interface::kOpen);

    // A circle's joints are tangent: one point each, and both ends kept (no seam test).
    const Flat round = flattenAdaptive(circle(50), 0.1);
    ASSERT_EQ(round.db.numContours(), 1);
    const std::vector<Vector2> ring = contourPoints(round.db, 0);
    int perCurve = 0;
    DynArray<Vector2> cp, cn;
    for (const Curve2& c : circle(50).baseCurves) {
        flattenBezier(c, 0.1, cp, cn);
        perCurve += cp.count();
    }
    EXPECT_EQ(static_cast<int>(ring.size()), perCurve - 3);
    expectVec(ring.front(), 50, 0);
    expectVec(ring.back(), 50, 0);
    EXPECT_NEAR(signedArea(ring), kPi * 2500, 0.01 * kPi * 2500);
}

TEST(ShapeFlattening, FixedStepSeamAndJointPoints) {
    // Smooth circle, 4 steps per quarter: 4 x 5 samples, 3 shared joints, and the seam drops the
    // repeated start unless joint points are kept.
    const Flat dropped = flattenSteps(circle(10), 4, false);
    ASSERT_EQ(dropped.result, 0);
    EXPECT_EQ(contourPoints(dropped.db, 0).size(), 16u);
    const std::vector<double> u = contourU(dropped.db, 0);
    EXPECT_EQ(u.front(), 1.0);
    EXPECT_EQ(u.back(), 0.0);

    const Flat kept = flattenSteps(circle(10), 4, true);
    ASSERT_EQ(kept.result, 0);
    const std::vector<Vector2> pts = contourPoints(kept.db, 0);
    const std::vector<Vector2> nrm = contourNormals(kept.db, 0);
    ASSERT_EQ(pts.size(), 20u);
    // The joint's second point keeps its place but takes the first one's normal.
    expectVec(pts[4], pts[5].x, pts[5].y);
    expectVec(nrm[5], nrm[4].x, nrm[4].y);
    expectVec(nrm[19], nrm[0].x, nrm[0].y);

    // Hard seam: both ends stay.
    const Flat square =
        flattenSteps(shapeOf({linear({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})}), 1, false);
    EXPECT_EQ(contourPoints(square.db, 0).size(), 8u);
}

TEST(ShapeFlattening, WhereContoursEnd) {
    // A trailing degenerate curve makes the curve before it end the contour.
    Curve2 dangling;
    dangling.type = Curve2::Bezier;
    dangling.appendPoint({10, 0});
    dangling.appendPoint({12, 3});
    CompositeCurve2 trailing = shapeOf({linear({{0, 0}, {10, 0}}), dangling});
    ASSERT_TRUE(trailing.baseCurves[0].hasFlag(Curve2::attachedTail));
    const Flat t = flattenAdaptive(trailing, 0.1);
    ASSERT_EQ(t.db.numContours(), 1);
    EXPECT_EQ(t.db.contour(0)->type, Geo2Interface::kOpen);
    EXPECT_EQ(contourPoints(t.db, 0).size(), 2u);

    // Two closed curves in one shape: two contours with the same shape number.
    CompositeCurve2 two;
    two.baseCurves.append(linear({{0, 0}, {4, 0}, {4, 4}, {0, 0}}, Curve2::closed));
    two.baseCurves.append(linear({{10, 0}, {14, 0}, {14, 4}, {10, 0}}, Curve2::closed));
    const Flat both = flattenAdaptive(two, 0.1, 30, 4);
    ASSERT_EQ(both.db.numContours(), 2);
    EXPECT_EQ(both.db.contour(0)->shapeNumber, 5);
    EXPECT_EQ(both.db.contour(1)->shapeNumber, 5);
    EXPECT_EQ(both.db.contour(1)->type, Geo2Interface::kClosed);

    // Unattached curves each make their own open contour.
    CompositeCurve2 apart = shapeOf({linear({{0, 0}, {1, 0}}), linear({{5, 0}, {6, 0}})});
    EXPECT_EQ(flattenAdaptive(apart, 0.1).db.numContours(), 2);

    // A shape whose chosen list was never derived gives nothing, without failing.
    CompositeCurve2 underived = shapeOf({linear({{0, 0}, {1, 0}})});
    underived.pointModification = 1;
    const Flat none = flattenAdaptive(underived, 0.1);
    EXPECT_EQ(none.result, 0);
    EXPECT_EQ(none.db.numContours(), 0);
}

TEST(ShapeFlattening, UnknownCurveTypeStopsWithWhatWasDone) {
    CompositeCurve2 shape;
    shape.baseCurves.append(linear({{0, 0}, {4, 0}, {4, 4}, {0, 0}}, Curve2::closed));
    Curve2 odd = linear({{0, 0}, {1, 1}});
    odd.type = 3;
    shape.baseCurves.append(odd);
    shape.baseCurves.append(linear({{10, 0}, {14, 0}, {14, 4}, {10, 0}}, Curve2::closed));
    const Flat f = flattenAdaptive(shape, 0.1);
    EXPECT_EQ(f.result, -1);
    EXPECT_EQ(f.db.numContours(), 1);
    Flat g;
    EXPECT_EQ(flattenFixed(shape, false, 2, 30, false, 0, &g.db), -1);
    EXPECT_EQ(g.db.numContours(), 1);
    EXPECT_EQ(flatten(shape, false, 0.1, 30, 0, nullptr), -1);
}

TEST(OutlineFlattening, ShapesInOrderAndFirstFailureEnds) {
    DynArray<CompositeCurve2> shapes;
    shapes.append(circle(10));
    shapes.append(shapeOf({linear({{0, 0}, {10, 0}, {10, 10}, {0, 0}})}));
    shapes.append(shapeOf({linear({{20, 0}, {30, 0}, {30, 10}, {20, 0}})}));
    Shape2DB db;
    ASSERT_EQ(flattenOutline(shapes, false, false, true, true, 0.2, 30, &db), 0);
    ASSERT_EQ(db.numContours(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(db.contour(i)->shapeNumber, i + 1);

    // An unknown curve after the triangle: the triangle (closed by itself) is kept, the shape after
    // it is not flattened.
    Curve2 odd = linear({{0, 0}, {1, 1}});
    odd.type = 7;
    shapes[1].baseCurves.append(odd);
    db.clear();
    EXPECT_EQ(flattenOutline(shapes, false, false, true, true, 0.2, 30, &db), -1);
    EXPECT_EQ(db.numContours(), 2);
    db.clear();
    EXPECT_EQ(flattenOutlineFixed(shapes, false, false, true, true, 3, 30, false, &db), -1);
    EXPECT_EQ(db.numContours(), 2);

    // Gathered points of an attached chain that never ends are not emitted.
    shapes[0].baseCurves.append(odd);
    db.clear();
    EXPECT_EQ(flattenOutline(shapes, false, false, true, true, 0.2, 30, &db), -1);
    EXPECT_EQ(db.numContours(), 0);

    DynArray<CompositeCurve2> empty;
    EXPECT_EQ(flattenOutline(empty, true, true, true, true, 0.2, 30, &db), 0);
    EXPECT_EQ(flattenOutline(shapes, true, true, true, true, 0.2, 30, nullptr), -1);
}

// One closed Bezier curve whose control polygon runs round a circle of radius 100 in `pieces` cubic
// arcs, ending where it starts.
Curve2 circlePolygon(int pieces) {
    const double k = 4.0 / 3.0 * std::tan(kPi / (2.0 * pieces)) * 100.0;
    Curve2 c;
    c.type = Curve2::Bezier;
    c.appendPoint({100, 0});
    for (int i = 0; i < pieces; ++i) {
        const double a0 = 2 * kPi * i / pieces;
        const double a1 = 2 * kPi * (i + 1) / pieces;
        const Vector2 p1 =
            i + 1 == pieces ? Vector2{100, 0} : Vector2{100 * std::cos(a1), 100 * std::sin(a1)};
        c.appendPoint(Vector2{100 * std::cos(a0), 100 * std::sin(a0)} +
                      Vector2{-std::sin(a0), std::cos(a0)} * k);
        c.appendPoint(p1 - Vector2{-std::sin(a1), std::cos(a1)} * k);
        c.appendPoint(p1);
    }
    c.setFlags(Curve2::closed, 1);
    return c;
}

TEST(CurveFlattening, ClosedLoopStaysALoopAtEveryTolerance) {
    // The first pass once let a chord creep round the whole loop one sample at a time, leaving two
    // points on top of each other. The curve itself (one polygon of 2,401 points) runs at radius
    // 99.79 to 100; every point must lie on it and every edge within the tolerance of it.
    const CompositeCurve2 shape = shapeOf({circlePolygon(800)});
    const Curve2& curve = shape.baseCurves[0];
    double rMin = 100;
    for (int i = 0; i <= 2000; ++i)
        rMin = std::min(rMin, curve.evaluate(i / 2000.0, nullptr).length());
    ASSERT_GT(rMin, 99.7);
    for (double tol : {0.2, 0.5, 1.0, 2.0, 5.0, 10.0}) {
        SCOPED_TRACE(tol);
        Shape2DB db;
        ASSERT_EQ(flatten(const_cast<CompositeCurve2&>(shape), false, tol, 30, 0, &db), 0);
        ASSERT_EQ(db.numContours(), 1);
        EXPECT_EQ(db.contour(0)->type, Geo2Interface::kClosed);
        const std::vector<Vector2> ring = contourPoints(db, 0);
        ASSERT_GE(ring.size(), 4u);
        EXPECT_EQ(ring.front(), ring.back());
        for (size_t k = 0; k < ring.size(); ++k) {
            const double r = ring[k].length();
            EXPECT_GE(r, rMin - 1e-9);
            EXPECT_LE(r, 100 + 1e-9);
            // Edge middles sag inward by no more than the tolerance (and a little for the chords
            // the refinement test spans).
            const Vector2 mid = (ring[k] + ring[(k + 1) % ring.size()]) * 0.5;
            EXPECT_GE(mid.length(), rMin - 1.125 * tol);
        }
        db.computeContourLength(0);
        EXPECT_LE(db.contour(0)->length, 2 * kPi * 100);
        EXPECT_GE(db.contour(0)->length, 2 * kPi * (rMin - 1.125 * tol));
        // Same orientation as the curve: counter-clockwise.
        EXPECT_GT(signedArea(ring), 0);
    }
}

TEST(ShapeFlattening, UnusableCoordinatesAreRefused) {
    // Points that are not numbers, or so far out that lengths overflow, would reach the store as
    // NaN or infinity: the shape fails and what came before stays.
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[] = {std::nan(""), inf, -inf, 1e101, -1e300};
    for (double bad : cases) {
        SCOPED_TRACE(bad);
        for (bool inBezier : {false, true}) {
            DynArray<CompositeCurve2> shapes;
            shapes.append(circle(10));
            shapes.append(inBezier ? shapeOf({bezier({0, 0}, {bad, 1}, {2, 1}, {3, 0})})
                                   : shapeOf({linear({{0, 0}, {1, bad}, {2, 0}})}));
            shapes.append(circle(5));
            Shape2DB db;
            EXPECT_EQ(flattenOutline(shapes, false, false, false, false, 0.2, 30, &db), -1);
            EXPECT_EQ(db.numContours(), 1);
            for (int i = 0; i < db.numPoints(); ++i) {
                EXPECT_TRUE(std::isfinite(db.point(i)->x) && std::isfinite(db.point(i)->y));
                EXPECT_TRUE(std::isfinite(db.normal(i)->x) && std::isfinite(db.normal(i)->y));
            }
        }
    }
    // The largest accepted coordinates still give finite lengths.
    DynArray<CompositeCurve2> shapes;
    shapes.append(
        shapeOf({bezier({-1e100, -1e100}, {1e100, -1e100}, {1e100, 1e100}, {-1e100, 1e100})}));
    Shape2DB db;
    ASSERT_EQ(flattenOutline(shapes, false, false, false, false, 0.2, 30, &db), 0);
    db.computeContourLength(0);
    EXPECT_TRUE(std::isfinite(db.contour(0)->length));
    for (int i = 0; i < db.numTexCoords(); ++i)
        EXPECT_TRUE(std::isfinite(db.texCoord(i)->x));
}

// Every Bezier curve gives the reference's samples bit for bit, cubics of every kind included:
// loops, cusps, S-curves, handles on the chord or on the anchors, ends that meet, and longer
// control polygons.
TEST(CurveFlattening, SameSamplesAsTheReferenceOnAwkwardCurves) {
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> coord(-50.0, 50.0);
    std::uniform_int_distribution<int> pick(0, 5);
    std::vector<Curve2> curves = {
        bezier({0, 0}, {1, 1}, {2, -1}, {3, 0}),             // symmetric S
        bezier({0, 0}, {100, 100}, {0, 100}, {100, 0}),      // loop
        bezier({0, 0}, {100, 50}, {0, 50}, {100, 0}),        // cusp
        bezier({0, 0}, {10, 0}, {20, 0}, {30, 0}),           // straight
        bezier({0, 0}, {0, 0}, {30, 30}, {30, 30}),          // handles on the anchors
        bezier({5, 5}, {50, 40}, {-40, 40}, {5, 5}, 4),      // ends that meet, closed
        bezier({0, 0}, {40, 60}, {-20, 60}, {1, 0.5}, 4),    // ends apart, closed
        bezier({0, 0}, {1e-4, 0}, {2e-4, 1e-4}, {3e-4, 0}),  // shorter than any tolerance
    };
    for (int i = 0; i < 400; ++i) {
        Vector2 p[4];
        for (Vector2& q : p)
            q = {coord(rng), coord(rng)};
        // Some with a handle on an anchor or on the chord, or with both ends together.
        switch (pick(rng)) {
            case 0:
                p[1] = p[0];
                break;
            case 1:
                p[2] = p[0] + (p[3] - p[0]) * 0.5;
                break;
            case 2:
                p[3] = p[0];
                break;
            default:
                break;
        }
        curves.push_back(bezier(p[0], p[1], p[2], p[3], i % 7 == 0 ? Curve2::closed : 0));
    }
    for (int n : {5, 7, 13}) {
        Curve2 c;
        c.type = Curve2::Bezier;
        for (int k = 0; k < n; ++k)
            c.appendPoint({10.0 * k, coord(rng)});
        curves.push_back(c);
    }
    // Straight runs with one bend at the start, the middle or the end: refinement passes whose
    // first split comes late in the samples, or never, while marks elsewhere stay.
    for (int bend : {1, 8, 14}) {
        Curve2 c;
        c.type = Curve2::Bezier;
        for (int k = 0; k < 16; ++k)
            c.appendPoint({10.0 * k, k == bend ? 60.0 : 0.0});
        curves.push_back(c);
    }
    for (double tol : {0.05, 0.2, 1.5, 4.0, 40.0}) {
        SCOPED_TRACE(tol);
        DynArray<Vector2> pts, nrm, wantPts, wantNrm;
        for (size_t k = 0; k < curves.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(flattenBezier(curves[k], tol, pts, nrm), 0);
            flatten_reference::flattenBezier(curves[k], tol, wantPts, wantNrm, true);
            ASSERT_EQ(pts.count(), wantPts.count());
            for (int i = 0; i < pts.count(); ++i) {
                ASSERT_EQ(pts[i], wantPts[i]);
                ASSERT_EQ(nrm[i], wantNrm[i]);
            }
        }
    }
}

// The reference's samples of a curve that runs into the 65,536-sample limit, from flattenBezier and
// (with inShape) on a contour of its own.
void expectReferenceSamplesAtLimit(const Curve2& curve, double tolerance, bool inShape) {
    DynArray<Vector2> pts, nrm, wantPts, wantNrm;
    ASSERT_EQ(flattenBezier(curve, tolerance, pts, nrm), 0);
    flatten_reference::flattenBezier(curve, tolerance, wantPts, wantNrm, true);
    // The case does reach the limit (a closed curve then repeats its start).
    const int closing = curve.hasFlag(Curve2::closed) ? 1 : 0;
    ASSERT_EQ(wantPts.count(), 65536 + closing);
    ASSERT_EQ(pts.count(), wantPts.count());
    for (int i = 0; i < pts.count(); ++i) {
        ASSERT_EQ(pts[i], wantPts[i]) << i;
        ASSERT_EQ(nrm[i], wantNrm[i]) << i;
    }
    if (!inShape) return;
    DynArray<CompositeCurve2> shapes;
    shapes.append(shapeOf({curve}));
    Shape2DB db;
    ASSERT_EQ(flattenOutline(shapes, false, false, false, false, tolerance, 30, &db), 0);
    const std::vector<flatten_reference::Contour> want = flatten_reference::flattenShape(
        shapes[0].baseCurves, shapes[0].isClosed(), tolerance, 30, 1, true);
    ASSERT_EQ(db.numContours(), 1);
    ASSERT_EQ(want.size(), 1u);
    ASSERT_EQ(contourPoints(db, 0), want[0].points);
    ASSERT_EQ(contourNormals(db, 0), want[0].normals);
}

// Curves and tolerances that run into the sample limit: the limit cuts a refinement pass short, and
// only the first gaps of that pass get their new sample, as in the reference. Cubics and a longer
// control polygon, open and closed, with bends spread evenly or gathered in places.
TEST(CurveFlattening, SameSamplesAsTheReferenceAtTheSampleLimit) {
    std::mt19937 rng(9);
    Curve2 polygon9;
    polygon9.type = Curve2::Bezier;
    for (int k = 0; k < 9; ++k)
        polygon9.appendPoint({1e4 * k, static_cast<double>(rng() % 100000)});
    Curve2 bentAtOneEnd;
    bentAtOneEnd.type = Curve2::Bezier;
    for (int k = 0; k < 16; ++k)
        bentAtOneEnd.appendPoint({1e4 * k, k == 1 ? 6e4 : 0.0});
    struct Case {
        const char* name;
        Curve2 curve;
        double tolerance;
        bool inShape;  // the contour of a shape of its own must match too
    };
    const std::vector<Case> cases = {
        // No chord ever passes: every gap is halved until the limit.
        {"runaway", bezier({0, 0}, {1e150, 1e150}, {-1e150, 1e150}, {1, 0}), 0.1, false},
        // A wide arc below the finest tolerance (raised to it).
        {"wide arc", bezier({0, 0}, {1e5, 1e5}, {-1e5, 1e5}, {1e5, 0}), 0.0, false},
        {"wide loop, closed", bezier({0, 0}, {1e6, 0}, {1e6, 1e6}, {0, 1e6}, Curve2::closed), 1e-4,
         true},
        {"nine points", polygon9, 1e-6, true},
        {"bent at one end", bentAtOneEnd, 1e-6, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        expectReferenceSamplesAtLimit(k.curve, k.tolerance, k.inShape);
    }
}

// Linear curves of one or two points are refused like longer ones when a coordinate is not a
// number or lies beyond the limit, in either mode: the shape fails and only the shapes before it
// stay. Exactly at the limit they are taken.
TEST(ShapeFlattening, ShortLinearCurvesWithUnusableCoordinatesAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int pointCount;
        bool closed;
        int badPoint;  // which point holds the value
        bool inY;
    };
    const Case cases[] = {
        {1, false, 0, false}, {1, false, 0, true},  {2, false, 0, false},
        {2, false, 1, true},  {2, false, 1, false}, {2, true, 1, true},
    };
    for (const Case& k : cases) {
        for (double value : {std::nan(""), inf, -inf, 1e101, -1e300, kMaxFlattenCoordinate,
                             -kMaxFlattenCoordinate}) {
            for (bool fixed : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << k.pointCount << " points" << (k.closed ? ", closed" : "")
                             << ", point " << k.badPoint << (k.inY ? " y " : " x ") << value
                             << (fixed ? ", fixed steps" : ", adaptive"));
                std::vector<Vector2> pts = {{1, 2}, {3, 5}};
                pts.resize(static_cast<size_t>(k.pointCount));
                Vector2& bad = pts[static_cast<size_t>(k.badPoint)];
                (k.inY ? bad.y : bad.x) = value;
                DynArray<CompositeCurve2> shapes;
                shapes.append(circle(10));
                // Not linked: the closed flag stays as given.
                CompositeCurve2 shape;
                shape.baseCurves.append(linear(pts, k.closed ? Curve2::closed : 0));
                shapes.append(shape);
                shapes.append(circle(5));
                Shape2DB db;
                const int result =
                    fixed
                        ? flattenOutlineFixed(shapes, false, false, false, false, 3, 30, false, &db)
                        : flattenOutline(shapes, false, false, false, false, 0.2, 30, &db);
                if (std::fabs(value) <= kMaxFlattenCoordinate) {
                    // A single point gives no contour; a segment one of its own.
                    EXPECT_EQ(result, 0);
                    EXPECT_EQ(db.numContours(), k.pointCount == 1 ? 2 : 3);
                } else {
                    EXPECT_EQ(result, -1);
                    EXPECT_EQ(db.numContours(), 1);
                }
                for (int i = 0; i < db.numPoints(); ++i) {
                    EXPECT_TRUE(std::isfinite(db.point(i)->x) && std::isfinite(db.point(i)->y));
                    EXPECT_TRUE(std::isfinite(db.normal(i)->x) && std::isfinite(db.normal(i)->y));
                }
            }
        }
    }
}

// ---- real glyphs: quadratic TrueType outlines raised to cubics ----

// One contour of a FreeType outline as it decomposes: lines and quadratic pieces.
struct Piece {
    bool quadratic = false;
    Vector2 from, control, to;
};
using GlyphContour = std::vector<Piece>;

struct Decomposer {
    std::vector<GlyphContour> contours;
    Vector2 pen;
    double scale = 1.0;

    Vector2 at(const FT_Vector* v) const {
        return {static_cast<double>(v->x) * scale, static_cast<double>(v->y) * scale};
    }
    static Decomposer& of(void* user) { return *static_cast<Decomposer*>(user); }
    static int moveTo(const FT_Vector* to, void* user) {
        Decomposer& d = of(user);
        d.contours.emplace_back();
        d.pen = d.at(to);
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        Decomposer& d = of(user);
        d.contours.back().push_back({false, d.pen, d.pen, d.at(to)});
        d.pen = d.at(to);
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        Decomposer& d = of(user);
        d.contours.back().push_back({true, d.pen, d.at(control), d.at(to)});
        d.pen = d.at(to);
        return 0;
    }
    static int cubicTo(const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) {
        return 1;  // not in a TrueType font
    }
};

class GlyphFlattening : public ::testing::Test {
  protected:
    static constexpr double kScale = 1.0 / 20.0;  // 2048 units per em to about 100

    void SetUp() override {
        ASSERT_EQ(FT_Init_FreeType(&library_), 0);
        ASSERT_EQ(
            FT_New_Face(library_, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face_), 0);
    }
    void TearDown() override {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }

    // The glyph's contours as FreeType decomposes them, and FreeType's orientation verdict.
    std::vector<GlyphContour> glyph(char32_t c, bool& trueTypeOrder) {
        EXPECT_EQ(FT_Load_Char(face_, c, FT_LOAD_NO_SCALE), 0);
        FT_Outline_Funcs funcs{};
        funcs.move_to = &Decomposer::moveTo;
        funcs.line_to = &Decomposer::lineTo;
        funcs.conic_to = &Decomposer::conicTo;
        funcs.cubic_to = &Decomposer::cubicTo;
        Decomposer d;
        d.scale = kScale;
        EXPECT_EQ(FT_Outline_Decompose(&face_->glyph->outline, &funcs, &d), 0);
        EXPECT_EQ(static_cast<int>(d.contours.size()), face_->glyph->outline.n_contours);
        trueTypeOrder =
            FT_Outline_Get_Orientation(&face_->glyph->outline) == FT_ORIENTATION_TRUETYPE;
        return d.contours;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Our outline of a glyph contour: straight pieces as Linear curves, quadratics raised to cubics.
CompositeCurve2 shapeOfGlyph(const GlyphContour& contour) {
    std::vector<Curve2> curves;
    for (const Piece& p : contour) {
        if (!p.quadratic) {
            curves.push_back(linear({p.from, p.to}));
        } else {
            curves.push_back(bezier(p.from, p.from + (p.control - p.from) * (2.0 / 3.0),
                                    p.to + (p.control - p.to) * (2.0 / 3.0), p.to));
        }
    }
    return shapeOf(curves);
}

Vector2 pieceAt(const Piece& p, double t) {
    if (!p.quadratic) return p.from + (p.to - p.from) * t;
    return p.from * ((1 - t) * (1 - t)) + p.control * (2 * t * (1 - t)) + p.to * (t * t);
}

// Distance from q to the exact contour: per piece a coarse scan of the parameter, then a ternary
// search around the best sample.
double distanceToContour(const Vector2& q, const GlyphContour& contour) {
    // The nearest piece end bounds the answer; pieces whose control box lies farther are skipped.
    double best = INFINITY;
    for (const Piece& p : contour)
        best = std::min(best, (p.from - q).length());
    for (const Piece& p : contour) {
        const double dx = std::max({0.0, std::min({p.from.x, p.control.x, p.to.x}) - q.x,
                                    q.x - std::max({p.from.x, p.control.x, p.to.x})});
        const double dy = std::max({0.0, std::min({p.from.y, p.control.y, p.to.y}) - q.y,
                                    q.y - std::max({p.from.y, p.control.y, p.to.y})});
        if (std::sqrt(dx * dx + dy * dy) > best) continue;
        if (!p.quadratic) {
            best = std::min(best, pointSegmentDistance(q, p.from, p.to));
            continue;
        }
        constexpr int kScan = 32;
        int bestI = 0;
        double bestD = INFINITY;
        for (int i = 0; i <= kScan; ++i) {
            const double d = (pieceAt(p, static_cast<double>(i) / kScan) - q).length();
            if (d < bestD) {
                bestD = d;
                bestI = i;
            }
        }
        double lo = std::max(0.0, (bestI - 1.0) / kScan);
        double hi = std::min(1.0, (bestI + 1.0) / kScan);
        for (int it = 0; it < 60; ++it) {
            const double m1 = lo + (hi - lo) / 3;
            const double m2 = hi - (hi - lo) / 3;
            if ((pieceAt(p, m1) - q).length() < (pieceAt(p, m2) - q).length()) {
                hi = m2;
            } else {
                lo = m1;
            }
        }
        best = std::min({best, bestD, (pieceAt(p, (lo + hi) / 2) - q).length()});
    }
    return best;
}

// The exact contour sampled densely, for its area and length.
std::vector<Vector2> exactSamples(const GlyphContour& contour) {
    std::vector<Vector2> out;
    for (const Piece& p : contour) {
        const int steps = p.quadratic ? 200 : 1;
        for (int i = 0; i < steps; ++i)
            out.push_back(pieceAt(p, static_cast<double>(i) / steps));
    }
    return out;
}

double ringLength(const std::vector<Vector2>& ring) {
    double total = 0;
    for (size_t i = 0; i < ring.size(); ++i)
        total += (ring[(i + 1) % ring.size()] - ring[i]).length();
    return total;
}

TEST_F(GlyphFlattening, MatchesFreeTypeCurvesWithinTolerance) {
    for (char32_t ch : {U'a', U'g', U'S', U'8', U'@', U'e', U'O', U'%'}) {
        bool trueTypeOrder = false;
        const std::vector<GlyphContour> contours = glyph(ch, trueTypeOrder);
        ASSERT_FALSE(contours.empty());
        DynArray<CompositeCurve2> shapes;
        for (const GlyphContour& c : contours) {
            shapes.append(shapeOfGlyph(c));
            ASSERT_TRUE(shapes[shapes.count() - 1].isClosed());
        }
        for (double tol : {0.1, 0.2, 1.5}) {
            SCOPED_TRACE(testing::Message() << "glyph " << static_cast<char>(ch) << " tol " << tol);
            Shape2DB db;
            ASSERT_EQ(flattenOutline(shapes, true, false, true, false, tol, 30, &db), 0);
            ASSERT_EQ(db.numContours(), static_cast<int>(contours.size()));
            double largest = 0;
            for (int i = 0; i < db.numContours(); ++i) {
                EXPECT_EQ(db.contour(i)->type, Geo2Interface::kClosed);
                EXPECT_EQ(db.contour(i)->shapeNumber, i + 1);
                const std::vector<Vector2> ours = contourPoints(db, i);
                const GlyphContour& glyphContour = contours[static_cast<size_t>(i)];
                const std::vector<Vector2> exact = exactSamples(glyphContour);
                // Every vertex on the curve. An edge strays from the curve by at most 9/8 of the
                // tolerance: a sample is dropped when it lies within the tolerance of a chord
                // spanning two thirds or all of a raised quadratic.
                double worstVertex = 0, worstEdge = 0;
                for (size_t k = 0; k < ours.size(); ++k) {
                    worstVertex = std::max(worstVertex, distanceToContour(ours[k], glyphContour));
                    const Vector2& next = ours[(k + 1) % ours.size()];
                    for (double f : {0.25, 0.5, 0.75}) {
                        const Vector2 q = ours[k] + (next - ours[k]) * f;
                        worstEdge = std::max(worstEdge, distanceToContour(q, glyphContour));
                    }
                }
                EXPECT_LT(worstVertex, 1e-9);
                EXPECT_LE(worstEdge, 1.125 * tol + 1e-9);
                // Same orientation; the area differs by no more than the band the edges may stray
                // into.
                const double a = signedArea(ours);
                const double e = signedArea(exact);
                EXPECT_EQ(a > 0, e > 0);
                EXPECT_NEAR(a, e, ringLength(exact) * 1.125 * tol);
                if (std::fabs(a) > std::fabs(largest)) largest = a;
            }
            // The outer contour runs clockwise in a TrueType font.
            EXPECT_EQ(largest < 0, trueTypeOrder);
        }
    }
}

TEST_F(GlyphFlattening, FixedStepsLandOnTheCurves) {
    bool trueTypeOrder = false;
    const std::vector<GlyphContour> contours = glyph(U'g', trueTypeOrder);
    DynArray<CompositeCurve2> shapes;
    for (const GlyphContour& c : contours)
        shapes.append(shapeOfGlyph(c));
    Shape2DB db;
    ASSERT_EQ(flattenOutlineFixed(shapes, false, false, false, false, 6, 30, false, &db), 0);
    ASSERT_EQ(db.numContours(), static_cast<int>(contours.size()));
    for (int i = 0; i < db.numContours(); ++i) {
        for (const Vector2& p : contourPoints(db, i))
            EXPECT_LT(distanceToContour(p, contours[static_cast<size_t>(i)]), 1e-9);
    }
}

// A store that keeps what the flatteners hand it through the adders alone.
class RecordingStore : public Geo2Interface {
  public:
    std::vector<Vector2> points, normals, texCoords;
    std::vector<std::vector<int32_t>> contours;
    std::vector<int> types, shapeNumbers;

    int addPoint(const Vector2& p) override { return add(points, p); }
    int addNormal(const Vector2& n) override { return add(normals, n); }
    int addTexCoord(const Vector2& t) override { return add(texCoords, t); }
    int addContour(int type, int shapeNumber, int pointCount, const int32_t* pointIndices,
                   int normalCount, const int32_t* normalIndices, int texCoordCount,
                   const int32_t* texCoordIndices) override {
        std::vector<int32_t> all(pointIndices, pointIndices + pointCount);
        all.insert(all.end(), normalIndices, normalIndices + normalCount);
        all.insert(all.end(), texCoordIndices, texCoordIndices + texCoordCount);
        contours.push_back(all);
        types.push_back(type);
        shapeNumbers.push_back(shapeNumber);
        return static_cast<int>(contours.size()) - 1;
    }

  private:
    static int add(std::vector<Vector2>& list, const Vector2& v) {
        list.push_back(v);
        return static_cast<int>(list.size()) - 1;
    }
};

TEST_F(GlyphFlattening, SameSamplesAsTheFirstVersion) {
    // A line of text: every Bezier curve flattens to the very points and normals of the first
    // version, and our store holds exactly what the adders alone would have put there.
    const char32_t text[] = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@&%$";
    DynArray<CompositeCurve2> shapes;
    for (const char32_t* c = text; *c != 0; ++c) {
        bool trueTypeOrder = false;
        for (const GlyphContour& contour : glyph(*c, trueTypeOrder))
            shapes.append(shapeOfGlyph(contour));
    }
    int compared = 0;
    for (double tol : {0.05, 0.1, 0.2, 1.5, 4.0}) {
        SCOPED_TRACE(tol);
        DynArray<Vector2> pts, nrm, wantPts, wantNrm;
        for (const CompositeCurve2& shape : shapes) {
            for (const Curve2& curve : shape.baseCurves) {
                if (curve.type != Curve2::Bezier) continue;
                ASSERT_EQ(flattenBezier(curve, tol, pts, nrm), 0);
                flatten_reference::flattenBezier(curve, tol, wantPts, wantNrm);
                ASSERT_EQ(pts.count(), wantPts.count());
                for (int i = 0; i < pts.count(); ++i) {
                    ASSERT_EQ(pts[i], wantPts[i]);
                    ASSERT_EQ(nrm[i], wantNrm[i]);
                }
                ++compared;
            }
        }
        Shape2DB db;
        RecordingStore plain;
        ASSERT_EQ(flattenOutline(shapes, false, false, true, false, tol, 30, &db), 0);
        ASSERT_EQ(flattenOutline(shapes, false, false, true, false, tol, 30, &plain), 0);
        ASSERT_EQ(db.numPoints(), static_cast<int>(plain.points.size()));
        ASSERT_EQ(db.numContours(), static_cast<int>(plain.contours.size()));
        for (int i = 0; i < db.numPoints(); ++i) {
            const size_t k = static_cast<size_t>(i);
            ASSERT_EQ(*db.point(i), plain.points[k]);
            ASSERT_EQ(*db.normal(i), plain.normals[k]);
            ASSERT_EQ(*db.texCoord(i), plain.texCoords[k]);
        }
        for (int i = 0; i < db.numContours(); ++i) {
            const ContourRecord* c = db.contour(i);
            std::vector<int32_t> all(c->pointIndices.begin(), c->pointIndices.end());
            all.insert(all.end(), c->normalIndices.begin(), c->normalIndices.end());
            all.insert(all.end(), c->texCoordIndices.begin(), c->texCoordIndices.end());
            EXPECT_EQ(all, plain.contours[static_cast<size_t>(i)]);
            EXPECT_EQ(c->type, plain.types[static_cast<size_t>(i)]);
            EXPECT_EQ(c->shapeNumber, plain.shapeNumbers[static_cast<size_t>(i)]);
        }
    }
    EXPECT_GT(compared, 1000);
}

// The store gets exactly the contours that flattening each curve into lists of its own and
// gathering them would give: points, normals and texture coordinates bit for bit, on a line of text
// and on shapes with closed curves, loose ends, Empty and degenerate curves and hard joints.
TEST_F(GlyphFlattening, SameContoursAsTheFirstVersion) {
    DynArray<CompositeCurve2> shapes;
    for (char32_t ch : std::u32string(U"AaBgQ&@%8Se0")) {
        bool trueTypeOrder = false;
        for (const GlyphContour& contour : glyph(ch, trueTypeOrder))
            shapes.append(shapeOfGlyph(contour));
    }
    Curve2 empty;
    empty.type = Curve2::Empty;
    Curve2 twoPoint;
    twoPoint.type = Curve2::Bezier;
    twoPoint.appendPoint({30, 0});
    twoPoint.appendPoint({40, 5});
    Curve2 long7;
    long7.type = Curve2::Bezier;
    for (const Vector2& p :
         std::vector<Vector2>{{0, 0}, {10, 20}, {20, -20}, {30, 25}, {40, -5}, {50, 10}, {60, 0}})
        long7.appendPoint(p);
    // Closed curves whose ends lie apart, and one whose ends meet, in a shape of their own.
    CompositeCurve2 closedCurves;
    closedCurves.baseCurves.append(
        bezier({0, 0}, {40, 60}, {-20, 60}, {1, 0.5}, Curve2::closed | Curve2::attachedTail));
    closedCurves.baseCurves.append(linear({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, Curve2::closed));
    closedCurves.baseCurves.append(bezier({5, 5}, {50, 40}, {-40, 40}, {5, 5}, Curve2::closed));
    shapes.append(closedCurves);
    shapes.append(shapeOf({linear({{0, 0}, {10, 0}, {10, 10}}), empty,
                           bezier({10, 10}, {20, 10}, {20, 0}, {30, 0}), twoPoint}));
    shapes.append(shapeOf({bezier({0, 0}, {0, 0}, {10, 0}, {10, 0}),
                           bezier({10, 0}, {10, 0}, {10, 10}, {10, 10}), long7,
                           linear({{60, 0}, {60, 0}, {70, 0}})}));
    CompositeCurve2 loose;
    loose.baseCurves.append(bezier({0, 0}, {5, 5}, {10, 5}, {15, 0}));
    loose.baseCurves.append(linear({{20, 0}, {25, 0}}));
    loose.baseCurves.append(linear({{0, 0}, {0, 0}}));
    shapes.append(loose);
    for (double tol : {0.05, 0.1, 0.2, 1.5, 4.0}) {
        for (double angle : {0.0, 30.0, 91.0, 180.0}) {
            SCOPED_TRACE(testing::Message() << "tol " << tol << " angle " << angle);
            Shape2DB db;
            ASSERT_EQ(flattenOutline(shapes, false, false, true, false, tol, angle, &db), 0);
            int next = 0;
            for (int s = 0; s < shapes.count(); ++s) {
                const std::vector<flatten_reference::Contour> want =
                    flatten_reference::flattenShape(shapes[s].baseCurves, shapes[s].isClosed(), tol,
                                                    angle, s + 1, true);
                for (const flatten_reference::Contour& w : want) {
                    SCOPED_TRACE(next);
                    ASSERT_LT(next, db.numContours());
                    const ContourRecord* c = db.contour(next++);
                    EXPECT_EQ(c->type, w.type);
                    EXPECT_EQ(c->shapeNumber, w.shapeNumber);
                    ASSERT_EQ(contourPoints(db, next - 1), w.points);
                    ASSERT_EQ(contourNormals(db, next - 1), w.normals);
                    ASSERT_EQ(contourU(db, next - 1), w.u);
                }
            }
            EXPECT_EQ(next, db.numContours());
        }
    }
}

}  // namespace outline_flattener_test
