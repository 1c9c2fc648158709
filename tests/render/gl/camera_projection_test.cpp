/*
 * Checks how a RenderView and a camera become the frame's letterbox offsets, clear colour,
 * projection window and matrices. The first tests are tables of plain numbers. The fixture tests
 * then change a view and camera step by step, and since computeCameraProjection also writes to
 * both, later expectations in a test depend on earlier calls. The last part needs a GL context and
 * compares the computed matrix with the one glFrustum builds from the same window.
 */
#include "render/gl/camera_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/camera_x.h"
#include "scene/scene_x.h"
#include "tests/render/gl/gl_fixture.h"

namespace {

TEST(CameraProjectionTest, LetterboxCentresTheOutputFrame) {
    struct Case {
        double viewW, viewH, outW, outH, pixelAspect;
        int x, y;
    };
    // Offsets are whole pixels. In the narrow pixel row the aspect is 720 / 480 x 0.91 = 1.365, so
    // the picture is 480 x 1.365 = 655.2 wide, cut to 655, and (720 - 655) / 2 gives 32.
    const Case cases[] = {
        {640, 480, 512, 512, 1.0, 80, 0},   // square output in a wide view
        {640, 480, 640, 480, 1.0, 0, 0},    // same aspect
        {640, 480, 641, 480, 1.0, 0, 0},    // within 0.001
        {400, 400, 800, 400, 1.0, 0, 100},  // wide output in a square view
        {720, 480, 720, 480, 0.91, 32, 0},  // narrow pixels
        {101, 100, 100, 101, 1.0, 1, 0},    // trunc(0.990099 x 100) = 99: (101 - 99) / 2
        {640, 0, 512, 512, 1.0, 0, 0},      // no height: nothing to fit
        {640, 480, 512, 0, 1.0, 0, 0},
    };
    for (const Case& c : cases) {
        RenderView v;
        v.viewWidth = c.viewW;
        v.viewHeight = c.viewH;
        v.outputWidth = c.outW;
        v.outputHeight = c.outH;
        v.pixelAspect = c.pixelAspect;
        // Starting from -1 makes an expected 0 prove that the function wrote its result, even when
        // there is nothing to fit.
        int x = -1;
        int y = -1;
        computeLetterbox(v, x, y);
        EXPECT_EQ(x, c.x) << c.viewW << "x" << c.viewH << " " << c.outW << "x" << c.outH;
        EXPECT_EQ(y, c.y) << c.viewW << "x" << c.viewH << " " << c.outW << "x" << c.outH;
    }
}

TEST(CameraProjectionTest, ClearColourShiftsInTheProfileView) {
    struct Case {
        float in[4];
        uint8_t profile;
        uint8_t clear;
        float out[4];
    };
    // The profile view darkens a bright background by 0.03 and lightens a dark one by 0.05,
    // leaving alpha alone. With clearing off the result is zero in all four channels, alpha
    // included.
    const Case cases[] = {
        {{0.9f, 0.9f, 0.9f, 1.0f}, 0, 1, {0.9f, 0.9f, 0.9f, 1.0f}},
        {{0.9f, 0.9f, 0.9f, 1.0f}, 1, 1, {0.87f, 0.87f, 0.87f, 1.0f}},
        {{0.2f, 0.2f, 0.2f, 0.5f}, 1, 1, {0.25f, 0.25f, 0.25f, 0.5f}},
        {{0.9f, 0.9f, 0.9f, 1.0f}, 1, 0, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        RenderView v;
        for (int i = 0; i < 4; ++i)
            v.clearColor[i] = c.in[i];
        v.isProfileView = c.profile;
        v.clearBackground = c.clear;
        float out[4];
        frameClearColor(v, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.out[i], 1e-6) << i;
    }
}

class ProjectionTest : public ::testing::Test {
  protected:
    // The scene has to be declared before the camera, which is built with its address; members are
    // destroyed in reverse, so the camera goes first.
    SceneX scene;
    CameraX camera{&scene, "cam"};
    RenderView view;
};

TEST_F(ProjectionTest, PerspectiveFrustumFollowsTheViewsFittingRule) {
    // Aperture 35, lens 50, near 0.1: half width 0.035 at the near plane.
    view.viewWidth = 400;
    view.viewHeight = 200;
    view.outputWidth = 400;
    view.outputHeight = 200;
    // Half width is near x aperture / lens / 2 = 0.1 x 35 / 50 / 2 = 0.035. The 400 x 200 view has
    // aspect 2, which halves that to 0.0175 for the top edge.
    const FrameProjection byWidth = computeCameraProjection(view, camera);
    EXPECT_NEAR(byWidth.edges.right, 0.035, 1e-12);
    EXPECT_NEAR(byWidth.edges.top, 0.0175, 1e-12);
    const double n = camera.clipNear();
    const double f = camera.clipFar();
    EXPECT_NEAR(byWidth.projection.m[0], 2 * n / 0.07, 1e-9);
    EXPECT_NEAR(byWidth.projection.m[10], -(f + n) / (f - n), 1e-12);
    EXPECT_NEAR(byWidth.projection.m[14], -2 * f * n / (f - n), 1e-12);
    // Entries are in OpenGL's column-major order, so entry 11 is the term that puts -z into w for
    // the perspective divide.
    EXPECT_EQ(byWidth.projection.m[11], -1.0);

    // By height: the output aspect across, the camera's frame height up.
    view.useViewAspect = 0;
    camera.setAspect(1.0);
    const FrameProjection byHeight = computeCameraProjection(view, camera);
    EXPECT_NEAR(byHeight.edges.top, 0.035, 1e-12);
    EXPECT_NEAR(byHeight.edges.right, 0.035, 1e-12);

    // Jitter of half the view shifts the window by half its width.
    view.useViewAspect = 1;
    // 200 of 400 pixels is half the window width of 0.07, so the edges -0.035 and 0.035 both move
    // by 0.035 to 0 and 0.07.
    view.jitterX = 200;
    const FrameProjection jittered = computeCameraProjection(view, camera);
    EXPECT_NEAR(jittered.edges.left, 0.0, 1e-12);
    EXPECT_NEAR(jittered.edges.right, 0.07, 1e-12);
}

TEST_F(ProjectionTest, OutputAspectRuleSetsTheCamerasAspect) {
    view.viewWidth = 640;
    view.viewHeight = 480;
    view.outputWidth = 512;
    view.outputHeight = 512;
    view.useOutputAspect = 1;
    computeCameraProjection(view, camera);
    EXPECT_DOUBLE_EQ(camera.aspect(), 1.0);
    // The call stores the letterbox in the view as well: a square of 480 in a width of 640 leaves
    // (640 - 480) / 2 = 80.
    EXPECT_EQ(view.letterboxX, 80);

    camera.setAspect(2.0);
    // useOutputAspect is still set here, so this shows that keepCameraAspect wins over it and the
    // 2.0 survives.
    view.keepCameraAspect = 1;
    computeCameraProjection(view, camera);
    EXPECT_DOUBLE_EQ(camera.aspect(), 2.0);

    // The render camera always takes the view's aspect.
    CameraX renderCamera{&scene, "dflt_cam"};
    // Both flags remain set from above, yet the result is 640 / 480, neither the output's 1.0 nor
    // the camera's previous value.
    computeCameraProjection(view, renderCamera);
    EXPECT_DOUBLE_EQ(renderCamera.aspect(), 640.0 / 480.0);
}

TEST_F(ProjectionTest, OrthographicCameraKeepsItsOwnMatrix) {
    camera.setProjection(CameraProjection::orthographic);
    const FrameProjection p = computeCameraProjection(view, camera);
    // The comparison is exact, entry by entry, because the camera's own matrix is expected to pass
    // through without being recomputed.
    const Matrix4 own = camera.projectionMatrixFixed(1.0, 1.0, 0.0, 0.0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p.projection.m[i], own.m[i]) << i;
    EXPECT_EQ(p.projection.m[11], 0.0);
}

TEST_F(ProjectionTest, ViewMatrixInvertsThePlacementAndReportsASingularOne) {
    camera.setMode(CameraMode::transform);
    camera.localTransform().setTranslate(10.0, 20.0, 30.0);
    const FrameProjection p = computeCameraProjection(view, camera);
    EXPECT_TRUE(p.viewInverted);
    // A correct view matrix carries the camera's own position to the origin of eye space.
    const Vector3 eye = Matrix4::transformPoint(p.view, {10.0, 20.0, 30.0});
    EXPECT_NEAR(eye.x, 0.0, 1e-12);
    EXPECT_NEAR(eye.z, 0.0, 1e-12);

    // A zero scale on one axis makes the placement's determinant zero, so it has no inverse.
    camera.localTransform().setScale(0.0, 1.0, 1.0);
    // Capture has to begin before the call, since the failure is reported on standard output as
    // well as through viewInverted.
    testing::internal::CaptureStdout();
    const FrameProjection bad = computeCameraProjection(view, camera);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "BAD Camera INVERT!\n");
    EXPECT_FALSE(bad.viewInverted);
    EXPECT_EQ(bad.view.m[3], 0.0);
    EXPECT_EQ(bad.view.m[11], 0.0);
}

TEST_F(ProjectionTest, ViewCameraFallsBackToTheFirstCamera) {
    CameraX second{&scene, "second"};
    view.cameraName = "second";
    EXPECT_EQ(viewCamera(&scene, view), &second);
    view.cameraName = "missing";
    // The fixture's camera was constructed in this scene before the second one, so index 0 does
    // not depend on the name that was looked up.
    EXPECT_EQ(viewCamera(&scene, view), scene.camera(0));
    EXPECT_EQ(viewCamera(nullptr, view), nullptr);
}

}  // namespace

