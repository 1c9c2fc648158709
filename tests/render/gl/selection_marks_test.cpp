/*
 * Checks the selection marks in two ways. The plain tests call the geometry functions on
 * hand-built views and compare the result with points worked out by hand, without the GL fixture.
 * The GLTest ones draw into an offscreen target, copy it back through readMarks and look at single
 * pixels picked to lie on one mark and clear of its neighbours. The last test builds a small scene
 * per case and asks which objects get a box and in what colour. Pixel lengths become units through
 * worldPerPixel, which ties the expected numbers together.
 */
#include "render/gl/selection_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objects/object_p.h"
#include "render/gl/gl_calls.h"
#include "render/gl/offscreen_target.h"
#include "scene/object.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/support/started_program.h"
#include "text/text_block.h"

namespace {

// A 2D view whose edited shape's box runs from (0, 0) to (100, 50) with two pixels per unit.
RenderView panelView() {
    RenderView view;
    view.is2DView = 1;
    view.worldPerPixel = 0.5;
    // Corners run counterclockwise from the bottom left, so index 2 is the top right one that
    // anchors the panel.
    const double corners[4][3] = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            view.editedShapeCorners[i][j] = corners[i][j];
    // Carries the anchor from (100, 50) to (110, 70). The shift differs in x and y, so swapped
    // axes or a matrix left out would show.
    view.editedShapeMatrix = Matrix4::translationMatrix(10.0, 20.0, 0.0);
    return view;
}

// The tolerance of 1e-9 only absorbs rounding; `what` names the point in the failure message.
void expectPoint(const Vector3& got, double x, double y, double z, const char* what) {
    EXPECT_NEAR(got.x, x, 1e-9) << what;
    EXPECT_NEAR(got.y, y, 1e-9) << what;
    EXPECT_NEAR(got.z, z, 1e-9) << what;
}

}  // namespace

TEST(SelectionMarks, PanelGeometryFromTheEditedShapesTopRightCorner) {
    RenderView view = panelView();
    // Anchor (110, 70) after the matrix; half a unit per pixel.
    expectPoint(panelPoint(10, 4, view), 115.0, 68.0, 0.06, "panelPoint");
    struct Case {
        int index;
        double fraction;
        bool caption;
        double x, y;
    };
    // x is 110 + (15 + 150 * fraction) * 0.5, and y is 70 less half the pixels down. Slider 3 has
    // its bar 22 + 2 * 34 = 90 pixels down, so y = 70 - 45 = 25, and its middle is at x = 110 + 90
    // * 0.5 = 155.
    const Case cases[] = {
        {1, 0.0, true, 117.5, 62.0},   // 15 px right, 16 px down
        {1, 0.0, false, 117.5, 59.0},  // the bar 6 px under its caption
        {1, 1.0, false, 192.5, 59.0},  // 150 px long
        {3, 0.5, false, 155.0, 25.0},  // rows 34 px apart
    };
    for (const Case& c : cases)
        expectPoint(sliderPoint(c.index, view, c.fraction, c.caption), c.x, c.y, 0.06, "slider");

    // sliderFraction undoes sliderPoint along x: (155 - 117.5) / 75 = 0.5. Positions past either
    // end of the bar clamp to 0 or 1.
    const struct {
        double x;
        double fraction;
    } fractions[] = {{100.0, 0.0}, {117.5, 0.0}, {155.0, 0.5}, {192.5, 1.0}, {500.0, 1.0}};
    for (const auto& f : fractions)
        EXPECT_DOUBLE_EQ(sliderFraction(view, Vector3{f.x, 0.0, 0.0}), f.fraction) << f.x;
}

