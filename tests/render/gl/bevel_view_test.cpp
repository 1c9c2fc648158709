#include "render/gl/bevel_view.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "geometry/shape2_db.h"
#include "render/gl/gl_calls.h"
#include "render/gl/offscreen_target.h"
#include "render/gl/view_labels.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"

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
