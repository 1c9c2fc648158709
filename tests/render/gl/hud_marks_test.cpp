#include "render/gl/hud_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/gl/gl_calls.h"
#include "render/gl/multi_pass_renderer.h"
#include "render/gl/offscreen_target.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/render/software/software_test_support.h"
#include "tests/support/started_program.h"

TEST(HudMarks, SelectionLabelNamesTheFirstOrCountsTopLevelOnes) {
    struct Case {
        std::vector<HudMember> members;
        const char* label;
    };
    const Case cases[] = {
        {{{"a", false, false}, {"b", false, false}}, ""},
        {{{"a", false, false}, {"b", true, false}}, "b"},
        {{{"a", true, false}, {"b", true, false}}, "multiple selected (2)"},
        // A selected object and its selected child: one top-level selection.
        {{{"group", true, false}, {"child", true, true}}, "group"},
        {{{"a", true, false}, {"b", true, false}, {"c", true, true}}, "multiple selected (3)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hudSelectionLabel(c.members), c.label);
}

TEST(HudMarks, LabelRulesAndTextsInOrder) {
    RenderView view;
    EXPECT_EQ(hudLabel(view, true, "sel"), "");
    view.showSelectionLabel = 1;
    EXPECT_EQ(hudLabel(view, true, "sel"), "sel");
    view.viewName = "Front";
    view.showViewName = 1;
    EXPECT_EQ(hudLabel(view, true, "sel"), "Front");
    view.showPlaybackLabel = 1;
    EXPECT_EQ(hudLabel(view, false, "sel"), "Front");
    EXPECT_EQ(hudLabel(view, true, "sel"), "Animation Playing...");
    view.labelText = "Mine";
    EXPECT_EQ(hudLabel(view, true, "sel"), "Mine");
    EXPECT_EQ(hudFrameLine(12, 90), "Frame: 12 of 90");
    EXPECT_EQ(hudWindLine(1.005 + 2.0), "Wind Speed: 3.00");
    EXPECT_EQ(hudWindLine(-0.5), "Wind Speed: -0.50");
}

TEST(HudMarks, TimeLinesOnlyWithTheWindOutsideFinalRenders) {
    HudClockReading reading;
    reading.frame = 41.9;
    reading.timecode = "00:00:01:11";
    reading.endFrame = 300;
    reading.windVariation = 0.25;
    struct Case {
        bool wind, finalRender;
        const char* time;
        const char* frame;
        const char* speed;
    };
    const Case cases[] = {
        {true, false, "Time: 00:00:01:11", "Frame: 41 of 300", "Wind Speed: 3.25"},
        {false, false, "", "", ""},
        {true, true, "", "", ""},
    };
    for (const Case& c : cases) {
        RenderView view;
        view.showWind = c.wind ? 1 : 0;
        view.isFinalRender = c.finalRender ? 1 : 0;
        view.windSpeed = 3.0;
        HudTexts texts;
        hudTimeLines(view, reading, texts);
        EXPECT_EQ(texts.time, c.time);
        EXPECT_EQ(texts.frame, c.frame);
        EXPECT_EQ(texts.wind, c.speed);
    }
}

TEST_F(GLTest, SceneDrawingShowsTheClocksTimeLines) {
    // A reader standing in for the track manager; the frame line lands 35 pixels above the
    // bottom of the view, where the picture is otherwise the plain background.
    started_program::start();
    // A clock at frame 7 of 9.
    class FixedClock : public HudClockReader {
      public:
        bool read(Scene&, HudClockReading& out) const override {
            out.frame = 7.0;
            out.timecode = "7";
            out.endFrame = 9;
            return true;
        }
    };
    const FixedClock fixed;
    const HudClockReader* installed = hudClockReader();
    setHudClockReader(&fixed);
    software_test_support::Studio studio;
    MultiPassRenderer renderer;
    RenderView view;
    view.viewWidth = view.viewHeight = 64;
    view.outputWidth = view.outputHeight = 64;
    view.cameraName = "cam";
    view.antiAliasLevel = 1;
    view.showWind = 1;
    view.showViewName = 1;
    GLFrame frame;
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    // The same renderer again gives the same bytes: the composite's texture mode left in the
    // context once turned the next picture's labels white.
    GLFrame again;
    ASSERT_EQ(renderer.renderToImage(again, studio.scene, view), 0);
    EXPECT_EQ(again.rgba, frame.rgba);
    setHudClockReader(nullptr);
    int dark = 0;
    for (int y = 64 - 35; y < 64 - 27; ++y) {
        for (int x = 0; x < 64; ++x)
            dark += frame.rgba[(static_cast<size_t>(y) * 64 + x) * 4] < 0.5f ? 1 : 0;
    }
    EXPECT_GT(dark, 20);
    GLFrame plain;
    ASSERT_EQ(renderer.renderToImage(plain, studio.scene, view), 0);
    int plainDark = 0;
    for (int y = 64 - 35; y < 64 - 27; ++y) {
        for (int x = 0; x < 64; ++x)
            plainDark += plain.rgba[(static_cast<size_t>(y) * 64 + x) * 4] < 0.5f ? 1 : 0;
    }
    EXPECT_EQ(plainDark, 0);
    setHudClockReader(installed);
}

TEST(HudMarks, LayoutInsideTheLetterbox) {
    RenderView view;
    view.letterboxX = 10;
    view.letterboxY = 20;
    EXPECT_TRUE(hudLayout(view, 300, HudTexts{}).empty());
    view.overlayText = "over";
    const HudTexts texts{"label", "Time: 0:00", "Frame: 1 of 2", "Wind Speed: 0.00"};
    const std::vector<HudLine> lines = hudLayout(view, 300, texts);
    ASSERT_EQ(lines.size(), 5u);
    const double ys[5] = {25, 300 - 20 - 50, 300 - 20 - 35, 300 - 20 - 20, 50};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_DOUBLE_EQ(lines[i].x, 15.0) << i;
        EXPECT_DOUBLE_EQ(lines[i].y, ys[i]) << lines[i].text;
    }
}

TEST(HudMarks, PivotMarkerSizeFollowsTheSmallestExtent) {
    struct Case {
        Box3 box;
        bool large;
        double scale;
        double half;
    };
    const Case cases[] = {
        {{0, 1, 0, 1, 0, 1}, false, 1.0, 0.25},     // a quarter of 1 under 2
        {{0, 1, 0, 1, 0, 1}, false, 2.0, 0.5},      // times the scale
        {{0, 100, 0, 100, 0, 100}, true, 1.0, 10},  // large
        {{0, 100, 0, 100, 0, 100}, false, 1.0, 2},
        {{0, 100, 0, 100, 0, 0}, true, 1.0, 0.1},  // flat
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(pivotMarkerHalfSize(c.box, c.large, c.scale), c.half);
}

TEST(HudMarks, WindFrameAndIndicatorSpan) {
    const Vector3 directions[] = {{1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0.6, 0, 0.8}, {0, 0.6, -0.8}};
    for (const Vector3& d : directions) {
        const Matrix4 m = frameAlongDirection(d);
        const Vector3 z = Matrix4::transformPoint(m, Vector3{0, 0, 1});
        EXPECT_NEAR(z.x, d.x, 1e-12);
        EXPECT_NEAR(z.y, d.y, 1e-12);
        EXPECT_NEAR(z.z, d.z, 1e-12);
        // Rows of unit length and at right angles.
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                double dot = 0.0;
                for (int k = 0; k < 3; ++k)
                    dot += m(a, k) * m(b, k);
                EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-9) << a << b;
            }
        }
    }
    const std::vector<Vector3> lines = windIndicatorLines();
    ASSERT_EQ(lines.size(), 208u);
    EXPECT_DOUBLE_EQ(lines.front().z, -50.0);
    EXPECT_DOUBLE_EQ(lines[199].z, 50.0);
    EXPECT_NEAR(lines[199].y, 0.0, 1e-12);  // 1080 degrees: the wave ends on the axis
    EXPECT_DOUBLE_EQ(lines[207].y, -5.0);
}

