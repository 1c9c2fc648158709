/*
 * Checks the rules that turn mouse drags, frame hits and dialog answers into shape boxes, presets,
 * transforms and thinned strokes, without opening a view. Most tests walk a table of inputs and
 * expected results, calling free functions or static LumiSceneViewVector methods directly. A
 * TransformOffer links two of the rules: transformOfferForHit picks the parts a frame hit offers,
 * and numericTransformMatrix applies just the offered ones. The tests share no state, so they can
 * run in any order; the small helpers between them transform points, compare with a tolerance and
 * generate a stroke.
 */
#include "app/vector/vector_tool_rules.h"

#include "app/vector/lumi_scene_view_vector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/composite_curve2.h"

namespace vector_tool_rules_test {

// One drag from the press point to the current point. The expected x and y are the centre of the
// box, not a corner: a drag from (0, 0) to (-10, 5) gives a 10 by 5 box centred on (-5, 2.5).
struct BoxCase {
    const char* name;
    Vector2 from, to;
    int subTool;
    bool shift, alt, control;
    ShapeBox want;
};

// Width and height stay positive whatever the drag direction; the direction shows in the centre
// alone. Alt doubles the size around the press point, while Alt+Ctrl doubles it away from that
// point, so 20 by 10 lands on (-10, 5). A forced square takes the longer side and grows the
// shorter one in its drag direction: (6, 2) becomes 6 by 6 centred on (3, 3).
TEST(ShapeDragBox, PressCornerAndModifiersPlaceTheBox) {
    const BoxCase cases[] = {
        {"plain, towards -x +y", {0, 0}, {-10, 5}, 56, false, false, false, {10, 5, -5, 2.5}},
        {"Alt grows from the centre", {0, 0}, {-10, 5}, 56, false, true, false, {20, 10, 0, 0}},
        {"Alt+Ctrl keeps the corner", {0, 0}, {-10, 5}, 56, false, true, true, {20, 10, -10, 5}},
        {"towards +x -y", {1, 1}, {5, -2}, 56, false, false, false, {4, 3, 3, -0.5}},
        {"Shift squares", {0, 0}, {-10, 5}, 59, true, false, false, {10, 10, -5, 5}},
        {"Square is always square", {0, 0}, {6, 2}, 55, false, false, false, {6, 6, 3, 3}},
        {"Circle is always square", {0, 0}, {6, 2}, 58, false, false, false, {6, 6, 3, 3}},
        {"Ellipse is not", {0, 0}, {6, 2}, 59, false, false, false, {6, 2, 3, 1}},
    };
    for (const BoxCase& c : cases) {
        // A failed EXPECT does not end the loop, so the trace is what tells which row went wrong.
        SCOPED_TRACE(c.name);
        const ShapeBox got = shapeDragBox(c.from, c.to, c.subTool, c.shift, c.alt, c.control);
        EXPECT_DOUBLE_EQ(got.width, c.want.width);
        EXPECT_DOUBLE_EQ(got.height, c.want.height);
        EXPECT_DOUBLE_EQ(got.x, c.want.x);
        EXPECT_DOUBLE_EQ(got.y, c.want.y);
    }
}

TEST(ShapePresets, SubToolsStartTheirPresetWithItsParameters) {
    struct Case {
        int subTool;
        ShapePreset preset;
        double params[kPresetParamCount];
        // The expected result of becomesCustomWhenDrawn. In this table it is true exactly for the
        // presets that write no parameters.
        bool plainWhenDrawn;
    };
    // -9 marks a parameter the preset leaves as it was.
    const Case cases[] = {
        {55, ShapePreset::SQUARE, {-9, -9, -9, -9, -9}, true},
        {70, ShapePreset::SQUARE, {-9, -9, -9, -9, -9}, true},
        {56, ShapePreset::RECT, {-9, -9, -9, -9, -9}, true},
        {57, ShapePreset::ROUND_RECT, {0.1, -9, -9, -9, -9}, false},
        {58, ShapePreset::CIRCLE, {-9, -9, -9, -9, -9}, true},
        {59, ShapePreset::ELLIPSE, {-9, -9, -9, -9, -9}, true},
        {60, ShapePreset::POLY, {6, -9, -9, -9, -9}, false},
        {61, ShapePreset::STAR, {5, 0.6666667, 0, 0, -9}, false},
        {62, ShapePreset::PLUS, {0.6666667, 0.6666667, 0.5, 0.5, -9}, false},
        {63, ShapePreset::GEAR, {6, 0.4, 0.75, 0.3333333, 0.25}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subTool);
        CompositeCurve2 shape;
        shape.buildRect(4, 4);
        // A non-zero offset and angle make the later zero checks meaningful, since startDrawnShape
        // has to clear what an earlier shape left behind.
        shape.shapeX = 3;
        shape.rotAngle = 30;
        for (double& p : shape.presetParams)
            p = -9;
        startDrawnShape(shape, c.subTool);
        EXPECT_EQ(shape.shapeType, c.preset);
        EXPECT_TRUE(shape.baseCurves.isEmpty());
        EXPECT_EQ(shape.shapeX, 0.0);
        EXPECT_EQ(shape.rotAngle, 0.0);
        // EXPECT_DOUBLE_EQ tolerates just a few units in the last place, so the stored value has
        // to be the seven-digit 0.6666667; a computed 2.0 / 3 would fail.
        for (int i = 0; i < kPresetParamCount; ++i)
            EXPECT_DOUBLE_EQ(shape.presetParams[i], c.params[i]) << "parameter " << i;
        EXPECT_EQ(becomesCustomWhenDrawn(c.preset), c.plainWhenDrawn);
    }
}

// Kinds 1, 4 and 8 offer scaling alone, 10 moving, 11 rotating and 9 all three. Other numbers,
// including the negative -1, have to yield an empty offer.
TEST(NumericTransform, FramePartChoosesTheOfferedParts) {
    struct Case {
        int kind;
        bool move, rotate, scale;
    };
    const Case cases[] = {{0, false, false, false},  {1, false, false, true},
                          {4, false, false, true},   {8, false, false, true},
                          {9, true, true, true},     {10, true, false, false},
                          {11, false, true, false},  {12, false, false, false},
                          {17, false, false, false}, {-1, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const TransformOffer got = transformOfferForHit(c.kind);
        EXPECT_EQ(got.move, c.move);
        EXPECT_EQ(got.rotate, c.rotate);
        EXPECT_EQ(got.scale, c.scale);
    }
}

Vector2 apply(const Matrix4& m, Vector2 p) {
    return Matrix4::transformPoint2(m, p);
}

// The absolute tolerance is needed because the sine and cosine of 90 degrees are not both exact in
// floating point, so a zero coordinate may come out as a tiny remainder.
void expectNear(Vector2 got, Vector2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
}

TEST(NumericTransform, ScaleActsAlongTheAxesTheRotationTurned) {
    const Vector2 pivot{1, 1};
    NumericTransformValues v;
    v.rotation = 90;
    v.sx = 2;
    v.sy = 1;
    // The offer's flags are move, rotate, scale in that order, and the last argument is the
    // frame's own rotation in degrees.
    const Matrix4 m = numericTransformMatrix(pivot, v, {false, true, true}, 0.0);
    expectNear(apply(m, pivot), pivot);
    // The frame's first axis turns by 90 degrees and doubles; the second only turns.
    const Vector2 a = apply(m, {2, 1}) - pivot;
    const Vector2 b = apply(m, {1, 2}) - pivot;
    // The point (2, 1) lies one unit from the pivot on the first axis, so its offset must become 2
    // long, while the second axis keeps length 1. The zero dot product shows that the axes stay
    // perpendicular, which scaling along the unturned axes in another order could break for other
    // angles.
    EXPECT_NEAR(std::hypot(a.x, a.y), 2.0, 1e-9);
    EXPECT_NEAR(std::hypot(b.x, b.y), 1.0, 1e-9);
    EXPECT_NEAR(a.x * b.x + a.y * b.y, 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(a.y), 2.0, 1e-9);
    // Rotation alone turns the other way round from the accepted angle's sign as the shapes'
    // rotAngle does (it takes -r), and the move comes last.
    v.tx = 5;
    v.ty = -3;
    const Matrix4 r = numericTransformMatrix(pivot, v, {true, true, false}, 0.0);
    // The offset (1, 0) turned by -90 degrees is (0, -1), which puts the point at (1, 0); the move
    // then gives (6, -3). The factor 2 still held in v.sx must not show, because scale is not
    // offered.
    expectNear(apply(r, {2, 1}), Vector2{1 + 5, 0 - 3});
}

TEST(NumericTransform, ScaleFollowsTheFrameOwnRotationAndUnofferedPartsStayOut) {
    NumericTransformValues v;
    v.tx = 7;
    v.rotation = 45;
    v.sx = 3;
    v.sy = 1;
    // Only scale offered: a frame turned by 90 degrees scales along world y.
    const Matrix4 m = numericTransformMatrix({0, 0}, v, {false, false, true}, 90.0);
    expectNear(apply(m, {0, 1}), Vector2{0, 3});
    expectNear(apply(m, {1, 0}), Vector2{1, 0});
    // The same values now give a pure shift of 7 in x, and the pivot has no effect. The unchanged
    // y relies on ty starting at 0.
    const Matrix4 move = numericTransformMatrix({4, 4}, v, {true, false, false}, 0.0);
    expectNear(apply(move, {1, 1}), Vector2{8, 1});
}

// The same answer number depends on the button count: 1 means Smooth with three buttons but Corner
// with two. Results outside the joining buttons, such as 0 or -1, decline.
TEST(JoinQuestion, OnlyAnExplicitYesJoins) {
    struct Case {
        int answer;
        bool threeButtons;
        JoinAnswer want;
    };
    const Case cases[] = {
        {1, true, JoinAnswer::Smooth},   {2, true, JoinAnswer::Corner},
        {3, true, JoinAnswer::Decline},  {-1, true, JoinAnswer::Decline},
        {0, true, JoinAnswer::Decline},  {1, false, JoinAnswer::Corner},
        {2, false, JoinAnswer::Decline}, {-1, false, JoinAnswer::Decline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << (c.threeButtons ? " of 3" : " of 2"));
        EXPECT_EQ(joinAnswer(c.answer, c.threeButtons), c.want);
    }
}

TEST(ToolDrags, RotationSnapsToFortyFiveDegreesWithShift) {
    // Columns are the angle, Shift as 0 or 1, and the expected angle. Snapping goes to the nearest
    // multiple, so 30 rises to 45 and 20 falls to 0, and negative angles mirror this.
    const double cases[][3] = {{30, 1, 45}, {20, 1, 0}, {-30, 1, -45}, {30, 0, 30}, {100, 1, 90}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(snappedRotation(c[0], c[1] != 0), c[2]) << c[0];
}

TEST(ToolDrags, TightnessFollowsTheTurnedAxisWithinItsRange) {
    // 100 pixels along the turned second axis: up-left in pixel terms (x left, y down).
    const double s = 100.0 / std::sqrt(2.0);
    // Columns are the starting tightness, the x and y drag, and the expected tightness. Results
    // are held within 0 to 2, and a small remainder collapses to 0: 1.0 - 0.96 = 0.04 does, 1.0 -
    // 0.94 = 0.06 does not.
    const double cases[][4] = {
        {1.5, -s, s, 0.5},                // a whole unit less
        {1.0, s, -s, 2.0},                // the other way, limited at 2
        {0.5, -s, s, 0.0},                // limited at 0
        {1.0, -0.96 * s, 0.96 * s, 0.0},  // 0.04 snaps to 0
        {1.0, -0.94 * s, 0.94 * s, 0.06},
        {1.0, s, s, 1.0},  // across the axis: no change
    };
    for (const auto& c : cases)
        EXPECT_NEAR(tightnessAfterDrag(c[0], c[1], c[2]), c[3], 1e-9) << c[0] << " " << c[1];
}

TEST(ToolDrags, CornerRadiusBelowFivePixelsIsNone) {
    // The second argument is the size of a pixel in drag units: 2.49 / 0.5 is 4.98 pixels and
    // gives none, while 2.5 / 0.5 is exactly 5 and counts. The radius comes back in drag units,
    // not pixels.
    EXPECT_EQ(cornerRadiusFromDrag(2.49, 0.5), 0.0);
    EXPECT_EQ(cornerRadiusFromDrag(2.5, 0.5), 2.5);
    EXPECT_EQ(cornerRadiusFromDrag(40, 2), 40.0);
}

// The Pencil's Shift stroke: a slope steeper than 2 keeps to the vertical, flatter than 0.5 to
// the horizontal, anything between to the diagonal of its quadrant.
TEST(ToolDrags, ConstrainedPointsLieOnTheNearestAxisOrDiagonal) {
    enum Line { horizontal, vertical, diagonal };
    struct Case {
        Vector2 p;
        Line line;
    };
    // An origin away from zero proves that slopes are measured from it. The point (-5, 3.5) is
    // offset by (-6, 2.5), slope about 0.42, hence horizontal; its raw coordinates would give 0.7
    // and a diagonal.
    const Vector2 o{1, 1};
    const Case cases[] = {{{11, 2}, horizontal}, {{2, -9}, vertical},     {{5, 4}, diagonal},
                          {{-3, 5}, diagonal},   {{-5, 3.5}, horizontal}, {{1.5, 6}, vertical},
                          {{-2, -3}, diagonal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        const Vector3 got = LumiSceneViewVector::constrainToAxes(Vector3{o.x, o.y, 0},
                                                                 Vector3{c.p.x, c.p.y, 0}, 0.0);
        const double dx = got.x - o.x, dy = got.y - o.y;
        switch (c.line) {
            case horizontal:
                EXPECT_NEAR(dy, 0.0, 1e-9);
                break;
            case vertical:
                EXPECT_NEAR(dx, 0.0, 1e-9);
                break;
            case diagonal:
                EXPECT_NEAR(std::fabs(dx), std::fabs(dy), 1e-9);
                // Equal magnitudes alone would also accept a mirrored point or the origin itself;
                // a strictly positive product rules out both.
                EXPECT_GT(dx * (c.p.x - o.x), 0.0) << "same quadrant";
                EXPECT_GT(dy * (c.p.y - o.y), 0.0) << "same quadrant";
                break;
        }
    }
}

// Samples a sine curve. With a positive step x rises strictly, which lets the thinning test check
// order by comparing x.
DynArray<Vector2> line(int n, double step) {
    DynArray<Vector2> out(0, 64);
    for (int i = 0; i < n; ++i)
        out.append({i * step, std::sin(i * step)});
    return out;
}

TEST(PencilThinning, KeepsEndsAndSpacesTheRestByTightness) {
    for (double t : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(t);
        DynArray<Vector2> stroke = line(400, 0.05);
        // thinStroke edits the array in place, so the original end points have to be kept
        // beforehand.
        const DynArray<Vector2> before = stroke;
        LumiSceneViewVector::thinStroke(stroke, 0.5, t);
        // Tightness 1 gives a gap of 0.5, 0.5 gives 5.5 and 0 gives 10.5, against input points
        // less than 0.1 apart.
        const double gap = 0.5 * (1 + 20 * (1 - t));
        ASSERT_GE(stroke.count(), 2);
        expectNear(stroke[0], before[0]);
        expectNear(stroke[stroke.count() - 1], before[before.count() - 1]);
        // Walking back from the end, every kept point is at least the gap from the next one.
        for (int i = 1; i + 1 < stroke.count(); ++i) {
            // The loop starts at 1 because the first point is kept regardless of spacing and may
            // sit closer to its neighbour than the gap.
            const Vector2 d = stroke[i + 1] - stroke[i];
            EXPECT_GE(std::hypot(d.x, d.y), gap - 1e-12) << i;
            EXPECT_LT(stroke[i].x, stroke[i + 1].x) << "order kept";
        }
    }
    DynArray<Vector2> tight = line(400, 0.05), loose = line(400, 0.05);
    LumiSceneViewVector::thinStroke(tight, 0.5, 1.0);
    LumiSceneViewVector::thinStroke(loose, 0.5, 0.0);
    EXPECT_GT(tight.count(), loose.count());
    // Two points 0.001 apart are far below the gap of 21 that these settings give, yet both are
    // ends and must survive.
    DynArray<Vector2> two = line(2, 0.001);
    LumiSceneViewVector::thinStroke(two, 1.0, 0.0);
    EXPECT_EQ(two.count(), 2);
}

}  // namespace vector_tool_rules_test
