#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/gl/egl_window_surface.h"
#include "platform/gl/gl_context.h"
#include "platform/window/native_window.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/offscreen_target.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_gl_window.h"

namespace vl_gl_window_x11_test {

XvfbEnvironment* gGLServer = xvfbEnvironment();

class GLWindowX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        host = std::make_unique<vlWindow>(vlRect(100, 100, 400, 300), nullptr, "GL host", true,
                                          false, false, false, false, false, false);
        ASSERT_EQ(host->create(), 0);
        for (int i = 0; i < 300 && !plat::isViewable(host->handle()); ++i)
            pumpFor(10);
        ASSERT_TRUE(plat::isViewable(host->handle()));
    }
    void TearDown() override {
        host.reset();
        pumpFor(20);
    }
    std::unique_ptr<vlWindow> host;
};

TEST_F(GLWindowX11Test, ContextsAreMadeOnRequestKeptAndShared) {
    vlGLWindow lazy(host.get(), vlRect(10, 10, 110, 90), "lazy", 0, false);
    EXPECT_FALSE(lazy.hasContext());
    plat::GLWindowSurface* first = lazy.context();
    ASSERT_NE(first, nullptr) << lazy.contextError();
    EXPECT_EQ(first->width(), 100);
    EXPECT_EQ(first->height(), 80);
    // Hiding and showing keeps the context.
    lazy.hide();
    lazy.show();
    EXPECT_EQ(lazy.context(), first);

    // A second window has its own context, and a texture made in one is drawn in the other.
    vlGLWindow eager(host.get(), vlRect(120, 10, 220, 90), "eager", 0, true);
    ASSERT_TRUE(eager.hasContext()) << eager.contextError();
    EXPECT_NE(eager.context(), first);
    GLuint texture = 0;
    ASSERT_TRUE(first->beginDrawing());
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char red[4] = {255, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
    glFinish();
    first->endDrawing(false);
    ASSERT_TRUE(eager.context()->beginDrawing());
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    glDeleteTextures(1, &texture);
    eager.context()->endDrawing(false);
}

TEST_F(GLWindowX11Test, RendererDrawsThroughTheWindowsOwnContext) {
    // A window made without a context gets one when it is first drawn, at its bounds' size.
    vlGLWindow lazy(host.get(), vlRect(10, 10, 130, 60), "lazy", 0, false);
    GLDrawingWindow& drawn = lazy;
    int w = 0, h = 0;
    drawn.drawingSize(&w, &h);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 50);
    EXPECT_FALSE(lazy.hasContext());
    ASSERT_TRUE(drawn.beginWindowDrawing()) << lazy.contextError();
    EXPECT_TRUE(lazy.hasContext());
    drawn.endWindowDrawing(false);
    EXPECT_FALSE(drawn.drawingHidden());
    lazy.hide();
    EXPECT_TRUE(drawn.drawingHidden());
}

