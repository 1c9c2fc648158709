/*
 * Checks the 4x4 matrix class against independent arithmetic: turns built from elementary rotation
 * tables, products worked out by hand, and a plain form of the Euler search. Points are row
 * vectors, so a matrix acts from the right, element (i, j) sits at m[4*i + j] and the translation
 * fills m[12] to m[14]. The Euler tests pass angles in degrees through fromEuler and compare with
 * referenceTurn or referenceRefine. The later tests compare exactly where small numbers allow it
 * and use tolerances where rounding enters.
 */
#include "core/matrix4.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace matrix4_test {

// Pi is rounded here, which shows in the results: 90 degrees becomes about 2.3e-8 radians more
// than a right angle, so its cosine is about -2.3e-8 and not 0. The fromEuler checks at 1e-12 need
// the matrix code to round the same way, since with a fuller pi the 125 degree angle would differ
// by 3.2e-8 radians.
constexpr double kDegToRad = 3.1415927 / 180.0;

// The elementary rotations written out as their 3x3 tables, independent of the
// code under test.
void elementary(char axis, double degrees, double r[3][3]) {
    const double c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    const double x[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
    const double y[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
    const double z[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    const double(*src)[3] = axis == 'x' ? x : (axis == 'y' ? y : z);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r[i][j] = src[i][j];
    }
}

// Turns p (a row vector) about the axes of the order, last letter first.
Vector3 referenceTurn(Vector3 p, const std::string& order, double ax, double ay, double az) {
    // For "xyz" the turns run z, y, x, which for row vectors is the product Rz * Ry * Rx.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        double r[3][3];
        elementary(*it, *it == 'x' ? ax : (*it == 'y' ? ay : az), r);
        p = {p.x * r[0][0] + p.y * r[1][0] + p.z * r[2][0],
             p.x * r[0][1] + p.y * r[1][1] + p.z * r[2][1],
             p.x * r[0][2] + p.y * r[1][2] + p.z * r[2][2]};
    }
    return p;
}

void expectNear(const Matrix4& a, const Matrix4& b, double tol, const std::string& what) {
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(a.m[k], b.m[k], tol) << what << " element " << k;
}

void expectNear(const Vector3& a, const Vector3& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

const char* const kOrders[] = {"xyz", "xzy", "yxz", "yzx", "zxy", "zyx"};

TEST(Matrix4Euler, EveryOrderMatchesElementaryRotations) {
    const Vector3 probes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3, -2, 5}};
    for (const char* order : kOrders) {
        const Matrix4 m = Matrix4::fromEuler(30, -40, 125, order);
        for (const Vector3& p : probes) {
            expectNear(Matrix4::transformPoint(m, p), referenceTurn(p, order, 30, -40, 125), 1e-12);
        }
        EXPECT_EQ(m.m[3], 0.0);
        EXPECT_EQ(m.m[15], 1.0);
        EXPECT_EQ(m.translation(), Vector3::zero());
    }
}

TEST(Matrix4Euler, OrderStringEdgeCases) {
    EXPECT_TRUE(Matrix4::fromEuler(0, 0, 0, "zyx").isIdentity());
    EXPECT_EQ(Matrix4::fromEuler(10, 20, 30, ""), Matrix4::identity());
    EXPECT_EQ(Matrix4::fromEuler(10, 20, 30, "XYZ"), Matrix4::fromEuler(10, 20, 30, "xyz"));
    EXPECT_EQ(Matrix4::fromEuler(10, 20, 30, nullptr), Matrix4::fromEuler(10, 20, 30, "xyz"));
    // The walk from the end stops at the unknown letter, so only z is applied.
    EXPECT_EQ(Matrix4::fromEuler(10, 20, 30, "xqz"), Matrix4::fromEuler(0, 0, 30, "z"));
    // A repeated letter turns twice by the same angle.
    expectNear(Matrix4::fromEuler(0, 0, 20, "zz"), Matrix4::fromEuler(0, 0, 40, "z"), 1e-12, "zz");
    // Positive angles are right-handed.
    expectNear(Matrix4::transformPoint(Matrix4::fromEuler(0, 0, 90, "xyz"), {1, 0, 0}), {0, 1, 0},
               1e-7);
}

