/*
 * Checks the 3x3 matrix routines, a few vector helpers and the 2x2 inverse, mostly by reaching one
 * result along two routes. Combined products are compared with a separate transpose and multiply,
 * rotations with Matrix4, and inverses with each other or with the identity. Both expectNear()
 * overloads compare element by element with an absolute tolerance. The matrices kA and kSym are
 * shared constants, so a test that changes a matrix works on a copy.
 */
#include "core/matrix3.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/matrix2.h"
#include "core/matrix4.h"

namespace matrix3_test {

const Matrix3 kA = {{2, -1, 0.5, 1, 3, -2, 0, 1, 4}};
const Matrix3 kSym = {{4, 1, 2, 1, 5, -1, 2, -1, 6}};

// A tolerance of 0 demands equal elements; callers pass it where both routes must also round
// alike.
void expectNear(const Matrix3& a, const Matrix3& b, double tol) {
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(a.m[k], b.m[k], tol) << "element " << k;
}

void expectNear(const Vector3& a, const Vector3& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Matrix3, ProductsAndDeterminant) {
    // Cofactors of the first three elements: 28 + 4 + 0.5 = 32.5.
    EXPECT_DOUBLE_EQ(kA.determinant(), 2 * (12 + 2) + 1 * (4 - 0) + 0.5 * (1 - 0));
    EXPECT_DOUBLE_EQ(kA.sumOfSquares(), 4 + 1 + 0.25 + 1 + 9 + 4 + 0 + 1 + 16);
    expectNear(Matrix3::multiplyTransposedLeft(kA, kSym),
               Matrix3::multiply(Matrix3::transposeOf(kA), kSym), 0);
    expectNear(Matrix3::multiplyTransposedRight(kA, kSym),
               Matrix3::multiply(kA, Matrix3::transposeOf(kSym)), 0);
    // The row-vector product agrees with Matrix4's point transform.
    Matrix4 m4 = Matrix4::identity();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m4(i, j) = kA(i, j);
    }
    expectNear(Matrix3::transform(kA, {1, 2, 3}), Matrix4::transformPoint(m4, {1, 2, 3}), 0);
    expectNear(Matrix3::transformColumn(kA, {1, 2, 3}),
               Matrix3::transform(Matrix3::transposeOf(kA), {1, 2, 3}), 0);
}

TEST(Matrix3, Inverses) {
    Matrix3 inv;
    ASSERT_EQ(Matrix3::inverseOf(kA, inv), 0);
    expectNear(Matrix3::multiply(kA, inv), Matrix3::identity(), 1e-14);
    Matrix3 b = kA;
    ASSERT_EQ(b.invert(), 0);
    expectNear(b, inv, 0);

    // The two symmetric routines are given kSym, which equals its own transpose, and must agree
    // with the general inverse.
    Matrix3 s1, s2, s3;
    ASSERT_EQ(Matrix3::inverseSymmetric(kSym, s1), 0);
    ASSERT_EQ(Matrix3::inverseSymmetricByElimination(kSym, s2), 0);
    ASSERT_EQ(Matrix3::inverseOf(kSym, s3), 0);
    expectNear(s1, s3, 1e-14);
    expectNear(s2, s3, 1e-14);

    // The second triple is twice the first, so the determinant is zero and no inverse exists.
    const Matrix3 singular = {{1, 2, 3, 2, 4, 6, 0, 1, 1}};
    Matrix3 untouched = singular;
    EXPECT_EQ(untouched.invert(), -1);
    // A failed invert() must leave the matrix as it was, hence the zero tolerance.
    expectNear(untouched, singular, 0);
    EXPECT_EQ(Matrix3::inverseSymmetricByElimination(Matrix3{}, s2), -1);

    Vector3 x;
    ASSERT_EQ(Matrix3::solve(kA, {1, -2, 3}, x), 0);
    // solve() follows the row-vector convention: x times the matrix gives the right-hand side, so
    // transform() checks it, not transformColumn().
    expectNear(Matrix3::transform(kA, x), {1, -2, 3}, 1e-14);
    EXPECT_EQ(Matrix3::solve(singular, {1, 1, 1}, x), -1);
}

