#include "objects/outline_parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "geometry/bearings.h"

namespace outline_parameters_test {

DynArray<Vector2> outlineOf(std::initializer_list<Vector2> points) {
    DynArray<Vector2> out;
    for (const Vector2& p : points)
        out.append(p);
    return out;
}

TEST(OutlineArcParameters, SharesOfTheLength) {
    struct Case {
        DynArray<Vector2> points;
        bool closed;
        int result;
        double total;
        std::vector<double> params;
    };
    const DynArray<Vector2> square = outlineOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const Case cases[] = {
        {square, false, 0, 3.0, {0, 1.0 / 3, 2.0 / 3, 1}},
        {square, true, 0, 4.0, {0, 0.25, 0.5, 0.75}},
        // A repeated point adds nothing.
        {outlineOf({{0, 0}, {2, 0}, {2, 0}, {4, 0}}), false, 0, 4.0, {0, 0.5, 0.5, 1}},
        // No length: -1 with cumulative (all zero) parameters.
        {outlineOf({{5, 5}, {5, 5}, {5, 5}}), true, -1, 0.0, {0, 0, 0}},
        {outlineOf({{5, 5}}), true, -1, 0.0, {0}},
        {{}, true, -1, 0.0, {}},
    };
    for (const Case& c : cases) {
        DynArray<double> params;
        params.append(42.0);
        double total = -1.0;
        EXPECT_EQ(outlineArcParameters(c.points, params, c.closed, &total), c.result);
        EXPECT_DOUBLE_EQ(total, c.total);
        ASSERT_EQ(params.count(), static_cast<int>(c.params.size()));
        for (int i = 0; i < params.count(); ++i)
            EXPECT_NEAR(params[i], c.params[static_cast<size_t>(i)], 1e-12) << "param " << i;
        // The total is optional.
        EXPECT_EQ(outlineArcParameters(c.points, params, c.closed, nullptr), c.result);
    }
}

TEST(OutlineVertexNormals, BisectOutwardAndVanishWhereTheOutlineDoublesBack) {
    DynArray<Vector2> normals;
    outlineVertexNormals(outlineOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), normals);
    ASSERT_EQ(normals.count(), 4);
    const double h = std::sqrt(0.5);
    const Vector2 want[] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(normals[i].x, want[i].x, 1e-12) << i;
        EXPECT_NEAR(normals[i].y, want[i].y, 1e-12) << i;
    }
    // A straight run: the normal of the line; the doubling-back tip: zero.
    outlineVertexNormals(outlineOf({{0, 0}, {1, 0}, {2, 0}, {1, 0}}), normals);
    ASSERT_EQ(normals.count(), 4);
    EXPECT_EQ(normals[1], (Vector2{0, -1}));
    EXPECT_EQ(normals[2], (Vector2{0, 0}));
    outlineVertexNormals(outlineOf({{3, 3}}), normals);
    ASSERT_EQ(normals.count(), 1);
    EXPECT_EQ(normals[0], (Vector2{0, 0}));
    outlineVertexNormals({}, normals);
    EXPECT_EQ(normals.count(), 0);
}

// The five parallel arrays of a circle: offset points are the points scaled by 1.5, so any
// entry that lost step with the others shows.
struct Rings {
    DynArray<Vector2> points;
    DynArray<Vector2> offsetPoints;
    DynArray<double> params;
    DynArray<Vector3> normals;
    DynArray<Vector3> tangents;

    // n points at bearings first, first + step, ... about the origin.
    Rings(int n, double radius, double first, double step) {
        for (int i = 0; i < n; ++i) {
            const double b = (first + step * i) * std::numbers::pi / 180.0;
            const Vector2 p{radius * std::sin(b), radius * std::cos(b)};
            points.append(p);
            offsetPoints.append(p * 1.5);
            normals.append({p.x, p.y, 1.0});
            tangents.append({-p.y, p.x, 2.0});
        }
        outlineArcParameters(points, params, true, nullptr);
    }
    int clip(bool repeatedEnds, double start, double end) {
        return clipOutlineToSector(repeatedEnds, start, end, points, offsetPoints, params, normals,
                                   tangents);
    }
    void expectInStep() const {
        const int n = points.count();
        ASSERT_EQ(offsetPoints.count(), n);
        ASSERT_EQ(params.count(), n);
        ASSERT_EQ(normals.count(), n);
        ASSERT_EQ(tangents.count(), n);
    }
};

double bearing(const Vector2& p) {
    return angleAbout(p, {0, 0});
}