TEST(SelectionMarks, PanelBodyGrowsARowPerShownSliderAndTheCheckBox) {
    RenderView view = panelView();
    EXPECT_FALSE(panelShown(view));
    // Offsets are in pixels, with positive y upwards: 20 and 8 become 10 units right and 4 units
    // up.
    view.panelOffsetX = 20;
    view.panelOffsetY = 8;
    struct Case {
        double values[4];
        bool checkBox;
        int rows;
    };
    // A negative value hides its slider while 0.0 still shows one, so the last case has four
    // slider rows plus one for the check box.
    const Case cases[] = {
        {{0.2, -1, -1, -1}, false, 1},
        {{0.2, 0.5, -1, 1.0}, false, 3},  // a hidden slider leaves no row
        {{-1, -1, -1, -1}, true, 1},
        {{0.0, 0.0, 0.0, 0.0}, true, 5},
    };
    for (const Case& c : cases) {
        // The view is reused, so each pass overwrites all four values. Slider slots start at 1,
        // hence k + 1.
        for (int k = 0; k < 4; ++k)
            view.sliderValues[k + 1] = c.values[k];
        view.showConvertToPaths = c.checkBox ? 1 : 0;
        ASSERT_TRUE(panelShown(view));
        const std::vector<PanelBox> boxes = panelBoxes(view);
        // Boxes come in the order title, highlight, body; the count must hold before they are
        // indexed.
        ASSERT_EQ(boxes.size(), 3u);
        // Title strip 10 px high above the anchor moved by the offset; the body below.
        expectPoint(boxes[0].from, 110 + 12.5, 70 + 11.0, 0.06, "title from");
        // Both title corners include the offset: across, 12.5 is 10 units plus 5 pixels; up, 11
        // and 6 are 4 units plus 14 and 4 pixels.
        expectPoint(boxes[0].to, 110 + 97.5, 70 + 6.0, 0.06, "title to");
        expectPoint(boxes[1].to, 110 + 97.5, 70 + 5.5, 0.06, "highlight to");
        // The 8 is the upward offset, which shortens the drop below the anchor. One row ends at 70
        // - (35 - 23) * 0.5 = 64, three rows at 29 and five at -6.
        EXPECT_NEAR(boxes[2].to.y, 70 - (35.0 * c.rows - 8 - 15) * 0.5, 1e-9) << c.rows;
    }
}

TEST(SelectionMarks, TransformFrameHandlesKnobAndPivotCross) {
    RenderView view;
    view.is2DView = 1;
    view.worldPerPixel = 1.0;
    // Bit 0 of the index picks x, bit 1 y and bit 2 z, so corners 0 to 3 are the face at z = 0 and
    // corner 3 is its upper right.
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3{(i & 1) ? 40.0 : 0.0, (i & 2) ? 20.0 : 0.0, (i & 4) ? 1.0 : 0.0};
    const TransformFrameMarks m = transformFrameMarks(view, corners, Vector3{20, 10, 0}, nullptr);
    expectPoint(m.corners[3], 40, 20, 0.05, "raised corner");
    // Upper and right corners move out a pixel.
    expectPoint(m.loop[0], 0, 0, 0.05, "loop 0");
    expectPoint(m.loop[1], 41, 0, 0.05, "loop 1");
    // The loop walks round the outline and so takes the corners in the order 0, 1, 3, 2; in index
    // order two sides would cross.
    expectPoint(m.loop[2], 41, 21, 0.05, "loop 3");
    expectPoint(m.loop[3], 0, 21, 0.05, "loop 2");
    // Four corners in loop order, then the middles of the bottom, right, top and left sides.
    // Handles are centred on the unshifted corners, not on the ones moved out a pixel for the
    // loop.
    const double centres[8][2] = {{0, 0},  {40, 0},  {40, 20}, {0, 20},
                                  {20, 0}, {40, 10}, {20, 20}, {0, 10}};
    for (int i = 0; i < 8; ++i) {
        // 7 pixels wide: -3 to +4 across, -4 to +3 up.
        EXPECT_DOUBLE_EQ(m.handles[i].x0, centres[i][0] - 3) << i;
        EXPECT_DOUBLE_EQ(m.handles[i].x1, centres[i][0] + 4) << i;
        EXPECT_DOUBLE_EQ(m.handles[i].y0, centres[i][1] - 4) << i;
        EXPECT_DOUBLE_EQ(m.handles[i].y1, centres[i][1] + 3) << i;
    }
    expectPoint(m.knobCentre, 20, 20, 0.05, "knob");
    EXPECT_DOUBLE_EQ(m.knobSize, 15.0);
    // Each arm is 13 pixels long and, like the handles, uneven about its centre: 20 - 6 = 14 and
    // 20 + 7 = 27 across, 10 - 7 = 3 and 10 + 6 = 16 up.
    expectPoint(m.crossH[0], 14, 10, 0.05, "cross left");
    expectPoint(m.crossH[1], 27, 10, 0.05, "cross right");
    expectPoint(m.crossV[0], 20, 3, 0.05, "cross bottom");
    expectPoint(m.crossV[1], 20, 16, 0.05, "cross top");

    // The angle is read back in degrees from the matrix passed in; the looser 1e-6 leaves room for
    // the trigonometry.
    const Matrix4 turn = Matrix4::fromEuler(0.0, 0.0, 30.0);
    EXPECT_NEAR(transformFrameMarks(view, corners, Vector3{}, &turn).angle, 30.0, 1e-6);
}

