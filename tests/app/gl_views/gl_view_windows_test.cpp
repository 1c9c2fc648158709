/*
 * Checks that the lighting preview and the bevel view, drawn into a real window, put on the screen
 * the same pixels that the same drawing gives in an off-screen target. The picture tests draw into
 * the window first, then hand expectSamePicture a callback that repeats the drawing off screen
 * with a fresh RenderView, so the two runs share the scene, camera and selection but not the view.
 * The fixture opens a window for each test and takes down the window and the GL contexts after it.
 * The last test covers null and hidden windows, which must be refused with -1.
 */
#include "app/gl_views/gl_view_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "materials/material_x.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "render/gl/bevel_view.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/lighting_preview.h"
#include "render/gl/offscreen_target.h"
#include "scene/camera_x.h"
#include "scene/light_x.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "tests/support/bevel_view_scene.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/x11/gl_window_host.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_gl_window.h"

namespace gl_view_windows_test {

// The initialiser's call is what matters here: it runs while the program's globals are set up,
// before a test opens its window.
XvfbEnvironment* gServer = xvfbEnvironment();

// The window, the screen shot and the off-screen target are all this many pixels square, so their
// pixels compare one to one.
constexpr int kSize = 96;

CameraX* orthographicCamera(SceneX& scene, const char* name, double width, const Vector3& eye,
                            const Vector3& target) {
    auto* camera = new CameraX(&scene, name);
    camera->setProjection(CameraProjection::orthographic);
    camera->setOrthoWidth(width);
    // Square, to match the kSize by kSize window and target.
    camera->setAspect(1.0);
    camera->setMode(CameraMode::lookAt);
    camera->setEye(eye);
    camera->setTarget(target);
    camera->setClip(1.0, 1000.0);
    return camera;
}

// The built-in sphere under an ambient and a directional light, the directional one selected.
struct PreviewScene {
    SceneX scene;
    CameraX* camera = nullptr;
    LightX* sun = nullptr;

    PreviewScene() {
        camera = orthographicCamera(scene, "cam", 6.0, {0.0, 0.0, 10.0}, {0.0, 0.0, 0.0});
        auto* white = new MaterialX(&scene, "white");
        // Three different channel values, so a window or a picture with red and blue exchanged on
        // one side only would fail the comparison.
        const float rgba[4] = {1.0f, 0.8f, 0.6f, 1.0f};
        white->setColor(rgba);
        sun = new LightX(&scene, "sun");
        sun->setType(1);
        sun->setColor(rgba);
        sun->localTransform().setRotate(0.0, 60.0, 0.0);
        auto* ambient = new LightX(&scene, "ambient");
        ambient->setType(3);
        ambient->setColor(rgba);
        ambient->setIntensity(0.3);
    }
};

using bevel_view_scene::BevelViewScene;

class GLViewWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        std::string why;
        ASSERT_TRUE(loadGLExtensions(&why)) << why;
        // A fatal failure inside a helper only returns from that helper; the wrapper makes SetUp
        // stop as well, before a test uses a null window.
        ASSERT_NO_FATAL_FAILURE(openGLWindowInHost("views", kSize, kSize, host, window));
    }
    // The window goes before the host it was opened in, the events of closing them are pumped, and
    // the contexts go last, when no window is left to draw through them.
    void TearDown() override {
        window.reset();
        host.reset();
        pumpFor(20);
        destroyGLContexts();
    }

    // The window's pixels on the screen.
    std::unique_ptr<plat::Surface> shot() {
        // Pending events are handled first, so that the capture does not run ahead of the drawing.
        pumpFor(100);
        int x = 0;
        int y = 0;
        // The shot is taken from the screen at the window's position, not read back from GL, so it
        // shows what a user would see. The capture replaces the 1 by 1 surface's size: callers
        // read kSize by kSize pixels from it.
        plat::screenPosition(window->handle(), &x, &y);
        auto surface = std::make_unique<plat::Surface>(1, 1);
        EXPECT_TRUE(plat::captureScreen(x, y, kSize, kSize, surface.get()));
        return surface;
    }

    // The window shows the off-screen picture of the same drawing, pixel for pixel (the screen's
    // rows run from the top, the picture's from the bottom), and the drawing is not blank.
    void expectSamePicture(const std::function<int(OffscreenTarget&)>& offscreen) {
        std::vector<unsigned char> picture;
        {
            // Locals die in reverse order, so the target is released before the context scope
            // ends, and both are gone before the screen is captured. The pixels are copied out to
            // picture because they must outlive them.
            GLContextScope scope;
            ASSERT_NE(makeSharedCurrent(), nullptr);
            OffscreenTarget target;
            ASSERT_TRUE(target.create(kSize, kSize, 8, true, 0));
            ASSERT_EQ(offscreen(target), 0);
            picture = target.readPixels();
        }
        // Four bytes a pixel, 96 * 96 * 4 = 36864 in all; checked before the loop indexes into
        // them.
        ASSERT_EQ(picture.size(), static_cast<size_t>(kSize * kSize * 4));
        const std::unique_ptr<plat::Surface> screen = shot();
        int worst = 0;
        int colours = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Screen row 0 is picture row 95, which starts at byte 95 * 96 * 4 = 36480.
                const unsigned char* p =
                    &picture[static_cast<size_t>(((kSize - 1 - y) * kSize + x) * 4)];
                const plat::Rgb c = screen->pixel(x, y);
                worst = std::max(
                    {worst, std::abs(c.r - p[0]), std::abs(c.g - p[1]), std::abs(c.b - p[2])});
                // Counts the pixels that differ from the picture's first one, not the number of
                // distinct colours.
                colours += p[0] != picture[0] || p[1] != picture[1] || p[2] != picture[2];
            }
        }
        // One level of rounding is allowed in each channel. The picture must also have more than
        // 9216 / 50 = 184 pixels unlike its corner, or two blank pictures would pass.
        EXPECT_LE(worst, 1);
        EXPECT_GT(colours, kSize * kSize / 50);
    }

    std::unique_ptr<vlWindow> host;
    std::unique_ptr<vlGLWindow> window;
};

