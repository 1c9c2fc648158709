/*
 * Drives the shape gesture and the pencil stroke directly, without a view, and checks what they
 * leave in a profile's outline. Shape tests call drag one or more times, then release, passing in
 * the shape and point lists that the gesture refills with pointers to the new selection. Stroke
 * tests follow press, drag, finish: the stroke gathers points by itself and touches the profile
 * only in finish.
 */
#include "app/vector/shape_tool_gesture.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/vector/pencil_stroke.h"
#include "core/system_utils.h"
#include "geometry/input_profile2.h"
#include "platform/cursor.h"
#include "tests/objects/profile_fixture.h"
#include "tests/support/recorded_cursors.h"

namespace shape_tool_gesture_test {

// GoogleTest builds a new fixture for each test, so the gesture and both lists carry state between
// the drags and loop cases of one test, never between tests.
class ShapeToolGestureTest : public profile_fixture::ProfileSceneTest {
  protected:
    // An outline holding one selected unit square.
    ProfileI* profileWithSquare() {
        InputProfile2 outline;
        CompositeCurve2 square;
        square.buildRect(1, 1);
        square.selected = 1;
        outline.shapes.append(square);
        return make(outline);
    }

    ShapeToolGesture gesture;
    DynArray<CompositeCurve2*> shapes{0, 4};
    DynArray<CurvePoint2*> points{0, 16};
};

// Counts curve by curve, so an anchor repeated where two curves join counts twice if both copies
// are selected. The point list must match on that basis.
int selectedPointCount(const CompositeCurve2& shape) {
    int n = 0;
    for (const Curve2& c : shape.baseCurves) {
        for (const CurvePoint2& p : c.points)
            n += p.selected != 0 ? 1 : 0;
    }
    return n;
}

TEST_F(ShapeToolGestureTest, DragsResizeOneAppendedShape) {
    ProfileI* p = profileWithSquare();
    ASSERT_TRUE(gesture.drag(*p, shapes, {0, 0}, {-4, 2}, 56, {}));
    // Same start, farther end: this must resize the shape the first drag appended, so the count
    // stays at 2.
    ASSERT_TRUE(gesture.drag(*p, shapes, {0, 0}, {-10, 5}, 56, {}));
    InputProfile2& outline = *p->outline();
    ASSERT_EQ(outline.shapes.count(), 2);
    const CompositeCurve2& drawn = outline.shapes[1];
    EXPECT_EQ(drawn.shapeType, ShapePreset::RECT);
    EXPECT_DOUBLE_EQ(drawn.shapeWidth, 10);
    EXPECT_DOUBLE_EQ(drawn.shapeHeight, 5);
    // The centre is midway between start and end: (0 - 10) / 2 = -5 and (0 + 5) / 2 = 2.5.
    EXPECT_DOUBLE_EQ(drawn.shapeX, -5);
    EXPECT_DOUBLE_EQ(drawn.shapeY, 2.5);
    EXPECT_FALSE(drawn.baseCurves.isEmpty());
    EXPECT_EQ(outline.shapes[0].selected, 0) << "the selection starts again on the new shape";
    ASSERT_EQ(shapes.count(), 1);
    EXPECT_EQ(shapes[0], &outline.shapes[1]);
}

TEST_F(ShapeToolGestureTest, ReleaseMakesPlainShapesOutlinesAndKeepsOthersParametric) {
    struct Case {
        int subTool;
        ShapePreset after;
        bool pointsSelected;
    };
    // The cases share one gesture and one pair of lists. With the point-selecting cases first, the
    // star's count of 0 also shows that points left from the rectangle are dropped.
    const Case cases[] = {{58, ShapePreset::CUSTOM, true},
                          {56, ShapePreset::CUSTOM, true},
                          {61, ShapePreset::STAR, false},
                          {63, ShapePreset::GEAR, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subTool);
        ProfileI* p = profileWithSquare();
        ASSERT_TRUE(gesture.drag(*p, shapes, {0, 0}, {8, 8}, c.subTool, {}));
        gesture.release(*p, shapes, points);
        EXPECT_FALSE(gesture.isDrawing());
        const CompositeCurve2& drawn = *p->outline()->shapes.fromEnd(0);
        EXPECT_EQ(drawn.shapeType, c.after);
        EXPECT_EQ(drawn.selected, 1);
        ASSERT_EQ(shapes.count(), 1);
        EXPECT_EQ(shapes[0], &drawn);
        if (c.pointsSelected) {
            EXPECT_GT(points.count(), 0);
            EXPECT_EQ(selectedPointCount(drawn), points.count());
        } else {
            EXPECT_EQ(points.count(), 0);
        }
        EXPECT_EQ(p->outline()->shapes[0].selected, 0);
    }
    // A parametric shape keeps the parameters it was drawn with.
    EXPECT_EQ(shapes[0]->presetParams[0], 6);  // the gear, last case: six teeth
}

TEST_F(ShapeToolGestureTest, StarKeepsFivePoints) {
    ProfileI* p = make(InputProfile2());
    ASSERT_TRUE(gesture.drag(*p, shapes, {0, 0}, {-10, 5}, 61, {false, true, true}));
    gesture.release(*p, shapes, points);
    ASSERT_EQ(p->outline()->shapes.count(), 1);
    const CompositeCurve2& star = p->outline()->shapes[0];
    EXPECT_EQ(star.shapeType, ShapePreset::STAR);
    EXPECT_EQ(star.presetParams[0], 5);
    // With these flags the drag's end becomes the centre and the width doubles: 2 * 10 = 20, where
    // a plain drag gives centre (-5, 2.5) and width 10.
    EXPECT_DOUBLE_EQ(star.shapeX, -10);
    EXPECT_DOUBLE_EQ(star.shapeY, 5);
    EXPECT_DOUBLE_EQ(star.shapeWidth, 20);
}

TEST_F(ShapeToolGestureTest, ReleaseWithoutDragTouchesNothing) {
    ProfileI* p = profileWithSquare();
    // The list is filled by hand because no drag has run; release must then leave the square
    // selected.
    shapes.append(&p->outline()->shapes[0]);
    gesture.release(*p, shapes, points);
    EXPECT_EQ(p->outline()->shapes.count(), 1);
    EXPECT_EQ(p->outline()->shapes[0].selected, 1);
}

using PencilStrokeTest = profile_fixture::ProfileSceneTest;

TEST_F(PencilStrokeTest, ShiftHoldsTheStrokeOnALineThroughItsStart) {
    PencilStroke stroke;
    stroke.press();
    stroke.drag({0, 0}, true);  // the first point is where the drag begins
    stroke.drag({10, 1}, true);
    // Measured from the stroke's start, not the previous point: 20 up outweighs 3 across, so x
    // returns to 0 and the result is (0, 20), not (10, 20).
    stroke.drag({3, 20}, true);
    EXPECT_TRUE(stroke.isConstrained());
    stroke.drag({4, 4}, false);
    EXPECT_FALSE(stroke.isConstrained());
    ASSERT_EQ(stroke.points().count(), 4);
    const Vector2 want[] = {{0, 0}, {10, 0}, {0, 20}, {4, 4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(stroke.points()[i].x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(stroke.points()[i].y, want[i].y) << i;
    }
    stroke.press();
    EXPECT_TRUE(stroke.points().isEmpty());
}

TEST_F(PencilStrokeTest, ReleaseFitsTheStrokeIntoANewShapeAndEmptiesIt) {
    ProfileI* p = make(InputProfile2());
    RecordedCursors cursors;
    PencilStroke stroke;
    stroke.press();
    for (int i = 0; i <= 200; ++i)
        stroke.drag({i * 0.5, 20.0 * std::sin(i * 0.03)}, false);
    CompositeCurve2* shape = stroke.finish(*p, 0.25, 0.5);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(p->outline()->shapes.count(), 1);
    EXPECT_FALSE(shape->baseCurves.isEmpty());
    EXPECT_TRUE(stroke.points().isEmpty());
    // The fit is long work on the program's thread: the busy cursor shows while it runs.
    EXPECT_EQ(cursors.shown, (std::vector<int>{BusyCursor::kFirstFrame, plat::kArrowCursor}));
    // Nothing drawn: nothing added.
    EXPECT_EQ(stroke.finish(*p, 0.25, 0.5), nullptr);
    // No press came between the two calls: the first finish emptied the stroke, so the second has
    // nothing to fit.
    EXPECT_EQ(p->outline()->shapes.count(), 1);
}

}  // namespace shape_tool_gesture_test
