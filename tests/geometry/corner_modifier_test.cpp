#include "geometry/corner_modifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/outline_flattener.h"
#include "geometry/shape2_db.h"

namespace corner_modifier_test {

Curve2 linear(const std::vector<Vector2>& pts) {
    Curve2 c;
    for (const Vector2& p : pts)
        c.appendPoint(p);
    return c;
}

Curve2 bezier(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d) {
    Curve2 curve;
    curve.type = Curve2::Bezier;
    for (const Vector2& p : {a, b, c, d})
        curve.appendPoint(p);
    curve.point(1)->pType = CurvePoint2::HANDLE_BROKEN;
    curve.point(2)->pType = CurvePoint2::HANDLE_BROKEN;
    return curve;
}

// A closed rectangle drawn as one Linear curve of five points, every anchor with the same corner.
CompositeCurve2 cornerRect(double w, double h, int16_t corner, double radius) {
    Curve2 c = linear({{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}});
    for (CurvePoint2& p : c.points) {
        p.pCornerType = corner;
        p.pCornerRadius = radius;
    }
    CompositeCurve2 shape;
    shape.baseCurves.append(c);
    shape.updateLinks();
    shape.pointModification = 1;
    return shape;
}

void expectVec(const Vector2& v, double x, double y, double eps = 1e-9) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
}

std::vector<Vector2> ringOf(const Shape2DB& db, int i) {
    std::vector<Vector2> out;
    for (int32_t k : db.contour(i)->pointIndices)
        out.push_back(*db.point(k));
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

TEST(PointAtRadius, WhereACurveLeavesACircle) {
    const Curve2 line = linear({{0, 0}, {10, 0}});
    expectVec(pointAtRadius(line, {0, 0}, 3, true), 3, 0);
    expectVec(pointAtRadius(line, {10, 0}, 3, false), 7, 0);
    // The whole curve inside: its far end.
    expectVec(pointAtRadius(line, {0, 0}, 12, true), 10, 0);
    expectVec(pointAtRadius(line, {10, 0}, 12, false), 0, 0);

    // On a Bezier arc the point lies on the circle (between two of 25 samples).
    const double k = 0.5522847498 * 10;
    const Curve2 arc = bezier({10, 0}, {10, k}, {k, 10}, {0, 10});
    const Vector2 q = pointAtRadius(arc, {10, 0}, 4, true);
    EXPECT_NEAR((q - Vector2{10, 0}).length(), 4.0, 0.02);
    EXPECT_GT(q.y, 0.0);

    // Nothing outside the circle, nothing to sample, unknown type, no points: the centre.
    Curve2 loop = bezier({0, 0}, {1, 5}, {-1, 5}, {0, 0});
    expectVec(pointAtRadius(loop, {0, 0}, 10, true), 0,
              0);  // far end inside: far end
    Curve2 empty = linear({{0, 0}, {10, 0}});
    empty.type = Curve2::Empty;
    expectVec(pointAtRadius(empty, {5, 5}, 1, true), 5, 5);
    Curve2 odd = linear({{0, 0}, {10, 0}});
    odd.type = 3;
    expectVec(pointAtRadius(odd, {5, 5}, 1, true), 5, 5);
    expectVec(pointAtRadius(Curve2(), {2, 3}, 1, true), 2, 3);
    expectVec(pointAtRadius(Curve2(), {2, 3}, 1, false), 2, 3);
}

TEST(PointModification, BevelledRectangle) {
    CompositeCurve2 shape = cornerRect(100, 60, CurvePoint2::BEVEL, 10);
    ASSERT_TRUE(applyPointModification(shape));
    ASSERT_EQ(shape.baseCurves.count(), 1);  // base curves untouched
    const DynArray<Curve2>& mod = shape.modifiedCurves;
    ASSERT_EQ(mod.count(), 8);
    const Vector2 corners[] = {{0, 0}, {100, 0}, {100, 60}, {0, 60}};
    // Cuts at even positions (the first one in front), shortened sides at odd positions.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Curve2& c = mod[i];
        ASSERT_EQ(c.type, Curve2::Bezier);
        ASSERT_EQ(c.pointCount(), 4);
        EXPECT_TRUE(c.hasFlag(Curve2::attachedHead));
        EXPECT_TRUE(c.hasFlag(Curve2::attachedTail));
        // Straight: handles on the ends.
        expectVec(c.point(1)->position(), c.point(0)->x, c.point(0)->y);
        expectVec(c.point(2)->position(), c.point(3)->x, c.point(3)->y);
        if (i % 2 == 0) {
            const Vector2 corner = corners[i / 2];
            EXPECT_NEAR((c.point(0)->position() - corner).length(), 10.0, 1e-9);
            EXPECT_NEAR((c.point(3)->position() - corner).length(), 10.0, 1e-9);
            EXPECT_NEAR(c.length, std::sqrt(200.0), 1e-6);
        }
    }
    expectVec(mod[0].point(0)->position(), 0, 10);
    expectVec(mod[0].point(3)->position(), 10, 0);
    EXPECT_NEAR(mod[1].length, 80.0, 1e-6);
    EXPECT_NEAR(mod[3].length, 40.0, 1e-6);

    // Flattened through the outline operation: an octagon of 6000 - 4 x 50.
    DynArray<CompositeCurve2> shapes;
    shapes.append(cornerRect(100, 60, CurvePoint2::BEVEL, 10));
    Shape2DB db;
    ASSERT_EQ(flattenOutline(shapes, true, false, true, false, 0.1, 30, &db), 0);
    ASSERT_EQ(db.numContours(), 1);
    EXPECT_EQ(db.contour(0)->type, Geo2Interface::kClosed);
    const std::vector<Vector2> ring = ringOf(db, 0);
    EXPECT_EQ(ring.size(), 16u);  // 45-degree joints are hard at 30 degrees
    EXPECT_NEAR(signedArea(ring), 5800.0, 1e-6);
    // Without the request the base square is flattened.
    db.clear();
    ASSERT_EQ(flattenOutline(shapes, true, false, false, false, 0.1, 30, &db), 0);
    EXPECT_NEAR(signedArea(ringOf(db, 0)), 5800.0,
                1e-6);  // pointModification picks the list
    shapes[0].pointModification = 0;
    db.clear();
    flattenOutline(shapes, true, false, false, false, 0.1, 30, &db);
    EXPECT_NEAR(signedArea(ringOf(db, 0)), 6000.0, 1e-6);
}

