#include "app/views/light_aim_dragger.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/views/int_quad.h"
#include "core/vl_rect.h"
#include "scene/camera_x.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"

namespace light_aim_dragger_test {

TEST(ViewUtilities, QuadsFromRectanglesAndDistances) {
    const IntQuad q = IntQuad::fromRect(vlRect(10, 20, 110, 220));
    EXPECT_EQ(q, IntQuad(10, 110, 220, 20));
    EXPECT_EQ(q.spanX(), 100.0);
    EXPECT_EQ(q.spanY(), -200.0);
    EXPECT_FALSE(q.empty());
    // A view without size counts one pixel each way and is empty.
    EXPECT_TRUE(IntQuad().empty());
    EXPECT_EQ(IntQuad().spanX(), 1.0);
    EXPECT_EQ(IntQuad().spanY(), -1.0);

    EXPECT_EQ(distance3D({1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}), 0.0);
    EXPECT_EQ(distance3D({1.0, 2.0, 3.0}, {4.0, 6.0, 3.0}), 5.0);
}

// The lighting preview's camera looks at the origin from 9 away, from the direction the view
// camera looks from.
TEST(LightAimDragger, ThePreviewCameraFollowsTheViewCamerasDirection) {
    started_program::start();
    SceneX scene;
    CameraX preview(&scene, "preview");
    CameraX source(&scene, "view");
    LightAimDragger dragger(&preview, IntQuad(0, 100, 100, 0));

    source.setMode(CameraMode::lookAt);
    source.setEye({30.0, 40.0, 0.0});
    source.setTarget({0.0, 40.0, -40.0});
    source.setRoll(12.0);
    source.setTumbleLeftRight(33.0);
    updateAimFromEyeTarget(dragger, &source);
    EXPECT_EQ(preview.mode(), CameraMode::lookAt);
    EXPECT_EQ(preview.projection(), CameraProjection::perspective);
    EXPECT_NEAR(preview.eye().x, 9.0 * 0.6, 1e-12);
    EXPECT_NEAR(preview.eye().z, 9.0 * 0.8, 1e-12);
    EXPECT_EQ(preview.distance(), 9.0);
    EXPECT_EQ(preview.roll(), 12.0);
    EXPECT_EQ(preview.tumbleLeftRight(), 33.0);

    // A camera placed by its transform looks down its own -z: the eye lies along its +z.
    source.setMode(CameraMode::transform);
    source.localTransform().setRotate(0.0, 90.0, 0.0);
    source.localTransform().setTranslate(0.0, 0.0, 0.0);
    updateAimFromEyeTarget(dragger, &source);
    EXPECT_EQ(preview.mode(), CameraMode::lookAt);
    const Vector3 expected =
        Matrix4::transformPoint(source.localTransform().matrix(), {0.0, 0.0, 1.0}) * 9.0;
    EXPECT_NEAR(preview.eye().x, expected.x, 1e-9);
    EXPECT_NEAR(preview.eye().z, expected.z, 1e-9);
    EXPECT_NEAR(preview.eye().length(), 9.0, 1e-9);
    EXPECT_EQ(preview.roll(), 0.0);

    // Without either camera nothing happens.
    updateAimFromEyeTarget(dragger, nullptr);
    LightAimDragger none(nullptr, IntQuad());
    updateAimFromEyeTarget(none, &source);
}

}  // namespace light_aim_dragger_test