// The middle turn is 30, 40 or 50 degrees depending on the order (40 for "xyz", 50 for "xzy"),
// well inside 90, so the angles put in must come back. Beyond 90 a second set of angles gives the
// same matrix and could be returned instead.
TEST(Matrix4Euler, ToEulerRoundTripsEveryOrder) {
    for (const char* order : kOrders) {
        double x = 0, y = 0, z = 0;
        Matrix4::fromEuler(30, 40, 50, order).toEuler(order, x, y, z);
        EXPECT_NEAR(x, 30, 1e-9) << order;
        EXPECT_NEAR(y, 40, 1e-9) << order;
        EXPECT_NEAR(z, 50, 1e-9) << order;
    }
}

// With the middle angle at 90 or -90 the two outer turns share one line, so just their sum or
// difference can be recovered. toEuler then sets one outer angle to exactly 0 and gives the whole
// turn to the other.
TEST(Matrix4Euler, ToEulerInGimbalLock) {
    struct Case {
        const char* order;
        int middle;     // 0 x, 1 y, 2 z
        int zeroOuter;  // the outer angle set to 0
    };
    // The zeroed angle is that of the first letter for "xyz", "zxy" and "zyx", and of the last
    // letter for the other three.
    const Case cases[] = {{"xyz", 1, 0}, {"xzy", 2, 1}, {"yxz", 0, 2},
                          {"yzx", 2, 0}, {"zxy", 0, 2}, {"zyx", 1, 2}};
    for (const Case& c : cases) {
        for (double middle : {90.0, -90.0}) {
            double in[3] = {25, 35, 45};
            in[c.middle] = middle;
            const Matrix4 m = Matrix4::fromEuler(in[0], in[1], in[2], c.order);
            double out[3];
            m.toEuler(c.order, out[0], out[1], out[2]);
            EXPECT_EQ(out[c.zeroOuter], 0.0) << c.order << " " << middle;
            // The sine is flat at 90 degrees: being off by 1e-3 degrees changes it by about
            // 1.5e-10, so the middle angle cannot be held to a tight tolerance.
            EXPECT_NEAR(out[c.middle], middle, 1e-3) << c.order;
            expectNear(Matrix4::fromEuler(out[0], out[1], out[2], c.order), m, 1e-7, c.order);
        }
    }
}

TEST(Matrix4Euler, RefineEuler) {
    const Matrix4 target = Matrix4::fromEuler(20, -35, 70, "zxy");
    double x = 20, y = -35, z = 70;
    // Starting on the target gives a distance of 0, below the tolerance, so the search ends before
    // its first step and the angles come back untouched.
    Matrix4::refineEuler(target, x, y, z, "zxy", 1e-10);
    EXPECT_EQ(x, 20.0);
    EXPECT_EQ(y, -35.0);
    EXPECT_EQ(z, 70.0);

    x = 30;  // ten degrees off on one angle
    Matrix4::refineEuler(target, x, y, z, "zxy", 1e-10);
    // The distance sums squared differences, so 1e-10 corresponds to a turn of about 7e-6 radians
    // or 4e-4 degrees, which fits the 1e-3 allowed on the angle below.
    EXPECT_LT(Matrix4::distance3x3(target, Matrix4::fromEuler(x, y, z, "zxy")), 1e-10);
    EXPECT_NEAR(x, 20.0, 1e-3);
}