TEST_F(GLViewWindowsTest, LightingPreviewShowsTheOffScreenPicture) {
    PreviewScene preview;
    RenderView view;
    EXPECT_EQ(drawLightingPreviewInWindow(window.get(), preview.scene, view, *preview.camera,
                                          preview.sun),
              0);
    // The view took the window's size.
    EXPECT_EQ(view.viewWidth, kSize);
    EXPECT_EQ(view.viewHeight, kSize);
    expectSamePicture([&](OffscreenTarget& target) {
        RenderView again;
        return drawLightingPreviewInTarget(target, preview.scene, again, *preview.camera,
                                           preview.sun);
    });

    // Drawing again makes no GL object that outlives the drawing.
    const int live = glLiveObjectCount();
    // The live count was taken after the first drawing, so whatever that one built to keep is
    // already in it and only growth from these three would show.
    for (int i = 0; i < 3; ++i)
        drawLightingPreviewInWindow(window.get(), preview.scene, view, *preview.camera, nullptr);
    EXPECT_EQ(glLiveObjectCount(), live);

    // The lists live in the family, where the preview is drawn, and go from there.
    EXPECT_TRUE(iconListsBuilt());
    deletePreviewDisplayLists(window.get());
    EXPECT_FALSE(iconListsBuilt());
}

TEST_F(GLViewWindowsTest, BevelViewShowsTheOffScreenPicture) {
    // The picture goes onto the window's own pixels: it needs no surface of its own.
    window->destroyContext();
    BevelViewScene bevel;
    RenderView view;
    for (float& c : view.clearColor)
        c = 0.5f;
    EXPECT_EQ(drawBevelViewInWindow(window.get(), bevel.scene, view, bevel.camera, bevel.object,
                                    bevel.state),
              0);
    expectSamePicture([&](OffscreenTarget& target) {
        RenderView again;
        // The same grey as the window's view; with another clear colour the backgrounds would not
        // match.
        for (float& c : again.clearColor)
            c = 0.5f;
        return drawBevelViewInTarget(target, bevel.scene, again, bevel.camera, bevel.object,
                                     bevel.state);
    });
    // The context was destroyed at the start of the test, so this shows that neither drawing made
    // the window a new one.
    EXPECT_FALSE(window->hasContext());

    // The window's target is kept from one drawing to the next: one that draws nothing (no
    // camera) shows an empty picture, not the last one.
    EXPECT_EQ(
        drawBevelViewInWindow(window.get(), bevel.scene, view, nullptr, bevel.object, bevel.state),
        0);
    const std::unique_ptr<plat::Surface> screen = shot();
    int left = 0;
    for (int y = 0; y < kSize; ++y) {
        // An empty picture is one flat colour, so each pixel that differs from the corner is left
        // over from the last drawing.
        for (int x = 0; x < kSize; ++x)
            left += !(screen->pixel(x, y) == screen->pixel(0, 0));
    }
    EXPECT_EQ(left, 0) << "the last picture showed through";
}

TEST_F(GLViewWindowsTest, HiddenOrMissingWindowsGetNothing) {
    PreviewScene preview;
    RenderView view;
    EXPECT_EQ(drawLightingPreviewInWindow(nullptr, preview.scene, view, *preview.camera, nullptr),
              -1);
    window->hide();
    EXPECT_EQ(
        drawLightingPreviewInWindow(window.get(), preview.scene, view, *preview.camera, nullptr),
        -1);
    // A refused drawing leaves the view alone: its width is still that of a newly made RenderView.
    EXPECT_EQ(view.viewWidth, RenderView().viewWidth);
    BevelViewScene bevel;
    EXPECT_EQ(drawBevelViewInWindow(window.get(), bevel.scene, view, bevel.camera, bevel.object,
                                    bevel.state),
              -1);
}

}  // namespace gl_view_windows_test