TEST(Matrix3, RotationsMatchMatrix4) {
    const Vector3 axis = Vector3{1, -2, 2}.normalized();
    const double angle = 0.8;
    const Matrix3 r = Matrix3::rotationAboutAxis(axis, angle);
    // A rotation vector carries the angle as its length, so the unit axis is scaled by 0.8.
    const Matrix4 r4 = Matrix4::fromRotationVector(axis * angle);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(r(i, j), r4(i, j), 1e-15);
    }
    expectNear(Matrix3::rotationAboutAxis(axis, std::cos(angle), std::sin(angle)), r, 0);

    struct Case {
        Vector3 axis;
        double angle;
    };
    // The second angle falls just short of pi, where the sine nearly vanishes and the axis is
    // hardest to recover; the third is no rotation at all.
    const Case cases[] = {{axis, angle}, {{0, 0, 1}, 3.14159265358979}, {{0, 1, 0}, 0.0}};
    for (const Case& c : cases) {
        Vector3 found;
        const double a = Matrix3::rotationAboutAxis(c.axis, c.angle).rotationAngleAndAxis(found);
        EXPECT_NEAR(a, c.angle, 1e-7);
        // Without a rotation every axis fits, so the found one is not compared.
        if (c.angle != 0.0) expectNear(found, c.axis, 1e-7);
    }

    const Vector3 from = Vector3{1, 1, 0}.normalized(), to{0, 0, 1};
    expectNear(Matrix3::transform(Matrix3::rotationBetween(from, to), from), to, 1e-6);
}

TEST(Matrix3, ReorthonormalizePullsTowardRotation) {
    Matrix3 r = Matrix3::rotationAboutAxis(Vector3{0, 1, 1}.normalized(), 0.5);
    Matrix3 drifted = r;
    drifted.m[0] += 0.003;
    drifted.m[4] -= 0.002;
    drifted.m[1] += 0.001;
    // Distance from being orthonormal: the summed absolute differences between m times its
    // transpose and the identity, which is 0 for an exact rotation.
    const auto defect = [](const Matrix3& m) {
        const Matrix3 p = Matrix3::multiplyTransposedRight(m, m);
        double d = 0;
        for (int k = 0; k < 9; ++k)
            d += std::fabs(p.m[k] - Matrix3::identity().m[k]);
        return d;
    };
    const double before = defect(drifted);
    drifted.reorthonormalize();
    // A single call has to shrink the defect more than tenfold; an exact rotation is not required.
    EXPECT_LT(defect(drifted), before / 10);
}

TEST(Vector3Routines, TurnsAndInterpolation) {
    EXPECT_EQ(largestAbsComponent({1, -3, 2}), 1);
    // On a tie in magnitude the lowest index wins.
    EXPECT_EQ(largestAbsComponent({2, 2, -2}), 0);
    EXPECT_EQ(largestAbsComponent({0, 0, -1}), 2);
    expectNear(rotateAboutAxis({1, 0, 5}, {0, 0, 1}, 3.14159265358979 / 2), {0, 1, 5}, 1e-12);
    // Turning toward the direction of a rotation vector by its length.
    expectNear(turnByRotationVector({1, 0, 0}, {0, 3.14159265358979 / 2, 0}), {0, 1, 0}, 1e-12);
    EXPECT_EQ(turnByRotationVector({1, 2, 3}, {}), (Vector3{1, 2, 3}));
    // The ends differ widely in size, so a + (b - a) * t could miss b by rounding at t = 1; both
    // ends must come back exactly.
    const Vector3 a{0.1, 0.2, 0.3}, b{7.7, -3.3, 1e6};
    EXPECT_EQ(lerpFromNearerEnd(a, b, 0.0), a);
    EXPECT_EQ(lerpFromNearerEnd(a, b, 1.0), b);
    expectNear(lerpFromNearerEnd(a, b, 0.25), a + (b - a) * 0.25, 1e-9);
}

TEST(Matrix2, InverseAndSolve) {
    const Matrix2 m{2, 1, 1, 3};
    // The determinant is 2 * 3 - 1 * 1 = 5, so the inverse is {3, -1, -1, 2} / 5.
    const Matrix2 inv = Matrix2::inverseOf(m);
    EXPECT_DOUBLE_EQ(inv.a, 0.6);
    EXPECT_DOUBLE_EQ(inv.b, -0.2);
    EXPECT_DOUBLE_EQ(inv.c, -0.2);
    EXPECT_DOUBLE_EQ(inv.d, 0.4);
    Matrix2 n = m;
    n.invert();
    EXPECT_EQ(n.a, inv.a);
    // The solution is x = 0.8, y = 1.4; putting it back into both equations gives 3 and 5.
    const Vector2 x = m.solve({3, 5});
    EXPECT_NEAR(2 * x.x + x.y, 3, 1e-15);
    EXPECT_NEAR(x.x + 3 * x.y, 5, 1e-15);
}

}  // namespace matrix3_test
