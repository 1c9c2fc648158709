/*
 * Checks planes held as a unit normal (a, b, c) and offset d, where points on the plane satisfy ax
 * + by + cz + d = 0. Planes are built from a normal, from three points and from a polygon, and
 * then used to cut segments. The builders return 0 on success, or -1 with the plane zeroed. The
 * segment tests pin down which end owns a hit on the plane, so that chained segments count a
 * shared vertex once.
 */
#include "geometry/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plane_test {

void expectPlane(const Plane& p, double a, double b, double c, double d) {
    EXPECT_NEAR(p.a, a, 1e-12);
    EXPECT_NEAR(p.b, b, 1e-12);
    EXPECT_NEAR(p.c, c, 1e-12);
    EXPECT_NEAR(p.d, d, 1e-12);
}

// Keeps the list order, which matters because the winding of the points decides which way the
// normal faces.
DynArray<Vector3> pointsOf(std::initializer_list<Vector3> list) {
    DynArray<Vector3> out;
    for (const Vector3& v : list)
        out.append(v);
    return out;
}

TEST(Plane, SetNormalisesNormalAndDistance) {
    Plane p;
    // The normal has length 5, so d is divided by 5 as well: 10 becomes 2.
    EXPECT_EQ(p.set(Vector3{0, 3, 4}, 10.0), 0);
    expectPlane(p, 0, 0.6, 0.8, 2.0);
    EXPECT_EQ(p.set(0, 0, -2, 4), 0);
    expectPlane(p, 0, 0, -1, 2);
}

TEST(Plane, SetWithUnusableNormalGivesZeroPlane) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Vector3& n : {Vector3{0, 0, 0}, Vector3{inf, 0, 0}, Vector3{nan, 1, 0}}) {
        Plane p;
        // Starts from a valid plane, so the zero plane below can only come from the failing call.
        p.set(1, 0, 0, 5);
        EXPECT_EQ(p.set(n, 3.0), -1);
        EXPECT_TRUE(p.isZero());
    }
}

TEST(PlaneFromPoints, TriangleAndDegenerateCases) {
    Plane p;
    EXPECT_EQ(planeFromPoints(p, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 0);
    expectPlane(p, 0, 0, 1, 0);
    // Clockwise seen from +z, lifted to z = 3: normal down, d = 3.
    EXPECT_EQ(planeFromPoints(p, {0, 0, 3}, {0, 2, 3}, {2, 0, 3}), 0);
    expectPlane(p, 0, 0, -1, 3);

    // The edges from the first point are parallel or zero in each row, so their cross product
    // gives no normal.
    const Vector3 degenerate[][3] = {
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},  // collinear
        {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}},  // repeated point
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
    };
    for (const auto& tri : degenerate) {
        p.set(1, 0, 0, 1);
        EXPECT_EQ(planeFromPoints(p, tri[0], tri[1], tri[2]), -1);
        EXPECT_TRUE(p.isZero());
    }
}

TEST(PlaneOfPoints, NewellPlaneOfPolygons) {
    Plane p;
    // Counter-clockwise unit square at z = 2.
    EXPECT_EQ(planeOfPoints(p, pointsOf({{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}})), 0);
    expectPlane(p, 0, 0, 1, -2);
    // Reversed: the normal turns round.
    EXPECT_EQ(planeOfPoints(p, pointsOf({{0, 1, 2}, {1, 1, 2}, {1, 0, 2}, {0, 0, 2}})), 0);
    expectPlane(p, 0, 0, -1, 2);
    // A non-convex L in x = 5, running counter-clockwise seen from +x.
    EXPECT_EQ(planeOfPoints(
                  p, pointsOf({{5, 0, 0}, {5, 2, 0}, {5, 2, 1}, {5, 1, 1}, {5, 1, 2}, {5, 0, 2}})),
              0);
    expectPlane(p, 1, 0, 0, -5);
    // d is the mean over the points: a warped quad lands between its corners.
    EXPECT_EQ(planeOfPoints(p, pointsOf({{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 1}})), 0);
    // The corner heights 0, 1, 0, 1 average 0.5, hence z - 0.5 = 0.
    expectPlane(p, 0, 0, 1, -0.5);
}