TEST(SelectionMarks, RotationKnobStrokesTurnWithTheFrame) {
    const Vector3 centre{10, 10, 0};
    // The bracket is three sides of a box open at the bottom, reaching the full size of 4 to
    // either side and half of it, 2, upwards.
    const std::vector<Vector3> bracket = rotationBracketPoints(centre, 4.0, 0.05, 0.0);
    ASSERT_EQ(bracket.size(), 4u);
    expectPoint(bracket[0], 6, 10, 0.05, "bracket 0");
    expectPoint(bracket[1], 6, 12, 0.05, "bracket 1");
    expectPoint(bracket[2], 14, 12, 0.05, "bracket 2");
    expectPoint(bracket[3], 14, 10, 0.05, "bracket 3");
    // Unturned, the half circle has its centre at (0, 2), on the bracket's top. A quarter turn
    // takes (x, y) to (-y, x), so the start (4, 2) becomes (-2, 4), which is (8, 14) once the
    // centre is added. Nine points put the top of the arc at index 4.
    const std::vector<Vector3> arc = rotationArcPoints(centre, 4.0, 0.05, 90.0);
    ASSERT_EQ(arc.size(), 9u);
    // Turned a quarter: the half circle around (-2, 0) from (-2, 4) to (-2, -4) through (-6, 0).
    expectPoint(arc[0], 8, 14, 0.05, "arc start");
    expectPoint(arc[4], 4, 10, 0.05, "arc middle");
    expectPoint(arc[8], 8, 6, 0.05, "arc end");
}

TEST(SelectionMarks, BoxEdgesJoinEachCornerToThreeOthers) {
    Vector3 corners[8];
    // Each corner's x holds its own index, so every end point in the result tells which corner it
    // came from.
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3{static_cast<double>(i), 0, 0};
    const std::vector<Vector3> lines = boxEdgeLines(corners);
    // Twelve edges with two ends each; spread over eight corners that makes three uses per corner.
    ASSERT_EQ(lines.size(), 24u);
    int uses[8] = {};
    for (const Vector3& v : lines)
        ++uses[static_cast<int>(v.x)];
    for (int u : uses)
        EXPECT_EQ(u, 3);
}

namespace {

struct MarkPixels {
    // RGBA, four bytes per pixel, with the bottom row first as glReadPixels delivers it.
    std::vector<unsigned char> bytes;
    int width = 0;
    // x and y must lie inside the target, and the pointer lasts only until `bytes` is resized or
    // destroyed.
    const unsigned char* at(int x, int y) const {
        return &bytes[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                       static_cast<size_t>(x)) *
                      4];
    }
};