namespace camera_projection_gl_test {

// The driver's own frustum as the oracle: under a horizontal and a vertical jitter the
// projection, off-centre terms included, is the matrix glFrustum builds from the same window,
// and the window moves by the jitter's share of its width or height.
class ProjectionAgainstTheDriver : public GLTest {
  protected:
    SceneX scene;
    CameraX camera{&scene, "cam"};
    RenderView view;
};

TEST_F(ProjectionAgainstTheDriver, JitteredFrustumEqualsGlFrustum) {
    struct Case {
        double jitterX;
        double jitterY;
    };
    const Case cases[] = {{0.0, 0.0},   {100.0, 0.0}, {0.0, 50.0},
                          {-60.0, 0.0}, {0.0, -20.0}, {30.0, 70.0}};
    view.viewWidth = 400;
    view.viewHeight = 200;
    view.outputWidth = 400;
    view.outputHeight = 200;
    // The unjittered window is the reference for each case below, so it has to be computed before
    // any jitter is set.
    const FrameProjection still = computeCameraProjection(view, camera);
    const double width = still.edges.right - still.edges.left;
    const double height = still.edges.top - still.edges.bottom;
    // An empty window would turn every expected shift into zero and let the edge checks pass
    // without testing anything.
    ASSERT_GT(width, 0.0);
    ASSERT_GT(height, 0.0);
    for (const Case& c : cases) {
        view.jitterX = c.jitterX;
        view.jitterY = c.jitterY;
        const FrameProjection p = computeCameraProjection(view, camera);
        const ProjectionWindow& e = p.edges;
        // With a window 0.07 wide, a jitter of 100 in 400 pixels moves it by 0.0175; the
        // off-centre term (right + left) / (right - left) is then 0.035 / 0.07 = 0.5.
        const double dx = c.jitterX / view.viewWidth * width;
        const double dy = c.jitterY / view.viewHeight * height;
        EXPECT_NEAR(e.left, still.edges.left + dx, 1e-12) << c.jitterX << " " << c.jitterY;
        EXPECT_NEAR(e.right, still.edges.right + dx, 1e-12) << c.jitterX << " " << c.jitterY;
        EXPECT_NEAR(e.bottom, still.edges.bottom + dy, 1e-12) << c.jitterX << " " << c.jitterY;
        EXPECT_NEAR(e.top, still.edges.top + dy, 1e-12) << c.jitterX << " " << c.jitterY;

        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        // glFrustum multiplies the current matrix, so the identity must be loaded first; the push
        // and pop keep the caller's projection intact.
        glLoadIdentity();
        glFrustum(e.left, e.right, e.bottom, e.top, camera.clipNear(), camera.clipFar());
        double driver[16];
        glGetDoublev(GL_PROJECTION_MATRIX, driver);
        glPopMatrix();
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The tolerance grows with the entry's size because a driver may keep its matrices in
        // single precision.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(p.projection.m[i], driver[i], 1e-6 * (1.0 + std::fabs(driver[i])))
                << "entry " << i << " at jitter " << c.jitterX << " " << c.jitterY;
        // The off-centre terms are there at all only for a jitter across that axis.
        EXPECT_EQ(p.projection.m[8] != 0.0, c.jitterX != 0.0) << c.jitterX;
        EXPECT_EQ(p.projection.m[9] != 0.0, c.jitterY != 0.0) << c.jitterY;
    }
}

}  // namespace camera_projection_gl_test