TEST(PlaneOfPoints, TooFewOrCollinearPointsGiveZeroPlane) {
    const DynArray<Vector3> cases[] = {
        DynArray<Vector3>{},
        pointsOf({{0, 0, 0}, {1, 0, 0}}),
        pointsOf({{0, 0, 0}, {1, 1, 0}, {3, 3, 0}, {2, 2, 0}}),
    };
    for (const auto& points : cases) {
        Plane p;
        p.set(0, 1, 0, 1);
        EXPECT_EQ(planeOfPoints(p, points), -1);
        EXPECT_TRUE(p.isZero());
    }
}

struct SegmentCase {
    const char* what;
    float a[3];
    float b[3];
    bool hit;
    // Stays outside 0..1 on a clear miss: -1 when both ends are in front, 2 when both are behind.
    float t;
    float point[3];
    // With only a on the plane, this is the side opposite b: 0 when b is in front, 1 when b is
    // behind. With both ends on it, 1 is expected.
    uint8_t aFront;
    uint8_t aOnPlane;
    uint8_t bOnPlane;
};

TEST(IntersectSegmentPlane, ReportsCrossingsOnceAtSharedEnds) {
    Plane z0;  // z = 0, front is +z
    z0.set(0, 0, 1, 0);
    const float untouched = -99.0f;
    const SegmentCase cases[] = {
        {"crossing", {0, 0, 1}, {2, 0, -3}, true, 0.25f, {0.5f, 0, 0}, 1, 0, 0},
        {"crossing upward", {0, 0, -1}, {0, 4, 1}, true, 0.5f, {0, 2, 0}, 0, 0, 0},
        {"a on plane, b behind", {1, 2, 0.00005f}, {1, 2, -1}, true, 0, {1, 2, 0.00005f}, 1, 1, 0},
        {"a on plane, b in front", {1, 2, 0}, {1, 2, 1}, true, 0, {1, 2, 0}, 0, 1, 0},
        {"both on plane", {1, 2, 0}, {3, 2, 0}, true, 0, {1, 2, 0}, 1, 1, 1},
        {"b on plane", {0, 0, 1}, {4, 0, 0}, false, 1, {4, 0, 0}, 1, 0, 1},
        {"wholly in front",
         {0, 0, 1},
         {0, 0, 2},
         false,
         -1,
         {untouched, untouched, untouched},
         1,
         0,
         0},
        {"wholly behind",
         {0, 0, -2},
         {0, 0, -1},
         false,
         2,
         {untouched, untouched, untouched},
         0,
         0,
         0},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A clear miss must leave the point alone, so these values have to survive the call.
        float point[3] = {untouched, untouched, untouched};
        float t = -7.0f;
        // 9 is neither flag value, so a flag the call failed to write would show up.
        uint8_t aFront = 9, aOn = 9, bOn = 9;
        EXPECT_EQ(intersectSegmentPlane(z0, c.a, c.b, point, t, aFront, aOn, bOn), c.hit);
        EXPECT_FLOAT_EQ(t, c.t);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(point[k], c.point[k]);
        EXPECT_EQ(aFront, c.aFront);
        EXPECT_EQ(aOn, c.aOnPlane);
        EXPECT_EQ(bOn, c.bOnPlane);
    }
}

TEST(IntersectSegmentPlane, PolylineThroughPlaneVertexReportsItOnce) {
    Plane x1;
    x1.set(1, 0, 0, -1);
    const float pts[3][3] = {{0, 0, 0}, {1, 5, 0}, {2, 0, 0}};
    int hits = 0;
    for (int i = 0; i < 2; ++i) {
        float point[3] = {};
        float t = 0;
        uint8_t f = 0, ao = 0, bo = 0;
        // The first segment ends on the plane and reports no hit; the second starts there and
        // does. Counting both ends would give 2, counting neither 0.
        if (intersectSegmentPlane(x1, pts[i], pts[i + 1], point, t, f, ao, bo)) {
            ++hits;
            EXPECT_FLOAT_EQ(point[1], 5.0f);
        }
    }
    EXPECT_EQ(hits, 1);
}

}  // namespace plane_test
