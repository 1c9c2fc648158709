/*
 * Checks that a picture rendered into a real X11 window matches the same picture rendered off
 * screen, and that rendering leaves the window, the current GL context and the count of GL objects
 * as it should. The fixture opens a window inside a host and holds the renderer under test. Its
 * helpers paint the window a known colour beforehand and capture it from the screen afterwards, so
 * the comparison covers what is really shown. One last test needs no window and checks only the
 * corner arithmetic that puts the picture the right way up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/gl/gl_context.h"
#include "platform/window/native_window.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/multi_pass_renderer.h"
#include "scene/render_view.h"
#include "tests/render/software/software_test_support.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/x11/gl_window_host.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_gl_window.h"

namespace multi_pass_window_x11_test {

using software_test_support::makeGrid;
using software_test_support::Studio;

// Initialised at namespace scope, so the call is made before main starts and thus before the first
// test runs.
XvfbEnvironment* gServer = xvfbEnvironment();

// Not square, so that a width taken for a height shows.
constexpr int kWidth = 80;
constexpr int kHeight = 64;

// A red block in the upper left and a tilted blue band along the bottom over transparent black: a
// picture that comes out upside down or mirrored differs everywhere.
struct AsymmetricScene {
    Studio studio;
    AsymmetricScene() {
        // The full colours matter: the pixel counts in the frame comparison accept only components
        // above 250.
        MaterialX* red = studio.addMaterial("red", kStyleAbsolute, 1.0f, 0.0f, 0.0f);
        studio.addObject("block", makeGrid(-45.0, 5.0, -5.0, 45.0, 0.0, 1, 1), red);
        MaterialX* blue = studio.addMaterial("blue", kStyleAbsolute, 0.0f, 0.0f, 1.0f);
        ObjectP* band =
            studio.addObject("band", makeGrid(-40.0, -10.0, 40.0, 10.0, 0.0, 1, 1), blue);
        // Tilted, so that its edges cross pixels and anti-aliasing shows on them.
        band->localTransform().setTranslate(0.0, -32.0, 0.0);
        band->localTransform().setRotate(0.0, 0.0, 7.0);
    }
};

// The size is left at its default, because renderToWindow fills it in; a caller of renderToImage
// has to set it. Rendering writes to the view, so the tests build a fresh one for each render.
RenderView finalView(int antiAlias) {
    RenderView view;
    view.cameraName = "cam";
    view.isFinalRender = 1;
    view.antiAliasLevel = antiAlias;
    for (float& k : view.clearColor)
        k = 0.0f;
    return view;
}

// A plain function carries no state of its own, so the count lives here. A test using it must set
// it to zero first.
int passesDrawn = 0;
// Stands in for the drawing of one pass. Returning 0 reports success, so the renderer goes on to
// the next pass.
int countPass(Scene&, RenderView&) {
    ++passesDrawn;
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return 0;
}

class MultiPassWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        std::string why;
        ASSERT_TRUE(loadGLExtensions(&why)) << why;
        ASSERT_NO_FATAL_FAILURE(openGLWindowInHost("renders", kWidth, kHeight, host, window));
    }
    // Also runs when SetUp failed half way, which resetting empty pointers allows. The renderer
    // lets go of its GL objects while the contexts still exist, the window goes before its host,
    // and the contexts go last. Clearing the unavailable flag keeps one test's setting from
    // reaching the next.
    void TearDown() override {
        renderer.release();
        window.reset();
        host.reset();
        pumpFor(20);
        destroyGLContexts();
        plat::setGLUnavailableForTesting(false);
    }

    // Fills the window with one colour and shows it, so that a render that draws nothing shows.
    void paintWindow(float r, float g, float b) {
        ASSERT_TRUE(window->beginWindowDrawing());
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        window->endWindowDrawing(true);
    }

    std::unique_ptr<plat::Surface> shot() {
        // Gives the window's pending events time to be handled, so that the capture sees the
        // finished picture.
        pumpFor(100);
        int x = 0;
        int y = 0;
        plat::screenPosition(window->handle(), &x, &y);
        auto surface = std::make_unique<plat::Surface>(1, 1);
        // An EXPECT, since ASSERT macros can't be used in a function that returns a value.
        EXPECT_TRUE(plat::captureScreen(x, y, kWidth, kHeight, surface.get()));
        return surface;
    }

    std::unique_ptr<vlWindow> host;
    std::unique_ptr<vlGLWindow> window;
    MultiPassRenderer renderer;
};

TEST_F(MultiPassWindowTest, WindowShowsTheOffScreenFrame) {
    AsymmetricScene scene;
    struct Case {
        bool backBuffer;
        bool highQuality;
    };
    const Case cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "back buffer " << c.backBuffer << ", high quality " << c.highQuality);
        // Neither the scene nor its background has any green, so a pixel left over from this paint
        // is off by 255. Painting again for each case also keeps the previous case's picture from
        // passing for this one.
        paintWindow(0.0f, 1.0f, 0.0f);
        // Without high quality one pass is drawn, so the view's anti-aliasing does not show.
        RenderView view = finalView(3);
        ASSERT_EQ(
            renderer.renderToWindow(*window, scene.studio.scene, view, c.backBuffer, c.highQuality),
            0);
        EXPECT_EQ(view.viewWidth, kWidth);
        EXPECT_EQ(view.viewHeight, kHeight);

        // Level 1 gives the single pass that the window gets without high quality, whatever level
        // its own view asks for.
        RenderView reference = finalView(c.highQuality ? 3 : 1);
        reference.viewWidth = kWidth;
        reference.viewHeight = kHeight;
        // A renderer of its own, so the reference doesn't lean on anything the tested one has
        // kept.
        MultiPassRenderer offscreen;
        GLFrame frame;
        ASSERT_EQ(offscreen.renderToImage(frame, scene.studio.scene, reference), 0);

        const std::unique_ptr<plat::Surface> screen = shot();
        int worst = 0;
        int red = 0;
        int blue = 0;
        int edges = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Four floats a pixel, with row 0 at the top as in the screen capture, so both are
                // read at the same x and y.
                const float* p = &frame.rgba[static_cast<size_t>((y * kWidth + x) * 4)];
                // Rounds to the nearest byte: 0.5 becomes 127.5 + 0.5, which is cut to 128.
                const int want[3] = {static_cast<int>(p[0] * 255.0f + 0.5f),
                                     static_cast<int>(p[1] * 255.0f + 0.5f),
                                     static_cast<int>(p[2] * 255.0f + 0.5f)};
                const plat::Rgb got = screen->pixel(x, y);
                worst = std::max({worst, std::abs(got.r - want[0]), std::abs(got.g - want[1]),
                                  std::abs(got.b - want[2])});
                // Nine passes summed and divided may leave a full colour a step short.
                red += want[0] > 250 && y < kHeight / 2;
                blue += want[2] > 250 && y > kHeight / 2;
                // Only a mixture of colours lands between 20 and 235; a single pass leaves each
                // pixel fully one colour.
                edges += (want[0] > 20 && want[0] < 235) || (want[2] > 20 && want[2] < 235);
            }
        }
        EXPECT_LE(worst, 2);
        // The frame is the asymmetric picture, and only the multi-pass one is anti-aliased.
        EXPECT_GT(red, kWidth * kHeight / 20);
        // One twentieth of 80 x 64 pixels is 256, enough to rule out a few stray pixels.
        EXPECT_GT(blue, kWidth * kHeight / 20);
        if (c.highQuality)
            EXPECT_GT(edges, 0);
        else
            EXPECT_EQ(edges, 0);
    }
}

TEST_F(MultiPassWindowTest, HiddenWindowIsNotDrawn) {
    AsymmetricScene scene;
    renderer.setPassDrawer(countPass);
    passesDrawn = 0;
    window->hide();
    for (bool highQuality : {false, true}) {
        RenderView view = finalView(3);
        EXPECT_EQ(renderer.renderToWindow(*window, scene.studio.scene, view, true, highQuality), 0);
        // An untouched size shows that the render turned back before filling in the view, yet it
        // still returns 0: a hidden window is no error.
        EXPECT_EQ(view.viewWidth, RenderView().viewWidth);
    }
    EXPECT_EQ(passesDrawn, 0);

    window->show();
    pumpFor(50);
    RenderView view = finalView(3);
    EXPECT_EQ(renderer.renderToWindow(*window, scene.studio.scene, view, true, true), 0);
    // The counterpart to the zero above: once shown, the same drawer is called for level 3 as 3 x
    // 3 = 9 passes.
    EXPECT_EQ(passesDrawn, 9);
}

TEST_F(MultiPassWindowTest, ContextCurrentBeforeIsCurrentAgain) {
    AsymmetricScene scene;
    for (bool highQuality : {false, true}) {
        for (bool masterBefore : {true, false}) {
            // With no master the expected context is null, so the render must also leave none
            // current where there was none.
            plat::GLContext* before = masterBefore ? makeSharedCurrent() : nullptr;
            if (!masterBefore) plat::GLContext::clearCurrent();
            RenderView view = finalView(2);
            EXPECT_EQ(renderer.renderToWindow(*window, scene.studio.scene, view, true, highQuality),
                      0);
            EXPECT_EQ(plat::GLContext::current(), before)
                << "high quality " << highQuality << ", master before " << masterBefore;
        }
    }
}

TEST_F(MultiPassWindowTest, FiftyRendersLeaveNoObjectBehind) {
    AsymmetricScene scene;
    RenderView first = finalView(2);
    ASSERT_EQ(renderer.renderToWindow(*window, scene.studio.scene, first, true, true), 0);
    // Releasing before counting leaves in the baseline only those objects that outlive a release,
    // such as any made once on first use.
    renderer.release();
    const int before = glLiveObjectCount();
    for (int k = 0; k < 50; ++k) {
        // Both roads, and effect counts that change now and then so effects are rebuilt.
        RenderView view = finalView(2 + (k / 10) % 2);
        // The anti-aliasing level switches between 2 and 3 every ten renders, and the blur passes
        // change on every third, so the two changes fall in varying combinations.
        view.motionBlurPasses = k % 3 == 0 ? 2 : 1;
        ASSERT_EQ(
            renderer.renderToWindow(*window, scene.studio.scene, view, k % 2 == 0, k % 4 != 1), 0);
    }
    renderer.release();
    EXPECT_EQ(glLiveObjectCount(), before);
}

TEST_F(MultiPassWindowTest, WithoutOpenGLTheWindowIsLeftAlone) {
    AsymmetricScene scene;
    destroyGLContexts();
    plat::setGLUnavailableForTesting(true);
    // Painted after OpenGL is marked unavailable, so the green found at the end is what the
    // refused render left in place.
    paintWindow(0.0f, 1.0f, 0.0f);
    RenderView view = finalView(1);
    std::string why;
    EXPECT_EQ(renderer.renderToWindow(*window, scene.studio.scene, view, true, true, &why), -1);
    EXPECT_EQ(why, "EGL is not available");
    const std::unique_ptr<plat::Surface> screen = shot();
    const plat::Rgb c = screen->pixel(kWidth / 2, kHeight / 2);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.r, 0);
}

TEST(WindowCompositeQuad, TopRowOfThePictureGoesToTheTopEdge) {
    struct Case {
        CompositeKind kind;
        CompositeCorner corners[4];
    };
    // Corners run top left, top right, bottom right, bottom left, in pixels of a 6 x 4 picture. At
    // the top edge, y = 4, a framebuffer is read at t = 4 because its rows count upwards, while a
    // pixel buffer is read at t = 0 because its first row is the top one.
    const Case cases[] = {
        {CompositeKind::framebuffer, {{0, 4, 0, 4}, {6, 4, 6, 4}, {6, 0, 6, 0}, {0, 0, 0, 0}}},
        {CompositeKind::pixelBuffer, {{0, 4, 0, 0}, {6, 4, 6, 0}, {6, 0, 6, 4}, {0, 0, 0, 4}}},
    };
    for (const Case& c : cases) {
        const auto quad = windowCompositeQuad(c.kind, 6, 4);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(quad[i].x, c.corners[i].x) << i;
            EXPECT_EQ(quad[i].y, c.corners[i].y) << i;
            EXPECT_EQ(quad[i].s, c.corners[i].s) << i;
            EXPECT_EQ(quad[i].t, c.corners[i].t) << i;
        }
    }
}

}  // namespace multi_pass_window_x11_test
