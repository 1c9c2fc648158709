/*
 * Checks quaternions against the other forms of a rotation: rotation vectors, 3x3 and 4x4
 * matrices, and the signed angle about an axis. Most tests convert there and back or compare two
 * routes to the same result, so a disagreement in sign or handedness between conversions shows up.
 */
#include "core/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/matrix4.h"

namespace quaternion_test {

constexpr double kPi = 3.14159265358979323846;

void expectNear(const Vector3& a, const Vector3& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Quaternion, RotationVectorRoundTrip) {
    // Every length is below pi, since a longer vector describes the same rotation as a shorter one
    // and need not come back unchanged. For 1e-7, w differs from 1 by only about 1e-15, so an
    // angle recovered from w alone would be badly off.
    const Vector3 cases[] = {{0.3, -0.4, 1.2}, {0, 0, 3}, {1e-7, 0, 0}, {0, 2.5, 0}};
    for (const Vector3& v : cases) {
        const Quaternion q = Quaternion::fromRotationVector(v);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-12);
        expectNear(q.toRotationVector(), v, 1e-12);
    }
    // A default quaternion has to be the identity, and its zero angle must not lead to a division
    // by zero.
    EXPECT_EQ(Quaternion{}.toRotationVector(), Vector3::zero());
}

TEST(Quaternion, MatrixRoundTripInEveryBranch) {
    // Rotations chosen so that w, x, y and z each are the largest component, plus one where
    // three components tie below the thresholds.
    const double s = 1.0 / std::sqrt(3.0);
    const Quaternion cases[] = {{0.1, 0.2, 0.3, 0.927},
                                {0.9, 0.3, 0.1, 0.3},
                                {0.2, 0.95, 0.1, 0.2},
                                {0.1, 0.2, 0.97, 0.1},
                                {s, s, 0, s}};
    for (Quaternion q : cases) {
        const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // The decimals above are only roughly unit length (the first has squares summing to
        // 0.9993), and without this step the comparison to 1e-12 would fail.
        q = {q.x / n, q.y / n, q.z / n, q.w / n};
        const Quaternion back = Quaternion::fromMatrix3(q.toMatrix3());
        // q and -q are the same rotation.
        const double sign =
            (back.w * q.w + back.x * q.x + back.y * q.y + back.z * q.z) < 0 ? -1 : 1;
        EXPECT_NEAR(back.x * sign, q.x, 1e-12);
        EXPECT_NEAR(back.y * sign, q.y, 1e-12);
        EXPECT_NEAR(back.z * sign, q.z, 1e-12);
        EXPECT_NEAR(back.w * sign, q.w, 1e-12);
    }
}

TEST(Quaternion, RotatesLikeTheRotationVector) {
    const Vector3 v{0, 0, kPi / 2};
    const Quaternion q = Quaternion::fromRotationVector(v);
    // Right-handed about z: x goes to y.
    expectNear(q.rotate({1, 0, 0}), {0, 1, 0}, 1e-12);
    // The column form agrees with Matrix4::fromQuaternion.
    const Quaternion r = Quaternion::fromRotationVector({0.4, -0.2, 0.9});
    const Matrix4 m = Matrix4::fromQuaternion(r.x, r.y, r.z, r.w);
    const Matrix3 m3 = r.toMatrix3();
    // A transposed matrix is the inverse rotation. This one turns about a slanted axis, so swapped
    // rows and columns would show in the off-diagonal entries.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m3(i, j), m(i, j), 1e-15);
    }
}

TEST(Quaternion, AngleAboutAxis) {
    // Parts along the axis, here 7 and -3, must not affect the angle. Swapping the directions
    // flips the sign, and opposite directions give +pi, not -pi.
    EXPECT_NEAR(angleAboutAxis({1, 0, 7}, {0, 1, -3}, {0, 0, 1}), kPi / 2, 1e-12);
    EXPECT_NEAR(angleAboutAxis({0, 1, 0}, {1, 0, 0}, {0, 0, 1}), -kPi / 2, 1e-12);
    EXPECT_NEAR(angleAboutAxis({1, 0, 0}, {-1, 0, 0}, {0, 1, 0}), kPi, 1e-12);
}

}  // namespace quaternion_test
