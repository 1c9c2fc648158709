/*
 * Checks the overlays drawn over a rendered frame, mostly as plain data without a GL context. The
 * first three tests compare colours and line lists computed from a background or a RenderView, so
 * they depend on the order in which the lines are returned. The last renders a real frame on the
 * GL fixture and reads pixels back to see that the bars reach the image.
 */
#include "render/gl/frame_overlays.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/gl/multi_pass_renderer.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/render/software/software_test_support.h"

TEST(FrameOverlays, ColourRulesFollowTheBackgroundsLuminance) {
    struct Case {
        float background[4];
        float edge[4];
        float bar[4];
    };
    // The last two backgrounds differ by 0.01 in red alone and fall on either side of the switch
    // from grey to black, which pins the threshold closely.
    const Case cases[] = {
        {{0.9f, 0.9f, 0.9f, 1.0f}, {0, 0, 0, 1}, {0, 0, 0, 0.3f}},
        {{0.0f, 0.0f, 0.0f, 1.0f}, {0.39f, 0.39f, 0.39f, 1}, {0.78f, 0.78f, 0.78f, 0.3f}},
        {{0.34f, 0.0f, 0.0f, 1.0f}, {0.39f, 0.39f, 0.39f, 1}, {0.78f, 0.78f, 0.78f, 0.3f}},
        {{0.35f, 0.0f, 0.0f, 1.0f}, {0, 0, 0, 1}, {0, 0, 0, 0.3f}},  // L = 0.1307
    };
    for (const Case& c : cases) {
        float edge[4];
        float bar[4];
        frameEdgeColor(c.background, edge);
        letterboxBarColor(c.background, bar);
        for (int i = 0; i < 4; ++i) {
            // Red differs in all four cases, so printing it is enough to tell which one failed.
            EXPECT_FLOAT_EQ(edge[i], c.edge[i]) << c.background[0];
            EXPECT_FLOAT_EQ(bar[i], c.bar[i]) << c.background[0];
        }
    }
}

TEST(FrameOverlays, DefaultFloorHasSixtyLinesEachWayOnEachSide) {
    RenderView view;
    const std::vector<OverlayLine> lines = floorGridLines(view);
    // 60 steps of four lines fill indices 0 to 239, so the last step starts at 59 * 4 = 236 and
    // the axes at 240.
    ASSERT_EQ(lines.size(), 60u * 4u + 2u);
    // The last grid line lies at the half size; the axes come last, twice as wide.
    EXPECT_FLOAT_EQ(lines[59 * 4].a[2], 1200.0f);
    EXPECT_FLOAT_EQ(lines[240].width, 2.0f);
    EXPECT_FLOAT_EQ(lines[240].rgba[0], 0.5f);
    EXPECT_FLOAT_EQ(lines[0].rgba[0], 0.8f);
    view.floorSpacing = 0.0;  // no endless loop: the axes only
    EXPECT_EQ(floorGridLines(view).size(), 2u);
}

TEST(FrameOverlays, GuidesLieInsideTheImageAreaOfAWideOutput) {
    RenderView view;
    view.viewWidth = 640;
    view.viewHeight = 480;
    view.outputWidth = 1920;
    view.outputHeight = 1080;
    view.letterboxY = 60;  // (480 - 360) / 2
    const ImageArea area = imageArea(view);
    EXPECT_DOUBLE_EQ(area.width, 640.0);
    EXPECT_DOUBLE_EQ(area.height, 360.0);
    EXPECT_DOUBLE_EQ(area.y, 60.0);
    EXPECT_TRUE(frameGuideLines(view).empty());

    view.renderTitleSafe = 1;
    std::vector<OverlayLine> lines = frameGuideLines(view);
    ASSERT_EQ(lines.size(), 4u + 2u);  // the rectangle and the centre cross
    // The rectangle is inset by a tenth of the image area, 64 and 36, and its y counts from the
    // area's edge at 60, not from the view's.
    EXPECT_FLOAT_EQ(lines[0].a[0], 64.0f);
    EXPECT_FLOAT_EQ(lines[0].a[1], 60.0f + 36.0f);
    EXPECT_FLOAT_EQ(lines[4].a[0], 320.0f - 640.0f / 12.0f);
    EXPECT_FLOAT_EQ(lines[4].rgba[3], 0.1f);

    view.renderTitleSafe = 0;
    view.render12FieldGrid = 1;
    lines = frameGuideLines(view);
    // Eleven inner divisions in two directions. Division k starts at index (k - 1) * 2, so k = 3
    // is at 4 and k = 6 at 10.
    ASSERT_EQ(lines.size(), 22u);              // no cross with the grid alone
    EXPECT_FLOAT_EQ(lines[4].rgba[0], 0.6f);   // k = 3
    EXPECT_FLOAT_EQ(lines[10].rgba[0], 0.5f);  // k = 6
    EXPECT_FLOAT_EQ(lines[0].rgba[3], 0.1f);
}

TEST_F(GLTest, LetterboxBarsDarkenOutsideTheOutputFrame) {
    software_test_support::Studio studio;
    MultiPassRenderer renderer;
    RenderView view;
    view.viewWidth = 64;
    view.viewHeight = 32;
    view.outputWidth = 32;
    view.outputHeight = 32;  // a square output in a 2:1 view: bars of 16 pixels left and right
    view.cameraName = "cam";
    view.antiAliasLevel = 1;
    view.isFinalRender = 1;
    view.opaqueLetterbox = 1;
    GLFrame frame;
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    // The 64 is the row length in pixels and must match viewWidth.
    const auto at = [&](int x, int y, int c) {
        return frame.rgba[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4 +
                          static_cast<size_t>(c)];
    };
    EXPECT_FLOAT_EQ(at(4, 16, 0), 0.0f);  // opaque black bar
    EXPECT_FLOAT_EQ(at(4, 16, 3), 1.0f);
    EXPECT_FLOAT_EQ(at(60, 16, 0), 0.0f);
    EXPECT_NEAR(at(32, 16, 0), 0.9f, 1.0f / 255.0f);  // the cleared frame inside
}
