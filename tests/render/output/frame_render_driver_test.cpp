/*
 * Checks the frame render driver, from its plain helpers for time texts, statistics, Pascal
 * strings and viewport placement up to whole renders in window and view mode. For the whole
 * renders, recordFrame stands in as the renderer's software frame: it draws nothing and copies the
 * image size and view settings it is given into the global seen. The tests then compare seen with
 * the FrameRenderResult the driver returns. The fixture resets seen and sets the output and view
 * sizes before each test, so no test depends on another's renders.
 */
#include "render/output/frame_render_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "render/images/raster_image.h"
#include "render/output/scene_renderer.h"
#include "scene/camera_x.h"
#include "scene/progress.h"
#include "scene/scene_x.h"

namespace {

TEST(FrameRenderDriverTest, RenderTimeTexts) {
    struct Case {
        uint32_t ms;
        const char* text;
    };
    // Below 6000 ms the milliseconds are shown; from there on they are cut, not rounded, so 59999
    // gives 59 seconds. From one minute up the total seconds follow in brackets: 3723 = 1 * 3600 +
    // 2 * 60 + 3. The last case is the largest uint32_t.
    const Case cases[] = {
        {0, ""},
        {1, "0.001 seconds"},
        {5432, "5.432 seconds"},
        {5999, "5.999 seconds"},
        {6000, "6 seconds"},
        {59999, "59 seconds"},
        {60000, "1 minutes, 0 seconds (60 seconds)"},
        {65000, "1 minutes, 5 seconds (65 seconds)"},
        {3723000, "1 hours, 2 minutes, 3 seconds (3723 seconds)"},
        {4294967295u, "1193 hours, 2 minutes, 47 seconds (4294967 seconds)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatRenderTime(c.ms), c.text) << c.ms;
    }
    char small[8];
    // Eight bytes hold seven characters and the terminating zero, so the text is cut after the
    // seventh.
    EXPECT_STREQ(formatRenderTime(65000, small, sizeof small), "1 minut");
}

TEST(FrameRenderDriverTest, StatisticsKeepTheEarliestOfTies) {
    const uint32_t equal[] = {500, 500, 500};
    const double frames[] = {3.9, 4.0, 5.0};
    const RenderStatistics same = computeRenderStatistics(equal, frames, 3);
    // All three times tie, so the first entry is both fastest and slowest. Its frame 3.9 is cut to
    // 3, where rounding would give 4.
    EXPECT_EQ(same.fastestFrame, 3);
    EXPECT_EQ(same.slowestFrame, 3);
    EXPECT_EQ(same.averageTime, 500u);

    // 200 occurs at frames 1 and 3, and the earlier one must win. The sum is 2901, and 2901 / 5 =
    // 580.2 is cut to 580.
    const uint32_t times[] = {700, 200, 900, 200, 901};
    const double at[] = {0, 1, 2, 3, 4};
    const RenderStatistics s = computeRenderStatistics(times, at, 5);
    EXPECT_EQ(s.fastestTime, 200u);
    EXPECT_EQ(s.fastestFrame, 1);
    EXPECT_EQ(s.slowestTime, 901u);
    EXPECT_EQ(s.slowestFrame, 4);
    EXPECT_EQ(s.averageTime, 580u);
}

TEST(FrameRenderDriverTest, PascalStringsCarryTheirLength) {
    const auto text = makePascalString("Render 1");
    EXPECT_EQ(text[0], 8);
    EXPECT_EQ(std::memcmp(text.get() + 1, "Render 1", 8), 0);
    const std::string longName(300, 'x');
    // The length has one byte, so 300 characters leave 300 - 256 = 44 in it.
    EXPECT_EQ(makePascalString(longName.c_str())[0], 300 % 256);
    EXPECT_EQ(makePascalString("")[0], 0);
}

TEST(FrameRenderDriverTest, PicturesArePlacedInTheirViewports) {
    struct Case {
        int w, h;
        double aspect;
        bool placed;
        ViewportPlacement expected;
    };
    // A picture takes the largest size of its aspect that fits and is centred. 400 x 400 at aspect
    // 2 gives a height of 400 / 2 = 200 and y = (400 - 200) / 2 = 100. 1000 x 1 at aspect 4000
    // would be 0.25 pixels high, which is cut to 0, so it is refused.
    const Case cases[] = {
        {800, 400, 1.0, true, {200, 0, 400, 400}},  // bands left and right
        {400, 400, 2.0, true, {0, 100, 400, 200}},  // bands above and below
        {640, 480, 640.0 / 480, true, {0, 0, 640, 480}},
        {301, 100, 1.0, true, {100, 0, 100, 100}},  // (301 - 100) / 2 truncated
        {640, 0, 1.0, false, {}},                   // no height: skipped
        {0, 480, 1.0, false, {}},
        {640, 480, 0.0, false, {}},
        {1, 1000, 1.0, true, {0, 499, 1, 1}},
        {1000, 1, 4000.0, false, {}},  // nothing left to render into
    };
    for (const Case& c : cases) {
        ViewportPlacement p;
        EXPECT_EQ(placePictureInViewport(c.w, c.h, c.aspect, p), c.placed)
            << c.w << "x" << c.h << " " << c.aspect;
        // Refused cases have no expected rectangle, so only the return value counts for them.
        if (!c.placed) continue;
        EXPECT_EQ(p.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(p.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(p.height, c.expected.height) << c.w << "x" << c.h;
    }
}

// The size and camera the driver asked for, seen from inside the software frame.
struct Seen {
    int width = 0;
    int height = 0;
    std::string camera;
    uint8_t opaque = 0;
    uint8_t finalRender = 0;
    // Counts the calls, so that a test can tell a skipped render from one that repeated the same
    // values.
    int frames = 0;
};
// Global because the parameters of recordFrame carry no reference to the running test.
Seen seen;

int recordFrame(RasterImage& image, Scene&, const RenderView& view) {
    setProgressAbort(false, 0);
    seen.width = image.width();
    seen.height = image.height();
    seen.camera = view.cameraName.c_str();
    seen.opaque = view.flattenOntoBackground;
    seen.finalRender = view.isFinalRender;
    ++seen.frames;
    return 0;
}

class DriverTest : public ::testing::Test {
  protected:
    DriverTest() {
        seen = Seen{};
        renderer.setSoftwareFrame(recordFrame);
        // The output and view sizes differ on purpose for the checks: a driver that took the
        // view's 16 x 16 in window mode would not give the expected 320 x 240.
        renderer.renderView().outputWidth = 320;
        renderer.renderView().outputHeight = 240;
        renderer.renderView().viewWidth = 16;
        renderer.renderView().viewHeight = 16;
    }
    // Must stay ahead of the cameras, which are built with its address: members are destroyed in
    // reverse order, so the scene outlives both.
    SceneX scene;
    CameraX main{&scene, "dflt_cam"};
    CameraX side{&scene, "side"};
    LumiSceneRenderer renderer;
};

TEST_F(DriverTest, WindowModeRendersTheOutputFrameThroughTheRenderCamera) {
    const FrameRenderResult r = renderCurrentFrame(renderer, scene, "studio", 2);
    ASSERT_NE(r.image, nullptr);
    EXPECT_EQ(seen.width, 320);
    EXPECT_EQ(seen.height, 240);
    EXPECT_EQ(seen.camera, "dflt_cam");
    EXPECT_EQ(seen.finalRender, 1);
    EXPECT_EQ(renderer.renderView().isFinalRender, 0);  // restored
    // Searching backwards from position 0 can match only at the start; the rest of the title is
    // left open.
    EXPECT_EQ(r.title.rfind("studio - Render 2 - ", 0), 0u) << r.title;
    EXPECT_EQ(r.backgroundColor[0], 0.9f);
    EXPECT_EQ(r.backgroundColor[3], 1.0f);

    renderer.renderView().useBackgroundMedia = 1;
    const FrameRenderResult overMedia = renderCurrentFrame(renderer, scene, "studio", 3);
    ASSERT_NE(overMedia.image, nullptr);
    EXPECT_EQ(overMedia.backgroundColor[3], 0.0f);
}

TEST_F(DriverTest, ViewModeFitsTheRenderCameraAndSkipsEmptyViewports) {
    // The render camera is fitted to the 4:3 output inside a square viewport.
    const FrameRenderResult fitted = renderViewportFrame(renderer, scene, "dflt_cam", 400, 400);
    ASSERT_NE(fitted.image, nullptr);
    EXPECT_EQ(seen.width, 400);
    // The 320 x 240 output has aspect 4:3, so 400 pixels of width need 300 of height, and (400 -
    // 300) / 2 = 50 is left above and below.
    EXPECT_EQ(seen.height, 300);
    EXPECT_EQ(fitted.placement.y, 50);
    EXPECT_EQ(seen.opaque, 1);

    // Another camera fills the viewport.
    const FrameRenderResult whole = renderViewportFrame(renderer, scene, "side", 400, 400);
    ASSERT_NE(whole.image, nullptr);
    EXPECT_EQ(seen.height, 400);
    EXPECT_EQ(seen.camera, "side");

    // A viewport with no height renders nothing.
    const int before = seen.frames;
    const FrameRenderResult none = renderViewportFrame(renderer, scene, "side", 400, 0);
    EXPECT_EQ(none.image, nullptr);
    EXPECT_EQ(seen.frames, before);
    // Without an output height there is no aspect to fit, and the picture fills the viewport. A
    // 4:3 fit into 200 x 100 would be only 133 wide.
    renderer.renderView().outputHeight = 0;
    EXPECT_NE(renderViewportFrame(renderer, scene, "dflt_cam", 200, 100).image, nullptr);
    EXPECT_EQ(seen.width, 200);
}

// Running out of memory during a render fails that render with a message; the settings and the
// scene's frame are as they were, and the next render works.
TEST_F(DriverTest, RunningOutOfMemoryFailsTheRenderOnly) {
    // Static, so that the handler below, a lambda without captures, can reach it. The clear drops
    // texts kept from an earlier run in the same process.
    static std::vector<std::string> alerts;
    alerts.clear();
    setAlertMessageHandler([](const char* text, vlWindow*) { alerts.push_back(text); });
    renderer.setSoftwareFrame(
        [](RasterImage&, Scene&, const RenderView&) -> int { throw std::bad_alloc(); });
    const FrameRenderResult window = renderCurrentFrame(renderer, scene, "studio", 1);
    EXPECT_EQ(window.image, nullptr);
    // The flag must be put back even when the frame ends in an exception.
    EXPECT_EQ(renderer.renderView().isFinalRender, 0);
    const FrameRenderResult viewport = renderViewportFrame(renderer, scene, "side", 40, 40);
    EXPECT_EQ(viewport.image, nullptr);
    // Two renders failed, one in each mode, and two messages are expected in all.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], "There was not enough memory to render the frame.");
    setAlertMessageHandler(nullptr);
    renderer.setSoftwareFrame(recordFrame);
    EXPECT_NE(renderCurrentFrame(renderer, scene, "studio", 2).image, nullptr);
}

}  // namespace