MarkPixels readMarks(OffscreenTarget& target) {
    MarkPixels p;
    p.width = target.width();
    p.bytes.resize(static_cast<size_t>(target.width() * target.height()) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glReadPixels(0, 0, target.width(), target.height(), GL_RGBA, GL_UNSIGNED_BYTE, p.bytes.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return p;
}

}  // namespace

TEST_F(GLTest, TwoDFrameDrawsRedHandlesAndThePanelsSliders) {
    OffscreenTarget target;
    ASSERT_TRUE(target.create(256, 128, 8, true, 0));
    RenderView view;
    view.is2DView = 1;
    view.worldPerPixel = 1.0;
    const double corners[4][3] = {{10, 10, 0}, {60, 10, 0}, {60, 60, 0}, {10, 60, 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            view.editedShapeCorners[i][j] = corners[i][j];
    view.sliderValues[1] = 0.5;
    view.sliderLabels[1] = "Size";
    view.panelOffsetY = 40;  // the panel moved up by 40 pixels
    const double box[6] = {10, 60, 10, 60, 0, 0};
    target.begin(true);
    // The loop takes the current colour while the handles set their own red, so green tells the
    // two apart.
    glColor3f(0.0f, 1.0f, 0.0f);
    drawSelectionBox(view, box, Vector3{35, 35, 0}, nullptr, false);
    target.end();
    const MarkPixels p = readMarks(target);
    const unsigned char* handle = p.at(60, 35);  // right-edge handle
    EXPECT_EQ(handle[0], 255);
    EXPECT_EQ(handle[1], 0);
    // x = 30 falls between the corner handle, which ends at 14, and the bottom handle, which
    // starts at 32.
    const unsigned char* loop = p.at(30, 10);  // bottom edge of the frame, current colour
    EXPECT_EQ(loop[1], 255);
    // The slider bar 22 pixels under the shape's top, moved up by the offset.
    const Vector3 bar = sliderPoint(1, view, 0.8, false);
    // sliderPoint leaves the panel offset out, so its 40 pixels are added here. The bar is read at
    // x = 60 + 15 + 120 = 195, y = 38 + 40 = 78, well away from the knob at x = 150.
    const unsigned char* onBar = p.at(static_cast<int>(bar.x), static_cast<int>(bar.y) + 40);
    const float* barColor = view.drawingColor(DrawingColor::sliderBar);
    EXPECT_NEAR(onBar[0], barColor[0] * 255.0f, 2.0f);
    EXPECT_NEAR(onBar[1], barColor[1] * 255.0f, 2.0f);
    const Vector3 knob = sliderPoint(1, view, 0.5, false);
    const unsigned char* onKnob = p.at(static_cast<int>(knob.x), static_cast<int>(knob.y) + 40);
    EXPECT_NEAR(onKnob[0], view.drawingColor(DrawingColor::sliderKnob)[0] * 255.0f, 2.0f);
}

TEST_F(GLTest, BoxesHideDuringPlaybackUnlessMarkersAreShown) {
    OffscreenTarget target;
    ASSERT_TRUE(target.create(64, 64, 8, true, 0));
    const double box[6] = {10.5, 50.5, 10.5, 50.5, 0, 0};  // lines through pixel centres
    struct Case {
        bool playing;
        uint8_t markers;
        uint8_t boxes;
        bool drawn;
    };
    const Case cases[] = {
        {false, 0, 1, true}, {true, 0, 1, false}, {true, 1, 1, true}, {false, 0, 0, false}};
    for (const Case& c : cases) {
        RenderView view;
        view.showObjectMarkers = c.markers;
        view.showSelectionBoxes = c.boxes;
        target.begin(true);
        glColor3f(1.0f, 1.0f, 1.0f);
        drawSelectionBox(view, box, Vector3{30, 30, 0}, nullptr, c.playing);
        target.end();
        const MarkPixels p = readMarks(target);
        // (30, 10) is on the box's bottom edge. The cast prints the markers as a number, since a
        // uint8_t would be streamed as a character.
        EXPECT_EQ(p.at(30, 10)[0] == 255, c.drawn) << c.playing << int(c.markers);
    }
}

TEST(SelectionMarks, TextBlockNullsAndTheirCharactersFollowTheBlocksLink) {
    // A group holding the text-block null "T" of block "T Block", which holds one character
    // object that clicks select as its owner (object flag 8).
    struct Case {
        const char* what;
        int isLinked;
        bool selectGroup;
        bool selectNull;
        bool nullDrawn;
        bool nullAsBlock;
        bool charDrawn;
    };
    // Unlinked, the null stands for the whole block and its character gets no box. Linked, the
    // character is boxed, and the null only when it is itself selected.
    const Case cases[] = {
        {"group selected, unlinked", 0, true, false, true, true, false},
        {"group selected, linked", 2, true, false, false, false, true},
        {"null selected, unlinked", 0, false, true, true, true, false},
        {"null selected, linked", 2, false, true, true, false, true},
        {"nothing selected", 0, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        started_program::start();
        // A new scene per case keeps the previous selection and object names out of this one.
        SceneX scene;
        ObjectP* group = ObjectP::createNullObject(&scene, "G", 0);
        ObjectP* textNull = ObjectP::createNullObject(&scene, "T", 1);
        auto* block = new TextBlock(&scene, "T Block");
        // Equals the null's name, not the block's own "T Block"; this shared name is what ties the
        // two together here.
        block->setOfficialName("T");
        block->setIsLinked(c.isLinked);
        ObjectP* character = ObjectP::createNullObject(&scene, "T_a", 0);
        character->setFlag(ObjectFlags::selectionOwner, true);
        // Without the owner flag only the text-block rule can box the null under its group.
        textNull->setFlag(ObjectFlags::selectionOwner, false);
        // Parents are looked up by name, so the group and the null must exist by now.
        textNull->setParentByName("G");
        character->setParentByName("T");
        // Otherwise the cases that expect no box could pass merely because the null belongs to no
        // block.
        ASSERT_TRUE(isTextBlockNull(textNull)) << c.what;
        if (c.selectGroup) scene.addToSelection(group, false, false, false);
        if (c.selectNull) scene.addToSelection(textNull, false, false, false);
        RenderView view;
        const SelectionBoxPlan forNull = selectionBoxPlan(*textNull, view);
        EXPECT_EQ(forNull.drawn, c.nullDrawn) << c.what;
        EXPECT_EQ(forNull.asTextBlock, c.nullAsBlock) << c.what;
        // A null reached through its selected group takes the child colour; the colour of a null
        // selected directly is left unchecked.
        if (c.selectGroup && c.nullDrawn) {
            EXPECT_EQ(forNull.color, DrawingColor::childSelection) << c.what;
        }
        // The character is never selected itself, so a box on it comes from a selected ancestor
        // and has the child colour.
        const SelectionBoxPlan forChar = selectionBoxPlan(*character, view);
        EXPECT_EQ(forChar.drawn, c.charDrawn) << c.what;
        if (c.charDrawn) {
            EXPECT_EQ(forChar.color, DrawingColor::childSelection) << c.what;
        }
    }
}
