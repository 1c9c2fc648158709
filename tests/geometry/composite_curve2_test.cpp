/*
 * Checks CompositeCurve2 from building to teardown: how joints and closure are found, how curve
 * lists are edited and queried, how a shape survives being written as keyword lines and read back,
 * and who owns its points. The early tests build small shapes from literal coordinates, so that
 * expected results can be worked out by hand. The keyword tests send a shape through text and
 * compare text with text. The point block tests share a set of builders that give the same three
 * tagged curves by different routes; since a point's value tells which shape and place it belongs
 * to, a point that was overwritten or read from a dropped block shows up as a wrong number. Those
 * tests make further shapes after dropping one, so that memory given back is likely to be written
 * again before the survivors are checked.
 */
#include "geometry/composite_curve2.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/command_io.h"
#include "core/strings_io.h"
#include "tests/geometry/curve_builders.h"
#include "tests/scene/keyword_lines.h"

namespace composite_curve2_test {

using curve_builders::cubic;
using curve_builders::linear;
// Links are left for the tests to bring up to date.
CompositeCurve2 shapeOf(std::initializer_list<Curve2> curves) {
    return curve_builders::shapeOf(curves, false);
}

using keyword_lines::plainLines;
using keyword_lines::readLines;
using keyword_lines::writeLines;

// A unit square as four two-point curves, in path order from (0, 0).
std::vector<Curve2> squareSides() {
    // Each side ends exactly where the next begins and the last returns to (0, 0), so every joint,
    // the closing one included, is within tolerance. The perimeter is 4, which makes fractions
    // along the outline easy to work out.
    return {linear({{0, 0}, {1, 0}}), linear({{1, 0}, {1, 1}}), linear({{1, 1}, {0, 1}}),
            linear({{0, 1}, {0, 0}})};
}

// Checks that the points carry the tag in x and consecutive places in y, starting at firstPlace.
// The loop runs over the curve's own count, so a curve without points passes; callers that care
// about the count check it themselves.
void expectTagged(const Curve2& c, double tag, int firstPlace) {
    for (int i = 0; i < c.pointCount(); ++i) {
        EXPECT_EQ(c.points[i].x, tag);
        EXPECT_EQ(c.points[i].y, firstPlace + i);
    }
}

// Checks a whole shape against the 2, 4, 3 layout. The first places 0, 2 and 6 are the running
// sums of the curve sizes. A failed ASSERT_EQ leaves only this helper, not the test that called
// it, but it does keep the indexing below from running past the list.
void expectTagged(const CompositeCurve2& shape, double tag) {
    ASSERT_EQ(shape.baseCurves.count(), 3);
    EXPECT_EQ(shape.baseCurves[0].pointCount(), 2);
    EXPECT_EQ(shape.baseCurves[1].pointCount(), 4);
    EXPECT_EQ(shape.baseCurves[2].pointCount(), 3);
    expectTagged(shape.baseCurves[0], tag, 0);
    expectTagged(shape.baseCurves[1], tag, 2);
    expectTagged(shape.baseCurves[2], tag, 6);
}

// A shape of three curves (2, 4 and 3 points) whose points all lie in its point block, each
// point's x the tag and y its place in the shape.
CompositeCurve2 blockShape(double tag) {
    CompositeCurve2 shape;
    const int sizes[] = {2, 4, 3};
    // Nine is the sum of the three sizes. The call leaves three curves in baseCurves and returns
    // the start of the points, which the loop then deals out part by part.
    CurvePoint2* block = shape.resetWithPointBlock(3, 9);
    int place = 0;
    for (int k = 0; k < 3; ++k) {
        Curve2& c = shape.baseCurves[k];
        c.type = k == 1 ? Curve2::Bezier : Curve2::Linear;
        // The curve is pointed at its part of the block before its count is set, so that the count
        // covers points in the block. The size passed here is also the most the curve can hold
        // there: a further point has to move it out.
        c.points.borrow(block, sizes[k]);
        block += sizes[k];
        c.points.setCount(sizes[k]);
        for (CurvePoint2& p : c.points)
            p = CurvePoint2(tag, place++);
    }
    return shape;
}

// The same shape with each curve made whole in place, its points in the block.
CompositeCurve2 madeBlockShape(double tag) {
    CompositeCurve2 shape;
    const int sizes[] = {2, 4, 3};
    int place = 0;
    // The callback gets a slot to construct a curve in, the curve's index, and the block position
    // by reference. It has to build the curve with placement new and move the position on by that
    // curve's size, since the next call starts from where this one left it.
    shape.rebuildWithPointBlock(3, 9, [&](Curve2* slot, int k, CurvePoint2*& block) {
        auto* c = ::new (static_cast<void*>(slot))
            Curve2(k == 1 ? Curve2::Bezier : Curve2::Linear, 0, block, sizes[k], sizes[k]);
        block += sizes[k];
        for (CurvePoint2& p : c->points)
            p = CurvePoint2(tag, place++);
    });
    return shape;
}

// The points of blockShape, written before the curves.
auto tagPoints(double tag) {
    // The tag is captured by value because the returned function runs after this call has ended.
    return [tag](CurvePoint2* block) {
        for (int place = 0; place < 9; ++place)
            block[place] = CurvePoint2(tag, place);
    };
}

// The curves of blockShape over points written already, made in one call.
void makeThreeCurves(Curve2* slots, CurvePoint2* block, int& made) {
    const int sizes[] = {2, 4, 3};
    for (int k = 0; k < 3; ++k, ++made) {
        ::new (static_cast<void*>(slots + k))
            Curve2(k == 1 ? Curve2::Bezier : Curve2::Linear, 0, block, sizes[k], sizes[k]);
        block += sizes[k];
    }
}

// The same with every curve made in one call, the points written before the curves.
CompositeCurve2 madeInOneCallShape(double tag) {
    CompositeCurve2 shape;
    shape.rebuildWithPointBlockInOneCall(3, 9, tagPoints(tag), makeThreeCurves);
    return shape;
}

// The same in a block shared with a shape made before it in the same room, which is dropped
// first; a room that expects `expected` records.
CompositeCurve2 sharedBlockShape(double tag, int64_t expected) {
    // The room and `before` both end with this function while the returned shape lives on, so from
    // then on the shape's own share has to keep the block alive.
    SharedPointRoom room(expected);
    CompositeCurve2 before;
    // The opposite tag tells the two neighbours apart: if building the second shape wrote into the
    // first one's part, the check of `before` below would see the wrong sign.
    before.rebuildInSharedBlock(room, 3, 9, tagPoints(-tag), makeThreeCurves);
    CompositeCurve2 shape;
    shape.rebuildInSharedBlock(room, 3, 9, tagPoints(tag), makeThreeCurves);
    expectTagged(before, -tag);
    return shape;
}

// Every way of building a shape over its point block.
struct BlockBuilder {
    const char* name;
    CompositeCurve2 (*build)(double tag);
};
// The entries are plain function pointers, which the lambdas can become because they capture
// nothing. A room for 18 expects both nine-point shapes of sharedBlockShape, while one for 4
// expects less than a single shape needs.
const BlockBuilder kBlockBuilders[] = {{"curves reset, then filled", blockShape},
                                       {"curves made whole", madeBlockShape},
                                       {"curves made in one call", madeInOneCallShape},
                                       {"points in a block shared with a shape dropped before",
                                        [](double tag) { return sharedBlockShape(tag, 18); }},
                                       {"points in the second block of a room that expected fewer",
                                        [](double tag) { return sharedBlockShape(tag, 4); }}};

// Adds the closing line, so callers pass only the body of the block. In the tests below 0 means
// the shape was read and -1 that a command failed.
int readShape(CompositeCurve2& shape, const std::string& lines) {
    return readLines(shape, lines + "end CompositeCurve2\n");
}

// A curve that closes on itself is marked `closed`, while curves that close only together are
// marked as attached at both ends and not as closed. The shape counts as closed in both cases.
TEST(CompositeCurve2Links, ClosedOutlinesOfOneAndOfSeveralCurves) {
    CompositeCurve2 one = shapeOf({linear({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})});
    one.updateLinks();
    EXPECT_TRUE(one.isClosed());
    EXPECT_EQ(one.baseCurves[0].flags, Curve2::closed);

    CompositeCurve2 four;
    for (const Curve2& c : squareSides())
        four.baseCurves.append(c);
    four.baseCurves[2].flags = Curve2::closed;  // stale bits are cleared
    four.updateLinks();
    EXPECT_TRUE(four.isClosed());
    for (const Curve2& c : four.baseCurves)
        EXPECT_EQ(c.flags, Curve2::attachedHead | Curve2::attachedTail);

    // A derived list gets its curve bits but never closes the shape.
    CompositeCurve2 derived;
    for (const Curve2& c : squareSides())
        derived.modifiedCurves.append(c);
    derived.updateLinks(&derived.modifiedCurves);
    EXPECT_FALSE(derived.isClosed());
    EXPECT_EQ(derived.modifiedCurves[0].flags, Curve2::attachedHead | Curve2::attachedTail);
}

TEST(CompositeCurve2Links, JoinToleranceAndOpenCases) {
    // firstFlags is what the first curve should carry. It is kept apart from `closed` because the
    // two can disagree: a curve may be attached at both ends in a shape that is still open.
    struct Case {
        const char* what;
        std::vector<Curve2> curves;
        bool closed;
        uint16_t firstFlags;
    };
    // By position this triangle closes, since its last point lies on its first. Turning the first
    // point into a handle is the only thing that keeps it open.
    Curve2 handleFirst = linear({{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    handleFirst.points[0].pType = CurvePoint2::HANDLE_FIXED;
    std::vector<Curve2> sidesHandleFirst = squareSides();
    sidesHandleFirst[0].points[0].pType = CurvePoint2::HANDLE_FIXED;
    const uint16_t both = Curve2::attachedHead | Curve2::attachedTail;
    // The tolerance is inclusive: a gap of 0.0001 still joins, 0.00011 does not. In the second
    // case only the middle joint is broken, so the first curve loses its tail link but keeps its
    // head link, because the second curve still ends on (0, 0). In the last case the handle stops
    // the shape from closing but not the curves from being linked.
    const Case cases[] = {
        {"ends exactly 0.0001 apart",
         {linear({{0, 0}, {1, 0}}), linear({{1.0, 0.0001}, {0.0001, 0}})},
         true,
         both},
        {"ends 0.00011 apart",
         {linear({{0, 0}, {1, 0}}), linear({{1.0, 0.00011}, {0, 0}})},
         false,
         Curve2::attachedHead},
        {"two coincident points", {linear({{0, 0}, {0, 0}})}, false, 0},
        {"one curve starting on a handle", {handleFirst}, false, 0},
        {"closing joint with a handle first", sidesHandleFirst, false, both},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CompositeCurve2 s;
        for (const Curve2& c : k.curves)
            s.baseCurves.append(c);
        // Starting from closed, the open cases pass only if updateLinks really clears the mark.
        s.closed = 1;
        s.updateLinks();
        EXPECT_EQ(s.isClosed(), k.closed);
        EXPECT_EQ(s.baseCurves[0].flags, k.firstFlags);
    }
    // Nothing to link: no curves, or a first curve without points.
    CompositeCurve2 empty = shapeOf({Curve2(), linear({{0, 0}, {1, 1}})});
    // Set by hand to show that updateLinks leaves the shape's mark alone when there is nothing to
    // link, instead of resetting it.
    empty.closed = 1;
    empty.updateLinks();
    EXPECT_TRUE(empty.isClosed());
}

TEST(CompositeCurve2Lists, ReverseChainAndConvert) {
    // Reversal: order and each curve's points.
    CompositeCurve2 s;
    for (const Curve2& c : squareSides())
        s.baseCurves.append(c);
    // A spur off the closing corner makes five curves, so the list has a middle one that keeps its
    // index when reversed.
    s.baseCurves.append(linear({{0, 0}, {-1, 0}}));
    s.reverse();
    // The spur (0, 0) to (-1, 0) was last and now comes first, running from (-1, 0). The third
    // side, (1, 1) to (0, 1), stays at index 2 but runs the other way, which shows that points are
    // reversed as well as the order of curves.
    EXPECT_EQ(s.baseCurves[0].points[0].position(), (Vector2{-1, 0}));
    EXPECT_EQ(s.baseCurves[2].points[0].position(), (Vector2{0, 1}));
    EXPECT_EQ(s.baseCurves[2].points[1].position(), (Vector2{1, 1}));
    EXPECT_EQ(s.baseCurves[4].points[1].position(), (Vector2{0, 0}));

    // Chaining [C, D, A, B] with only D -> A broken.
    const Curve2 a = linear({{0, 0}, {1, 0}});
    const Curve2 b = linear({{1, 0}, {2, 0}});
    const Curve2 c = linear({{5, 5}, {6, 5}});
    const Curve2 d = linear({{6, 5}, {7, 5}});
    // C ends at (6, 5) where D starts, and A ends at (1, 0) where B starts, but D ends at (7, 5),
    // away from A. The list is turned to start after that break, giving A, B, C, D. The result is
    // true only when the order was changed.
    CompositeCurve2 chain = shapeOf({c, d, a, b});
    EXPECT_TRUE(chain.chainCurves());
    EXPECT_TRUE(chain.baseCurves[0] == a);
    EXPECT_TRUE(chain.baseCurves[3] == d);
    CompositeCurve2 chained = shapeOf({a, b});
    EXPECT_FALSE(chained.chainCurves());
    // Two breaks in a list that does not close on itself: left alone.
    CompositeCurve2 broken = shapeOf({a, c, b});
    EXPECT_FALSE(broken.chainCurves());
    EXPECT_TRUE(broken.baseCurves[0] == a);

    // A rectangle as one polyline becomes four straight cubics and stays closed.
    CompositeCurve2 rect = shapeOf({linear({{0, 0}, {0, 2}, {3, 2}, {3, 0}, {0, 0}})});
    // Point 1 is an inner corner of the polyline, so conversion splits it into the end of the
    // first cubic and the start of the second. Both copies have to keep the corner type, as
    // checked below.
    rect.baseCurves[0].points[1].pCornerType = CurvePoint2::BEVEL;
    rect.updateLinks();
    rect.convertToBezier();
    ASSERT_EQ(rect.baseCurves.count(), 4);
    EXPECT_TRUE(rect.isClosed());
    for (const Curve2& k : rect.baseCurves) {
        EXPECT_EQ(k.type, Curve2::Bezier);
        ASSERT_EQ(k.pointCount(), 4);
        // Each handle lies on its own anchor, which is what makes the cubic a straight line.
        EXPECT_EQ(k.points[1].position(), k.points[0].position());
        EXPECT_EQ(k.points[2].position(), k.points[3].position());
        EXPECT_EQ(k.points[1].pType, CurvePoint2::HANDLE_FIXED);
        for (const CurvePoint2& p : k.points)
            EXPECT_EQ(p.pPointTightness, 0);
    }
    EXPECT_EQ(rect.baseCurves[0].points[3].pCornerType, CurvePoint2::BEVEL);
    EXPECT_EQ(rect.baseCurves[1].points[0].pCornerType, CurvePoint2::BEVEL);
    // A lone point gets a handle; empty curves go.
    CompositeCurve2 dot = shapeOf({linear({{4, 4}}), Curve2()});
    dot.convertToBezier();
    ASSERT_EQ(dot.baseCurves.count(), 1);
    EXPECT_EQ(dot.baseCurves[0].pointCount(), 2);
    EXPECT_EQ(dot.baseCurves[0].points[1].pType, CurvePoint2::HANDLE_FIXED);
}

TEST(CompositeCurve2Lists, NeighboursOfPoints) {
    // The curves form a loop from (0, 0) over (1, 0) and (2, 0) back to (0, 0), with a straight
    // curve between two cubics, so that joints between types and the closing joint are both
    // covered.
    CompositeCurve2 s = shapeOf({cubic({0, 0}, {0, 1}, {1, 1}, {1, 0}), linear({{1, 0}, {2, 0}}),
                                 cubic({2, 0}, {2, -1}, {0, -1}, {0, 0})});
    Curve2& first = s.baseCurves[0];
    Curve2& last = s.baseCurves[2];
    // The results are pointers into the curves' own points, so these checks compare identity, not
    // just position. Each call names one point and passes null for the other.
    EXPECT_EQ(s.handleBefore(first.point(3), nullptr), first.point(2));
    EXPECT_EQ(s.handleAfter(nullptr, first.point(0)), first.point(1));
    EXPECT_EQ(s.handleBefore(s.baseCurves[1].point(1), nullptr), nullptr);  // not Bezier
    EXPECT_EQ(s.handleAfter(first.point(1), nullptr), nullptr);             // a handle

    // The search wraps round: the start of the first curve is joined to the end of the last. Inner
    // points, such as the handle asked about below, have no partner.
    EXPECT_EQ(s.joinedEndPoint(first.point(0)), last.point(3));
    EXPECT_EQ(s.joinedEndPoint(last.point(3)), first.point(0));
    EXPECT_EQ(s.joinedEndPoint(first.point(3)), s.baseCurves[1].point(0));
    EXPECT_EQ(s.joinedEndPoint(first.point(1)), nullptr);
    // A shift of 0.01 is well past the joint tolerance and breaks the closing joint. It is undone
    // straight after because the anchor checks below need the loop intact.
    last.points[3].x = 0.01;
    EXPECT_EQ(s.joinedEndPoint(first.point(0)), nullptr);
    last.points[3].x = 0;

    // Anchors around a position skip handles and points on the position.
    EXPECT_EQ(s.nextAnchor({1, 0}), s.baseCurves[1].point(1));
    EXPECT_EQ(s.previousAnchor({1, 0}), first.point(0));
    EXPECT_EQ(s.previousAnchor({0, 0}), last.point(0));  // over the handles of the last curve
    EXPECT_EQ(s.nextAnchor({2, 0}), last.point(3));
    // No point lies at (9, 9), so there is nowhere to start from and the result is null.
    EXPECT_EQ(s.nextAnchor({9, 9}), nullptr);
}

TEST(CompositeCurve2Lists, CurveListInEffect) {
    CompositeCurve2 s = shapeOf({linear({{0, 0}, {1, 0}})});
    // Asking for the mirrored list has no effect while `mirror` is off.
    EXPECT_EQ(&s.curvesInEffect(true), &s.baseCurves);
    s.pointModification = 1;
    EXPECT_EQ(&s.curvesInEffect(false), &s.modifiedCurves);
    s.mirror = 1;
    // With `mirror` on but no mirrored curves yet, the modified list is used instead of an empty
    // one. Once a mirrored curve exists, that list takes over, though activeCurves still gives the
    // modified one.
    EXPECT_EQ(&s.curvesInEffect(true), &s.modifiedCurves);  // never mirrored
    s.mirroredCurves.append(linear({{0, 0}, {-1, 0}}));
    EXPECT_EQ(&s.curvesInEffect(true), &s.mirroredCurves);
    EXPECT_EQ(&s.activeCurves(), &s.modifiedCurves);
    // A list never derived is empty: no geometry there.
    Vector2 n{5, 5};
    EXPECT_EQ(s.pointAtFraction(false, 0.5, &n), (Vector2{0, 0}));
    EXPECT_EQ(n, (Vector2{5, 5}));
}

TEST(CompositeCurve2Positions, FractionsAlongTheOutline) {
    CompositeCurve2 s;
    for (const Curve2& c : squareSides())
        s.baseCurves.append(c);
    Vector2 n;
    // With a perimeter of 4, 0.375 is a distance of 1.5: the whole first side and half of the
    // second, hence (1, 0.5). The normal there points to the left of travel, into the square.
    EXPECT_EQ(s.pointAtFraction(false, 0.375, &n), (Vector2{1, 0.5}));
    EXPECT_EQ(n, (Vector2{-1, 0}));
    // Fractions outside 0 to 1 are held to the ends, which on a closed outline are the same point.
    // A null normal is accepted.
    EXPECT_EQ(s.pointAtFraction(false, -1, nullptr), (Vector2{0, 0}));
    EXPECT_EQ(s.pointAtFraction(false, 2, nullptr), (Vector2{0, 0}));

    // This is 0.02 away from the corner (1, 1), within the reach of 0.05. The call moves the
    // position onto the outline and reports 2 of 4 units, or 0.5. The centre of the square, tried
    // next, is 0.5 from each side and is out of reach.
    Vector2 pos{1.02, 1};
    double fraction = -1;
    EXPECT_TRUE(s.fractionAtPoint(&pos, 0.05, &fraction));
    EXPECT_EQ(pos, (Vector2{1, 1}));
    EXPECT_DOUBLE_EQ(fraction, 0.5);
    pos = {0.5, 0.5};
    EXPECT_FALSE(s.fractionAtPoint(&pos, 0.05, &fraction));
}

TEST(CompositeCurve2Positions, FunctionGraphs) {
    CompositeCurve2 diagonal = shapeOf({linear({{0, 0}, {1, 1}})});
    Vector2 n{9, 9};
    EXPECT_NEAR(diagonal.yAtX(false, 0.5, &n), 0.5, 1e-4);
    // Set again because the call before may have written it. An x beyond the curve gives 0 and
    // leaves the normal as it was.
    n = {9, 9};
    EXPECT_EQ(diagonal.yAtX(false, 1.5, &n), 0);
    EXPECT_EQ(n, (Vector2{9, 9}));

    struct Case {
        const char* what;
        Curve2 curve;
        std::vector<Vector2> expected;
    };
    // In the first case x runs from 2 to 6 and y from 1 to 3, so the last point maps to y = 0.05,
    // near enough to the start's 0 to be snapped to it. In the last case the anchors alone give
    // bounds of 0 to 10, so the handles map to x = -0.5 and 1.5, which are then held to 0 and 1,
    // while their y of 9 becomes 0.9.
    const Case cases[] = {
        {"end snaps to the start's y",
         linear({{2, 1}, {4, 3}, {6, 1.1}}),
         {{0, 0}, {0.5, 1}, {1, 0}}},
        {"right to left is reversed first", linear({{6, 1}, {2, 3}}), {{0, 1}, {1, 0}}},
        {"flat in y keeps its scale", linear({{1, 5}, {3, 5}}), {{0, 0}, {1, 0}}},
        {"handles do not widen the bounds",
         cubic({0, 0}, {-5, 9}, {15, 9}, {10, 10}),  // handles mapped, then held to 0..1
         {{0, 0}, {0, 0.9}, {1, 0.9}, {1, 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CompositeCurve2 s = shapeOf({k.curve});
        s.fitToUnitSquare();
        const Curve2& c = s.baseCurves[0];
        ASSERT_EQ(c.pointCount(), static_cast<int>(k.expected.size()));
        for (int i = 0; i < c.pointCount(); ++i) {
            EXPECT_NEAR(c.points[i].x, k.expected[i].x, 1e-12) << i;
            EXPECT_NEAR(c.points[i].y, k.expected[i].y, 1e-12) << i;
        }
        EXPECT_GT(c.length, 0);
    }
}

TEST(CompositeCurve2Edits, SelectionTranslationAndEquality) {
    CompositeCurve2 s;
    for (const Curve2& c : squareSides())
        s.baseCurves.append(c);
    DynArray<CurvePoint2*> selected;
    // Four curves of two points give eight entries: a corner shared by two sides is listed once
    // for each. The entries point into the curves themselves, so index 7 is the end of the last
    // side.
    s.selectAllPoints(&selected, true);
    ASSERT_EQ(selected.count(), 8);
    EXPECT_EQ(selected[7], s.baseCurves[3].point(1));
    // The shape's own mark is set by hand so that deselectAll is seen to clear it along with the
    // marks on the points.
    s.selected = 1;
    s.deselectAll();
    EXPECT_EQ(s.selected, 0);
    EXPECT_FALSE(s.baseCurves[3].isSelected(1));

    // For a preset shape, translate moves the stored position as well as the points. After
    // makeCustom the stored position no longer follows, so the second translate leaves shapeX at
    // 2.
    s.shapeType = ShapePreset::RECT;
    s.translate(2, 3);
    EXPECT_EQ(s.shapeX, 2);
    EXPECT_EQ(s.baseCurves[0].points[0].position(), (Vector2{2, 3}));
    s.makeCustom();
    EXPECT_EQ(s.shapeType, ShapePreset::CUSTOM);
    EXPECT_TRUE(s.isClosed());
    s.translate(1, 1);
    EXPECT_EQ(s.shapeX, 2);

    CompositeCurve2 t(s);
    EXPECT_TRUE(t == s);
    // The shape is custom by now, so its preset parameters do not count in the comparison. A point
    // moved by 0.02 does, and so does the rotation.
    t.presetParams[2] = 7;
    EXPECT_TRUE(t == s);
    t.baseCurves[1].points[0].x += 0.02;
    EXPECT_FALSE(t == s);
    t.assign(s);
    EXPECT_TRUE(t == s);
    t.rotAngle = 1;
    EXPECT_FALSE(t == s);

    EXPECT_TRUE(s.hasDrawableCurve());
    EXPECT_TRUE(s.hasLinearCurve());
    s.clear();
    // Clearing releases the list's storage instead of just setting its count to 0, and the queries
    // below have to cope with a shape that has no curves.
    EXPECT_EQ(s.baseCurves.capacity(), 0);
    EXPECT_FALSE(s.hasDrawableCurve());
    EXPECT_EQ(s.firstAnchor(), nullptr);
    EXPECT_EQ(s.lastPoint(), nullptr);
}

TEST(CompositeCurve2Edits, ShapesSurviveListGrowthAndCopies) {
    DynArray<CompositeCurve2> shapes(0, 2);
    // The index is put into the base curve, the modified curve and a preset parameter, so a shape
    // that loses or swaps one of its parts while the list grows is caught by its number.
    for (int i = 0; i < 25; ++i) {
        CompositeCurve2 s = shapeOf({linear({{0, 0}, {double(i), 1}})});
        s.modifiedCurves.append(linear({{double(i), 0}, {1, 1}}));
        s.presetParams[4] = i;
        shapes.append(s);
    }
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(shapes[i].baseCurves[0].points[1].x, i);
        EXPECT_EQ(shapes[i].modifiedCurves[0].points[0].x, i);
        EXPECT_EQ(shapes[i].presetParams[4], i);
    }
    CompositeCurve2 moved(std::move(shapes[3]));
    EXPECT_EQ(moved.baseCurves[0].points[1].x, 3);
    CompositeCurve2 target;
    target = std::move(moved);
    EXPECT_EQ(target.modifiedCurves[0].points[0].x, 3);
    // The list still holds shape 3, which was moved from above, so this also requires that a
    // moved-from shape can be copied.
    DynArray<CompositeCurve2> copy(shapes);
    EXPECT_EQ(copy[24].baseCurves[0].points[1].x, 24);
}

TEST(CompositeCurve2Edits, OrientUpward) {
    // The curve runs from y = 5 down to 0, so the first call reverses it. It then starts at the
    // lower end, and the second call must not turn it back.
    CompositeCurve2 down = shapeOf({linear({{0, 5}, {1, 0}})});
    down.orientUpward();
    EXPECT_EQ(down.baseCurves[0].points[0].y, 0);
    down.orientUpward();
    EXPECT_EQ(down.baseCurves[0].points[0].y, 0);
}

TEST(CompositeCurve2Keywords, WritesTheDocumentedLines) {
    CompositeCurve2 s = shapeOf({linear({{0, 0}, {1, 0}})});
    s.pointModification = 1;
    s.shapeX = 4;  // custom shapes do not write their preset fields
    // Tightness is written with six digits, which is why the round trip test compares texts and
    // not the stored values. The attached and closed flags are 0 because nothing has updated the
    // links.
    EXPECT_EQ(plainLines(writeLines(s)),
              "closed 0\nshapeType \"CUSTOM\"\npointModification 1\nmirror 0\nrotAngle 0\n"
              "begin Curve2\ntype Linear\n"
              "p 0 0\npType ANCHOR\npCornerType NONE\npPointTightness 0.333333\n"
              "p 1 0\npType ANCHOR\npCornerType NONE\npPointTightness 0.333333\n"
              "attachedHead 0\nattachedTail 0\nclosed 0\nend Curve2\n");

    // This shape has no curves, so the output ends after the shape's own fields. Parameters 0 to 3
    // appear in order as the number of sides, valley percent, tip roundness and valley roundness;
    // parameter 2 is never set and is written as 0.
    CompositeCurve2 star;
    star.shapeType = ShapePreset::STAR;
    star.shapeWidth = 2;
    star.shapeHeight = 3;
    star.presetParams[0] = 5;
    star.presetParams[1] = 0.5;
    star.presetParams[3] = 0.25;
    star.rotAngle = 12.5;
    star.closed = 1;
    EXPECT_EQ(plainLines(writeLines(star)),
              "closed 1\nshapeType \"STAR\"\nshapeX 0\nshapeY 0\nshapeWidth 2\nshapeHeight 3\n"
              "starNumSides 5\nstarValleyPercent 0.5\nstarTipRoundness 0\n"
              "starValleyRoundness 0.25\npointModification 0\nmirror 0\nrotAngle 12.5\n");
    // A type outside the known names is written as "CUSTOM". The 29 characters end with the first
    // letter of the next line: an "s" means that the preset fields still follow, where a truly
    // custom shape would go on with pointModification.
    star.shapeType = static_cast<ShapePreset>(12);
    EXPECT_EQ(plainLines(writeLines(star)).substr(0, 29), "closed 1\nshapeType \"CUSTOM\"\ns");
}

TEST(CompositeCurve2Keywords, RoundTripKeepsTheFileCurves) {
    CompositeCurve2 s;
    s.shapeType = ShapePreset::GEAR;
    s.shapeX = -1.5;
    s.shapeY = 2;
    s.shapeWidth = 10;
    s.shapeHeight = 10;
    s.presetParams[0] = 12;
    s.presetParams[1] = 0.4;
    s.presetParams[2] = 0.3;
    s.presetParams[3] = 0.2;
    s.presetParams[4] = 0.9;  // the hole size is not saved
    s.mirror = 1;
    // Curves that the parameters would not build: reading must keep them.
    s.baseCurves.append(cubic({0, 0}, {0, 1}, {1, 1}, {1, 0}));
    s.baseCurves.append(linear({{1, 0}, {0, 0}}));
    s.updateLinks();
    // This text is the reference for both ways of reading below. Writing the shape that was read
    // must give it again exactly.
    const std::string first = writeLines(s);

    CompositeCurve2 back;
    ASSERT_EQ(readShape(back, plainLines(first)), 0);
    EXPECT_EQ(writeLines(back), first);
    // Tightness comes back with six digits, so compare what equality looks at besides.
    EXPECT_EQ(back.shapeType, s.shapeType);
    EXPECT_EQ(back.closed, s.closed);
    EXPECT_EQ(back.mirror, 1);
    EXPECT_EQ(back.presetParams[0], 12);
    EXPECT_EQ(back.presetParams[3], 0.2);
    EXPECT_EQ(back.presetParams[4], 0);
    EXPECT_EQ(back.baseCurves.count(), 2);
    // The length is not among the written lines, so a positive value means that reading worked it
    // out again.
    EXPECT_GT(back.baseCurves[0].length, 0);

    // The same block from a built-in table.
    std::vector<std::string> rows;
    const std::string text = plainLines(first) + "end CompositeCurve2\n";
    // Cuts the text into lines without their newlines. The text ends with a newline, so `find`
    // succeeds on every pass and `at` lands exactly on the size at the end.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        rows.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // The table holds pointers into the strings in `rows`, so it is filled only after the last row
    // is added: a growing vector could move the strings and leave the pointers dangling. Both have
    // to live until the load is done. The null entry marks the end of the table.
    std::vector<const char*> table;
    for (const std::string& r : rows)
        table.push_back(r.c_str());
    table.push_back(nullptr);
    CompositeCurve2 fromTable;
    StringsIO io(nullptr);
    ASSERT_EQ(io.attach(table.data(), 0), 0);
    ASSERT_EQ(io.loadObject(&fromTable), 0);
    EXPECT_EQ(writeLines(fromTable), first);
}

TEST(CompositeCurve2Keywords, DamagedInput) {
    {
        CompositeCurve2 s;
        // The curve is added to the shape before its block is read, so a wrong class name fails
        // the load but leaves one curve behind.
        EXPECT_EQ(readShape(s, "begin Curve3\n"), -1);
        EXPECT_EQ(s.baseCurves.count(), 1);  // the new curve stays
    }
    {
        CompositeCurve2 s;
        // The body brings its own end line, for the wrong class, so it goes to readLines directly.
        // Commands before the failure have already taken effect, and the shape remains closed.
        EXPECT_EQ(readLines(s, "closed 1\nend Curve2\n"), -1);
        EXPECT_TRUE(s.isClosed());
    }
    {
        CompositeCurve2 s;
        // An unknown shape name is not an error: the type falls back to custom, and the line after
        // it is still read.
        ASSERT_EQ(readShape(s, "shapeType \"HEXAGON\"\nclosed 0\n"), 0);
        EXPECT_EQ(s.shapeType, ShapePreset::CUSTOM);
        EXPECT_FALSE(s.isClosed());
    }
    {
        // Counts outside the sliders' ranges are held to them; other values are kept.
        struct Case {
            const char* line;
            double p0;
        };
        // Each of these keywords sets parameter 0, and the limits depend on the keyword: polygon
        // sides are held to 3 to 18, while a gear goes down to 2 and up to 37. Values within the
        // range are not rounded, so 20.5 stays. The roundness is not a count, so 7 is kept.
        const Case cases[] = {
            {"polyNumSides 0", 3},
            {"polyNumSides 1e9", 18},
            {"starNumSides -4", 3},
            {"starNumSides 20.5", 20.5},
            {"gearNumSides 1e300", 37},
            {"gearNumSides 1", 2},
            {"roundRectRoundnessPercent 7", 7},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.line);
            CompositeCurve2 s;
            ASSERT_EQ(readShape(s, std::string(k.line) + "\n"), 0);
            EXPECT_EQ(s.presetParams[0], k.p0);
        }
    }
    {
        // A number that is not finite fails the command and leaves the value as it was.
        CompositeCurve2 s;
        EXPECT_EQ(readShape(s, "polyNumSides nan\n"), -1);
        EXPECT_EQ(s.presetParams[0], 0.0);
    }
    {
        // A damaged curve inside the shape stops the load with that curve's error.
        CompositeCurve2 s;
        // The pType line comes before any p line, so there is no point for it to apply to.
        EXPECT_EQ(readShape(s, "begin Curve2\npType ANCHOR\nend Curve2\n"), -1);
    }
}

TEST(CompositeCurve2Keywords, CurvesWithoutPointsAreHarmless) {
    CompositeCurve2 s;
    // One curve of each type, none with points. Reading them succeeds, and the calls below must
    // then give their empty results or simply return.
    ASSERT_EQ(readShape(s,
                        "begin Curve2\ntype Bezier\nend Curve2\n"
                        "begin Curve2\ntype Linear\nend Curve2\n"
                        "begin Curve2\ntype Empty\nend Curve2\n"),
              0);
    ASSERT_EQ(s.baseCurves.count(), 3);
    for (const Curve2& c : s.baseCurves) {
        EXPECT_EQ(c.pointCount(), 0);
        EXPECT_EQ(c.length, 0);
    }
    EXPECT_FALSE(s.hasDrawableCurve());
    EXPECT_EQ(s.firstAnchor(), nullptr);
    Vector2 n;
    EXPECT_EQ(s.pointAtFraction(false, 0.5, &n), (Vector2{0, 0}));
    EXPECT_EQ(s.yAtX(false, 0.5, &n), 0);
    Vector2 pos{0, 0};
    double fraction = 0;
    EXPECT_FALSE(s.fractionAtPoint(&pos, 1, &fraction));
    s.updateLinks();
    s.reverse();
    s.orientUpward();
    EXPECT_FALSE(s.chainCurves());  // the breaks do not close on themselves
    s.fitToUnitSquare();
    s.convertToBezier();
    EXPECT_EQ(s.baseCurves.count(), 1);  // the empty Bezier curve is kept as it is
    EXPECT_EQ(s.previousAnchor({0, 0}), nullptr);
}

TEST(CompositeCurve2PointBlock, CurvesAndCopiesOutliveTheBlockTheyCameFrom) {
    for (const BlockBuilder& builder : kBlockBuilders) {
        SCOPED_TRACE(builder.name);
        const auto build = builder.build;
        // Whatever leaves a shape owns its points. Each road drops the shape, then builds another
        // whose block (taken from the same pool) is written with other values: points still in a
        // dropped block would change (and the sanitizer build reports the freed block's use).
        struct Road {
            // One way for points to leave a shape. `take` puts what it carries off into `curves`
            // or into `shapes`, and the checks pick their branch by whether `shapes` is empty.
            const char* name;
            std::function<void(CompositeCurve2& shape, std::vector<Curve2>& curves,
                               std::vector<CompositeCurve2>& shapes)>
                take;
        };
        const Road roads[] = {
            {"curves moved out",
             [](CompositeCurve2& shape, std::vector<Curve2>& curves,
                std::vector<CompositeCurve2>&) {
                 for (Curve2& c : shape.baseCurves)
                     curves.push_back(std::move(c));
             }},
            {"curves copied out",
             [](CompositeCurve2& shape, std::vector<Curve2>& curves,
                std::vector<CompositeCurve2>&) {
                 for (const Curve2& c : shape.baseCurves)
                     curves.push_back(c);
             }},
            {"curves assigned over others",
             [](CompositeCurve2& shape, std::vector<Curve2>& curves,
                std::vector<CompositeCurve2>&) {
                 for (Curve2& c : shape.baseCurves) {
                     // An empty curve is added first and then assigned to, so that the points go
                     // through move assignment and not through the move constructor as in the
                     // first road.
                     curves.push_back(Curve2());
                     curves.back() = std::move(c);
                 }
             }},
            {"shape copied", [](CompositeCurve2& shape, std::vector<Curve2>&,
                                std::vector<CompositeCurve2>& shapes) { shapes.push_back(shape); }},
            {"shape assigned over another",
             [build](CompositeCurve2& shape, std::vector<Curve2>&,
                     std::vector<CompositeCurve2>& shapes) {
                 // The target already has a block of its own with tag 5, so the assignment has to
                 // let go of that block as well as take copies of the new points.
                 shapes.push_back(build(5.0));
                 shapes.back() = shape;
             }},
        };
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name);
            std::vector<Curve2> curves;
            std::vector<CompositeCurve2> shapes;
            {
                // The inner scope ends the shape's life before `other` is built, which is what
                // gives `other` the chance to take over the same memory.
                CompositeCurve2 shape = build(1.0);
                road.take(shape, curves, shapes);
            }
            const CompositeCurve2 other = build(2.0);
            expectTagged(other, 2.0);
            if (!shapes.empty()) {
                // A copied shape does not borrow, even though its source did: its curves hold
                // their own points.
                EXPECT_FALSE(shapes[0].baseCurves[0].points.isBorrowed());
                expectTagged(shapes[0], 1.0);
            } else {
                ASSERT_EQ(curves.size(), 3u);
                expectTagged(curves[0], 1.0, 0);
                expectTagged(curves[1], 1.0, 2);
                expectTagged(curves[2], 1.0, 6);
                for (const Curve2& c : curves)
                    EXPECT_FALSE(c.points.isBorrowed());
            }
        }
    }
}

TEST(CompositeCurve2PointBlock, TheBlockGoesWithItsShapeAndStaysWhileUsed) {
    for (const BlockBuilder& builder : kBlockBuilders) {
        SCOPED_TRACE(builder.name);
        const auto build = builder.build;
        // Moved shapes take the block along; so do shapes in a list that grows.
        DynArray<CompositeCurve2> list(0, 1);
        for (int i = 0; i < 6; ++i) {
            list.setCount(i + 1);  // moves the shapes before when the list grows
            list[i] = build(i);
        }
        EXPECT_TRUE(list[0].baseCurves[0].points.isBorrowed());
        CompositeCurve2 moved(std::move(list[2]));
        CompositeCurve2 assigned;
        assigned = std::move(list[3]);
        // Removing the first entry shifts the others down by one: tag 1 is now at index 0 and tag
        // 5 at index 4. The two shapes moved from above are still in between and have to survive
        // the shift.
        list.removeAt(0);
        // Built after the removal, so that a block given back too early would be written with 9
        // before the other shapes are checked.
        const CompositeCurve2 fresh = build(9.0);
        expectTagged(moved, 2.0);
        expectTagged(assigned, 3.0);
        EXPECT_TRUE(moved.baseCurves[0].points.isBorrowed());
        expectTagged(list[0], 1.0);
        expectTagged(list[4], 5.0);
        expectTagged(fresh, 9.0);

        // A curve that outgrows its part leaves the block and writes none of its neighbour's.
        CompositeCurve2 shape = build(4.0);
        // Curve 0 has room for two points, and the third would land on the first point of curve 1.
        // The value (4, 2) carries on its sequence, so the longer curve can still be checked from
        // place 0.
        shape.baseCurves[0].appendPoint({4.0, 2.0});
        // Index -1 puts the new point at the front. As the fifth point in a part made for four, it
        // also pushes this curve out of the block, and the curve after it must stay unchanged.
        shape.baseCurves[1].insertPoint(Vector2{4.0, -1.0}, -1);
        EXPECT_FALSE(shape.baseCurves[0].points.isBorrowed());
        EXPECT_EQ(shape.baseCurves[0].pointCount(), 3);
        expectTagged(shape.baseCurves[0], 4.0, 0);
        expectTagged(shape.baseCurves[2], 4.0, 6);
        EXPECT_EQ(shape.baseCurves[1].points[0].y, -1.0);

        // Shapes are updated over themselves, curves reversed and removed within the shape.
        CompositeCurve2 edited = build(6.0);
        // The source is a temporary that is gone by the next line, so `edited` cannot go on
        // relying on its block.
        edited.assign(build(7.0));
        expectTagged(edited, 7.0);
        edited.reverse();
        edited.reverse();
        expectTagged(edited, 7.0);
        // The curve that moves to the front is the one with four points, whose places start at 2.
        edited.baseCurves.removeAt(0);
        expectTagged(edited.baseCurves[0], 7.0, 2);

        // Cleared, a shape lets its block go; reset again, it has one.
        edited.clear();
        EXPECT_EQ(edited.baseCurves.count(), 0);
        const CompositeCurve2 again = build(8.0);
        expectTagged(again, 8.0);
    }
}

TEST(CompositeCurve2PointBlock, SharesOfOneBlockKeepItUntilTheLastGoes) {
    // Three shapes in one block let their shares go in turn, each in its own way: the others keep
    // their points, and the last gives the block back once (two shapes made after it, each in a
    // block of that size from the pool, then keep their own points apart).
    const std::function<void(CompositeCurve2&)> drops[] = {
        [](CompositeCurve2& shape) { shape = CompositeCurve2(); },
        [](CompositeCurve2& shape) { shape.clear(); },
        [](CompositeCurve2& shape) {
            shape.rebuildWithPointBlockInOneCall(3, 9, tagPoints(20.0), makeThreeCurves);
        },
    };
    const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}};
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        std::vector<CompositeCurve2> shapes(3);
        {
            // Room for three shapes of nine points. The scope ends the room before anything is
            // dropped, so after it only the shapes hold the block.
            SharedPointRoom room(27);
            for (int k = 0; k < 3; ++k)
                shapes[static_cast<size_t>(k)].rebuildInSharedBlock(room, 3, 9, tagPoints(k),
                                                                    makeThreeCurves);
        }
        for (int step = 0; step < 3; ++step) {
            drops[step](shapes[static_cast<size_t>(order[step])]);
            // Each shape still waiting must show its own index as the tag, whichever neighbours
            // have gone.
            for (int later = step + 1; later < 3; ++later)
                expectTagged(shapes[static_cast<size_t>(order[later])], order[later]);
        }
        SharedPointRoom first(27);
        SharedPointRoom second(27);
        CompositeCurve2 a;
        CompositeCurve2 b;
        a.rebuildInSharedBlock(first, 3, 9, tagPoints(7.0), makeThreeCurves);
        b.rebuildInSharedBlock(second, 3, 9, tagPoints(8.0), makeThreeCurves);
        expectTagged(a, 7.0);
        expectTagged(b, 8.0);
    }
}

