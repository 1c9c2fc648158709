#include "sim/warp_deformation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <omp.h>

#include "anim/sim_records.h"
#include "geometry/packed_obj_db.h"
#include "sim/warp_unit.h"

namespace warp_deformation_test {

constexpr double kPi = 3.14159265358979;

Vector3 at(double x, double y, double z) {
    return Vector3{x, y, z};
}

// Vertices only: the deformation never looks at the elements.
PackedObjDB meshOf(const std::vector<Vector3>& points) {
    PackedObjDB mesh;
    for (const Vector3& p : points)
        mesh.addPackedVertex(static_cast<float>(p.x), static_cast<float>(p.y),
                             static_cast<float>(p.z), 0, 0, 0, 0, 1);
    return mesh;
}

// A bar of points along one axis from -half to +half.
std::vector<Vector3> bar(int axis, double half, int steps, Vector3 offset = {}) {
    std::vector<Vector3> out;
    for (int i = 0; i <= steps; ++i) {
        const double s = -half + 2.0 * half * i / steps;
        Vector3 p = offset;
        if (axis == 1) p.x += s;
        if (axis == 2) p.y += s;
        if (axis == 3) p.z += s;
        out.push_back(p);
    }
    return out;
}

WarpInstance warpOf(int style, int axis, double amount, double limits) {
    WarpInstance w;
    w.Style = style;
    w.Axis = axis;
    w.Amount = amount;
    w.Limits = limits;
    w.GlobLoc = 2;
    return w;
}

// Deforms a copy of the points in global warping with identity frames.
std::vector<Vector3> warped(const WarpInstance& w, const std::vector<Vector3>& points,
                            const WarpUnit& unit = defaultWarpUnit()) {
    PackedObjDB source = meshOf(points);
    PackedObjDB target = meshOf(points);
    std::vector<Matrix4> elements;
    EXPECT_EQ(applyWarps(unit, w, target, source, elements, Matrix4::identity(),
                         Matrix4::identity(), Vector3{}),
              0);
    std::vector<Vector3> out;
    for (int i = 0; i < target.vertexCount(); ++i)
        out.push_back(target.vertex(i));
    return out;
}

TEST(applyWarps, NoneOrAmountZeroChangesNothing) {
    const std::vector<Vector3> points = bar(1, 100.0, 8, {3, 4, 5});
    for (int style = 1; style <= 17; ++style) {
        for (double amount : {0.0, 40.0}) {
            if (style != 1 && amount != 0.0) continue;
            for (int globLoc : {1, 2}) {
                WarpInstance w = warpOf(style, 2, amount, 300.0);
                w.GlobLoc = globLoc;
                PackedObjDB source = meshOf(points);
                PackedObjDB target = meshOf(points);
                std::vector<Matrix4> elements;
                applyWarps(defaultWarpUnit(), w, target, source, elements, Matrix4::identity(),
                           Matrix4::identity(), Vector3{});
                EXPECT_TRUE(elements.empty()) << style;
                for (int i = 0; i < target.vertexCount(); ++i)
                    EXPECT_EQ(target.vertex(i), source.vertex(i)) << style << " " << i;
            }
        }
    }
}

TEST(applyWarps, FullBendClosesABarIntoARing) {
    // Axis Y bends along x; axis X along y; axis Z along x about z.
    struct Case {
        int axis, barAxis, rotationAxis;
    };
    for (const Case c : {Case{2, 1, 2}, Case{1, 2, 1}, Case{3, 1, 3}}) {
        const double h = 50.0;
        WarpInstance w = warpOf(2, c.axis, 100.0, 60.0);
        for (double& e : w.extents)
            e = h;
        const std::vector<Vector3> out = warped(w, bar(c.barAxis, h, 40));
        const double rho = h / kPi;
        // The two ends meet opposite the middle, which stays: the centre is halfway.
        const Vector3 centre = (out.front() + out[20]) * 0.5;
        for (const Vector3& p : out) {
            Vector3 d = p - centre;
            EXPECT_NEAR(d.length(), rho, 1e-3) << c.axis;
            const double along = c.rotationAxis == 1 ? d.x : (c.rotationAxis == 2 ? d.y : d.z);
            EXPECT_NEAR(along, 0.0, 1e-4);
        }
        EXPECT_NEAR((out.front() - out.back()).length(), 0.0, 1e-3) << c.axis;
        EXPECT_NEAR(out[20].length(), 0.0, 1e-6) << "the middle stays";
    }
}

TEST(applyWarps, BendLeavesTheEndsStraightAndOneSideAlone) {
    WarpInstance w = warpOf(2, 2, 50.0, 20.0);
    for (double& e : w.extents)
        e = 50.0;
    const std::vector<Vector3> in = bar(1, 50.0, 20);
    const std::vector<Vector3> out = warped(w, in);
    // Beyond the limits (|x| > 20, points 0..6 and 14..20) the spacing stays 5 along a line.
    for (int i : {0, 1, 2, 3, 4, 15, 16, 17, 18, 19}) {
        EXPECT_NEAR((out[i + 1] - out[i]).length(), 5.0, 1e-4) << i;
        const Vector3 a = out[i + 1] - out[i];
        const Vector3 b = out[i + 2 > 20 ? i : i + 1] - out[i + 2 > 20 ? i - 1 : i];
        EXPECT_NEAR(Vector3::cross(a, b).length(), 0.0, 1e-3) << i;
    }
    EXPECT_GT(std::fabs(out[0].z), 1.0);

    struct Side {
        int axis, barAxis;
        bool keepsPositive;
    };
    for (const Side s : {Side{1, 2, true}, Side{2, 1, false}, Side{3, 1, false}}) {
        WarpInstance one = warpOf(3, s.axis, 60.0, 100.0);
        const std::vector<Vector3> b = bar(s.barAxis, 50.0, 10);
        const std::vector<Vector3> r = warped(one, b);
        for (size_t i = 0; i < b.size(); ++i) {
            const double q = s.barAxis == 1 ? b[i].x : b[i].y;
            const bool kept = s.keepsPositive ? q >= 0.0 : q <= 0.0;
            EXPECT_EQ((r[i] - b[i]).length() < 1e-5, kept) << s.axis << " " << i;
        }
    }
}

double turnAboutY(const Vector3& p) {
    return std::atan2(-p.z, p.x) * 180.0 / kPi;
}

TEST(applyWarps, TwistAndFoldAngles) {
    // Twist about y: the slice at +Limits turns by 1.8 * Amount, the one at -Limits back.
    for (double amount : {10.0, 25.0, -40.0}) {
        WarpInstance w = warpOf(6, 2, amount, 100.0);
        const std::vector<Vector3> out =
            warped(w, {{10, 100, 0}, {10, -100, 0}, {10, 50, 0}, {10, 0, 0}});
        const double top = turnAboutY(out[0]);
        EXPECT_NEAR(std::fabs(top), std::fabs(1.8 * amount), 1e-3) << amount;
        EXPECT_NEAR(turnAboutY(out[1]), -top, 1e-3);
        EXPECT_NEAR(turnAboutY(out[2]), top / 2.0, 1e-3);
        EXPECT_NEAR(out[0].y, 100.0, 1e-4);
        EXPECT_EQ(out[3], at(10, 0, 0));
    }
    // FoldOneSide at 100 turns the q > 0 half by 90 degrees and leaves the rest.
    WarpInstance fold = warpOf(5, 2, 100.0, 100.0);
    const std::vector<Vector3> out = warped(fold, {{20, 0, 0}, {-20, 0, 0}});
    EXPECT_NEAR(std::fabs(turnAboutY(out[0])), 90.0, 1e-3);
    EXPECT_NEAR((out[1] - at(-20, 0, 0)).length(), 0.0, 1e-6);
}

TEST(applyWarps, WaveMovesTheQuarterWavelengthVertexByTheAmount) {
    WarpInstance w = warpOf(12, 2, 7.0, 200.0);
    w.WaveLength = 40.0;
    const std::vector<Vector3> out = warped(w, {{10, 0, 0}, {0, 0, 0}, {250, 0, 0}, {-10, 3, 0}});
    EXPECT_NEAR(out[0].y, -7.0, 1e-4);
    EXPECT_NEAR(out[1].y, 0.0, 1e-4);
    EXPECT_EQ(out[2], at(250, 0, 0));
    EXPECT_NEAR(out[3].y, 3.0 + 7.0, 1e-4);

    // Radial: the distance counts in all three dimensions.
    WarpInstance radial = warpOf(13, 2, 7.0, 200.0);
    radial.WaveLength = 40.0;
    const std::vector<Vector3> r = warped(radial, {{0, 0, 10}, {6, 8, 0}});
    EXPECT_NEAR(r[0].y, -7.0, 1e-4);
    EXPECT_NEAR(r[1].y, 8.0 - 7.0, 1e-4);

    // No wave length, no wave; a ripple that has not started moves nothing.
    WarpInstance flat = w;
    flat.WaveLength = 0.0;
    EXPECT_EQ(warped(flat, {{10, 0, 0}})[0], at(10, 0, 0));
    WarpInstance ripple = w;
    ripple.UseRippleControls = true;
    EXPECT_EQ(warped(ripple, {{10, 0, 0}})[0], at(10, 0, 0));
    // With propagation 1 only the first wave length from the start (-Limits) moves.
    ripple.Propagation = 1.0;
    const std::vector<Vector3> rp = warped(ripple, {{-190, 0, 0}, {-150, 0, 0}});
    EXPECT_NE(rp[0].y, 0.0);
    EXPECT_EQ(rp[1].y, 0.0);
}

TEST(applyWarps, PosMovesEveryVertexAlike) {
    for (int style : {2, 6, 8, 12}) {
        WarpInstance w = warpOf(style, 2, 30.0, 100.0);
        w.WhatToWarp = 2;
        const std::vector<Vector3> in = bar(1, 40.0, 8, {0, 5, 0});
        PackedObjDB source = meshOf(in);
        PackedObjDB target = meshOf(in);
        std::vector<Matrix4> elements;
        applyWarps(defaultWarpUnit(), w, target, source, elements, Matrix4::identity(),
                   Matrix4::identity(), Vector3{25, 5, 0});
        const Vector3 move = target.vertex(0) - source.vertex(0);
        for (int i = 1; i < target.vertexCount(); ++i)
            EXPECT_NEAR((target.vertex(i) - source.vertex(i) - move).length(), 0.0, 1e-4) << style;
    }
}

TEST(applyWarps, LocalWarpsComposeInTheElementMatrices) {
    const std::vector<Vector3> in = bar(1, 60.0, 12, {0, 10, 0});
    PackedObjDB source = meshOf(in);
    PackedObjDB target = meshOf(in);
    // A list left from a smaller mesh is sized again rather than read past its end.
    std::vector<Matrix4> elements(3, Matrix4::identity());
    WarpInstance bend = warpOf(2, 2, 40.0, 100.0);
    bend.GlobLoc = 1;
    WarpInstance hump = warpOf(9, 2, 15.0, 100.0);
    hump.GlobLoc = 1;
    for (const WarpInstance* w : {&bend, &hump})
        applyWarps(defaultWarpUnit(), *w, target, source, elements, Matrix4::identity(),
                   Matrix4::identity(), Vector3{});
    ASSERT_EQ(elements.size(), in.size());
    for (int i = 0; i < target.vertexCount(); ++i) {
        const Vector3 composed =
            Matrix4::transformPoint(elements[static_cast<size_t>(i)], source.vertex(i));
        EXPECT_NEAR((target.vertex(i) - composed).length(), 0.0, 1e-3) << i;
    }
    // The hump sampled the undeformed source: the middle vertex rises by the full amount.
    EXPECT_NEAR(target.vertex(6).y, 10.0 + 15.0, 1e-3);
}

TEST(applyWarps, ZeroLengthsLeaveVerticesFinite) {
    WarpUnit unit;
    unit.SizeLeft = unit.SizeRight = unit.SizeTop = unit.SizeBottom = 0.0;
    unit.SpherifyCustomWidth = unit.SpherifyCustomHeight = 0.0;
    const std::vector<Vector3> in = bar(1, 30.0, 6, {1, 2, 3});
    struct Case {
        int style;
        double limits;
        bool ownWindow;
    };
    const Case cases[] = {{2, 100, true},  {3, 100, true}, {6, 0, true},  {7, 0, true},
                          {8, 100, true},  {10, 0, true},  {11, 0, true}, {14, 50, true},
                          {16, 50, false}, {8, 0, true},   {12, 0, true}};
    for (const Case& c : cases) {
        WarpInstance w = warpOf(c.style, 2, 50.0, c.limits);
        w.OverrideWarpUnitValues = c.ownWindow;
        const std::vector<Vector3> out = warped(w, in, unit);
        for (size_t i = 0; i < in.size(); ++i)
            EXPECT_NEAR((out[i] - in[i]).length(), 0.0, 1e-5) << c.style << " " << i;
    }
}

TEST(applyWarps, AdventureIsContinuousAtAQuarter) {
    const std::vector<Vector3> in = bar(1, 80.0, 16, {0, 20, 5});
    WarpInstance at = warpOf(17, 2, 25.0, 100.0);
    WarpInstance above = warpOf(17, 2, 25.000001, 100.0);
    const std::vector<Vector3> a = warped(at, in);
    const std::vector<Vector3> b = warped(above, in);
    bool moved = false;
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_NEAR((a[i] - b[i]).length(), 0.0, 1e-3) << i;
        moved = moved || (a[i] - in[i]).length() > 1.0;
    }
    EXPECT_TRUE(moved);
    // The warp given to it is left as it was.
    EXPECT_EQ(at.Style, 17);
    EXPECT_EQ(at.Amount, 25.0);
}

