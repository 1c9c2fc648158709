/*
 * Checks the plate behind the scene at two levels. The plain tests call the checker generator and
 * the corner calculation directly and compare their numbers closely. The fixture tests set the
 * same features through RenderView fields, render whole frames with MultiPassRenderer and sample
 * single pixels, so their tolerances leave room for 8-bit rounding and texture filtering.
 */
#include "render/gl/background_plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "materials/images/image_map.h"
#include "render/gl/multi_pass_renderer.h"
#include "scene/camera.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/render/software/software_test_support.h"

TEST(BackgroundPlane, CheckerSquaresByTheColoursLuminance) {
    constexpr float kStep = 40.0f / 255.0f;
    struct Case {
        float color[4];
        float light;
        float dark;
    };
    // The expected values are for the red channel alone. The blue case has red 0.1 but a luminance
    // above 0.15, so it keeps its own colour, and 0.1 - 0.157 is floored at 0.
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 1}, 0.5f, 0.5f - kStep},
        {{0.15f, 0.15f, 0.15f, 1},
         0.15f,
         0.0f},  // luminance 0.15: the colour's board, floored at 0
        {{0.149f, 0.149f, 0.149f, 1}, kStep, 0.0f},  // just darker: grey and black
        {{0.1f, 0.1f, 1.0f, 1}, 0.1f, 0.0f},         // dark squares stop at 0
    };
    for (const Case& c : cases) {
        // 17 x 9 is one pixel more than two squares across and one down, so x = 16 reaches a third
        // square and y = 8 a second row.
        const std::vector<float> p = checkerPixels(17, 9, c.color);
        ASSERT_EQ(p.size(), 17u * 9u * 4u);
        const auto at = [&](int x, int y) { return &p[(static_cast<size_t>(y) * 17 + x) * 4]; };
        EXPECT_NEAR(at(0, 0)[0], c.light, 1e-6) << c.color[0];
        EXPECT_NEAR(at(7, 7)[0], c.light, 1e-6);
        EXPECT_NEAR(at(8, 0)[0], c.dark, 1e-6) << c.color[0];  // 8-pixel squares
        EXPECT_NEAR(at(0, 8)[0], c.dark, 1e-6);
        EXPECT_NEAR(at(16, 0)[0], c.light, 1e-6);
        EXPECT_NEAR(at(8, 8)[0], c.light, 1e-6);
        EXPECT_FLOAT_EQ(at(8, 0)[3], 1.0f);
    }
    // A zero width gives no pixels at all, even with a height of 5.
    EXPECT_TRUE(checkerPixels(0, 5, cases[0].color).empty());
}

TEST(BackgroundPlane, LockedPlateFillsTheOutputFrameUnlockedOneTakesTheMediaSize) {
    software_test_support::Studio studio;  // orthographic, 100 wide, far clip 1000, eye z 100
    RenderView view;
    view.outputWidth = 200;
    view.outputHeight = 100;
    Vector3 corners[4];
    backgroundPlaneCorners(view, *studio.camera, corners);
    // The 200 x 100 output has aspect 2, so a view 100 wide is 50 high and the corners lie at ±50
    // and ±25.
    EXPECT_NEAR(corners[0].x, -50.0, 1e-9);
    EXPECT_NEAR(corners[0].y, -25.0, 1e-9);
    EXPECT_NEAR(corners[2].x, 50.0, 1e-9);
    // The plate lies 950 in front of the eye, short of the far clip at 1000, so it isn't clipped
    // away.
    EXPECT_NEAR(corners[2].z, 100.0 - 950.0, 1e-9);
    view.backgroundLocked = 0;
    view.backgroundMediaWidth = 64;
    view.backgroundMediaHeight = 32;
    backgroundPlaneCorners(view, *studio.camera, corners);
    // Half of the 64 x 32 medium: unlocked, the corners no longer depend on the camera's width.
    EXPECT_DOUBLE_EQ(corners[1].x, 32.0);
    EXPECT_DOUBLE_EQ(corners[1].y, -16.0);
    EXPECT_DOUBLE_EQ(corners[1].z, -9000.0);
}