// The search as it first was, building the whole matrix for every trial: the cached search must
// take the same steps and end on the same angles, bit for bit.
void referenceRefine(const Matrix4& target, double& x, double& y, double& z, const char* order,
                     double tolerance) {
    double angles[3] = {x, y, z};
    const auto errorOf = [&](const double* a) {
        return Matrix4::distance3x3(target, Matrix4::fromEuler(a[0], a[1], a[2], order));
    };
    double error = errorOf(angles);
    // The step is in degrees, like the angles it is added to. It halves whenever no trial helps
    // and the search ends once it is below 1e-5, which takes 19 halvings, the 18th leaving 1.2e-5.
    double step = 3.1415927;
    for (int iteration = 0; iteration < 1000; ++iteration) {
        // A NaN error does not count as below the tolerance, but no trial can beat it either, so
        // the step shrinks until the loop ends.
        if (error < tolerance || step < 1e-5) break;
        int pick = -1;
        double best = error;
        // c / 2 is the angle and an even c adds the step: c = 3 tries y minus the step. The strict
        // comparison lets the earliest of equal trials win, so changing the order of the trials
        // can change the path.
        for (int c = 0; c < 6; ++c) {
            double trial[3] = {angles[0], angles[1], angles[2]};
            trial[c / 2] += (c % 2 == 0) ? step : -step;
            const double e = errorOf(trial);
            if (e < best) {
                best = e;
                pick = c;
            }
        }
        if (pick < 0)
            step *= 0.5;
        else
            angles[pick / 2] += (pick % 2 == 0) ? step : -step;
        error = best;
    }
    x = angles[0];
    y = angles[1];
    z = angles[2];
}