TEST(PointModification, RoundedCorners) {
    CompositeCurve2 shape = cornerRect(100, 60, CurvePoint2::ROUND, 10);
    ASSERT_TRUE(applyPointModification(shape));
    const DynArray<Curve2>& mod = shape.modifiedCurves;
    ASSERT_EQ(mod.count(), 8);
    // The arc at (100, 0): from (90, 0) to (100, 10), handles half-way towards the corner.
    const Curve2& arc = mod[2];
    expectVec(arc.point(0)->position(), 90, 0);
    expectVec(arc.point(1)->position(), 95, 0);
    expectVec(arc.point(2)->position(), 100, 5);
    expectVec(arc.point(3)->position(), 100, 10);

    DynArray<CompositeCurve2> shapes;
    shapes.append(cornerRect(100, 60, CurvePoint2::ROUND, 10));
    for (double tol : {0.1, 1.5}) {
        Shape2DB db;
        ASSERT_EQ(flattenOutline(shapes, true, false, true, false, tol, 30, &db), 0);
        const double area = signedArea(ringOf(db, 0));
        EXPECT_GT(area, 5800.0);  // rounder than the bevel
        EXPECT_LT(area, 6000.0);
    }
    // Tangent arcs: the joints at the arcs are smooth, so the fine contour has no doubled points
    // there.
    Shape2DB fine;
    flattenOutline(shapes, true, false, true, false, 0.1, 30, &fine);
    const std::vector<Vector2> ring = ringOf(fine, 0);
    int doubled = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        if ((ring[i] - ring[i + 1]).length() < 1e-9) ++doubled;
    }
    EXPECT_EQ(doubled, 0);
}

TEST(PointModification, Round2SmoothsInPlace) {
    CompositeCurve2 shape = cornerRect(100, 60, CurvePoint2::ROUND2, 10);
    ASSERT_TRUE(applyPointModification(shape));
    const DynArray<Curve2>& mod = shape.modifiedCurves;
    ASSERT_EQ(mod.count(), 4);  // nothing inserted
    // At (100, 0): previous anchor (0, 0), next (100, 60); handles on that direction, at 10.
    const Vector2 d = Vector2{100, 60}.normalized();
    expectVec(mod[1].point(1)->position(), 100 + d.x * 10, d.y * 10);
    expectVec(mod[0].point(2)->position(), 100 - d.x * 10, -d.y * 10);
    for (const Curve2& c : mod)
        EXPECT_EQ(c.pointCount(), 4);
}

