#include "render/gl/bevel_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "geometry/shape2_db.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "objects/profile_property.h"
#include "render/gl/gl_calls.h"
#include "render/gl/offscreen_target.h"
#include "render/gl/view_labels.h"
#include "scene/camera_x.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/support/bevel_view_scene.h"
#include "tests/support/started_program.h"

TEST(BevelView, FlagsPlaceXNaturalMirroredOrShifted) {
    struct Case {
        int flags;
        double x;
        double placed;
    };
    const Case cases[] = {
        {5, 4.0, -37.0},   // perimeter: mirrored about the face
        {6, 4.0, 4.0},     // hole: natural
        {10, 4.0, 4.0},    // hole, stippled
        {24, 4.0, -29.0},  // lathe: shifted
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(bevelViewX(c.x, c.flags), c.placed) << c.flags;
}

TEST(BevelView, ArrowGlyphsFromTipDirectionAndScale) {
    // Pointing up from (1, 2) at two units per pixel, natural position.
    const SplitArrow filled = splitArrow({1, 2}, {0, 1}, 2.0, 1, kBevelNatural);
    EXPECT_TRUE(filled.filled);
    EXPECT_FLOAT_EQ(filled.rgb[1], 0.2f);
    // Outline: tip, barb at 14 s along and 4.5 s to the left (m = (-d.y, d.x)), notch at 10 s.
    EXPECT_DOUBLE_EQ(filled.outline[1].x, 1 - 9.0);
    EXPECT_DOUBLE_EQ(filled.outline[1].y, 2 + 28.0);
    EXPECT_DOUBLE_EQ(filled.outline[3].y, 2 + 20.0);
    EXPECT_DOUBLE_EQ(filled.outline[5].x, 1 + 9.0);
    EXPECT_DOUBLE_EQ(filled.outline[0].z, 0.3);
    EXPECT_DOUBLE_EQ(filled.fill[0].z, 0.2);

    const SplitArrow onAnchor = splitArrow({1, 2}, {0, 1}, 2.0, 0, 5);
    EXPECT_FALSE(onAnchor.filled);
    EXPECT_DOUBLE_EQ(onAnchor.outline[0].x, -34.0);  // mirrored
    const SplitArrow dragged = splitArrow({1, 2}, {0, 1}, 2.0, 2, 5);
    EXPECT_TRUE(dragged.filled);
    EXPECT_FLOAT_EQ(dragged.rgb[0], 0.953125f);

    const std::vector<Vector3> start = startArrowLines({0, 0}, {1, 0}, 1.0, kBevelNatural);
    ASSERT_EQ(start.size(), 10u);
    EXPECT_DOUBLE_EQ(start[1].x, 10.0);  // the notch ends the shaft
    EXPECT_DOUBLE_EQ(start[5].x, 18.0);  // the point of the head
    EXPECT_DOUBLE_EQ(start[3].y, 4.5);
}

TEST(BevelView, BadgesForIndicesZeroToFiveAndOneForTheRest) {
    std::set<std::vector<uint8_t>> distinct;
    for (int i = 0; i < 6; ++i) {
        const std::vector<uint8_t> badge = materialBadgePixels(i);
        ASSERT_EQ(badge.size(), 13u * 13u * 3u);
        distinct.insert(badge);
    }
    EXPECT_EQ(distinct.size(), 6u);
    EXPECT_EQ(materialBadgePixels(6), materialBadgePixels(-1));
    EXPECT_EQ(materialBadgePixels(6), materialBadgePixels(1000));
    EXPECT_EQ(distinct.count(materialBadgePixels(6)), 0u);
}

TEST(BevelView, LabelsShrinkInANarrowView) {
    int table[256] = {};
    for (int& w : table)
        w = 10;
    setGlyphWidths(table);
    RenderView view;
    view.worldPerPixel = 0.1;  // 330 pixels of face: full size
    std::vector<BevelLabel> labels = bevelViewLabels(view, false, 0, 100);
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0].text, "HOLES");
    EXPECT_TRUE(labels[0].vertical);
    EXPECT_DOUBLE_EQ(labels[0].x, -17.6);
    EXPECT_NEAR(labels[1].y, 50 + 7 * 0.4 * 16 - 16, 1e-12);
    // "FRONT": 5 x 10 + 4 x 2 = 58 pixels, 5.8 units, centred on the face.
    EXPECT_DOUBLE_EQ(labels[2].x, -17 - 2.9);
    EXPECT_DOUBLE_EQ(labels[3].y, 100 - 17.6);
    view.worldPerPixel = 1.1;  // 30 pixels of face: k = 0.4
    labels = bevelViewLabels(view, false, 0, 100);
    EXPECT_NEAR(labels[0].x, -17.6 * 0.4, 1e-12);
    const std::vector<BevelLabel> lathe = bevelViewLabels(view, true, -25, 125);
    ASSERT_EQ(lathe.size(), 2u);
    EXPECT_EQ(lathe[0].text, "FRONT");
    EXPECT_DOUBLE_EQ(lathe[0].y, 125 - 17.6 / 1.1);
    EXPECT_DOUBLE_EQ(lathe[1].y, -25 - 1.6 / 1.1);
    setGlyphWidths({});
}

