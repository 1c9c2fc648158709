#include "core/bezier_segment2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bezier_segment2_test {

BezierSegment2 make(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    BezierSegment2 s;
    s.set(a, b, c, d);
    return s;
}

TEST(BezierSegment2, CoefficientsAndEvaluation) {
    const BezierSegment2 line = make({0, 0}, {1, 0}, {2, 0}, {3, 0});
    EXPECT_EQ(line.ax, 0.0);
    EXPECT_EQ(line.bx, 0.0);
    EXPECT_EQ(line.cx, 3.0);
    EXPECT_EQ(line.dx, 0.0);

    const BezierSegment2 s = make({0, 0}, {1, 2}, {3, 2}, {4, 0});
    struct Case {
        double t;
        Vector2 point, derivative;
    };
    // Bernstein form: (1-t)^3 p0 + 3(1-t)^2 t p1 + 3(1-t) t^2 p2 + t^3 p3.
    const Case cases[] = {{0.0, {0, 0}, {3, 6}}, {0.5, {2, 1.5}, {4.5, 0}}, {1.0, {4, 0}, {3, -6}}};
    for (const Case& c : cases) {
        Vector2 d;
        const Vector2 p = s.evaluate(c.t, &d);
        EXPECT_DOUBLE_EQ(p.x, c.point.x) << c.t;
        EXPECT_DOUBLE_EQ(p.y, c.point.y) << c.t;
        EXPECT_DOUBLE_EQ(d.x, c.derivative.x) << c.t;
        EXPECT_DOUBLE_EQ(d.y, c.derivative.y) << c.t;
    }
}

TEST(BezierSegment2, NearestParameter) {
    const BezierSegment2 line = make({0, 0}, {1, 0}, {2, 0}, {3, 0});
    struct Case {
        Vector2 point;
        double t, distance;
    };
    const Case cases[] = {
        {{1.5, 5}, 0.5, 5.0},  // interior, found by the bracket search
        {{4, 0}, 1.0, 1.0},    // beyond the end on its extension: no search
        {{-2, 0}, 0.0, 2.0},   // before the start
        {{0.6, -1}, 0.2, 1.0},
    };
    for (const Case& c : cases) {
        double dist = -1;
        EXPECT_NEAR(line.nearestParameter(c.point.x, c.point.y, &dist), c.t, 0.001);
        EXPECT_NEAR(dist, c.distance, 1e-6);
    }
    // Equally far from both ends with no minimum bracketed: the end p3 wins.
    const BezierSegment2 arch = make({0, 0}, {0, 4}, {4, 4}, {4, 0});
    double dist = 0;
    EXPECT_EQ(arch.nearestParameter(2, -100, &dist), 1.0);
    EXPECT_DOUBLE_EQ(dist, std::sqrt(4.0 + 100.0 * 100.0));
}

TEST(BezierSegment2, RefineParameter) {
    const BezierSegment2 line = make({0, 0}, {1, 0}, {2, 0}, {3, 0});
    // A bracket within the tolerance returns its midpoint at once.
    EXPECT_EQ(line.refineParameter(100, 100, 0.3, 0.3005, 0.001), 0.30025);
    EXPECT_NEAR(line.refineParameter(2.1, 1, 0.0, 1.0, 0.001), 0.7, 0.001);
}

TEST(BezierSegment2, BoundsAndLength) {
    const BezierSegment2 s = make({0, 0}, {1, 2}, {3, 2}, {4, 0});
    const Box2 b = s.bounds();
    EXPECT_DOUBLE_EQ(b.xMin, 0.0);
    EXPECT_DOUBLE_EQ(b.xMax, 4.0);
    EXPECT_DOUBLE_EQ(b.yMin, 0.0);
    EXPECT_DOUBLE_EQ(b.yMax, 1.5);
    // y is only quadratic here (its cubic coefficient is 0) yet its top at t = 0.5 counts.
    const BezierSegment2 q = make({0, 0}, {1, 1}, {2, 1}, {3, 0});
    ASSERT_EQ(q.ay, 0.0);
    EXPECT_DOUBLE_EQ(q.bounds().yMax, 0.75);

    // A curved segment is longer than its chord and shorter than its control polygon.
    EXPECT_GT(s.length(), 4.0);
    EXPECT_LT(s.length(), 2 * std::sqrt(5.0) + 2.0);
    EXPECT_NEAR(make({0, 0}, {1, 1}, {2, 2}, {3, 3}).length(), 3 * std::sqrt(2.0), 1e-12);
}

}  // namespace bezier_segment2_test
