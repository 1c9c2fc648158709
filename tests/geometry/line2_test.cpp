/*
 * Checks a directed segment with start p, direction d, unit normal n and constant c, where n . q +
 * c is the signed distance of a point q. The first tests pin how these fields follow from the two
 * end points, including segments too short to give a direction. The later ones shift a line along
 * its normal and cross it with others, first as bounded segments and then as endless lines.
 */
#include "geometry/line2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace line2_test {

void expectVec(const Vector2& v, double x, double y) {
    EXPECT_NEAR(v.x, x, 1e-12);
    EXPECT_NEAR(v.y, y, 1e-12);
}

TEST(Line2, SetDerivesNormalAndConstant) {
    const Line2 l({0, 0}, {1, 0});
    expectVec(l.p, 0, 0);
    expectVec(l.d, 1, 0);
    expectVec(l.n, 0, 1);
    EXPECT_EQ(l.c, 0.0);
    EXPECT_DOUBLE_EQ(l.signedDistance({0.5, 2}), 2.0);
    EXPECT_DOUBLE_EQ(l.projectParam({0.5, 2}), 0.5);
    EXPECT_TRUE(l.isOnLeft({0.5, 2}));
    EXPECT_TRUE(l.isOnLeft({7, 0}));
    EXPECT_FALSE(l.isOnLeft({0.5, -0.1}));

    // Slanted, not through the origin: n . p + c = 0 on both ends.
    const Line2 s({1, 1}, {4, 5});
    // d is (3, 4) with length 5; a quarter turn to the left and scaling to length 1 give (-4/5,
    // 3/5).
    expectVec(s.n, -0.8, 0.6);
    EXPECT_NEAR(s.signedDistance({1, 1}), 0, 1e-12);
    EXPECT_NEAR(s.signedDistance({4, 5}), 0, 1e-12);
    EXPECT_DOUBLE_EQ(s.length(), 5.0);
    EXPECT_DOUBLE_EQ(s.lengthSquared(), 25.0);
    expectVec(s.pointAt(0.4), 2.2, 2.6);
    EXPECT_NEAR(s.projectParam({4, 5}), 1.0, 1e-12);
}

TEST(Line2, ShortSegmentsGetFixedNormal) {
    // Zero length, and just under the squared-length limit.
    for (const Vector2 end : {Vector2{3, 4}, Vector2{3.002, 4.002}}) {
        const Line2 l({3, 4}, end);
        // An end 0.002 off in x and y has squared length 0.000008, still too short, so n falls
        // back to (1, 0) and c becomes -(1 * 3 + 0 * 4) = -3.
        expectVec(l.n, 1, 0);
        EXPECT_DOUBLE_EQ(l.c, -3.0);
    }
    const Line2 zero({3, 4}, {3, 4});
    EXPECT_EQ(zero.projectParam({10, 10}), 0.0);
    EXPECT_EQ(zero.length(), 0.0);
    const Line2 none;
    EXPECT_EQ(none.length(), 0.0);
}

TEST(Line2, OffsetCopyMovesAlongNormal) {
    const Line2 l({0, 0}, {2, 0});
    const Line2 up = l.offsetCopy(3);
    expectVec(up.p, 0, 3);
    expectVec(up.d, 2, 0);
    expectVec(up.n, 0, 1);
    EXPECT_DOUBLE_EQ(up.signedDistance({5, 3}), 0.0);
    EXPECT_DOUBLE_EQ(up.signedDistance({5, 0}), -3.0);
}

struct CrossCase {
    const char* what;
    Vector2 a0, a1, b0, b1;
    bool crosses;
    double s;
};

TEST(Line2, IntersectsSegment) {
    // s is the fraction along this segment, not the other one: a crossing at x = 1 on a segment
    // from 0 to 4 gives 0.25.
    const CrossCase cases[] = {
        {"plain cross", {0, 0}, {4, 0}, {1, -1}, {1, 1}, true, 0.25},
        {"touching at other's end", {0, 0}, {4, 0}, {2, 0}, {2, 3}, true, 0.5},
        {"touching at own end", {0, 0}, {4, 0}, {4, -1}, {4, 1}, true, 1.0},
        {"other stops short", {0, 0}, {4, 0}, {1, 1}, {1, 0.5}, false, -1},
        {"this stops short", {0, 0}, {4, 0}, {5, -1}, {5, 1}, false, -1},
        {"parallel", {0, 0}, {4, 0}, {0, 1}, {4, 1}, false, -1},
        {"collinear overlap", {0, 0}, {4, 0}, {1, 0}, {3, 0}, false, -1},
        {"zero-length this", {1, 0}, {1, 0}, {0, -1}, {2, 1}, false, -1},
    };
    for (const CrossCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Line2 a(c.a0, c.a1);
        const Line2 b(c.b0, c.b1);
        double s = -5;
        EXPECT_EQ(a.intersectsSegment(b, &s), c.crosses);
        // A miss must leave s alone, so the -5 set above survives; the -1 in the table's miss rows
        // is not compared.
        EXPECT_DOUBLE_EQ(s, c.crosses ? c.s : -5.0);
        EXPECT_EQ(a.intersectsSegment(b), c.crosses);
    }
}

TEST(Line2, IntersectLineBeyondSegments) {
    const Line2 a({0, 0}, {1, 0});
    Vector2 at{-1, -1};
    EXPECT_TRUE(a.intersectLine(Line2({5, 1}, {5, 2}), at));
    expectVec(at, 5, 0);
    // Set back to a known value, so that the parallel case can be seen to leave it untouched.
    at = {-1, -1};
    EXPECT_FALSE(a.intersectLine(Line2({0, 1}, {3, 1}), at));
    expectVec(at, -1, -1);
}

}  // namespace line2_test
