/*
 * Compares rigid maps by sending a sample point through them and looking at where it lands. Two
 * fixed maps, each a rotation plus a translation, serve both tests. Products and the inverse carry
 * rounding and get a 1e-12 tolerance, while parts that are read straight back must match exactly.
 */
#include "core/rigid_map3.h"

#include <gtest/gtest.h>

namespace rigid_map3_test {

void expectNear(const Vector3& a, const Vector3& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

const RigidMap3 kA =
    RigidMap3::from(Matrix3::rotationAboutAxis(Vector3{1, 2, 3}.normalized(), 0.7), {1, -2, 3});
const RigidMap3 kB = RigidMap3::from(Matrix3::rotationAboutAxis({0, 0, 1}, -1.1), {4, 0, -1});

TEST(RigidMap3, ProductsApplyInOrder) {
    const Vector3 p{0.5, 1.5, -2};
    expectNear(RigidMap3::multiply(kA, kB).apply(p), kB.apply(kA.apply(p)), 1e-12);
    // Only kA loses its translation here; kB still moves the point, so the expected side rotates p
    // and then applies the whole of kB.
    expectNear(RigidMap3::multiplyIgnoringTranslation(kA, kB).apply(p),
               kB.apply(Matrix3::transform(kA.rotation(), p)), 1e-12);
    const Matrix3 s = {{2, 0, 0, 0, 3, 0, 0, 0, 4}};
    expectNear(RigidMap3::multiply(kA, s).apply(p), Matrix3::transform(s, kA.apply(p)), 1e-12);
}

TEST(RigidMap3, InverseAndParts) {
    const Vector3 p{3, -1, 2};
    expectNear(RigidMap3::inverseOfRigid(kA).apply(kA.apply(p)), p, 1e-12);
    EXPECT_EQ(kA.translation(), (Vector3{1, -2, 3}));
    EXPECT_EQ(kB.column(2), (Vector3{0, 0, 1}));
    EXPECT_EQ(RigidMap3::identity().apply(p), p);
}

}  // namespace rigid_map3_test