TEST_F(GLTest, PerimeterBevelIsDrawnMirroredInTheWireColour) {
    Shape2DB bevel;
    const Vector2 points[2] = {{10.5, 20.5}, {10.5, 60.5}};  // a vertical open bevel at x 10.5
    const Vector2 normals[2] = {};
    const double u[2] = {};
    bevel.addFlattenedContour(Geo2Interface::kOpen, 1, 2, points, normals, u);
    OffscreenTarget target;
    ASSERT_TRUE(target.create(64, 64, 8, true, 0));
    RenderView view;
    target.begin(true);
    glTranslated(60.0, 0.0, 0.0);  // mirrored x = -43.5 lands on pixel 16
    drawBevelOutline(bevel, 5, view);
    target.end();
    std::vector<unsigned char> bytes(64 * 64 * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const float* wire = view.drawingColor(DrawingColor::wire);
    const size_t at = (40u * 64u + 16u) * 4u;
    EXPECT_NEAR(bytes[at], wire[0] * 255.0f, 1.5f);
    EXPECT_NEAR(bytes[at + 2], wire[2] * 255.0f, 1.5f);
    EXPECT_EQ(bytes[(40u * 64u + 10u) * 4u + 3u], 0);  // nothing at the unmirrored place
}

TEST(BevelEditState, ArrowModeOfTheDraggedSplit) {
    BevelEditState state;
    state.anchorFractions[0] = {{0.0, 0.25, 0.5}, {0.0, 0.4}};
    state.anchorFractions[1] = {{0.0, 0.3}};
    struct Case {
        int shape;
        double fraction;
        int side;
        int mode;
    };
    const Case cases[] = {
        {-1, 0.25, 0, 2},  // no shape selected
        {0, 0.0, 0, 2},    // the fraction not above 0
        {0, 0.25, 0, 0},   // on an anchor: outline only
        {0, 0.3, 0, 1},    // between anchors: filled
        {1, 0.4, 0, 0},    // the selected shape's own anchors
        {0, 0.3, 1, 0},    // the hole side's anchors
        {5, 0.3, 0, 1},    // a shape without anchor list
    };
    for (const Case& c : cases) {
        state.selectedShape = c.shape;
        state.dragFraction = c.fraction;
        EXPECT_EQ(draggedSplitArrowMode(state, c.side), c.mode)
            << c.shape << " " << c.fraction << " " << c.side;
    }
}

TEST(BevelEditState, CarriedBadgeAndEditedSide) {
    BevelEditState state;
    state.pointer = Vector2{10.0, 20.0};
    const Vector2 right = carriedBadgePosition(state, 0, 2.0, false);
    EXPECT_DOUBLE_EQ(right.x, 23.0);
    EXPECT_DOUBLE_EQ(right.y, 7.0);
    const Vector2 left = carriedBadgePosition(state, 1, 2.0, true);  // no target: lifted
    EXPECT_DOUBLE_EQ(left.x, -3.0);
    EXPECT_DOUBLE_EQ(left.y, 23.0);
    state.dropTarget = 3;
    EXPECT_DOUBLE_EQ(carriedBadgePosition(state, 1, 2.0, true).y, 7.0);

    state.editedSide = 0;
    EXPECT_TRUE(bevelSideEdited(state, 0, kBevelPerimeter | kBevelNatural));
    EXPECT_FALSE(bevelSideEdited(state, 1, kBevelNatural));
    state.editedSide = 1;
    EXPECT_TRUE(bevelSideEdited(state, 1, kBevelNatural));
    EXPECT_FALSE(bevelSideEdited(state, 1, kBevelPerimeter));
    state.editedSide = 2;
    EXPECT_FALSE(bevelSideEdited(state, 0, kBevelPerimeter));
}

namespace {

// The shared bevel scene, drawn into a 128 x 128 target.
struct BevelScene : bevel_view_scene::BevelViewScene {
    // The picture on a clear mid-grey view; a camera of none keeps the target's old picture.
    std::vector<unsigned char> draw(bool withCamera) {
        OffscreenTarget target;
        EXPECT_TRUE(target.create(128, 128, 8, true, 0));
        target.begin(false);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        target.end();
        RenderView view;
        view.outputWidth = view.outputHeight = 128;
        for (float& c : view.clearColor)
            c = 0.5f;
        EXPECT_EQ(drawBevelViewInTarget(target, scene, view, withCamera ? camera : nullptr, object,
                                        state),
                  0);
        std::vector<unsigned char> rgba(128 * 128 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return rgba;
    }
};

const unsigned char* pixel(const std::vector<unsigned char>& rgba, int x, int y) {
    return &rgba[static_cast<size_t>((y * 128 + x) * 4)];
}

// Whether any pixel of the picture has the colour.
bool shows(const std::vector<unsigned char>& rgba, int r, int g, int b) {
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (std::abs(rgba[i] - r) <= 2 && std::abs(rgba[i + 1] - g) <= 2 &&
            std::abs(rgba[i + 2] - b) <= 2)
            return true;
    return false;
}

// Whether a pixel of the column band x0..x1 on row y differs from the clear grey.
bool inked(const std::vector<unsigned char>& rgba, int x0, int x1, int y) {
    for (int x = x0; x <= x1; ++x)
        if (pixel(rgba, x, y)[0] != 128 || pixel(rgba, x, y)[1] != 128) return true;
    return false;
}

}  // namespace

TEST_F(GLTest, BevelViewMirrorsThePerimeterLeftOfTheFaceAndTheHoleRight) {
    BevelScene s;
    const std::vector<unsigned char> picture = s.draw(true);
    // The bevel's tip (10, 50): mirrored to x -43 (pixel 42), natural at x 10 (pixel 85); row 64.
    EXPECT_TRUE(inked(picture, 41, 44, 64));
    EXPECT_TRUE(inked(picture, 84, 87, 64));
    EXPECT_FALSE(inked(picture, 60, 68, 64));  // the face between them is empty
    // Black face lines at y -25 and 125 (on the edges of rows 3 and 4, 123 and 124) between
    // x -2 and -31.
    for (int row : {3, 123}) {
        const unsigned char* p = pixel(picture, 64, row);
        const unsigned char* q = pixel(picture, 64, row + 1);
        EXPECT_EQ(std::min(p[0] + p[1] + p[2], q[0] + q[1] + q[2]), 0) << row;
    }
    EXPECT_DOUBLE_EQ(s.state.yMin, -25.0);
    EXPECT_DOUBLE_EQ(s.state.yMax, 125.0);
}

TEST_F(GLTest, BevelViewWithoutCameraLeavesThePictureAlone) {
    BevelScene s;
    const std::vector<unsigned char> picture = s.draw(false);
    for (int xy : {0, 64, 127}) {
        const unsigned char* p = pixel(picture, xy, xy);
        EXPECT_EQ(p[1], 255);
        EXPECT_EQ(p[0], 0);
    }
}

TEST_F(GLTest, BevelViewShowsSplitsAnchorsAndBadgesAsTheEditorAsks) {
    // Colours: split arrows (255, 51, 0), anchor marks (0, 77, 255).
    struct Case {
        int displayFlags;
        bool trackProperties;
        bool arrows;
        bool anchors;
    };
    const Case cases[] = {
        {0, false, false, false},
        {1, false, false, true},
        {2, false, true, false},
        {3, true, true, true},
    };
    for (const Case& c : cases) {
        BevelScene s;
        s.style->setTrackProperties(c.trackProperties);
        s.state.displayFlags = c.displayFlags;
        const std::vector<unsigned char> picture = s.draw(true);
        EXPECT_EQ(shows(picture, 255, 51, 0), c.arrows) << c.displayFlags;
        EXPECT_EQ(shows(picture, 0, 77, 255), c.anchors) << c.displayFlags;
    }
}

TEST_F(GLTest, SectionBadgesSitOutsideTheirSections) {
    // With splits shown, the perimeter's two sections carry the badges "1" (lower) and "3"
    // (upper) beside the mirrored bevel; the hole's the same beside the natural one.
    BevelScene s;
    s.state.displayFlags = 2;
    const std::vector<unsigned char> picture = s.draw(true);
    const std::vector<uint8_t> one = materialBadgePixels(0);
    const std::vector<uint8_t> three = materialBadgePixels(2);
    // Finds the badge image anywhere in the picture.
    const auto found = [&](const std::vector<uint8_t>& badge, int x0, int x1) {
        for (int y = 0; y + kBadgeSize <= 128; ++y) {
            for (int x = x0; x + kBadgeSize <= x1; ++x) {
                bool same = true;
                for (int r = 0; r < kBadgeSize && same; ++r)
                    for (int k = 0; k < kBadgeSize && same; ++k)
                        for (int ch = 0; ch < 3 && same; ++ch)
                            same = pixel(picture, x + k, y + r)[ch] ==
                                   badge[static_cast<size_t>((r * kBadgeSize + k) * 3 + ch)];
                if (same) return y;
            }
        }
        return -1;
    };
    // Left of the face (perimeter) and right of it (holes): the lower section's badge below the
    // upper one's.
    for (const auto& band : {std::pair{0, 64}, std::pair{64, 128}}) {
        const int lower = found(one, band.first, band.second);
        const int upper = found(three, band.first, band.second);
        EXPECT_GE(lower, 0) << band.first;
        EXPECT_GT(upper, lower) << band.first;
    }
}

TEST(BevelView, LatheRangeComesFromTheBevelEnds) {
    struct Case {
        std::vector<Vector2> points;
        bool lathe;
        double yMin;
        double yMax;
    };
    const Case cases[] = {
        {{{0, 10.7}, {8, 50}, {0, 90.2}}, true, -15.0, 115.0},
        {{{0, 90.2}, {8, 50}, {0, 10.7}}, true, -15.0, 115.0},  // ends in either order
        {{{0, 10.7}, {8, 50}, {0, 90.2}}, false, -25.0, 125.0},
    };
    for (const Case& c : cases) {
        started_program::start();
        SceneX scene;
        auto* bevel = new ProfileI(&scene, "lathe");
        bevel->profilePort()->setOutline(curve_builders::outlineOf(
            {curve_builders::shapeOf({curve_builders::linear(c.points)})}));
        ObjectXStyle style(&scene, "turned", ObjectXStyle::kAllParts);
        style.setPerimProfile("lathe");
        double yMin = 0.0;
        double yMax = 0.0;
        bevelViewRange(&style, c.lathe, yMin, yMax);
        EXPECT_DOUBLE_EQ(yMin, c.yMin);
        EXPECT_DOUBLE_EQ(yMax, c.yMax);
    }
}

TEST_F(GLTest, BevelViewDragFeedback) {
    {
        // A split dragged with no shape selected: the pale arrow under the pointer.
        BevelScene s;
        s.state.displayFlags = 2 | 4;
        s.state.editedSide = 0;
        s.state.pointer = {-60.0, 50.0};
        s.state.dragDirection = {1.0, 0.0};
        EXPECT_TRUE(shows(s.draw(true), 243, 175, 175));
    }
    {
        // A material carried onto the front face of a selected shape: the face's line lights up
        // at y min, the carried badge follows the pointer.
        BevelScene s;
        s.state.displayFlags = 2 | 8;
        s.state.editedSide = 0;
        s.state.selectedShape = 0;
        s.state.dropTarget = 1;
        s.state.draggedMaterial = 4;
        s.state.pointer = {-16.5, 20.0};
        const std::vector<unsigned char> picture = s.draw(true);
        const unsigned char* p = pixel(picture, 60, 3);
        const unsigned char* q = pixel(picture, 60, 4);
        EXPECT_TRUE((p[0] == 255 && p[1] == 51) || (q[0] == 255 && q[1] == 51));
    }
}
