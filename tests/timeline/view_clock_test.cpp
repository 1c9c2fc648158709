/*
 * Checks the clock that the started program installs for its views, first by the values it reads
 * and then by what a rendered view shows. The first test sets the frames of a scene's AnimGlobals
 * and swaps the global object simulation; the second renders a studio scene with wind on and off
 * and counts dark pixels. Both need started_program::start() before they ask for the reader.
 */
#include "timeline/view_clock.h"

#include <gtest/gtest.h>

#include "anim/anim_globals.h"
#include "render/gl/hud_marks.h"
#include "render/gl/multi_pass_renderer.h"
#include "render/gl/offscreen_target.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/render/software/software_test_support.h"
#include "tests/support/started_program.h"
#include "timeline/object_simulation.h"

namespace {

// Dark pixels in the rows of the frame line (35 pixels above the bottom of a 64-pixel view).
int darkInFrameLine(const GLFrame& frame) {
    int dark = 0;
    // Rows 29 to 36 of a frame that must be 64 pixels wide; the index picks the first of each
    // pixel's four components, so red alone decides what is dark.
    for (int y = 64 - 35; y < 64 - 27; ++y) {
        for (int x = 0; x < 64; ++x)
            dark += frame.rgba[(static_cast<size_t>(y) * 64 + x) * 4] < 0.5f ? 1 : 0;
    }
    return dark;
}

// A simulation whose gust is a quarter of the frame.
class QuarterGust : public ObjectSimulation {
  public:
    void simulateToFrame(Object&, double, bool) override {}
    bool isFlag(const Object&) const override { return false; }
    void setWarpMatrix(Object&, const Matrix4&) override {}
    // Quarters are exact in binary, so the test can compare with EXPECT_EQ: frame 45 gives 11.25,
    // while rounding 45.9 up to 46 would give 11.5.
    double windVariation(int frame) const override { return frame * 0.25; }
};

}  // namespace

TEST(ViewClock, ReadsTheDrawnScenesOwnSettings) {
    started_program::start();
    const HudClockReader* clock = hudClockReader();
    ASSERT_NE(clock, nullptr) << "the started program installs the views' clock";
    SceneX scene;
    auto* globals = dynamic_cast<AnimGlobals*>(scene.animGlobals());
    ASSERT_NE(globals, nullptr);
    globals->setFrameEnd(90);
    globals->setCurrFrame(45.9);  // truncated toward zero, 30 frames per second
    HudClockReading reading;
    ASSERT_TRUE(clock->read(scene, reading));
    EXPECT_EQ(reading.frame, 45.9);
    EXPECT_EQ(reading.endFrame, 90);
    char expected[32];
    globals->formatTimecode(45, expected, sizeof expected, true);
    EXPECT_EQ(reading.timecode, expected);
    // 45 frames are one second and 15 frames. The literal would also catch a change in
    // formatTimecode that moved both sides of the comparison above.
    EXPECT_EQ(reading.timecode, "0:00:01:15");

    // The wind line's gust is the flags' at the truncated frame; none without a simulation.
    ObjectSimulation* kept = objectSimulation();
    QuarterGust quarter;
    // The global now points at a local object, so it has to be replaced before this test returns.
    setObjectSimulation(&quarter);
    ASSERT_TRUE(clock->read(scene, reading));
    EXPECT_EQ(reading.windVariation, 11.25);
    setObjectSimulation(nullptr);
    ASSERT_TRUE(clock->read(scene, reading));
    EXPECT_EQ(reading.windVariation, 0.0);
    setObjectSimulation(kept);
}

using ViewClockGL = GLTest;

TEST_F(ViewClockGL, StartedProgramsViewShowsTimeLinesOnlyWithWind) {
    started_program::start();
    software_test_support::Studio studio;
    MultiPassRenderer renderer;
    RenderView view;
    // darkInFrameLine has this size written into it; change both together.
    view.viewWidth = view.viewHeight = 64;
    view.outputWidth = view.outputHeight = 64;
    view.cameraName = "cam";
    view.antiAliasLevel = 1;
    view.showViewName = 1;
    const HudClockReader* const read = hudClockReader();
    ASSERT_NE(read, nullptr) << "the started program installs the views' clock";
    HudClockReading reading;
    ASSERT_TRUE(read->read(studio.scene, reading));
    EXPECT_EQ(reading.endFrame, 300);
    GLFrame frame;
    view.showWind = 1;
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    EXPECT_GT(darkInFrameLine(frame), 20);
    // The same frame again gives the same lines.
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    EXPECT_GT(darkInFrameLine(frame), 20);
    view.showWind = 0;
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    // The view name is still switched on here, so the count of zero also shows that the name puts
    // no dark pixel in these rows.
    EXPECT_EQ(darkInFrameLine(frame), 0);
}