TEST(Matrix4Euler, RefineEulerTakesTheSameStepsAsTheFullProducts) {
    const auto scaled = [](Matrix4 m, double sx, double sy, double sz) {
        return Matrix4::multiply(Matrix4::scaling(sx, sy, sz), m);
    };
    const Matrix4 sheared = {{1, 0.4, 0, 0, 0, 1, 0, 0, 0.3, 0, 1, 0, 0, 0, 0, 1}};
    // Row 1 is zero while the rows of a rotation have length 1, so the tolerance cannot be met and
    // the search has to end by its other limits.
    const Matrix4 flat = {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    const Matrix4 targets[] = {
        Matrix4::fromEuler(20, -35, 70, "zxy"),
        Matrix4::fromEuler(90, 0, 0),
        Matrix4::fromEuler(0, 90, 0),  // gimbal lock
        Matrix4::fromEuler(179, -91, 250, "zyx"),
        scaled(Matrix4::fromEuler(10, 20, 30), -1, 1, 1),  // a mirror no rotation reaches
        sheared,
        flat,
        Matrix4::identity(),
    };
    // Orders as transforms store them, in capitals, short, repeating, ending at an unknown letter
    // and longer than three letters.
    const char* const orders[] = {"xyz", "xzy", "yxz", "yzx", "zxy", "zyx", "XyZ",
                                  "z",   "xx",  "",    "q",   "yqx", "zyxz"};
    // The second start lies one degree off the first target on each angle. At 1e6 the sums with a
    // small step are rounded more coarsely.
    const double starts[][3] = {{0, 0, 0}, {19, -36, 71}, {-400, 725, 1e6}, {std::nan(""), 1, 2}};
    const double tolerances[] = {1e-6, 1e-12};
    for (size_t t = 0; t < std::size(targets); ++t) {
        for (const char* order : orders) {
            for (const auto& start : starts) {
                for (const double tolerance : tolerances) {
                    double x = start[0], y = start[1], z = start[2];
                    double rx = x, ry = y, rz = z;
                    Matrix4::refineEuler(targets[t], x, y, z, order, tolerance);
                    referenceRefine(targets[t], rx, ry, rz, order, tolerance);
                    const std::string what = "target " + std::to_string(t) + " order '" + order +
                                             "' from " + std::to_string(start[0]);
                    // Comparing bits lets a NaN equal the same NaN and tells 0.0 from -0.0; a
                    // plain == does neither.
                    EXPECT_EQ(std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(rx)) << what;
                    EXPECT_EQ(std::bit_cast<uint64_t>(y), std::bit_cast<uint64_t>(ry)) << what;
                    EXPECT_EQ(std::bit_cast<uint64_t>(z), std::bit_cast<uint64_t>(rz)) << what;
                }
            }
        }
    }
    // A target with a hole in it stays where it started, as before.
    const double nan = std::nan("");
    const Matrix4 broken = {{nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    double x = 5, y = 6, z = 7;
    Matrix4::refineEuler(broken, x, y, z, "xyz", 1e-6);
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(y, 6.0);
    EXPECT_EQ(z, 7.0);
}

TEST(Matrix4, MultiplyAppliesLeftFirst) {
    const Matrix4 t = Matrix4::translationMatrix(1, 2, 3);
    const Matrix4 s = Matrix4::scaling(2, 3, 4);
    // Translate then scale.
    EXPECT_EQ(Matrix4::transformPoint(Matrix4::multiply(t, s), {1, 1, 1}), (Vector3{4, 9, 16}));
    // Scaling first gives (2, 3, 4), then the move adds (1, 2, 3). The line above moves to (2, 3,
    // 4) first and then scales by the same numbers.
    EXPECT_EQ(Matrix4::transformPoint(Matrix4::multiply(s, t), {1, 1, 1}), (Vector3{3, 5, 7}));
    const Matrix4 a = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    const Matrix4 sq = Matrix4::multiply(a, a);
    EXPECT_EQ(sq.m[0], 90.0);
    EXPECT_EQ(sq.m[7], 280.0);
    EXPECT_EQ(sq.m[15], 600.0);
    EXPECT_EQ(Matrix4::multiply(a, Matrix4::identity()), a);
}

TEST(Matrix4, ElementwiseOperations) {
    const Matrix4 a = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
    const Matrix4 t = Matrix4::transposeOf(a);
    EXPECT_EQ(t.m[1], 5.0);
    EXPECT_EQ(t.m[12], 4.0);
    EXPECT_EQ(Matrix4::transposeOf(t), a);
    EXPECT_EQ(Matrix4::scaledBy(2.0, a).m[15], 32.0);
    EXPECT_EQ(Matrix4::scaledBy(a, 2.0), Matrix4::sum(a, a));
    EXPECT_EQ(Matrix4::difference(a, a), Matrix4::zero());
    EXPECT_EQ(Matrix4::sum(a, Matrix4::negated(a)), Matrix4::zero());
    // The squares of the upper-left 3x3 block are added, 426 in total, without a square root; row
    // 3 and column 3 are left out.
    EXPECT_EQ(Matrix4::distance3x3(a, Matrix4::zero()),
              1.0 + 4 + 9 + 25 + 36 + 49 + 81 + 100 + 121);
    Matrix4 c;
    c.set(a);
    EXPECT_EQ(c, a);
}

TEST(Matrix4, InverseCases) {
    // An affine matrix times its inverse is the identity.
    const Matrix4 a = Matrix4::multiply(
        Matrix4::multiply(Matrix4::scaling(2, 0.5, 3), Matrix4::fromEuler(10, 20, 30, "yzx")),
        Matrix4::translationMatrix(4, -5, 6));
    Matrix4 inv = a;
    EXPECT_EQ(inv.invert(), 0);
    EXPECT_TRUE(Matrix4::multiply(a, inv).isIdentity());
    EXPECT_TRUE(Matrix4::multiply(Matrix4::inverseOf(a), a).isIdentity());

    Matrix4 id = Matrix4::identity();
    EXPECT_EQ(id.invert(), 0);
    EXPECT_EQ(id, Matrix4::identity());

    Matrix4 zeroColumn = Matrix4::identity();
    // Column 1 is now zero throughout, which leaves no pivot to divide by.
    zeroColumn.m[5] = 0.0;
    EXPECT_EQ(zeroColumn.invert(), -1);

    // The first pivot candidate is 0 but a row further down is not: a row swap is
    // needed.
    const Matrix4 swapped = {{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    Matrix4 s = swapped;
    EXPECT_EQ(s.invert(), 0);
    EXPECT_EQ(Matrix4::multiply(swapped, s), Matrix4::identity());
}

TEST(Matrix4, IsIdentityLimitAndExactEquality) {
    Matrix4 a = Matrix4::identity();
    // Four off-diagonal elements at exactly 1e-5 still pass: the limit is inclusive and applies to
    // elements one by one, since their sum of 4e-5 exceeds the single 2e-5 rejected below. On the
    // diagonal, 1 + 1e-5 would be rounded and blur the limit.
    for (int k : {1, 4, 12, 14})
        a.m[k] = 1e-5;
    EXPECT_TRUE(a.isIdentity());
    EXPECT_FALSE(a == Matrix4::identity());
    Matrix4 b = Matrix4::identity();
    b.m[12] = 2e-5;
    EXPECT_FALSE(b.isIdentity());
}

TEST(Matrix4, RowsAndTranslation) {
    const Matrix4 a = Matrix4::fromAxes({7, 8, 9}, {1, 2, 3}, {4, 5, 6}, {-1, -2, -3});
    EXPECT_EQ(a.row(0), (Vector3{1, 2, 3}));
    EXPECT_EQ(a.row(2), (Vector3{-1, -2, -3}));
    // Row 3 holds (7, 8, 9), yet row() answers zero for it, as it does for 100; the position is
    // read with translation().
    EXPECT_EQ(a.row(3), Vector3::zero());
    EXPECT_EQ(a.row(100), Vector3::zero());
    EXPECT_EQ(a.translation(), (Vector3{7, 8, 9}));
    EXPECT_EQ(a.m[3], 0.0);
    EXPECT_EQ(a.m[15], 1.0);
}

TEST(Matrix4, RotationVectors) {
    const double theta = 0.7;
    const Matrix4 r = Matrix4::fromRotationVector({0, 0, theta});
    double ref[3][3];
    elementary('z', theta / kDegToRad, ref);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(r(i, j), ref[i][j], 1e-7);
    }
    // A vector of length 9e-6 counts as no turn, while one of 1e-5 already turns, so the cutoff
    // lies between them.
    EXPECT_EQ(Matrix4::fromRotationVector({0, 9e-6, 0}), Matrix4::identity());
    EXPECT_FALSE(Matrix4::fromRotationVector({1e-5, 0, 0}) == Matrix4::identity());
    // The axis is not normalised: its length scales the angle.
    expectNear(Matrix4::rotationFromVector({0, 2, 0}, 0.25),
               Matrix4::fromRotationVector({0, 0.5, 0}), 1e-15, "axis length");
    // fromAxisAngle is the transpose for the same axis and angle.
    const Vector3 axis = Vector3{1, 2, 2}.normalized();
    expectNear(Matrix4::fromAxisAngle(40, axis.x, axis.y, axis.z),
               Matrix4::transposeOf(Matrix4::fromRotationVector(axis * (40 * 0.01745329278))),
               1e-12, "axis angle");
    // A column transform with a rotation turns the point back.
    const Matrix4 e = Matrix4::fromEuler(12, 34, 56, "xyz");
    expectNear(Matrix4::transformColumn(Matrix4::transformPoint(e, {1, 2, 3}), e), {1, 2, 3},
               1e-12);
}

TEST(Matrix4, RotationBetween) {
    EXPECT_EQ(Matrix4::rotationBetween({1, 0, 0}, {0, 1, 0}).row(0), (Vector3{0, 1, 0}));
    // Opposite vectors leave the turning axis open and their cross product is zero, so this case
    // needs an axis found some other way.
    EXPECT_EQ(Matrix4::rotationBetween({1, 0, 0}, {-1, 0, 0}).row(0), (Vector3{-1, 0, 0}));
    const Vector3 pairs[][2] = {{{0, 0, 1}, Vector3{1, 1, 1}.normalized()},
                                {Vector3{1, -2, 3}.normalized(), Vector3{-3, 1, 0}.normalized()},
                                {{0, 1, 0}, {0, 1, 0}}};
    for (const auto& p : pairs) {
        // Five products are held in single precision, hence the loose tolerance.
        expectNear(Matrix4::transformPoint(Matrix4::rotationBetween(p[0], p[1]), p[0]), p[1], 1e-6);
    }
}

TEST(Matrix4, QuaternionReflectionOrthonormalize) {
    EXPECT_EQ(Matrix4::fromQuaternion(0, 0, 0, 1), Matrix4::identity());
    const double h = std::sqrt(0.5);
    const Matrix4 q = Matrix4::fromQuaternion(0, 0, h, h);
    // h is the sine and cosine of 45 degrees, so this is a 90 degree turn about z. The signs are
    // opposite to fromEuler(0, 0, 90), whose m[1] is +1: fromQuaternion yields the transpose.
    EXPECT_NEAR(q.m[1], -1.0, 1e-15);
    EXPECT_NEAR(q.m[4], 1.0, 1e-15);

    // The plane goes through the first argument with the second as its normal: z = 5 lands at 2*2
    // - 5 = -1.
    const Matrix4 mirror = Matrix4::reflection({0, 0, 2}, {0, 0, 1});
    EXPECT_EQ(Matrix4::transformPoint(mirror, {1, 1, 5}), (Vector3{1, 1, -1}));

    Matrix4 skew = Matrix4::fromAxes({4, 5, 6}, {2, 0.1, 0}, {0.2, 1, 0}, {0, 0.1, 3});
    skew.m[15] = 7.0;
    EXPECT_EQ(skew.orthonormalize(), 0);
    // Row 0 is normalised; rows 1 and 2 are made perpendicular to it and to each other.
    EXPECT_NEAR(skew.row(0).length(), 1.0, 1e-12);
    EXPECT_NEAR(Vector3::dot(skew.row(0), skew.row(1)), 0.0, 1e-12);
    EXPECT_NEAR(Vector3::dot(skew.row(0), skew.row(2)), 0.0, 1e-12);
    EXPECT_NEAR(Vector3::dot(skew.row(1), skew.row(2)), 0.0, 1e-12);
    EXPECT_EQ(skew.m[15], 1.0);
    EXPECT_EQ(skew.translation(), (Vector3{4, 5, 6}));
}

TEST(Matrix4, PointTransformsAndFloatArray) {
    const Matrix4 a = {{1, 2, 3, 100, 4, 5, 6, 100, 7, 8, 9, 100, 10, 11, 12, 100}};
    // Column 3 is never read.
    EXPECT_EQ(Matrix4::transformPoint(a, {1, 1, 1}), (Vector3{22, 26, 30}));
    EXPECT_EQ(Matrix4::transformPoint2(a, {1, 1}), (Vector2{15, 18}));
    const float in[3] = {1, 1, 1};
    float out[3];
    Matrix4::transformPointF(a, in, out);
    EXPECT_EQ(out[0], 22.0f);
    EXPECT_EQ(out[2], 30.0f);
    // Here column 3 is used as the offset: 1 + 2 + 3 + 100 = 106.
    EXPECT_EQ(Matrix4::transformColumn({1, 1, 1}, a), (Vector3{106, 115, 124}));

    const float* all = a.toFloatArray(false);
    EXPECT_EQ(all[3], 100.0f);
    EXPECT_EQ(all[15], 100.0f);
    // Both calls use the same storage, so the floats behind the earlier pointer change here and
    // must be read before.
    const float* packed = a.toFloatArray(true);
    const float want[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(packed[i], want[i]) << i;
    EXPECT_EQ(packed[15], 100.0f);  // the tail keeps the earlier call's floats
}

}  // namespace matrix4_test
