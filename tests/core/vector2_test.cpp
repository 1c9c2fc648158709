/*
 * Checks plane vectors in three uses: as plain vectors, as ranges holding a start in x and an end
 * in y, and as the points of a distance query. The cases lean on the edges: zero length, a
 * difference right at the tolerance, ranges that do not meet, and points past either end of a
 * segment.
 */
#include "core/vector2.h"

#include <gtest/gtest.h>

namespace vector2_test {

TEST(Vector2, LengthAndNormalized) {
    EXPECT_DOUBLE_EQ((Vector2{3, 4}).length(), 5.0);
    EXPECT_EQ((Vector2{0, 0}).length(), 0.0);
    const Vector2 n = Vector2{3, 4}.normalized();
    EXPECT_DOUBLE_EQ(n.x, 0.6);
    EXPECT_DOUBLE_EQ(n.y, 0.8);
    // A zero vector comes back unchanged instead of NaN.
    const Vector2 z = Vector2{0, 0}.normalized();
    EXPECT_EQ(z.x, 0.0);
    EXPECT_EQ(z.y, 0.0);
}

TEST(Vector2, EqualsIsStrictAtOneMillionth) {
    struct Case {
        Vector2 a, b;
        bool equal;
    };
    const Case cases[] = {
        {{1, 2}, {1, 2}, true},
        {{1, 2}, {1 + 5e-7, 2 - 5e-7}, true},
        {{0, 0}, {1e-6, 0}, false},
        {{0, 0}, {0, -2e-6}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vector2::equals(c.a, c.b), c.equal) << c.a.x << "," << c.a.y;
    }
}

TEST(Vector2, RangeIntersection) {
    const Vector2 r = rangeIntersection({0, 5}, {3, 8});
    // The later start and the earlier end: 3 from {3, 8} and 5 from {0, 5}.
    EXPECT_EQ(r.x, 3.0);
    EXPECT_EQ(r.y, 5.0);
    const Vector2 none = rangeIntersection({0, 1}, {2, 3});
    // Ranges that do not meet give a reversed pair, so a caller has to test x > y before using it
    // as a range.
    EXPECT_GT(none.x, none.y);
}

TEST(Vector2, PointSegmentDistance) {
    struct Case {
        Vector2 p, a, b;
        double dist, t;
    };
    const Case cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3.0, 0.5},    // interior
        {{-4, 3}, {0, 0}, {10, 0}, 5.0, 0.0},   // before a
        {{13, 4}, {0, 0}, {10, 0}, 5.0, 1.0},   // beyond b
        {{0, 2}, {0, 0}, {0.01, 0}, 2.0, 0.0},  // degenerate segment is the point a
    };
    for (const Case& c : cases) {
        // -1 is never a valid t, so a call that left it unwritten would be caught.
        double t = -1.0;
        EXPECT_DOUBLE_EQ(pointSegmentDistance(c.p, c.a, c.b, &t), c.dist);
        EXPECT_DOUBLE_EQ(t, c.t);
    }
}

}  // namespace vector2_test