TEST(applyWarps, SpherifyStaysOnItsSphere) {
    // A flat 800 x 600 grid at amount 100 wraps onto a sphere of radius 2 * Limits.
    std::vector<Vector3> grid;
    for (int j = -3; j <= 3; ++j)
        for (int i = -4; i <= 4; ++i)
            grid.push_back({i * 90.0, j * 90.0, 0.0});
    for (int axis : {1, 2}) {
        WarpInstance w = warpOf(15, axis, 100.0, 60.0);
        const std::vector<Vector3> out = warped(w, grid);
        double hi = 0.0;
        for (const Vector3& p : out) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            hi = std::max(hi, (p - out[31]).length());
        }
        // No two points further apart than the sphere's diameter.
        EXPECT_LE(hi, 4.0 * 60.0 + 1e-2) << axis;
        EXPECT_GT(hi, 60.0) << axis;
    }
}

TEST(applyWarps, SameResultOnOneThreadAndOnAll) {
    // Large enough for the parallel path.
    std::vector<Vector3> grid;
    for (int j = 0; j < 260; ++j)
        for (int i = 0; i < 260; ++i)
            grid.push_back({i - 130.0, j - 130.0, 0.25 * i});
    for (int style : {7, 13, 17}) {
        WarpInstance w = warpOf(style, 2, 35.0, 120.0);
        w.GlobLoc = 1;
        w.Smoothing = 0.3;
        std::vector<std::vector<Vector3>> results;
        for (int threads : {1, 0}) {
            const int before = omp_get_max_threads();
            if (threads > 0) omp_set_num_threads(threads);
            PackedObjDB source = meshOf(grid);
            PackedObjDB target = meshOf(grid);
            std::vector<Matrix4> elements;
            applyWarps(defaultWarpUnit(), w, target, source, elements, Matrix4::identity(),
                       Matrix4::identity(), Vector3{});
            omp_set_num_threads(before);
            std::vector<Vector3> out;
            for (int i = 0; i < target.vertexCount(); ++i)
                out.push_back(target.vertex(i));
            results.push_back(out);
        }
        EXPECT_TRUE(results[0] == results[1]) << style;
    }
}