TEST(PointModification, WhichCornersAreCut) {
    // Radius beyond the neighbouring curves: the cut ends at their far ends.
    CompositeCurve2 big = cornerRect(10, 10, CurvePoint2::BEVEL, 50);
    big.baseCurves[0].points[0].pCornerType = CurvePoint2::NONE;
    big.baseCurves[0].points[2].pCornerType = CurvePoint2::NONE;
    big.baseCurves[0].points[3].pCornerType = CurvePoint2::NONE;
    ASSERT_TRUE(applyPointModification(big));
    ASSERT_EQ(big.modifiedCurves.count(), 5);
    expectVec(big.modifiedCurves[1].point(0)->position(), 0, 0);
    expectVec(big.modifiedCurves[1].point(3)->position(), 10, 10);

    // An open path: the first anchor has no previous curve and the end anchor starts none.
    CompositeCurve2 open;
    Curve2 path = linear({{0, 0}, {10, 0}, {10, 10}});
    for (CurvePoint2& p : path.points) {
        p.pCornerType = CurvePoint2::BEVEL;
        p.pCornerRadius = 2;
    }
    open.baseCurves.append(path);
    open.updateLinks();
    open.pointModification = 1;
    ASSERT_TRUE(applyPointModification(open));
    ASSERT_EQ(open.modifiedCurves.count(), 3);
    expectVec(open.modifiedCurves[0].point(0)->position(), 0, 0);
    expectVec(open.modifiedCurves[2].point(3)->position(), 10, 10);
    expectVec(open.modifiedCurves[1].point(0)->position(), 8, 0);

    // Handles, zero radii and the option off are left alone.
    CompositeCurve2 zero = cornerRect(10, 10, CurvePoint2::BEVEL, 0);
    ASSERT_TRUE(applyPointModification(zero));
    EXPECT_EQ(zero.modifiedCurves.count(), 4);
    zero.pointModification = 0;
    EXPECT_FALSE(applyPointModification(zero));
    EXPECT_EQ(zero.modifiedCurves.count(), 0);

    DynArray<CompositeCurve2> shapes;
    shapes.append(cornerRect(10, 10, CurvePoint2::BEVEL, 2));
    EXPECT_FALSE(applyPointModification(shapes, false));
    EXPECT_EQ(shapes[0].modifiedCurves.count(), 0);
    EXPECT_TRUE(applyPointModification(shapes, true));
    EXPECT_EQ(shapes[0].modifiedCurves.count(), 8);
    shapes[0].pointModification = 0;
    EXPECT_FALSE(applyPointModification(shapes, true));
    EXPECT_EQ(shapes[0].modifiedCurves.count(), 0);
}

TEST(Mirroring, OpenOutlineClosesIntoOneLoop) {
    // A bevel side from (0, 0) to (0, 100) bulging to the right.
    CompositeCurve2 side;
    side.baseCurves.append(linear({{0, 0}, {20, 50}, {0, 100}}));
    side.updateLinks();
    applyMirror(side, false);
    EXPECT_EQ(side.mirror, 1);
    const DynArray<Curve2>& m = side.mirroredCurves;
    ASSERT_EQ(m.count(), 6);  // two sides, two mirrored, two bridges
    // The bridges sit at x = 0 with zero length.
    for (int i : {2, 5}) {
        SCOPED_TRACE(i);
        const Curve2& bridge = m[i];
        ASSERT_EQ(bridge.pointCount(), 4);
        EXPECT_EQ(bridge.point(0)->pType, CurvePoint2::ANCHOR);
        EXPECT_EQ(bridge.point(1)->pType, CurvePoint2::HANDLE_BROKEN);
        EXPECT_EQ(bridge.point(2)->pType, CurvePoint2::HANDLE_BROKEN);
        EXPECT_EQ(bridge.point(3)->pType, CurvePoint2::ANCHOR);
        expectVec(bridge.point(0)->position(), bridge.point(3)->x, bridge.point(3)->y);
        EXPECT_EQ(bridge.point(0)->x, 0.0);
    }
    for (const Curve2& c : m) {
        EXPECT_TRUE(c.hasFlag(Curve2::attachedHead));
        EXPECT_TRUE(c.hasFlag(Curve2::attachedTail));
    }
    expectVec(m[3].point(0)->position(), 0, 100);
    expectVec(m[3].point(3)->position(), -20, 50);
    EXPECT_EQ(side.baseCurves.count(), 1);

    // Flattened: one contour running out on the right and back on the left, symmetric.
    DynArray<CompositeCurve2> shapes;
    side.mirror = 0;
    shapes.append(side);
    Shape2DB db;
    ASSERT_EQ(flattenOutline(shapes, false, true, true, true, 0.1, 30, &db), 0);
    ASSERT_EQ(db.numContours(), 1);
    const std::vector<Vector2> ring = ringOf(db, 0);
    expectVec(ring.front(), 0, 0);
    expectVec(ring.back(), 0, 0);
    EXPECT_NEAR(signedArea(ring), 2000.0, 1e-6);  // the side and its image
    double minX = 0, maxX = 0;
    for (const Vector2& p : ring) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_DOUBLE_EQ(minX, -maxX);
    // Without the outline option nothing is derived again, but the shape's own mirror flag still
    // picks the list derived before; with the flag clear the base curves are flattened.
    db.clear();
    ASSERT_EQ(flattenOutline(shapes, false, false, true, true, 0.1, 30, &db), 0);
    EXPECT_NEAR(signedArea(ringOf(db, 0)), 2000.0, 1e-6);
    shapes[0].mirror = 0;
    db.clear();
    ASSERT_EQ(flattenOutline(shapes, false, false, true, true, 0.1, 30, &db), 0);
    EXPECT_NEAR(signedArea(ringOf(db, 0)), 1000.0, 1e-6);
}

