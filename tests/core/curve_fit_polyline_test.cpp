#include "core/curve_fit_polyline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace curve_fit_polyline_test {

ArcPolyline polyline(std::initializer_list<Vector2> points) {
    ArcPolyline p;
    for (const Vector2& v : points)
        p.append(v);
    return p;
}

TEST(ArcPolyline, AppendCountsArcLength) {
    const ArcPolyline p = polyline({{0, 0}, {3, 4}, {3, 4}, {3, 10}});
    const double want[] = {0, 5, 5, 11};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(p[i].s, want[i]);

    // copyRange keeps the records, subRange counts from 0 again; ranges are clipped.
    EXPECT_EQ(p.copyRange(1, 3)[0].s, 5.0);
    EXPECT_EQ(p.subRange(1, 3)[0].s, 0.0);
    EXPECT_EQ(p.subRange(1, 3)[2].s, 6.0);
    EXPECT_EQ(p.copyRange(2, 99).count(), 2);

    ArcPolyline q;
    const ArcPoint records[2] = {{1, 1, 7}, {2, 2, 9}};
    EXPECT_EQ(q.appendPoints(records, 2), 0);
    q.appendRecord({5, 5, 1});
    EXPECT_EQ(q.count(), 3);
    EXPECT_EQ(q[2].s, 1.0);
    q.clear();
    EXPECT_EQ(q.count(), 0);
}

TEST(ArcPolyline, ThinPolyline) {
    DynArray<Vector2> in;
    for (Vector2 v :
         {Vector2{0, 0}, Vector2{0.005, 0}, Vector2{0.011, 0}, Vector2{0.02, 0}, Vector2{1, 0}}) {
        in.append(v);
    }
    const ArcPolyline t = thinPolyline(in, 0.01);
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(t[1].x, 0.011);
    EXPECT_EQ(t[2].x, 1.0);  // 0.02 is within 0.01 of the kept 0.011
    EXPECT_EQ(thinPolyline(DynArray<Vector2>(), 0.01).count(), 0);
}

TEST(ArcPolyline, SubdivideCubicAddsMidArcPoints) {
    const ArcPolyline line = polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const ArcPolyline d = line.subdivideCubic();
    ASSERT_EQ(d.count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(d[i].x, i * 0.5, 1e-9) << i;
        EXPECT_NEAR(d[i].y, 0.0, 1e-9) << i;
    }
    // Input points are kept at the even places; on a curve the new points leave the chords.
    const ArcPolyline arc = polyline({{0, 0}, {1, 1}, {2, 1.5}, {3, 1.6}, {4, 1.4}});
    const ArcPolyline c = arc.subdivideCubic();
    ASSERT_EQ(c.count(), 9);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(c[2 * i].x, arc[i].x);
        EXPECT_EQ(c[2 * i].y, arc[i].y);
    }
    EXPECT_GT(c[3].y, (arc[1].y + arc[2].y) / 2);

    // Fewer than 3 points: linear midpoints; one point is copied.
    const ArcPolyline two = polyline({{0, 0}, {2, 2}}).subdivideCubic();
    ASSERT_EQ(two.count(), 3);
    EXPECT_EQ(two[1].x, 1.0);
    EXPECT_EQ(polyline({{5, 5}}).subdivideLinear().count(), 1);
}

TEST(ArcPolyline, InterpolationWithRepeatedArcLengthStaysFinite) {
    // Two points share an arc length: the polynomial does not exist.
    const ArcPoint same[4] = {{0, 0, 0}, {1, 0, 1}, {1, 0, 1}, {3, 0, 3}};
    const Vector2 p = interpolateCubic(2.0, same);
    EXPECT_TRUE(std::isfinite(p.x));
    EXPECT_NEAR(p.x, 2.0, 1e-12);
    const ArcPoint q[3] = {{0, 0, 0}, {0, 0, 0}, {2, 2, 2}};
    EXPECT_TRUE(std::isfinite(interpolateQuadratic(1.0, q).y));
    // A true parabola in s is reproduced.
    const ArcPoint para[3] = {{0, 0, 0}, {1, 1, 1}, {2, 4, 2}};
    EXPECT_NEAR(interpolateQuadratic(1.5, para).y, 2.25, 1e-12);
}

TEST(ArcPolyline, SmoothByWindow) {
    const ArcPolyline zig = polyline({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 0}});
    const ArcPolyline s = zig.smoothByWindow(3.0);
    ASSERT_EQ(s.count(), zig.count());
    EXPECT_EQ(s[0].x, 0.0);
    EXPECT_EQ(s[6].x, 6.0);
    EXPECT_EQ(s[6].y, 0.0);
    for (int i = 1; i < 6; ++i) {
        // Interior points move toward the mean height 0.5.
        EXPECT_LT(std::fabs(s[i].y - 0.5), 0.5) << i;
    }
    // A window of no width gives the first point.
    const Vector2 w = zig.windowAverage(3, 2.0, 2.0);
    EXPECT_EQ(w.x, 0.0);
    Vector2 part;
    EXPECT_FALSE(zig.segmentIntegral(0, 5.0, 6.0, part));
    EXPECT_TRUE(zig.segmentIntegral(0, 0.0, 1.0, part));
}

TEST(ArcPolyline, AngleAtPoint) {
    struct Case {
        Vector2 a, b, c;
        double degrees;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {2, 0}, 0.0},
        {{0, 0}, {1, 0}, {1, 1}, 90.0},
        {{0, 0}, {1, 0}, {0, 0}, 180.0},
        {{0, 0}, {1, 0}, {1 + 0.5, std::sqrt(0.75)}, 60.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(angleAtPoint(c.a, c.b, c.c), c.degrees, 1e-5) << c.degrees;
    }
    // The short conversion factor puts an exact 60-degree turn just below 60.
    EXPECT_LT(angleAtPoint({0, 0}, {1, 0}, {1.5, std::sqrt(0.75)}), 60.0);
}

TEST(ArcPolyline, LocalExtremeAndLastPointWithin) {
    const ArcPolyline hill = polyline({{0, 0}, {1, 2}, {2, 3}, {3, 2}, {4, 0}});
    EXPECT_EQ(hill.localExtreme(0, {0, 1}), 2);
    EXPECT_EQ(hill.localExtreme(4, {0, 1}), 2);
    EXPECT_EQ(hill.localExtreme(1, {1, 0}), 4);
    const ArcPolyline line = polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    EXPECT_EQ(line.lastPointWithin(4, 2.5), 1);
    EXPECT_EQ(line.lastPointWithin(4, 10), 0);
}

}  // namespace curve_fit_polyline_test