TEST(CompositeCurve2PointBlock, ShapesMadeAgainDropTheirCurvesFirstAndCopiesKeepTheirOwn) {
    // A shape made again over itself, with a block that fits (reused) and with one that does not
    // (replaced): copies taken before keep their points, and the shape's new curves hold only the
    // new values.
    const int sizes[] = {9, 4, 30, 2};
    CompositeCurve2 shape = madeBlockShape(1.0);
    std::vector<CompositeCurve2> copies;
    std::vector<Curve2> curves;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Taken before the shape is made again, so the copy of round r holds the values of round r
        // - 1, and copy 0 those of the first shape.
        copies.push_back(shape);
        curves.push_back(shape.baseCurves[0]);
        const int n = sizes[round];
        const double tag = 10.0 + round;
        // The second curve starts at place n, so the places run from 0 to 2n - 1 over the whole
        // block.
        shape.rebuildWithPointBlock(2, 2 * n, [&](Curve2* slot, int k, CurvePoint2*& block) {
            auto* c = ::new (static_cast<void*>(slot)) Curve2(Curve2::Linear, 0, block, n, n);
            block += n;
            for (int i = 0; i < n; ++i)
                c->points[i] = CurvePoint2(tag, k * n + i);
        });
        ASSERT_EQ(shape.baseCurves.count(), 2);
        for (int k = 0; k < 2; ++k) {
            EXPECT_TRUE(shape.baseCurves[k].points.isBorrowed());
            ASSERT_EQ(shape.baseCurves[k].pointCount(), n);
            expectTagged(shape.baseCurves[k], tag, k * n);
        }
    }
    expectTagged(copies[0], 1.0);
    // Starts at 1 because copy 0 has the three-curve layout and is checked above. Copy r was made
    // from curves of sizes[r - 1] points with tag 10 + r - 1: for r = 2 that is 4 points a curve
    // and tag 11, the second curve starting at place 4.
    for (int round = 1; round < 4; ++round) {
        const int n = sizes[round - 1];
        EXPECT_FALSE(curves[static_cast<size_t>(round)].points.isBorrowed());
        ASSERT_EQ(copies[static_cast<size_t>(round)].baseCurves.count(), 2);
        expectTagged(copies[static_cast<size_t>(round)].baseCurves[1], 10.0 + round - 1, n);
        expectTagged(curves[static_cast<size_t>(round)], 10.0 + round - 1, 0);
    }
    // Made with no curves, the shape has none.
    shape.rebuildWithPointBlock(0, 0, [](Curve2*, int, CurvePoint2*&) {});
    EXPECT_EQ(shape.baseCurves.count(), 0);
}

}  // namespace composite_curve2_test
