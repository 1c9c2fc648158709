#include "anim/pose_scatter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "anim/pose_settings.h"
#include "core/random_uniform.h"

namespace {

void expectScatterNear(const Vector3& actual, const Vector3& expected, double eps = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

ScatterBox scatterBoxAround(const Vector3& c, double half) {
    return {{c.x - half, c.y - half, c.z - half}, {c.x + half, c.y + half, c.z + half}};
}

}  // namespace

TEST(PoseScatter, PushOut) {
    const ScatterBox box = scatterBoxAround({4, -2, 6}, 1);
    const Vector3 g{2, 0, 2};
    // Without a random push nothing is drawn: the chain goes on as before.
    RandomSequence reference;
    reference.next(5);
    randomUniform(5);
    expectScatterNear(pushOutOffset(3, box, g, 50, 0, 9), {1, -1, 2});
    EXPECT_EQ(randomUniform(0), reference.next(0));

    // A random push of up to p1 percent, seeded by index + p2 + 1.
    RandomSequence seeded;
    seeded.next(3 + 9 + 1);
    const double r = seeded.next(0);
    const double factor = 1 + r * 40 / 100;
    expectScatterNear(pushOutOffset(3, box, g, 50, 40, 9), {1 * factor, -1 * factor, 2 * factor});
}

TEST(PoseScatter, FaceTable) {
    struct Case {
        DistributeMenu2 face;
        Vector3 ground, wall;
    };
    const Case cases[] = {
        {DistributeMenu2::Top, {0, 0, 0}, {90, 0, 0}},
        {DistributeMenu2::BottomConstrained, {180, 0, 0}, {-90, 0, 0}},
        {DistributeMenu2::Front, {-90, 0, 0}, {0, 0, 0}},
        {DistributeMenu2::Back, {90, 0, 0}, {0, 180, 0}},
        {DistributeMenu2::LeftConstrained, {0, 0, -90}, {-90, -90, -90}},
        {DistributeMenu2::Right, {0, 0, 90}, {-90, 90, 90}},
    };
    const Vector3 current{5, 6, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.face));
        const auto face = static_cast<int32_t>(c.face);
        expectScatterNear(spreadFaceRotation(face, false, current, 0, 0), c.ground);
        expectScatterNear(spreadFaceRotation(face, true, current, 0, 0), c.wall);
    }
    // A face outside the table keeps the rotation, and is still jittered.
    expectScatterNear(spreadFaceRotation(10300, false, current, 0, 0), current);
    const Vector3 jittered = spreadFaceRotation(10300, false, current, 2, 30);
    RandomSequence seq;
    seq.next(30 + 2 + 1);
    const double r1 = seq.next(0), r2 = seq.next(0), r3 = seq.next(0);
    expectScatterNear(jittered, {5 + (r1 - 0.5) * 30, 6 + (r2 - 0.5) * 30, 7 + (r3 - 0.5) * 30});
    // A constrained face turns only about the axis that keeps it on the plane.
    const Vector3 front = spreadFaceRotation(
        static_cast<int32_t>(DistributeMenu2::FrontConstrained), false, current, 2, 30);
    expectScatterNear(front, {-90, 0, (r3 - 0.5) * 30});
}

TEST(PoseScatter, SpreadOnPlane) {
    const ScatterBox box{{1, 3, -4}, {3, 5, -2}};  // centre (2, 4, -3)
    const Vector3 g{0, 1, 1};
    // Ground: spread in x and z, lowest point onto y = 0.
    expectScatterNear(spreadOnPlaneOffset(0, box, g, false, 100, 0), {2, -3, -4});
    // Wall: spread in x and y, rearmost point onto z = 0.
    expectScatterNear(spreadOnPlaneOffset(0, box, g, true, 50, 0), {1, 1.5, 4});
    // The scatter is seeded by p1 + index + 1.
    RandomSequence seq;
    seq.next(6 + 1 + 1);
    const double a = (seq.next(0) - 0.5) * 6, b = (seq.next(0) - 0.5) * 6;
    expectScatterNear(spreadOnPlaneOffset(1, box, g, false, 0, 6), {a, -3, b});
}

TEST(PoseScatter, Cylinder) {
    const CylinderBend none = wrapOnCylinder({3, 4, 5}, {0, 0, 0}, 0, 10243);
    EXPECT_FALSE(none.bent);
    EXPECT_EQ(none.radius, 0);

    const double a = 0.1156;
    const double width = (1 - a * a * a) * 850 + a * a * a * 300;
    const double radius = width / a * 0.5 * 0.3183098;
    const Vector3 g{1, 2, 0};
    // An element at the centre does not move.
    const CylinderBend centre = wrapOnCylinder(g, g, 10, 10243);
    EXPECT_TRUE(centre.bent);
    EXPECT_NEAR(centre.radius, radius, 1e-9);
    EXPECT_TRUE(centre.bend.isIdentity());
    // A quarter of the circumference to the right turns by 90 degrees: one radius aside and one
    // radius back, away from the viewer.
    const Vector3 p{g.x + width / a / 4, 0, 0};
    const CylinderBend quarter = wrapOnCylinder(p, g, 10, 10243);
    const Vector3 moved = Matrix4::transformPoint(quarter.bend, p);
    // (0.3183098 is 1/pi to seven places, hence the tolerance.)
    EXPECT_NEAR(std::fabs(moved.x - g.x), radius, 1e-4);
    EXPECT_NEAR(moved.z, -radius, 1e-4);

    // About X the radius uses the wider base.
    const double wideX = (1 - a * a * a) * 1100 + a * a * a * 300;
    EXPECT_NEAR(wrapOnCylinder(g, g, 10, 10242).radius, wideX / a * 0.5 * 0.3183098, 1e-9);
}