TEST_F(GLTest, HudTextTakesTheContrastColour) {
    OffscreenTarget target;
    ASSERT_TRUE(target.create(64, 64, 8, true, 0));
    struct Case {
        float grey;
        unsigned char text;
    };
    const Case cases[] = {{0.9f, 38}, {0.1f, 255}};  // 0.15 on light, white on dark
    for (const Case& c : cases) {
        RenderView view;
        for (int i = 0; i < 3; ++i)
            view.backgroundColor[i] = c.grey;
        HudTexts texts;
        texts.label = "|";
        target.begin(true);
        drawHud(view, texts);
        target.end();
        std::vector<unsigned char> bytes(64 * 64 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // '|' fills texels 5-6 of its cell; the cell starts 5 pixels right and down of the corner.
        const size_t at = (static_cast<size_t>(64 - 5 - 8) * 64 + 10) * 4;
        EXPECT_EQ(bytes[at], c.text) << c.grey;
        EXPECT_EQ(bytes[at + 3], 255) << c.grey;
    }
}

TEST_F(GLTest, SceneDrawingPutsTheViewLabelInTheTopLeftCorner) {
    software_test_support::Studio studio;
    MultiPassRenderer renderer;
    RenderView view;
    view.viewWidth = 64;
    view.viewHeight = 64;
    view.outputWidth = 64;
    view.outputHeight = 64;
    view.cameraName = "cam";
    view.antiAliasLevel = 1;
    view.labelText = "|";
    GLFrame frame;
    ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
    // Rows from the top in the frame; the light background gives a dark label.
    const size_t at = (static_cast<size_t>(5 + 8) * 64 + 10) * 4;
    const size_t beside = (static_cast<size_t>(5 + 8) * 64 + 20) * 4;
    EXPECT_NEAR(frame.rgba[at], 0.15f, 2.0f / 255.0f);
    EXPECT_NEAR(frame.rgba[beside], 0.9f, 2.0f / 255.0f);
}

TEST_F(GLTest, SelectedObjectsGetBoxesInViewsShowingHelpers) {
    software_test_support::Studio studio;
    PackedObjDB mesh = software_test_support::makeGrid(-20.0, -20.0, 20.0, 20.0, 0.0, 1, 1);
    ObjectP* first = studio.addObject("a", mesh, nullptr);
    studio.scene.select(first, false);
    MultiPassRenderer renderer;
    for (const uint8_t helpers : {uint8_t{0}, uint8_t{1}}) {
        RenderView view;
        view.viewWidth = 100;
        view.viewHeight = 100;
        view.outputWidth = 100;
        view.outputHeight = 100;
        view.cameraName = "cam";
        view.antiAliasLevel = 1;
        view.showHelpers = helpers;
        GLFrame frame;
        ASSERT_EQ(renderer.renderToImage(frame, studio.scene, view), 0);
        // The box's left edge at x = -20 of a 100-unit view: pixel column 30 (row 40, off the
        // floor seen edge-on along row 50).
        const float* primary = view.drawingColor(DrawingColor::primarySelection);
        bool found = false;
        for (int x = 28; x <= 31 && !found; ++x) {
            const size_t at = (static_cast<size_t>(40) * 100 + static_cast<size_t>(x)) * 4;
            found = std::fabs(frame.rgba[at] - primary[0]) < 0.02f &&
                    std::fabs(frame.rgba[at + 1] - primary[1]) < 0.02f;
        }
        EXPECT_EQ(found, helpers != 0);
    }
}