TEST(WarpUnit, DefaultsResetAndCopies) {
    WarpUnit unit;
    EXPECT_EQ(unit.SizeLeft, 200.0);
    EXPECT_EQ(unit.SizeTop, 150.0);
    EXPECT_EQ(unit.NumWaves, 5);
    EXPECT_EQ(unit.FadeWaves, 3);
    EXPECT_EQ(unit.SpherifyCustomWidth, 800.0);
    EXPECT_EQ(unit.runtimeInt, -100);
    EXPECT_EQ(unit.CameraEye.z, 1500.0);
    EXPECT_STREQ(unit.RotOrder, "xyz");
    EXPECT_EQ(unit.GlobLoc, 1);
    unit.SizeLeft = 5.0;
    unit.warps[1].Amount = 77.0;
    unit.imageFlag1 = 0;
    WarpUnit copy(unit);
    EXPECT_EQ(copy.SizeLeft, 5.0);
    EXPECT_EQ(copy.warps[1].Amount, 77.0);
    EXPECT_FALSE(copy.ownsImageTables());
    EXPECT_EQ(copy.imageFlag1, 1);
    unit.reset();
    EXPECT_EQ(unit.SizeLeft, 200.0);
    EXPECT_EQ(unit.warps[1].Amount, 25.0);
    EXPECT_FALSE(unit.ownsImageTables());
}

}  // namespace warp_deformation_test