TEST_F(GLWindowX11Test, ARendererFrameShowsInTheWindow) {
    // The renderer draws a frame off screen in its master context: blue with an orange middle.
    std::string why;
    ASSERT_TRUE(loadGLExtensions(&why)) << why;
    plat::GLContext* master = makeSharedCurrent();
    ASSERT_NE(master, nullptr);
    OffscreenTarget target;
    ASSERT_TRUE(target.create(160, 120, 8, true, 0));
    target.begin(true);
    glClearColor(0.2f, 0.4f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(40, 30, 80, 60);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::vector<unsigned char> pixels(160 * 120 * 4);
    glReadPixels(0, 0, 160, 120, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    target.end();

    // The window shows it through its own surface; the master is current again afterwards.
    vlGLWindow view(host.get(), vlRect(20, 30, 180, 150), "view", 0, true);
    plat::GLWindowSurface* surface = view.context();
    ASSERT_NE(surface, nullptr) << view.contextError();
    pumpFor(100);
    ASSERT_TRUE(surface->beginDrawing());
    glViewport(0, 0, 160, 120);
    glRasterPos2f(-1.0f, -1.0f);
    glDrawPixels(160, 120, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    surface->endDrawing(true);
    EXPECT_EQ(plat::GLContext::current(), master);
    pumpFor(100);

    int x = 0, y = 0;
    plat::screenPosition(view.handle(), &x, &y);
    plat::Surface shot(1, 1);
    ASSERT_TRUE(plat::captureScreen(x, y, 160, 120, &shot));
    const struct {
        int x, y;
        plat::Rgb colour;
    } probes[] = {{5, 5, {51, 102, 204}},
                  {155, 115, {51, 102, 204}},
                  {80, 60, {255, 128, 0}},
                  {45, 35, {255, 128, 0}}};
    for (const auto& p : probes) {
        const plat::Rgb c = shot.pixel(p.x, p.y);
        EXPECT_NEAR(c.r, p.colour.r, 2) << p.x << "," << p.y;
        EXPECT_NEAR(c.g, p.colour.g, 2) << p.x << "," << p.y;
        EXPECT_NEAR(c.b, p.colour.b, 2) << p.x << "," << p.y;
    }
}

TEST_F(GLWindowX11Test, PicturesShownOneAfterAnotherShowTheLatest) {
    // A drag shows picture after picture at one size, then the layout changes the size: each
    // must show as given, never the one before it, rows from the bottom, R, G, B in that order.
    vlGLWindow view(host.get(), vlRect(20, 30, 180, 150), "view", 0, false);
    pumpFor(100);
    struct Picture {
        int width, height;
        plat::Rgb body, bottomRow;
    };
    const Picture pictures[] = {{160, 120, {200, 40, 10}, {10, 220, 30}},
                                {160, 120, {20, 60, 230}, {250, 240, 5}},
                                {160, 120, {0, 0, 0}, {255, 255, 255}},
                                {100, 70, {90, 160, 120}, {5, 10, 15}}};
    for (const Picture& p : pictures) {
        std::vector<unsigned char> rgba(static_cast<size_t>(p.width) * p.height * 4);
        for (int row = 0; row < p.height; ++row) {
            const plat::Rgb c = row == 0 ? p.bottomRow : p.body;
            for (int col = 0; col < p.width; ++col) {
                unsigned char* px = rgba.data() + (static_cast<size_t>(row) * p.width + col) * 4;
                px[0] = c.r;
                px[1] = c.g;
                px[2] = c.b;
                px[3] = 128;
            }
        }
        ASSERT_TRUE(view.showPicture(rgba.data(), p.width, p.height));
        pumpFor(50);
        int x = 0, y = 0;
        plat::screenPosition(view.handle(), &x, &y);
        plat::Surface shot(1, 1);
        ASSERT_TRUE(plat::captureScreen(x, y, p.width, p.height, &shot));
        for (const auto& [px, py, c] :
             {std::tuple{p.width / 2, 0, p.body}, std::tuple{p.width - 1, p.height - 2, p.body},
              std::tuple{0, p.height - 1, p.bottomRow},
              std::tuple{p.width - 1, p.height - 1, p.bottomRow}}) {
            const plat::Rgb got = shot.pixel(px, py);
            EXPECT_EQ(got.r, c.r) << p.width << "x" << p.height << " at " << px << "," << py;
            EXPECT_EQ(got.g, c.g) << p.width << "x" << p.height << " at " << px << "," << py;
            EXPECT_EQ(got.b, c.b) << p.width << "x" << p.height << " at " << px << "," << py;
        }
    }
}

TEST_F(GLWindowX11Test, TheLastPictureIsShownAgainOnlyWhileTheWindowStillHoldsIt) {
    // The window's own pixels keep the picture: whatever draws into them or sizes them anew
    // takes it away, and showing it again must then fail rather than show what is there.
    struct Case {
        const char* what;
        std::function<void(vlGLWindow&)> between;
        bool shownAgain;
    };
    const Case cases[] = {
        {"nothing", [](vlGLWindow&) {}, true},
        {"a device drawing",
         [](vlGLWindow& v) {
             vlDevice device(&v, true);
             device.fillRect(vlRect(0, 0, 20, 20), vlBrush(0, 0, 255));
         },
         false},
        {"a paint",
         [](vlGLWindow& v) {
             if (plat::Canvas* canvas = plat::beginPaint(v.handle())) {
                 canvas->fillRect(0, 0, 20, 20, plat::Rgb{0, 0, 255});
             }
             plat::endPaint(v.handle());
         },
         false},
        {"a new size", [](vlGLWindow& v) { v.setBounds(vlRect(20, 30, 150, 130)); }, false},
    };
    for (const Case& c : cases) {
        vlGLWindow view(host.get(), vlRect(20, 30, 180, 150), "view", 0, false);
        pumpFor(50);
        EXPECT_FALSE(view.showLastPicture()) << c.what << ": nothing shown yet";
        const std::vector<unsigned char> rgba(160 * 120 * 4, 200);
        ASSERT_TRUE(view.showPicture(rgba.data(), 160, 120)) << c.what;
        c.between(view);
        pumpFor(20);
        EXPECT_EQ(view.showLastPicture(), c.shownAgain) << c.what;
        if (c.shownAgain) {
            EXPECT_EQ(plat::windowSurface(view.handle())->pixel(80, 60), (plat::Rgb{200, 200, 200}))
                << c.what;
        }
    }
}

}  // namespace vl_gl_window_x11_test