TEST_F(GLTest, AlphaCheckersShowBehindTheScene) {
    software_test_support::Studio studio;
    MultiPassRenderer renderer;
    RenderView view;
    view.viewWidth = 32;
    view.viewHeight = 32;
    view.outputWidth = 32;
    view.outputHeight = 32;
    view.cameraName = "cam";
    view.antiAliasLevel = 1;
    view.renderAlphaCheckers = 1;
    GLFrame frame;
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    // Samples red by row and column of the 32-wide frame. The difference below is taken absolute,
    // so the test doesn't fix which of the two squares is the light one.
    const auto red = [&](int x, int y) {
        return frame.rgba[(static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4];
    };
    // Background 0.9: light squares 0.9, dark ones 40/255 less, alternating every 8 pixels.
    EXPECT_NEAR(std::fabs(red(3, 3) - red(11, 3)), 40.0f / 255.0f, 3.0f / 255.0f);
    // One square across and one down changes the shade twice, so the diagonal neighbour matches.
    EXPECT_NEAR(red(3, 3), red(11, 11), 2.0f / 255.0f);
}

TEST_F(GLTest, BackgroundMediaFillTheFrameTheRightWayUp) {
    // A 4 x 2 picture: red, green, blue, white over black, blue-grey, cyan, magenta.
    software_test_support::Studio studio;
    auto* map = new ImageMap(&studio.scene, "backdrop");
    map->setImageFileName((std::string(FF_TEST_DATA_DIR) + "/images/swatch.ppm").c_str());
    MultiPassRenderer renderer;
    RenderView view;
    view.viewWidth = view.viewHeight = 32;
    view.outputWidth = view.outputHeight = 32;
    view.cameraName = "cam";
    view.antiAliasLevel = 1;
    view.useBackgroundMedia = 1;
    view.backgroundMedia = NameHandle(studio.scene.nameTable(), "backdrop");
    view.backgroundMediaWidth = 4;
    view.backgroundMediaHeight = 2;
    GLFrame frame;
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    const auto expectPixel = [&](int x, int yFromTop, float r, float g, float b) {
        const float* p = frame.rgba.data() + (static_cast<size_t>(yFromTop) * 32 + x) * 4;
        EXPECT_NEAR(p[0], r, 0.1f) << x << "," << yFromTop;
        EXPECT_NEAR(p[1], g, 0.1f) << x << "," << yFromTop;
        EXPECT_NEAR(p[2], b, 0.1f) << x << "," << yFromTop;
    };
    // Near the texel centres: 8 pixels across, 16 down; the picture's top row at the top.
    expectPixel(4, 8, 1.0f, 0.0f, 0.0f);
    // Pixel 12 has its centre at 12.5, half a pixel from the texel centre at 12. Linear filtering
    // would mix in 0.5 / 8 = 0.0625 of the next texel, which the 0.1 tolerance absorbs.
    expectPixel(12, 8, 0.0f, 1.0f, 0.0f);
    expectPixel(28, 24, 1.0f, 0.0f, 1.0f);
    // The medium's texture is made once and stays with the image cache's entry.
    const int live = glLiveObjectCount();
    // The count was taken after the first render, so objects made once are already in it and only
    // growth from rendering again fails.
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    EXPECT_EQ(glLiveObjectCount(), live);
    // Without the map there is nothing behind the scene but the clear colour.
    view.backgroundMedia = NameHandle(studio.scene.nameTable(), "nothing");
    // useBackgroundMedia is still 1 here: a name that matches no map must still render with result
    // 0.
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    expectPixel(4, 8, view.clearColor[0], view.clearColor[1], view.clearColor[2]);
}