namespace warp_deformation_test {

// The centre of the sphere through four points (not in one plane).
Vector3 sphereCentre(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3) {
    // |c - pi|^2 = |c - p0|^2  ->  2 (pi - p0) . c = |pi|^2 - |p0|^2, solved by Cramer's rule.
    const Vector3 a = (p1 - p0) * 2.0;
    const Vector3 b = (p2 - p0) * 2.0;
    const Vector3 c = (p3 - p0) * 2.0;
    const double l0 = Vector3::dot(p0, p0);
    const Vector3 r{Vector3::dot(p1, p1) - l0, Vector3::dot(p2, p2) - l0,
                    Vector3::dot(p3, p3) - l0};
    const double det = Vector3::dot(a, Vector3::cross(b, c));
    const Vector3 bc = Vector3::cross(b, c);
    const Vector3 ca = Vector3::cross(c, a);
    const Vector3 ab = Vector3::cross(a, b);
    return (bc * r.x + ca * r.y + ab * r.z) * (1.0 / det);
}

// The centre of the circle through three points, in their plane.
Vector3 circleCentre(const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    const Vector3 u = p1 - p0;
    const Vector3 v = p2 - p0;
    const Vector3 w = Vector3::cross(u, v);
    const Vector3 t =
        Vector3::cross(w, u) * Vector3::dot(v, v) + Vector3::cross(v, w) * Vector3::dot(u, u);
    return p0 + t * (1.0 / (2.0 * Vector3::dot(w, w)));
}

TEST(applyWarps, SpherifyRadiusAtFullAmountAndHalfWay) {
    // A flat 800 x 600 window of points: at amount 100 every one lies on the sphere of radius
    // 2 * Limits.
    const double limits = 60.0;
    std::vector<Vector3> grid;
    for (int j = -3; j <= 3; ++j)
        for (int i = -4; i <= 4; ++i)
            grid.push_back({i * 90.0, j * 80.0, 0.0});
    for (int axis : {1, 2}) {
        const std::vector<Vector3> out = warped(warpOf(15, axis, 100.0, limits), grid);
        const Vector3 c = sphereCentre(out[0], out[8], out[40], out[31]);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR((out[i] - c).length(), 2.0 * limits, 1e-3) << axis << " " << i;
    }

    // Half-way (axis Y), the middle row y = 0 is bent by the full-circle bend alone: a circle of
    // radius rho = rho0 (1 - l) + 2 Limits / k * l with l = 0.5, k = 0.5, rho0 = 400 / pi / k.
    const std::vector<Vector3> half = warped(warpOf(15, 2, 50.0, limits), grid);
    const size_t row = 3 * 9;  // j = 0
    const Vector3 c = circleCentre(half[row], half[row + 4], half[row + 8]);
    const double rho = 400.0 * 0.3183098 / 0.5 * 0.5 + 2.0 * limits / 0.5 * 0.5;
    for (size_t i = row; i < row + 9; ++i) {
        EXPECT_NEAR((half[i] - c).length(), rho, 1e-2) << i;
        EXPECT_NEAR(half[i].y, half[row].y, 1e-6) << i;
    }
}

TEST(applyWarps, SpherifyWrapsACubeIntoASphericalShell) {
    // The surface of a cube of half size h, 5 x 5 points a face, spherified at amount 100 with the
    // cube's own extents: one coordinate spans a half circle (latitude 90 u / h), the other a full
    // circle (longitude 180 v / h), and depth z sinks the point to radius 2 Limits - z. Amount -100
    // wraps it the other way: the sphere behind the cube, depth z raising the radius.
    const double h = 40.0;
    const double limits = 60.0;
    std::vector<Vector3> cube;
    for (int face = 0; face < 6; ++face) {
        const double w = face % 2 == 0 ? h : -h;
        for (int j = -2; j <= 2; ++j) {
            for (int i = -2; i <= 2; ++i) {
                const double u = i * h / 2.0;
                const double v = j * h / 2.0;
                cube.push_back(face < 2 ? at(u, v, w) : face < 4 ? at(w, u, v) : at(u, w, v));
            }
        }
    }
    struct Case {
        double amount;
        int axis;
        int halfCircle;  // 1 x, 2 y: the coordinate spanning the half circle
        Vector3 centre;
        Vector3 front;  // where the cube's centre lands, seen from the sphere's centre
        Vector3 pole;   // towards u = h
        Vector3 side;   // towards v = h / 2
    };
    const Case cases[] = {
        {100, 1, 1, at(0, 0, 120), at(0, 0, -1), at(1, 0, 0), at(0, 1, 0)},
        {100, 2, 2, at(0, 0, 120), at(0, 0, -1), at(0, 1, 0), at(1, 0, 0)},
        {100, 3, 1, at(0, 0, 0), at(1, 0, 0), at(0, 0, 1), at(0, 1, 0)},
        {-100, 1, 1, at(0, 0, -120), at(0, 0, 1), at(1, 0, 0), at(0, 1, 0)},
        {-100, 2, 2, at(0, 0, -120), at(0, 0, 1), at(0, 1, 0), at(1, 0, 0)},
        {-100, 3, 1, at(0, 0, 0), at(-1, 0, 0), at(0, 0, 1), at(0, 1, 0)},
    };
    for (const Case& c : cases) {
        WarpInstance w = warpOf(14, c.axis, c.amount, limits);
        for (double& e : w.extents)
            e = h;
        const std::vector<Vector3> out = warped(w, cube);
        for (size_t k = 0; k < cube.size(); ++k) {
            const Vector3& p = cube[k];
            const double u = c.halfCircle == 1 ? p.x : p.y;
            const double v = c.halfCircle == 1 ? p.y : p.x;
            const double lat = kPi / 2.0 * u / h;
            const double lon = kPi * v / h;
            const Vector3 dir = (c.front * std::cos(lon) + c.side * std::sin(lon)) * std::cos(lat) +
                                c.pole * std::sin(lat);
            const double depth = c.amount > 0.0 ? p.z : -p.z;
            const Vector3 expected = c.centre + dir * (2.0 * limits - depth);
            EXPECT_NEAR((out[k] - expected).length(), 0.0, 2e-3)
                << "amount " << c.amount << " axis " << c.axis << " at " << p.x << " " << p.y << " "
                << p.z;
        }
    }
}

}  // namespace warp_deformation_test