TEST(ClipOutlineToSector, QuarterOfACircleInItsOwnDirection) {
    // Clockwise (bearings rising) and counter-clockwise circles of 72 points at 2.5 + 5k
    // degrees, so both boundaries fall between points. The counter-clockwise one steps from 2.5
    // to 357.5: read as a rise, it would keep the other three quarters.
    for (const double step : {5.0, -5.0}) {
        Rings rings(72, 10.0, 2.5, step);
        ASSERT_EQ(rings.clip(false, 0.0, 90.0), 0);
        rings.expectInStep();
        // c, first, first, 18 points, last, last, c.
        ASSERT_EQ(rings.points.count(), 24);
        const int last = rings.points.count() - 1;
        EXPECT_NEAR(rings.points[0].length(), 0.0, 1e-9);
        EXPECT_NEAR(rings.points[last].length(), 0.0, 1e-9);
        EXPECT_EQ(rings.offsetPoints[0], rings.points[0]);
        EXPECT_EQ(rings.points[1], rings.points[2]);
        EXPECT_EQ(rings.points[last - 1], rings.points[last - 2]);
        // The run follows the circle's direction: up from 0 when clockwise, down from 90
        // otherwise.
        const double from = step > 0 ? 0.0 : 90.0;
        const double to = step > 0 ? 90.0 : 0.0;
        EXPECT_NEAR(bearing(rings.points[2]), from, 1e-4);
        EXPECT_NEAR(bearing(rings.points[last - 2]), to, 1e-4);
        for (int i = 2; i <= last - 2; ++i) {
            const double b = bearing(rings.points[i]);
            EXPECT_TRUE((b >= 0.0 - 1e-4 && b <= 90.0 + 1e-4) || b > 360.0 - 1e-4) << b;
            EXPECT_NEAR(rings.offsetPoints[i].x, rings.points[i].x * 1.5, 1e-9);
            EXPECT_NEAR(rings.offsetPoints[i].y, rings.points[i].y * 1.5, 1e-9);
            if (i > 2) {
                const double b0 = bearing(rings.points[i - 1]);
                EXPECT_EQ(std::remainder(b - b0, 360.0) > 0.0, step > 0) << i;
            }
        }
        // Ends face along the radius towards the centre at the front, away from it at the back.
        const Vector2 r0 = (rings.points[0] - rings.offsetPoints[1]).normalized();
        EXPECT_NEAR(rings.tangents[0].x, r0.x, 1e-9);
        EXPECT_NEAR(rings.tangents[1].y, r0.y, 1e-9);
        EXPECT_NEAR(rings.normals[0].x, -r0.y, 1e-9);
        EXPECT_DOUBLE_EQ(rings.tangents[0].z, 0.0);
        EXPECT_DOUBLE_EQ(rings.params[0], rings.params[1]);
        EXPECT_DOUBLE_EQ(rings.params[last], rings.params[last - 1]);
    }
}

TEST(ClipOutlineToSector, InsertedBoundaryPointsInterpolateEveryArray) {
    Rings rings(72, 10.0, 2.5, 5.0);
    const Vector2 a = rings.points[71];
    const Vector2 b = rings.points[0];
    const double pa = rings.params[71];
    EXPECT_EQ(insertAngleCrossing(0.0, {0, 0}, rings.points, rings.offsetPoints, rings.params,
                                  rings.normals, rings.tangents),
              0);
    rings.expectInStep();
    ASSERT_EQ(rings.points.count(), 73);
    // The crossing of the closing edge 71 -> 0 goes to the front, halfway along.
    const Vector2 mid = (a + b) * 0.5;
    EXPECT_NEAR(rings.points[0].x, mid.x, 1e-9);
    EXPECT_NEAR(rings.points[0].y, mid.y, 1e-9);
    EXPECT_NEAR(rings.offsetPoints[0].x, mid.x * 1.5, 1e-9);
    EXPECT_NEAR(rings.params[0], pa * 0.5, 1e-9);
    EXPECT_NEAR(rings.normals[0].y, mid.y, 1e-9);
    EXPECT_NEAR(rings.tangents[0].z, 2.0, 1e-12);
    // A boundary through an existing point inserts nothing.
    insertAngleCrossing(2.5, {0, 0}, rings.points, rings.offsetPoints, rings.params, rings.normals,
                        rings.tangents);
    EXPECT_EQ(rings.points.count(), 73);
}

TEST(ClipOutlineToSector, UpperHalfFromMinusNinetyToNinety) {
    Rings rings(72, 10.0, 2.5, 5.0);
    ASSERT_EQ(rings.clip(true, -90.0, 90.0), 0);
    rings.expectInStep();
    // Repeated ends: first three times, 36 points between, last three times.
    ASSERT_EQ(rings.points.count(), 42);
    for (const Vector2& p : rings.points)
        EXPECT_GE(p.y, -1e-9);
    // The boundary points lie halfway along the chords across bearings 90 and 270.
    const double chord = 10.0 * std::cos(2.5 * std::numbers::pi / 180.0);
    EXPECT_NEAR(rings.points[0].x, -chord, 1e-9);
    EXPECT_EQ(rings.points[0], rings.points[2]);
    EXPECT_NEAR(rings.points[41].x, chord, 1e-9);
    EXPECT_EQ(rings.points[41], rings.points[39]);
}

TEST(ClipOutlineToSector, FailuresEmptyOrKeepTheArrays) {
    struct Case {
        double radius;
        double start;
        double end;
        int count;  // after the call
    };
    const Case cases[] = {
        {10.0, 45.0, 45.0, 0},     // equal angles empty everything
        {20000.0, 0.0, 90.0, 72},  // boundaries never reach the outline
    };
    for (const Case& c : cases) {
        Rings rings(72, c.radius, 2.5, 5.0);
        EXPECT_EQ(rings.clip(false, c.start, c.end), -1);
        rings.expectInStep();
        EXPECT_EQ(rings.points.count(), c.count);
    }
    // Arrays out of step are refused untouched.
    Rings rings(72, 10.0, 2.5, 5.0);
    rings.params.setCount(10);
    EXPECT_EQ(rings.clip(false, 0.0, 90.0), -1);
    EXPECT_EQ(rings.points.count(), 72);
    // Even at 20000 units a boundary through an existing point still cuts.
    Rings far(72, 20000.0, 0.0, 5.0);
    EXPECT_EQ(far.clip(false, 0.0, 90.0), 0);
    EXPECT_EQ(far.points.count(), 19 + 4);
}

}  // namespace outline_parameters_test
