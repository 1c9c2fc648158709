#include "app/vector/profile_curve_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/views/view_curve_editor.h"
#include "geometry/composite_curve2.h"
#include "materials/material_x.h"
#include "objects/profile.h"
#include "scene/undo_checkpoints.h"
#include "tests/support/bevel_view_scene.h"

namespace profile_curve_editor_test {

using bevel_view_scene::BevelViewScene;

// The bevel scene's profile, (0, 0) to (10, 50) to (0, 100), seen in a 128 x 128 view: the camera
// is 160 units wide around (-16.5, 50), so a pixel is 1.25 units and integer pixels convert
// exactly. The hole side is shown as is, the perimeter mirrored to X = -33 - x; both sides are
// split at 0.5 (the corner at (10, 50)) into materials 0 and 2.
class ProfileCurveEditorTest : public ::testing::Test {
  protected:
    static constexpr double kUnit = 1.25;

    ProfileCurveEditorTest() : editor(s.camera, IntQuad(0, 128, 128, 0)) {
        editor.setObject(s.style, false);
        editor.setMode(1);
    }

    // The view pixel of a profile point (view coordinates, X as shown).
    static Vector2 pixelOf(const Vector2& shown) {
        return Vector2{(shown.x + 96.5) / kUnit, (130.0 - shown.y) / kUnit};
    }
    // The point of the hole profile at a length fraction.
    static Vector2 holePoint(double t) {
        const double total = 2.0 * std::sqrt(100.0 + 2500.0);
        const double d = t * total;
        const double half = total / 2.0;
        if (d <= half) return Vector2{10.0 * d / half, 50.0 * d / half};
        return Vector2{10.0 - 10.0 * (d - half) / half, 50.0 + 50.0 * (d - half) / half};
    }
    void press(const Vector2& shown) {
        const Vector2 px = pixelOf(shown);
        editor.mouseDown(px.x, px.y, 0);
    }
    void dragTo(const Vector2& shown) {
        const Vector2 px = pixelOf(shown);
        editor.mouseDrag(px.x, px.y);
    }
    void click(const Vector2& shown) {
        press(shown);
        editor.mouseUp();
    }
    int undoDepth() {
        int position = 0;
        int redo = 0;
        undoState(&s.scene, position, redo);
        return position;
    }
    DynArray<MaterialInterval>& holeIntervals() {
        return s.style->holeProperties().entryForShape(0)->intervals;
    }
    DynArray<MaterialInterval>& perimIntervals() {
        return s.style->perimProperties().entryForShape(0)->intervals;
    }
    uint64_t flattenStamp() {
        uint64_t stamp = 0;
        s.bevel->flattened(true, false, true, ProfileCurveEditor::kFlattenTolerance,
                           ProfileCurveEditor::kHardShadingAngle, &stamp);
        return stamp;
    }