TEST(Mirroring, ClosedShapeGetsASecondLoop) {
    CompositeCurve2 tri;
    tri.baseCurves.append(linear({{10, 0}, {30, 0}, {20, 10}, {10, 0}}));
    tri.updateLinks();
    ASSERT_TRUE(tri.isClosed());
    DynArray<CompositeCurve2> shapes;
    shapes.append(tri);
    Shape2DB db;
    ASSERT_EQ(flattenOutline(shapes, false, true, true, true, 0.1, 30, &db), 0);
    ASSERT_EQ(db.numContours(), 2);
    const std::vector<Vector2> a = ringOf(db, 0);
    const std::vector<Vector2> b = ringOf(db, 1);
    EXPECT_EQ(db.contour(0)->type, Geo2Interface::kClosed);
    EXPECT_EQ(db.contour(1)->type, Geo2Interface::kClosed);
    EXPECT_EQ(db.contour(1)->shapeNumber, 1);
    // Mirrored and reversed: same area with the same sign, on the other side of x = 0.
    EXPECT_NEAR(signedArea(a), signedArea(b), 1e-9);
    for (const Vector2& p : b)
        EXPECT_LE(p.x, 0.0);
}

TEST(Mirroring, FromPointModifiedCurvesAndDanglingHandles) {
    // Dangling handles at both open ends are dropped before mirroring.
    CompositeCurve2 open;
    Curve2 startHandle;
    startHandle.type = Curve2::Bezier;
    startHandle.appendPoint({5, -5});
    startHandle.appendPoint({0, 0});
    startHandle.point(0)->pType = CurvePoint2::HANDLE_BROKEN;
    Curve2 endHandle;
    endHandle.type = Curve2::Bezier;
    endHandle.appendPoint({0, 100});
    endHandle.appendPoint({5, 105});
    endHandle.point(1)->pType = CurvePoint2::HANDLE_BROKEN;
    open.baseCurves.append(startHandle);
    open.baseCurves.append(bezier({0, 0}, {30, 10}, {30, 90}, {0, 100}));
    open.baseCurves.append(endHandle);
    open.updateLinks();
    applyMirror(open, false);
    ASSERT_EQ(open.mirroredCurves.count(), 4);
    EXPECT_EQ(open.mirroredCurves[0].point(1)->pType, CurvePoint2::HANDLE_BROKEN);
    expectVec(open.mirroredCurves[2].point(1)->position(), -30, 90);

    // With usePointModified the bevelled corners are mirrored.
    CompositeCurve2 rect = cornerRect(10, 10, CurvePoint2::BEVEL, 2);
    applyPointModification(rect);
    applyMirror(rect, true);
    EXPECT_EQ(rect.mirroredCurves.count(), 16);
    CompositeCurve2 plain = cornerRect(10, 10, CurvePoint2::BEVEL, 2);
    applyMirror(plain, true);  // nothing derived yet: nothing to mirror
    EXPECT_EQ(plain.mirroredCurves.count(), 0);
    EXPECT_EQ(plain.mirror, 1);

    DynArray<CompositeCurve2> shapes;
    shapes.append(cornerRect(10, 10, CurvePoint2::BEVEL, 2));
    applyMirror(shapes, false, false);
    EXPECT_EQ(shapes[0].mirror, 0);
    applyMirror(shapes, true, false);
    EXPECT_EQ(shapes[0].mirroredCurves.count(), 8);
}

}  // namespace corner_modifier_test
