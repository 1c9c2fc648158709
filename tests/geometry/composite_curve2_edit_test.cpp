/*
 * Exercises the editing operations of composite curves: pen clicks, deletion, insertion,
 * conversion, splitting, tidying, appending and joining a drawn stroke. The tests build small
 * shapes from lines, cubics and two-point stubs, run one operation and compare curve counts,
 * points and point types. Link flags and isClosed are checked where an edit should leave
 * neighbours joined. Coordinates are chosen so that a mirrored, copied or collapsed handle gives a
 * different number, which makes the expected tables the best guide to how the handles are derived.
 */
#include "geometry/composite_curve2.h"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/input_profile2.h"
#include "tests/geometry/curve_builders.h"

namespace composite_curve2_edit_test {

using curve_builders::cubic;
using curve_builders::linear;
using curve_builders::shapeOf;

// x, y and type of every point of a curve.
struct P {
    double x;
    double y;
    int16_t type = CurvePoint2::ANCHOR;
};

// The count assertion leaves only this helper when it fails, which keeps the loop from indexing
// past either list; the calling test carries on.
void expectPoints(const Curve2& c, const std::vector<P>& want) {
    ASSERT_EQ(c.pointCount(), static_cast<int>(want.size()));
    for (int i = 0; i < c.pointCount(); ++i) {
        const P& w = want[static_cast<size_t>(i)];
        EXPECT_DOUBLE_EQ(c.points[i].x, w.x) << "point " << i;
        EXPECT_DOUBLE_EQ(c.points[i].y, w.y) << "point " << i;
        EXPECT_EQ(c.points[i].pType, w.type) << "point " << i;
    }
}

// Builds a Bezier curve of two points, one anchor and one handle. Their order matters: a handle in
// front belongs to a curve that still has to be reached from before, a handle at the back to one
// that still has to run on.
Curve2 stub(P a, P b) {
    Curve2 c;
    c.type = Curve2::Bezier;
    CurvePoint2 p(a.x, a.y);
    p.pType = a.type;
    c.appendPointRecord(p);
    p = CurvePoint2(b.x, b.y);
    p.pType = b.type;
    c.appendPointRecord(p);
    return c;
}

constexpr int16_t A = CurvePoint2::ANCHOR;
constexpr int16_t HF = CurvePoint2::HANDLE_FIXED;
constexpr int16_t HB = CurvePoint2::HANDLE_BROKEN;

TEST(ShapeEditPen, TwoClicksOnAnEmptyShape) {
    CompositeCurve2 lines;
    // The last argument chooses the kind of segment: false gives a line, true a cubic.
    EXPECT_TRUE(lines.addPoint({0, 0}, false, false));
    EXPECT_TRUE(lines.addPoint({3, 4}, false, false));
    ASSERT_EQ(lines.baseCurves.count(), 1);
    EXPECT_EQ(lines.baseCurves[0].type, Curve2::Linear);
    expectPoints(lines.baseCurves[0], {{0, 0}, {3, 4}});

    // The first click's stub is completed into one cubic with its handles on its anchors.
    CompositeCurve2 curved;
    curved.addPoint({0, 0}, false, true);
    curved.addPoint({3, 4}, false, true);
    ASSERT_EQ(curved.baseCurves.count(), 1);
    EXPECT_EQ(curved.baseCurves[0].type, Curve2::Bezier);
    expectPoints(curved.baseCurves[0], {{0, 0}, {0, 0, HF}, {3, 4, HF}, {3, 4}});

    // A third click continues from the cubic's end, as a cubic or as a line.
    curved.addPoint({6, 0}, false, true);
    ASSERT_EQ(curved.baseCurves.count(), 2);
    expectPoints(curved.baseCurves[1], {{3, 4}, {3, 4, HF}, {6, 0, HF}, {6, 0}});
    // The new cubic starts at (3, 4), exactly where the first one ends, so the first must now be
    // marked as attached at its tail.
    EXPECT_TRUE(curved.baseCurves[0].hasFlag(Curve2::attachedTail));
    curved.addPoint({9, 0}, false, false);
    expectPoints(curved.baseCurves[2], {{6, 0}, {9, 0}});
}

TEST(ShapeEditPen, DraggedStartHandleGivesTheFirstCubic) {
    // A lone stub that starts with its handle: the next click mirrors that handle.
    CompositeCurve2 s = shapeOf({stub({-1, 0, HF}, {0, 0})});
    s.addPoint({5, 0}, false, true);
    ASSERT_EQ(s.baseCurves.count(), 2);
    // The handle (-1, 0) reflected through the anchor (0, 0) gives (1, 0). The stub itself stays
    // as the first curve, hence two curves. The far handle rests on the clicked point because
    // nothing was dragged there.
    expectPoints(s.baseCurves[1], {{0, 0}, {1, 0, HF}, {5, 0, HF}, {5, 0}});
}

TEST(ShapeEditPen, ClosingOntoTheStart) {
    struct Case {
        bool joinStart;
        bool lastIsCubic;
        int curves;
        std::vector<P> closing;  // the curve that now ends or starts at the start anchor
    };
    // With joinStart false the closing cubic takes the start stub's handle (-1, 0); with it true
    // that handle collapses onto the start anchor (0, 0). In both of these rows three curves
    // become two, as the start stub is used up. In the last row there is no trailing stub, and the
    // last cubic's handle (6, 6) is expected unchanged, not reflected to (4, 4).
    const Case cases[] = {
        {false, false, 2, {{5, 5}, {6, 5, HF}, {-1, 0, HF}, {0, 0}}},
        {true, false, 2, {{5, 5}, {6, 5, HF}, {0, 0, HF}, {0, 0}}},
        {false, true, 2, {{5, 5}, {6, 6, HF}, {-1, 0, HF}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "joinStart " << c.joinStart << " cubic " << c.lastIsCubic);
        CompositeCurve2 s;
        s.baseCurves.append(stub({-1, 0, HF}, {0, 0}));
        s.baseCurves.append(cubic({0, 0}, {1, 1}, {4, 4}, {5, 5}));
        if (!c.lastIsCubic) s.baseCurves.append(stub({5, 5}, {6, 5, HF}));
        // The handle moves from (4, 4) to (6, 6), because reflecting (4, 4) about (5, 5) would
        // also give (6, 6) and the two ways of getting the new handle could not be told apart.
        if (c.lastIsCubic) s.baseCurves[1] = cubic({0, 0}, {1, 1}, {6, 6}, {5, 5});
        s.updateLinks();
        EXPECT_TRUE(s.addPoint({0, 0}, c.joinStart, true));
        ASSERT_EQ(s.baseCurves.count(), c.curves);
        // The position of the closing curve differs: the start stub is extended in place at index
        // 0, while a trailing stub is completed at the end of the list.
        if (c.lastIsCubic) {
            // The start stub grows in front into a cubic from the last anchor.
            expectPoints(s.baseCurves[0], c.closing);
        } else {
            expectPoints(*s.baseCurves.fromEnd(0), c.closing);
        }
        EXPECT_TRUE(s.isClosed());
    }
    // With a single stub there is nothing to close onto: the shape keeps its curve.
    CompositeCurve2 lone = shapeOf({stub({-1, 0, HF}, {0, 0})});
    EXPECT_TRUE(lone.addPoint({0, 0}, false, true));
    ASSERT_EQ(lone.baseCurves.count(), 1);
    expectPoints(lone.baseCurves[0], {{-1, 0, HF}, {0, 0}});
}

TEST(ShapeEditDelete, LinearCurvesSplitOrCloseUp) {
    struct Case {
        bool rejoin;
        std::vector<int> counts;
    };
    // Deleting the middle of five points leaves two on each side: two curves of two without
    // rejoin, one curve of four with it.
    for (const Case& c : {Case{false, {2, 2}}, Case{true, {4}}}) {
        SCOPED_TRACE(c.rejoin);
        CompositeCurve2 s = shapeOf({linear({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}})});
        s.baseCurves[0].points[2].selected = 1;
        // The arguments are a position or null, whether to rejoin, and whether to invert the
        // selection. With null the selected flags decide what is deleted.
        EXPECT_TRUE(s.deleteSelectedPoints(nullptr, c.rejoin, false));
        ASSERT_EQ(s.baseCurves.count(), static_cast<int>(c.counts.size()));
        for (size_t i = 0; i < c.counts.size(); ++i)
            EXPECT_EQ(s.baseCurves[static_cast<int>(i)].pointCount(), c.counts[i]);
    }
    // invert targets the unselected points: only the selected one stays.
    CompositeCurve2 s = shapeOf({linear({{0, 0}, {1, 0}, {2, 0}})});
    s.baseCurves[0].points[0].selected = 1;
    EXPECT_TRUE(s.deleteSelectedPoints(nullptr, true, true));
    ASSERT_EQ(s.baseCurves.count(), 1);
    expectPoints(s.baseCurves[0], {{0, 0}});
    // Nothing targeted: false and nothing changes.
    s.baseCurves[0].points[0].selected = 0;
    EXPECT_FALSE(s.deleteSelectedPoints(nullptr, true, false));
}

TEST(ShapeEditDelete, ByPositionWithAndWithoutRejoin) {
    // The shared joint of two lines is deleted from both curves.
    const Vector2 joint{2, 0};
    // The position is matched in both curves, so the first line loses its last point and the
    // second its first. What is left of the second is a curve of one point, which is kept.
    CompositeCurve2 open = shapeOf({linear({{0, 0}, {1, 0}, {2, 0}}), linear({{2, 0}, {3, 0}})});
    EXPECT_TRUE(open.deleteSelectedPoints(&joint, false, false));
    ASSERT_EQ(open.baseCurves.count(), 2);
    expectPoints(open.baseCurves[0], {{0, 0}, {1, 0}});
    expectPoints(open.baseCurves[1], {{3, 0}});
    EXPECT_FALSE(open.baseCurves[0].hasFlag(Curve2::attachedTail));

    // With rejoin the one-point remainder gets a new start on the previous curve's end.
    CompositeCurve2 joined = shapeOf({linear({{0, 0}, {1, 0}, {2, 0}}), linear({{2, 0}, {3, 0}})});
    EXPECT_TRUE(joined.deleteSelectedPoints(&joint, true, false));
    ASSERT_EQ(joined.baseCurves.count(), 2);
    expectPoints(joined.baseCurves[0], {{0, 0}, {1, 0}});
    expectPoints(joined.baseCurves[1], {{1, 0}, {3, 0}});
    EXPECT_TRUE(joined.baseCurves[0].hasFlag(Curve2::attachedTail));
    EXPECT_TRUE(joined.baseCurves[1].hasFlag(Curve2::attachedHead));
}

TEST(ShapeEditDelete, BezierAnchors) {
    // An inner anchor of a Bezier curve stays, yet counts as targeted.
    CompositeCurve2 inner = shapeOf({cubic({0, 0}, {1, 1}, {2, 1}, {3, 0}, A, A)});
    inner.baseCurves[0].points[1].selected = 1;
    // The copy is taken after the point is selected, so the comparison is not upset by the
    // selection flag and shows that the delete changed nothing, although it returned true.
    const CompositeCurve2 before = inner;
    EXPECT_TRUE(inner.deleteSelectedPoints(nullptr, false, false));
    EXPECT_TRUE(inner == before);

    // The end anchor goes with its handle, leaving a stub.
    CompositeCurve2 end =
        shapeOf({cubic({0, 0}, {1, 1}, {2, 1}, {3, 0}), linear({{4, 0}, {5, 0}})});
    // Point 3 is the end anchor and point 2, at (2, 1), is its handle. Removing only the anchor
    // would leave a handle with nothing to belong to.
    end.baseCurves[0].points[3].selected = 1;
    EXPECT_TRUE(end.deleteSelectedPoints(nullptr, false, false));
    expectPoints(end.baseCurves[0], {{0, 0}, {1, 1, HF}});

    // With rejoin the stub runs on to the following line's first point.
    CompositeCurve2 bridged =
        shapeOf({cubic({0, 0}, {1, 1}, {2, 1}, {3, 0}), linear({{4, 0}, {5, 0}})});
    bridged.baseCurves[0].points[3].selected = 1;
    EXPECT_TRUE(bridged.deleteSelectedPoints(nullptr, true, false));
    ASSERT_EQ(bridged.baseCurves.count(), 2);
    // The following line has no handle to offer, so the new one sits on the anchor (4, 0) and is
    // marked broken.
    expectPoints(bridged.baseCurves[0], {{0, 0}, {1, 1, HF}, {4, 0, HB}, {4, 0}});
    EXPECT_TRUE(bridged.baseCurves[0].hasFlag(Curve2::attachedTail));
}

TEST(ShapeEditDelete, RejoinTable) {
    // Each row: curves A and B with a gap between them after the deletion of a selected middle
    // curve's only point, and the expected curves afterwards.
    struct Case {
        const char* name;
        Curve2 a;
        Curve2 b;
        std::vector<std::vector<P>> want;
    };
    // The bridge depends on what borders the gap. Between two cubics, both neighbouring handles
    // are reflected: (2, 0) about (3, 0) gives (4, 0), and (6, 1) about (5, 0) gives (4, -1). A
    // stub keeps its own handle, so (6, 0) is used as it is. A line before a stub lends no
    // direction, so the handle rests on (3, 0) as a broken one. Two stubs merge into one cubic.
    // Next to a line no new curve is made: the line is extended across the gap by one point.
    const Case cases[] = {
        {"cubic-cubic",
         cubic({0, 0}, {1, 0}, {2, 0}, {3, 0}),
         cubic({5, 0}, {6, 1}, {7, 1}, {8, 0}),
         {{{0, 0}, {1, 0, HF}, {2, 0, HF}, {3, 0}},
          {{3, 0}, {4, 0, HF}, {4, -1, HF}, {5, 0}},
          {{5, 0}, {6, 1, HF}, {7, 1, HF}, {8, 0}}}},
        {"cubic-stub",
         cubic({0, 0}, {1, 0}, {2, 0}, {3, 0}),
         stub({5, 0}, {6, 0, HF}),
         {{{0, 0}, {1, 0, HF}, {2, 0, HF}, {3, 0}}, {{3, 0}, {4, 0, HF}, {6, 0, HF}, {5, 0}}}},
        {"linear-stub",
         linear({{0, 0}, {3, 0}}),
         stub({5, 0}, {6, 0, HF}),
         {{{0, 0}, {3, 0}}, {{3, 0}, {3, 0, HB}, {6, 0, HF}, {5, 0}}}},
        {"stub-stub",
         stub({0, 0}, {1, 0, HF}),
         stub({5, 0}, {6, 0, HF}),
         {{{0, 0}, {1, 0, HF}, {6, 0, HF}, {5, 0}}}},
        {"cubic-linear",
         cubic({0, 0}, {1, 0}, {2, 0}, {3, 0}),
         linear({{5, 0}, {6, 0}}),
         {{{0, 0}, {1, 0, HF}, {2, 0, HF}, {3, 0}}, {{3, 0}, {5, 0}, {6, 0}}}},
        {"linear-linear",
         linear({{0, 0}, {3, 0}}),
         linear({{5, 0}, {6, 0}}),
         {{{0, 0}, {3, 0}, {5, 0}}, {{5, 0}, {6, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The middle curve has a single point far from the others, so deleting it empties that
        // curve and leaves a real gap between (3, 0) and (5, 0).
        CompositeCurve2 s = shapeOf({c.a, linear({{9, 9}}), c.b});
        s.baseCurves[1].points[0].selected = 1;
        EXPECT_TRUE(s.deleteSelectedPoints(nullptr, true, false));
        ASSERT_EQ(s.baseCurves.count(), static_cast<int>(c.want.size()));
        for (size_t i = 0; i < c.want.size(); ++i)
            expectPoints(s.baseCurves[static_cast<int>(i)], c.want[i]);
    }
}

TEST(ShapeEditInsert, SplitsTheCurveUnderThePick) {
    for (bool secondPart : {false, true}) {
        CompositeCurve2 s = shapeOf({linear({{0, 0}, {10, 0}}), linear({{10, 0}, {10, 10}})});
        CurvePoint2* joint = nullptr;
        // The pick (4, 0.2) lies beside the line, within the box from (3, -1) to (5, 1). The new
        // joint is placed on the line itself at (4, 0), not at the pick.
        EXPECT_TRUE(s.insertPointAt({4, 0.2}, {3, -1}, {5, 1}, true, secondPart, &joint, false));
        ASSERT_EQ(s.baseCurves.count(), 3);
        ASSERT_NE(joint, nullptr);
        EXPECT_NEAR(joint->x, 4, 1e-9);
        EXPECT_NEAR(joint->y, 0, 1e-9);
        // Both halves own a point at the joint with the same coordinates, so the addresses are
        // compared: secondPart asks for the start of the second half instead of the end of the
        // first.
        EXPECT_EQ(joint, secondPart ? &s.baseCurves[1].points[0] : s.baseCurves[0].lastPoint());
        EXPECT_TRUE(s.baseCurves[0].hasFlag(Curve2::attachedTail));
        EXPECT_TRUE(s.baseCurves[1].hasFlag(Curve2::attachedHead));
    }
    CompositeCurve2 s = shapeOf({linear({{0, 0}, {10, 0}})});
    // The pointer starts out non-null so that the miss can be seen to reset it. The box spans y
    // from 4 to 6 and never reaches the line at y = 0.
    CurvePoint2* joint = &s.baseCurves[0].points[0];
    EXPECT_FALSE(s.insertPointAt({4, 5}, {3, 4}, {5, 6}, true, false, &joint, false));
    EXPECT_EQ(joint, nullptr);
    EXPECT_EQ(s.baseCurves.count(), 1);
    EXPECT_FALSE(
        CompositeCurve2().insertPointAt({0, 0}, {-1, -1}, {1, 1}, true, false, nullptr, false));
}

TEST(ShapeEditConvert, LinearCurveBecomesStraightCubics) {
    CompositeCurve2 s = shapeOf({linear({{0, 0}, {1, 0}, {1, 1}}), linear({{1, 1}, {0, 0}})});
    // Three points make two segments and so two cubics, which with the untouched second line gives
    // three curves. The returned pointer is the anchor found at the given position; for (1, 0),
    // shared by both cubics, it is the end of the first.
    CurvePoint2* p = s.convertCurveToBezier(0, {1, 0});
    ASSERT_EQ(s.baseCurves.count(), 3);
    expectPoints(s.baseCurves[0], {{0, 0}, {0, 0, HF}, {1, 0, HF}, {1, 0}});
    expectPoints(s.baseCurves[1], {{1, 0}, {1, 0, HF}, {1, 1, HF}, {1, 1}});
    for (const CurvePoint2& q : s.baseCurves[0].points)
        EXPECT_EQ(q.pPointTightness, 0.0);
    EXPECT_EQ(s.baseCurves[2].type, Curve2::Linear);
    EXPECT_EQ(p, &s.baseCurves[0].points[3]);
    EXPECT_TRUE(s.isClosed());

    // One point has no segment to convert, so it becomes a stub with its handle on the anchor, and
    // the anchor is returned.
    CompositeCurve2 one = shapeOf({linear({{2, 3}})});
    const CurvePoint2* stubAnchor = one.convertCurveToBezier(0, {2, 3});
    EXPECT_EQ(stubAnchor, &one.baseCurves[0].points[0]);
    expectPoints(one.baseCurves[0], {{2, 3}, {2, 3, HF}});

    // Indices outside the list and curves already Bezier give null and change nothing.
    EXPECT_EQ(s.convertCurveToBezier(0, {0, 0}), nullptr);
    EXPECT_EQ(s.convertCurveToBezier(-1, {0, 0}), nullptr);
    EXPECT_EQ(s.convertCurveToBezier(3, {0, 0}), nullptr);
    EXPECT_EQ(s.baseCurves.count(), 3);
}

TEST(ShapeEditBreaks, SplitAtTheFirstBreak) {
    CompositeCurve2 other = shapeOf({linear({{7, 7}, {8, 8}})});
    CompositeCurve2 chained = shapeOf({linear({{0, 0}, {1, 0}}), linear({{1, 0}, {2, 0}})});
    // With no break nothing is moved, yet the receiving shape is still emptied: its earlier line
    // from (7, 7) is gone afterwards.
    EXPECT_FALSE(chained.splitAtBreak(&other));
    EXPECT_EQ(chained.baseCurves.count(), 2);
    EXPECT_TRUE(other.baseCurves.isEmpty());

    CompositeCurve2 broken = shapeOf({linear({{0, 0}, {1, 0}}), linear({{5, 0}, {6, 0}}),
                                      linear({{6, 0}, {7, 0}}), linear({{9, 0}, {9, 1}})});
    // The first break lies between (1, 0) and (5, 0). All three curves behind it move over,
    // including the last one after the second break at (7, 0), so a shape with several breaks
    // needs repeated splits.
    EXPECT_TRUE(broken.splitAtBreak(&other));
    EXPECT_EQ(broken.baseCurves.count(), 1);
    ASSERT_EQ(other.baseCurves.count(), 3);
    expectPoints(other.baseCurves[0], {{5, 0}, {6, 0}});
    expectPoints(other.baseCurves[2], {{9, 0}, {9, 1}});
    EXPECT_FALSE(broken.splitAtBreak(nullptr));
    EXPECT_FALSE(broken.splitAtBreak(&broken));
}

TEST(ShapeEditTidy, DegenerateEndCurves) {
    struct Case {
        double gap;
        bool firstBezier;
        bool removed;
    };
    // The length limit lies between 0.03 and 0.04. At the front only a Bezier curve is dropped:
    // the line of 0.03 stays although it is just as short.
    const Case cases[] = {{0.04, true, false}, {0.03, true, true}, {0.03, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        Curve2 first = c.firstBezier ? stub({0, 0}, {c.gap, 0, HF}) : linear({{0, 0}, {c.gap, 0}});
        CompositeCurve2 s = shapeOf({first, linear({{0, 0}, {5, 0}})});
        EXPECT_EQ(s.removeDegenerateEndCurves(), c.removed);
        EXPECT_EQ(s.baseCurves.count(), c.removed ? 1 : 2);
    }
    // The last curve goes too, whatever its type.
    CompositeCurve2 both =
        shapeOf({stub({0, 0}, {0.01, 0, HF}), cubic({0, 0}, {1, 0}, {2, 0}, {3, 0}),
                 linear({{3, 0}, {3, 0.02}})});
    // Three curves become one: the stub of length 0.01 goes from the front and the line of 0.02
    // from the back, which leaves the cubic with its four points.
    EXPECT_TRUE(both.removeDegenerateEndCurves());
    ASSERT_EQ(both.baseCurves.count(), 1);
    EXPECT_EQ(both.baseCurves[0].pointCount(), 4);
    // A lone degenerate stub goes; an empty shape is left alone.
    CompositeCurve2 lone = shapeOf({stub({0, 0}, {0.01, 0, HF})});
    EXPECT_TRUE(lone.removeDegenerateEndCurves());
    EXPECT_TRUE(lone.baseCurves.isEmpty());
    EXPECT_FALSE(lone.removeDegenerateEndCurves());
}

TEST(ShapeEditTidy, ImportedGapsAndShortSegments) {
    struct Case {
        double gap;
        bool closed;
    };
    // A gap below 0.1 is closed and one of exactly 0.1 is left. Closing moves the end of the
    // earlier curve onto the start of the next, so its x becomes 0.09 and not the reverse.
    for (const Case& c : {Case{0.09, true}, Case{0.1, false}}) {
        SCOPED_TRACE(c.gap);
        CompositeCurve2 s = shapeOf(
            {linear({{0, 10}, {0, 0}}), linear({{c.gap, 0}, {10, 0}}), linear({{10, 0}, {0, 10}})});
        s.tidyImported();
        EXPECT_DOUBLE_EQ(s.baseCurves[0].points[1].x, c.closed ? c.gap : 0);
        // The links are refreshed before isClosed is asked, so the answer reflects the points as
        // they stand after tidying.
        s.updateLinks();
        EXPECT_EQ(s.isClosed(), c.closed);
        // Tidying also trims the list's spare capacity down to the curves it holds.
        EXPECT_EQ(s.baseCurves.capacity(), s.baseCurves.count());
    }
    // A curve reduced to nothing by its short segments goes.
    CompositeCurve2 s = shapeOf(
        {linear({{0, 0}, {10, 0}}), linear({{10, 0}, {10.01, 0}}), linear({{10.01, 0}, {0, 0}})});
    s.tidyImported();
    EXPECT_EQ(s.baseCurves.count(), 2);
}

TEST(ShapeEditAppend, TranslatedShapesArriveAsCustomShapes) {
    InputProfile2 source;
    source.shapes.append(shapeOf({linear({{0, 0}, {1, 0}})}));
    CompositeCurve2 star;
    star.shapeType = ShapePreset::STAR;
    star.shapeWidth = 10;
    star.shapeHeight = 10;
    star.presetParams[0] = 5;
    star.presetParams[1] = 0.5;
    star.rebuildShape();
    // Set by hand so that the later check for 0 proves the append clears it and does not merely
    // find it unset.
    star.closed = CompositeCurve2::kClosedBit;
    source.shapes.append(star);

    InputProfile2 target;
    target.shapes.append(shapeOf({linear({{9, 9}, {9, 8}})}));
    target.appendTranslated(source, 2, -1);
    ASSERT_EQ(target.shapes.count(), 3);
    expectPoints(target.shapes[1].baseCurves[0], {{2, -1}, {3, -1}});
    // Only the copy turns into a custom shape. Its points are those of the star moved by (2, -1),
    // which the comparisons with the source's first point confirm.
    const CompositeCurve2& moved = target.shapes[2];
    EXPECT_EQ(moved.shapeType, ShapePreset::CUSTOM);
    EXPECT_EQ(moved.closed, 0u);
    ASSERT_EQ(moved.baseCurves.count(), star.baseCurves.count());
    EXPECT_DOUBLE_EQ(moved.baseCurves[0].points[0].x, star.baseCurves[0].points[0].x + 2);
    EXPECT_DOUBLE_EQ(moved.baseCurves[0].points[0].y, star.baseCurves[0].points[0].y - 1);

    // An outline appended to itself doubles once.
    target.appendTranslated(target, 0, 0);
    EXPECT_EQ(target.shapes.count(), 6);
}

// A straight line of five points as the only, selected shape of an outline.
InputProfile2 lineOutline() {
    InputProfile2 outline;
    outline.shapes.append(shapeOf({linear({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}})}));
    outline.shapes[0].selected = 1;
    return outline;
}

TEST(ShapeEditStroke, ReplacesTheSectionBetweenTwoAnchors) {
    InputProfile2 outline = lineOutline();
    // The stroke's ends sit 0.1 off the path, as a drawn line would. They are expected to land
    // exactly on the anchors (1, 0) and (3, 0), and its handles, fixed on input, come back as
    // broken.
    const CompositeCurve2 stroke = shapeOf({cubic({1, 0.1}, {1.5, 1}, {2.5, 1}, {3, 0.1})});
    const CurvePoint2 start(1, 0);
    const CurvePoint2 end(3, 0);
    // Point 3 is the end anchor (3, 0), where the path is cut. Selecting it first shows that the
    // point starting the remaining piece comes out unselected.
    outline.shapes[0].baseCurves[0].points[3].selected = 1;
    CompositeCurve2* s = outline.joinStroke(stroke, &start, &end);
    ASSERT_EQ(s, &outline.shapes[0]);
    ASSERT_EQ(s->baseCurves.count(), 3);
    expectPoints(s->baseCurves[0], {{0, 0}, {1, 0}});
    expectPoints(s->baseCurves[1], {{1, 0}, {1.5, 1, HB}, {2.5, 1, HB}, {3, 0}});
    expectPoints(s->baseCurves[2], {{3, 0}, {4, 0}});
    EXPECT_TRUE(s->baseCurves[1].hasFlag(Curve2::attachedHead));
    EXPECT_TRUE(s->baseCurves[1].hasFlag(Curve2::attachedTail));
    EXPECT_FALSE(s->baseCurves[2].isSelected(0));

    // A stroke from the path's start to its end closes it, turned to run back to the start.
    InputProfile2 open = lineOutline();
    const CurvePoint2 first(0, 0);
    const CurvePoint2 last(4, 0);
    // The path runs from (0, 0) to (4, 0), so a closing curve has to run from (4, 0) back to (0,
    // 0). The arc was drawn the other way, hence its points are expected in reverse order and in
    // front of the path.
    const CompositeCurve2 arc = shapeOf({cubic({0, 0.1}, {0, 3}, {4, 3}, {4, 0.1})});
    s = open.joinStroke(arc, &first, &last);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->baseCurves.count(), 2);
    expectPoints(s->baseCurves[0], {{4, 0}, {4, 3, HB}, {0, 3, HB}, {0, 0}});
    EXPECT_TRUE(s->isClosed());

    // An end before the start removes the wrapped-around section.
    InputProfile2 wrapped = lineOutline();
    const CurvePoint2 from(3, 0);
    const CurvePoint2 to(1, 0);
    // Going forward from (3, 0) to (1, 0) passes the end (4, 0) and the start (0, 0), so those two
    // points are removed. The stretch from 1 to 3 remains, and the stroke leads back to its
    // beginning.
    s = wrapped.joinStroke(shapeOf({linear({{3, 0}, {2, -2}, {1, 0}})}), &from, &to);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->baseCurves.count(), 2);
    expectPoints(s->baseCurves[0], {{3, 0}, {2, -2}, {1, 0}});
    expectPoints(s->baseCurves[1], {{1, 0}, {2, 0}, {3, 0}});
    EXPECT_TRUE(s->isClosed());
}

TEST(ShapeEditStroke, MissingEndsGiveNull) {
    InputProfile2 outline = lineOutline();
    const CompositeCurve2 stroke = shapeOf({linear({{1, 0}, {3, 1}})});
    const CurvePoint2 start(1, 0);
    const CurvePoint2 away(9, 9);
    EXPECT_EQ(outline.joinStroke(stroke, nullptr, &start), nullptr);
    EXPECT_EQ(outline.joinStroke(stroke, &start, &away), nullptr);
    EXPECT_EQ(outline.joinStroke(CompositeCurve2(), &start, &start), nullptr);
    // None of the refused calls may have cut the path before noticing the problem, so the outline
    // still has its single curve.
    EXPECT_EQ(outline.shapes[0].baseCurves.count(), 1);
    outline.shapes[0].selected = 0;
    EXPECT_EQ(outline.joinStroke(stroke, &start, &start), nullptr);
}

}  // namespace composite_curve2_edit_test