    BevelViewScene s;
    ProfileCurveEditor editor;
};

// Unit normal of the hole profile's lower segment, pointing away from the perimeter side.
const Vector2 kLowerNormal = Vector2{50.0, -10.0}.normalized();

TEST_F(ProfileCurveEditorTest, AClickReachesTheEdgeFromThirtyPixelsButNotThirtyOne) {
    struct Case {
        double pixels;
        bool splits;
    };
    for (const Case c : {Case{0.0, true}, Case{29.0, true}, Case{30.0 - 1e-9, true},
                         Case{30.0 + 1e-6, false}, Case{31.0, false}}) {
        SCOPED_TRACE(c.pixels);
        holeIntervals().setCount(2);
        holeIntervals()[0] = {0.0, 0.5, 0};
        holeIntervals()[1] = {0.5, 1.0, 2};
        const int depth = undoDepth();
        const Vector2 foot = holePoint(0.25);
        click(foot + kLowerNormal * (c.pixels * kUnit));
        if (c.splits) {
            ASSERT_EQ(holeIntervals().count(), 3);
            EXPECT_NEAR(holeIntervals()[0].end, 0.25, 1e-9);
            EXPECT_EQ(holeIntervals()[1].material, 0);  // the split piece keeps its material
            EXPECT_EQ(undoDepth(), depth + 1);
        } else {
            EXPECT_EQ(holeIntervals().count(), 2);
            EXPECT_EQ(undoDepth(), depth);
        }
        EXPECT_EQ(perimIntervals().count(), 2);
    }
}

TEST_F(ProfileCurveEditorTest, APressWithinFivePixelsAlongTheEdgePicksTheSplit) {
    const Vector2 split = holePoint(0.5);
    const Vector2 down = (holePoint(0.0) - split).normalized();
    struct Case {
        double pixels;
        bool picks;
    };
    for (const Case c : {Case{0.0, true}, Case{4.0, true}, Case{6.0, false}}) {
        SCOPED_TRACE(c.pixels);
        press(split + down * (c.pixels * kUnit));
        EXPECT_EQ(editor.pickState(),
                  c.picks ? ProfileCurveEditor::kPickSplit : ProfileCurveEditor::kPickEdge);
        EXPECT_EQ(editor.side(), ProfileCurveEditor::kHoleSide);
        EXPECT_EQ(editor.splitIndex(), c.picks ? 1 : -1);
        editor.mouseUp();
        // A picked split released in place stays; a miss makes a new split.
        EXPECT_EQ(holeIntervals().count(), c.picks ? 2 : 3);
        holeIntervals().setCount(2);
        holeIntervals()[0] = {0.0, 0.5, 0};
        holeIntervals()[1] = {0.5, 1.0, 2};
    }
}

TEST_F(ProfileCurveEditorTest, SnappingPutsANewSplitOnACurvePointWithinFivePixels) {
    const double along = 4.0 * kUnit / (2.0 * std::sqrt(2600.0));  // 4 pixels as a fraction
    for (bool snap : {true, false}) {
        SCOPED_TRACE(snap);
        holeIntervals().setCount(1);
        holeIntervals()[0] = {0.0, 1.0, 0};
        editor.setFlagBits(ProfileCurveEditor::kSnapToPoints, snap);
        click(holePoint(0.5 - along));
        ASSERT_EQ(holeIntervals().count(), 2);
        EXPECT_NEAR(holeIntervals()[0].end, snap ? 0.5 : 0.5 - along, 1e-9);
    }
}

TEST_F(ProfileCurveEditorTest, DraggingASplitMovesItLiveWithOneSnapshotAndNoFlattening) {
    editor.setFlagBits(ProfileCurveEditor::kSnapToPoints, false);
    press(holePoint(0.5));
    ASSERT_EQ(editor.pickState(), ProfileCurveEditor::kPickSplit);
    const uint64_t stamp = flattenStamp();
    const int depth = undoDepth();
    for (double t : {0.55, 0.6, 0.65, 0.7}) {
        dragTo(holePoint(t));
        EXPECT_NEAR(holeIntervals()[0].end, t, 1e-9);
        EXPECT_NEAR(holeIntervals()[1].start, t, 1e-9);
    }
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(flattenStamp(), stamp);
    int index = 0;
    int part = 0;
    int highlight = 0;
    editor.hoveredPart(index, part, highlight);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(part, ObjectXStyle::kHolePart);
    EXPECT_EQ(highlight, -1);
    EXPECT_TRUE(editor.mouseUp());
    EXPECT_NEAR(holeIntervals()[0].end, 0.7, 1e-9);
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(holeIntervals()[1].material, 2);
}

TEST_F(ProfileCurveEditorTest, AReleaseTooCloseToTheEndKeepsTheLastAcceptedPlace) {
    // Without snapping: the shape's end point would otherwise catch the pointer.
    editor.setFlagBits(ProfileCurveEditor::kSnapToPoints, false);
    press(holePoint(0.5));
    dragTo(holePoint(0.7));
    dragTo(holePoint(0.998));
    EXPECT_NEAR(holeIntervals()[0].end, 0.7, 1e-9);
    editor.mouseUp();
    ASSERT_EQ(holeIntervals().count(), 2);
    EXPECT_NEAR(holeIntervals()[0].end, 0.7, 1e-9);
}

TEST_F(ProfileCurveEditorTest, DraggingASplitOffDeletesItAndTheMergedIntervalTakesASide) {
    struct Case {
        double liveFirst;  // where the split is dragged along the edge before it goes off
        int material;      // the merged interval's material
    };
    // Last seen at or before its start: the interval before it wins; past it, the one after.
    for (const Case c : {Case{0.5, 0}, Case{0.45, 0}, Case{0.6, 2}}) {
        SCOPED_TRACE(c.liveFirst);
        holeIntervals().setCount(2);
        holeIntervals()[0] = {0.0, 0.5, 0};
        holeIntervals()[1] = {0.5, 1.0, 2};
        const int depth = undoDepth();
        press(holePoint(0.5));
        dragTo(holePoint(c.liveFirst));
        dragTo(holePoint(0.5) + Vector2{100.0, 0.0});
        EXPECT_LT(editor.hoverFraction(), 0.0);
        EXPECT_EQ(editor.materialToAssign(), c.material);
        EXPECT_NE(editor.flags() & ProfileCurveEditor::kEdgeHovered, 0);
        editor.mouseUp();
        ASSERT_EQ(holeIntervals().count(), 1);
        EXPECT_EQ(holeIntervals()[0].start, 0.0);
        EXPECT_EQ(holeIntervals()[0].end, 1.0);
        EXPECT_EQ(holeIntervals()[0].material, c.material);
        EXPECT_EQ(undoDepth(), depth + 1);
        EXPECT_EQ(editor.lastShape(), 0);
    }
}

TEST_F(ProfileCurveEditorTest, DraggingPastANeighbourMergesAndSplitsAnewOrUndoesTheGesture) {
    // Three pieces: 0 .. 0.3 (material 0), 0.3 .. 0.5 (material 2), 0.5 .. 1 (material 4).
    auto reset = [&] {
        holeIntervals().setCount(3);
        holeIntervals()[0] = {0.0, 0.3, 0};
        holeIntervals()[1] = {0.3, 0.5, 2};
        holeIntervals()[2] = {0.5, 1.0, 4};
    };
    editor.setFlagBits(ProfileCurveEditor::kSnapToPoints, false);
    reset();
    press(holePoint(0.5));
    ASSERT_EQ(editor.splitIndex(), 2);
    dragTo(holePoint(0.45));
    dragTo(holePoint(0.2));
    EXPECT_NEAR(holeIntervals()[1].end, 0.45, 1e-9);  // the jump waits for the release
    editor.mouseUp();
    ASSERT_EQ(holeIntervals().count(), 3);
    EXPECT_NEAR(holeIntervals()[0].end, 0.2, 1e-9);
    EXPECT_NEAR(holeIntervals()[1].end, 0.3, 1e-9);
    EXPECT_EQ(holeIntervals()[2].start, 0.3);
    EXPECT_EQ(holeIntervals()[2].material, 2);  // released before its start: the one before

    // Released closer than 0.003 to the shape's start: the whole gesture, live move included,
    // goes back, and leaves nothing to redo.
    reset();
    const int depth = undoDepth();
    press(holePoint(0.5));
    dragTo(holePoint(0.45));
    dragTo(holePoint(0.001));
    editor.mouseUp();
    ASSERT_EQ(holeIntervals().count(), 3);
    EXPECT_EQ(holeIntervals()[1].end, 0.5);
    EXPECT_EQ(holeIntervals()[2].material, 4);
    EXPECT_EQ(undoDepth(), depth);
    int position = 0;
    int redo = 0;
    undoState(&s.scene, position, redo);
    EXPECT_EQ(redo, 0);
}

TEST_F(ProfileCurveEditorTest, WithTrackedPropertiesTheHoleSideIsNeverPicked) {
    s.style->setTrackProperties(true);
    press(holePoint(0.25));
    EXPECT_NE(editor.side(), ProfileCurveEditor::kHoleSide);
    editor.mouseUp();
    EXPECT_EQ(perimIntervals().count(), 2);
    // The perimeter is still picked where it is shown, mirrored.
    const Vector2 perim = holePoint(0.25);
    click(Vector2{-33.0 - perim.x, perim.y});
    EXPECT_EQ(perimIntervals().count(), 3);
}

TEST_F(ProfileCurveEditorTest, MaterialLabelsTakeTheMaterialToAssign) {
    editor.setMode(2);
    // The front label's hit centre: its anchor 9.5 pixels below the front row (y 0) in the
    // column at X = -16.5, and 8 pixels below that; integer pixels (64, 121.5).
    const Vector2 front{-16.5, -17.5 * kUnit};
    struct Case {
        double dx;  // pixels from the hit centre
        bool hits;
    };
    for (const Case c : {Case{0.0, true}, Case{4.0, true}, Case{5.0, false}}) {
        SCOPED_TRACE(c.dx);
        editor.setMaterialIndex(3);
        press(front + Vector2{c.dx * kUnit, 0.0});
        EXPECT_EQ(editor.labelKind(),
                  c.hits ? ProfileCurveEditor::kFrontLabel : ProfileCurveEditor::kNoLabel);
        editor.mouseUp();
        EXPECT_EQ(s.style->frontMtlIdx(), c.hits ? 3 : 0);
        EXPECT_EQ(s.style->faceChangeCount, c.hits ? 1u : 0u);
        s.style->setFrontMtlIdx(0);
        s.style->faceChangeCount = 0;
    }

    // The hole side's lower interval label: 9.5 pixels out from its middle, hit 8 below.
    CompositeCurve2 upward(s.bevel->outline()->shapes[0]);
    Vector2 n;
    const Vector2 middle = upward.pointAtFraction(false, 0.25, &n);
    const Vector2 anchor = middle - n * (9.5 * kUnit);
    editor.setMaterialIndex(5);
    editor.setMaterialIndex(6);  // no slot 6: 5 stays
    press(anchor - Vector2{0.0, 8.0 * kUnit} + Vector2{4.5 * kUnit, 0.0});
    EXPECT_EQ(editor.labelKind(), ProfileCurveEditor::kIntervalLabel);
    EXPECT_EQ(editor.side(), ProfileCurveEditor::kHoleSide);
    const uint32_t before = s.style->splitChangeCount;
    editor.mouseUp();
    EXPECT_EQ(holeIntervals()[0].material, 5);
    EXPECT_EQ(holeIntervals()[1].material, 2);
    EXPECT_EQ(s.style->splitChangeCount, before + 1);
}

TEST_F(ProfileCurveEditorTest, TheSplitCounterSkipsZeroOnWrapping) {
    s.style->splitChangeCount = 0xFFFFFFFFu;
    click(holePoint(0.25));
    EXPECT_EQ(holeIntervals().count(), 3);
    EXPECT_EQ(s.style->splitChangeCount, 1u);
}

TEST_F(ProfileCurveEditorTest, SettingTheSameStyleAgainKeepsTheCamera) {
    ProfileCurveEditor fresh(s.camera, IntQuad(0, 128, 128, 0));
    const double before = s.camera->orthoWidth();
    fresh.setObject(s.style, true);
    const Vector3 fitted = s.camera->target();
    EXPECT_NE(s.camera->orthoWidth(), before);
    // The framed profiles sit around the middle of X -43 .. 10 and y -15 .. 115.
    EXPECT_NEAR(fitted.x, -16.5, 1e-6);
    EXPECT_NEAR(fitted.y, 50.0, 1e-6);
    s.camera->setTarget(Vector3{1.0, 2.0, 0.0});
    fresh.setObject(s.style, true);
    EXPECT_EQ(s.camera->target().x, 1.0);
    ASSERT_EQ(fresh.shapeList(true).count(), 1);
    const DynArray<double>& knots = fresh.shapeList(true)[0].fractions;
    ASSERT_EQ(knots.count(), 3);
    EXPECT_DOUBLE_EQ(knots[1], 0.5);
}

TEST_F(ProfileCurveEditorTest, WithoutAStyleOrAViewEveryOperationIsHarmless) {
    ProfileCurveEditor empty(s.camera, IntQuad(0, 0, 0, 0));
    empty.setMode(1);
    EXPECT_FALSE(empty.mouseDown(10, 10, 0));
    EXPECT_FALSE(empty.mouseDrag(20, 20));
    EXPECT_FALSE(empty.mouseUp());
    EXPECT_EQ(empty.partMaterialName(0), nullptr);
    const Vector2 p = empty.toProfile(5.0, 5.0);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    empty.setObject(s.style, false);
    empty.mouseDown(0, 0, 0);
    empty.mouseDrag(0, 0);
    EXPECT_TRUE(empty.mouseUp());
}

TEST_F(ProfileCurveEditorTest, PartMaterialsGoThroughTheStyleSlots) {
    // Every scene holds its default material.
    new MaterialX(&s.scene, "defaultMtl");
    new MaterialX(&s.scene, "Gold");
    editor.setPartMaterial(2, "Gold");
    EXPECT_STREQ(editor.partMaterialName(2), "Gold");
    editor.resetPartMaterial(2);
    EXPECT_STREQ(editor.partMaterialName(2), "defaultMtl");
    const int stacks = s.style->mainFrontStacks().count();
    EXPECT_EQ(editor.partMaterialName(stacks), nullptr);
    EXPECT_EQ(s.style->mainFrontStacks().count(), stacks);  // asking adds no slot
}

TEST_F(ProfileCurveEditorTest, StartupRegistersTheEditorForTheViews) {
    ViewCurveEditorMaker maker = viewCurveEditorMaker();
    ASSERT_NE(maker, nullptr);
    std::unique_ptr<ViewCurveEditor> made = maker(s.camera, IntQuad(0, 128, 128, 0));
    EXPECT_NE(dynamic_cast<ProfileCurveEditor*>(made.get()), nullptr);
}

}  // namespace profile_curve_editor_test