namespace warp_deformation_test {

// Fold (4) and FoldOneSide (5) about each axis: the half on the positive side of the cross axis
// and the half on its negative side both turn up by Amount x 0.9 degrees, toward the same side
// (+z about x and y, +y about z; the other way for a negative Amount); the one-sided fold leaves
// the negative half where it was. Signed positions, so a turn the wrong way shows.
TEST(applyWarps, FoldTurnsBothHalvesTowardTheSameSideAboutEachAxis) {
    struct Case {
        int axis;
        Vector3 across;  // unit vector of the cross axis the halves lie along
        Vector3 up;      // where a positive Amount turns them
    };
    const Case cases[] = {{1, at(0, 1, 0), at(0, 0, 1)},
                          {2, at(1, 0, 0), at(0, 0, 1)},
                          {3, at(1, 0, 0), at(0, 1, 0)}};
    for (const Case& c : cases) {
        for (const int style : {4, 5}) {
            for (const double amount : {100.0, 50.0, -50.0}) {
                const WarpInstance w = warpOf(style, c.axis, amount, 100.0);
                const std::vector<Vector3> out = warped(w, {c.across * 20.0, c.across * -20.0});
                const double turn = std::fabs(amount) * 0.9 * kPi / 180.0;
                const double rise = (amount > 0.0 ? 20.0 : -20.0) * std::sin(turn);
                const Vector3 positive = c.across * (20.0 * std::cos(turn)) + c.up * rise;
                const Vector3 negative = style == 5
                                             ? c.across * -20.0
                                             : c.across * (-20.0 * std::cos(turn)) + c.up * rise;
                EXPECT_NEAR((out[0] - positive).length(), 0.0, 1e-4)
                    << "axis " << c.axis << " style " << style << " amount " << amount << ": "
                    << out[0].x << " " << out[0].y << " " << out[0].z;
                EXPECT_NEAR((out[1] - negative).length(), 0.0, 1e-4)
                    << "axis " << c.axis << " style " << style << " amount " << amount << ": "
                    << out[1].x << " " << out[1].y << " " << out[1].z;
            }
        }
    }
}

// Bulge (8) pushes a point away from the axis by Amount x min(distance / half extent, 1), less
// toward the limits along the axis; Hump (9) moves it along the axis by Amount, less away from
// the middle. Neither moves what lies at or past the limits.
TEST(applyWarps, BulgePushIsCappedAtTheHalfExtentAndHumpLiftsAlongTheAxis) {
    const double amount = 12.0;
    const double limits = 100.0;
    // Bulge about y with a half extent (left + right) / 2 of 50.
    WarpInstance bulge = warpOf(8, 2, amount, limits);
    bulge.extents[0] = 40.0;
    bulge.extents[1] = 60.0;
    struct Point {
        Vector3 p;
        Vector3 moved;
    };
    // At y = 50 (half the limits) the smoothing curve gives 1/2 and the profile sqrt(3)/2.
    const double mid = 0.5 * std::sqrt(0.75);
    const Point bulged[] = {
        {at(25, 0, 0), at(25 + amount * 0.5, 0, 0)},
        {at(50, 0, 0), at(50 + amount, 0, 0)},
        {at(200, 0, 0), at(200 + amount, 0, 0)},
        {at(0, 0, -300), at(0, 0, -300 - amount)},
        {at(60, 0, 80), at(60 + amount * 0.6, 0, 80 + amount * 0.8)},
        {at(200, 50, 0), at(200 + amount * mid, 50, 0)},
        {at(200, -50, 0), at(200 + amount * mid, -50, 0)},
        {at(200, 100, 0), at(200, 100, 0)},
        {at(200, -150, 0), at(200, -150, 0)},
        {at(0, 30, 0), at(0, 30, 0)},
    };
    std::vector<Vector3> points;
    for (const Point& q : bulged)
        points.push_back(q.p);
    std::vector<Vector3> out = warped(bulge, points);
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_NEAR((out[k] - bulged[k].moved).length(), 0.0, 1e-4)
            << "bulge of " << points[k].x << " " << points[k].y << " " << points[k].z << ": "
            << out[k].x << " " << out[k].y << " " << out[k].z;

    // Hump along y: the distance from the middle is x.
    const WarpInstance hump = warpOf(9, 2, amount, limits);
    const Point humped[] = {
        {at(0, 0, 0), at(0, amount, 0)},         {at(0, -40, 7), at(0, -40 + amount, 7)},
        {at(50, 0, 0), at(50, amount * 0.5, 0)}, {at(-50, 10, 0), at(-50, 10 + amount * 0.5, 0)},
        {at(100, 0, 0), at(100, 0, 0)},          {at(-250, 0, 0), at(-250, 0, 0)},
    };
    points.clear();
    for (const Point& q : humped)
        points.push_back(q.p);
    out = warped(hump, points);
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_NEAR((out[k] - humped[k].moved).length(), 0.0, 1e-4)
            << "hump of " << points[k].x << " " << points[k].y << " " << points[k].z << ": "
            << out[k].x << " " << out[k].y << " " << out[k].z;
}

}  // namespace warp_deformation_test
