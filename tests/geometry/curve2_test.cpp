/*
 * Exercises a plane curve class through small linear and Bezier curves whose answers can be worked
 * out by hand, and through plainly written reference computations where they cannot. One group of
 * tests sends a curve through its keyword text and back, another edits, transforms, joins and
 * searches points, and another evaluates points, normals and arc lengths. A thread running through
 * them is the cached length with its arc table: direct writes to the points leave both stale until
 * computeLength runs, and copies, moves and assignments each treat them differently. The last
 * tests cover a length that is deferred, which must read the same as one computed at once.
 */
#include "geometry/curve2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/command_io.h"
#include "core/math_constants.h"
#include "core/matrix4.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "tests/geometry/curve_builders.h"
#include "tests/geometry/flatten_reference.h"
#include "tests/scene/keyword_lines.h"

namespace curve2_test {

using curve_builders::linear;
// Handles fixed then broken, so the writer's type lines show both.
Curve2 cubic(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    // Giving the two handles different types also makes their order visible, so the reversal test
    // can tell that the types moved along with the points.
    return curve_builders::cubic(a, b, c, d, CurvePoint2::HANDLE_FIXED, CurvePoint2::HANDLE_BROKEN);
}

using keyword_lines::plainLines;
using keyword_lines::readLines;
using keyword_lines::writeLines;

// Reads a curve's keyword lines (without begin/end) into a fresh curve; the load result.
int readCurve(Curve2& curve, const std::string& lines) {
    // The end line is supplied here, so a test that needs to control that line itself has to call
    // readLines directly.
    return readLines(curve, lines + "end Curve2\n");
}

// Pins the exact order of the lines. The radius line appears for the ROUND corner but not for the
// NONE corner, and the two handles get no corner line at all.
TEST(Curve2Keywords, WritesTheDocumentedLines) {
    Curve2 c = cubic({0, 0}, {1, 2}, {3, 2}, {4, 0});
    c.points[0].pCornerType = CurvePoint2::ROUND;
    c.points[0].pCornerRadius = 2.5;
    c.points[3].pPointTightness = 0.5;
    c.flags = Curve2::attachedTail;
    EXPECT_EQ(plainLines(writeLines(c)),
              "type Bezier\n"
              "p 0 0\npType ANCHOR\npCornerType ROUND\npCornerRadius 2.5\n"
              "pPointTightness 0.333333\n"
              "p 1 2\npType HANDLE_FIXED\npPointTightness 0.333333\n"
              "p 3 2\npType HANDLE_BROKEN\npPointTightness 0.333333\n"
              "p 4 0\npType ANCHOR\npCornerType NONE\npPointTightness 0.5\n"
              "attachedHead 0\nattachedTail 1\nclosed 0\n");

    // Values the writer has no word for are left out rather than written wrong.
    Curve2 odd = linear({{1.5, -2}});
    // Corner type 9 has no word, so the whole pCornerType line disappears while the lines around
    // it stay. The selection set next leaves no trace in the text either.
    odd.points[0].pCornerType = 9;
    odd.points[0].selected = 1;
    EXPECT_EQ(plainLines(writeLines(odd)),
              "type Linear\np 1.5 -2\npType ANCHOR\npPointTightness 0.333333\n"
              "attachedHead 0\nattachedTail 0\nclosed 0\n");
    // With an unknown point type the pType line goes as well, but the coordinates and the
    // tightness are still written.
    odd.points[0].pType = 7;
    EXPECT_EQ(plainLines(writeLines(odd)),
              "type Linear\np 1.5 -2\npPointTightness 0.333333\n"
              "attachedHead 0\nattachedTail 0\nclosed 0\n");
}

TEST(Curve2Keywords, RoundTripIsByteIdentical) {
    // The coordinates are picked to strain the number format: 1e-7 and 1e9 are far apart in size,
    // and 12345.678 has more digits than the text keeps.
    Curve2 c = cubic({0.125, -3}, {1e-7, 2}, {12345.678, 2}, {4, 1e9});
    c.points[0].pCornerType = CurvePoint2::BEVEL;
    c.points[0].pCornerRadius = 0.75;
    c.points[3].pCornerType = CurvePoint2::ROUND2;
    c.points[3].pCornerRadius = 3;
    c.flags = Curve2::attachedHead | Curve2::closed;
    // The comparison is between two texts, not two curves, because the first writing already
    // rounds. Once rounded, a value has to survive any further trip unchanged.
    const std::string first = writeLines(c);

    Curve2 back;
    ASSERT_EQ(readCurve(back, plainLines(first)), 0);
    EXPECT_EQ(writeLines(back), first);
    EXPECT_EQ(back.type, Curve2::Bezier);
    EXPECT_EQ(back.flags, c.flags);
    ASSERT_EQ(back.pointCount(), 4);
    EXPECT_EQ(back.points[1].pType, CurvePoint2::HANDLE_FIXED);
    EXPECT_EQ(back.points[3].pCornerType, CurvePoint2::ROUND2);
    // "%g" keeps six significant digits.
    EXPECT_EQ(back.points[0].pPointTightness, 0.333333);
    // 12345.678 is written as 12345.7, a change of 0.022, so the value read back is compared with
    // the rounded number and not with the original.
    EXPECT_EQ(back.points[2].x, 12345.7);
    // The length is recomputed when the block ends.
    EXPECT_GT(back.length, 0.0);
}

TEST(Curve2Keywords, EmptyCurveIsJustItsType) {
    Curve2 e;
    e.type = Curve2::Empty;
    // The type decides what is written: the curve does hold a point here, yet neither that point
    // nor the flag lines reach the text.
    e.appendPoint({1, 1});
    EXPECT_EQ(plainLines(writeLines(e)), "type Empty\n");

    Curve2 back;
    // Reading can only add flag bits, so they are zeroed first to make the check below independent
    // of what a new curve starts with.
    back.flags = 0;
    ASSERT_EQ(readCurve(back, "type Empty\n"), 0);
    EXPECT_EQ(back.type, Curve2::Empty);
    EXPECT_EQ(back.pointCount(), 0);
    EXPECT_EQ(back.flags, 0);
    EXPECT_EQ(back.length, 0.0);
}

TEST(Curve2Keywords, WriterRefusesUnknownTypes) {
    Curve2 c = linear({{0, 0}, {1, 1}});
    // Type 3 is one the writer does not know. The refusal has to come before any output, which is
    // why the byte count is checked along with the -1 result.
    c.type = 3;
    plat::MemoryBlock block;
    ASSERT_TRUE(block.allocate(64));
    MemCmdIO io(&c);
    ASSERT_EQ(io.attachWrite(&block, 0), 0);
    EXPECT_EQ(c.writeCommands(&io), -1);
    EXPECT_EQ(io.bytesWritten(), 0u);
}

// Any value that counts as true sets its bit, here the word on and the number 5, and a later 0
// does not take it back. attachedHead therefore stays set after its second line, and attachedTail
// was never set.
TEST(Curve2Keywords, FlagsOnlyAccumulate) {
    Curve2 c;
    ASSERT_EQ(readCurve(c,
                        "type Linear\nattachedHead on\nattachedHead 0\nclosed 5\n"
                        "attachedTail off\n"),
              0);
    EXPECT_EQ(c.flags, Curve2::attachedHead | Curve2::closed);
}

TEST(Curve2Keywords, DamagedInputFailsTheCommand) {
    struct Case {
        const char* what;
        const char* lines;
        // Points held after the failure. Lines before the bad one have already taken effect and
        // are not rolled back, so a caller must expect a partly filled curve.
        int pointsRead;
    };
    // The point attributes apply to the latest point, so each of them is an error while there is
    // none. In the first case the count stays 0 because reading stops at the bad type, before its
    // p line.
    const Case cases[] = {
        {"unknown type", "type Spline\np 1 2\n", 0},
        {"point type before any point", "type Linear\npType ANCHOR\np 1 2\n", 0},
        {"corner before any point", "type Linear\npCornerType ROUND\n", 0},
        {"radius before any point", "type Linear\npCornerRadius 2\n", 0},
        {"tightness before any point", "pPointTightness 0.5\n", 0},
        {"unknown point type", "p 1 2\npType CORNER\n", 1},
        {"unknown corner type", "p 1 2\npCornerType SHARP\n", 1},
        {"coordinate missing", "p 1 oops\n", 0},
        {"radius not a number", "p 1 2\npCornerRadius x\n", 1},
        {"flag not a number", "closed maybe\n", 0},
        {"wrong class at end", "p 1 2\nend CompositeCurve2\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Curve2 curve;
        // Calls readLines directly because the last case brings its own end line, with the wrong
        // class name. The other cases fail before an end line would matter.
        EXPECT_EQ(readLines(curve, c.lines), -1);
        EXPECT_EQ(curve.pointCount(), c.pointsRead);
        EXPECT_NE(std::string(commandErrorText), "");
    }
}

// The insertion index names the point to insert after, and -1 means the front. The first call
// gives -1, 0, 1, 2, and inserting 1.5 after index 2 then puts it between 1 and 2.
TEST(Curve2Points, EditingKeepsOrderAndIgnoresBadIndices) {
    Curve2 c = linear({{0, 0}, {1, 0}, {2, 0}});
    c.insertPoint(Vector2{-1, 0}, -1);
    c.insertPoint(Vector2{1.5, 0}, 2);
    ASSERT_EQ(c.pointCount(), 5);
    const double xs[] = {-1, 0, 1, 1.5, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c.points[i].x, xs[i]);
    // The valid indices are 0 to 4 here, so -1 and 5 are the nearest values outside on either side
    // and both must leave the curve alone.
    c.removePoint(-1);
    c.removePoint(5);
    EXPECT_EQ(c.pointCount(), 5);
    c.removePoint(0);
    EXPECT_EQ(c.pointCount(), 4);
    EXPECT_EQ(c.points[0].x, 0);
    EXPECT_FALSE(c.isSelected(-1));
    // Four points remain, which makes index 4 one past the end.
    c.setSelected(4, true);  // ignored
    c.setSelected(1, true);
    EXPECT_TRUE(c.isSelected(1));
    c.deselectAllPoints();
    EXPECT_FALSE(c.isSelected(1));
    c.setFlags(Curve2::attachedHead | Curve2::closed, 1);
    c.setFlags(Curve2::closed, 2);  // anything but 1 clears
    EXPECT_EQ(c.flags, Curve2::attachedHead);
    c.clear();
    EXPECT_EQ(c.type, Curve2::Empty);
    // clear gives the storage back and does not merely set the count to zero, so the capacity is
    // checked too.
    EXPECT_EQ(c.points.capacity(), 0);
    EXPECT_EQ(c.lastPoint(), nullptr);
}

// The copy constructor brings the arc table along. assign takes the points and the length but
// leaves the target with whatever table it had, which is none for a new curve.
TEST(Curve2Points, CopiesAndAssignmentTreatTheArcTableDifferently) {
    Curve2 a = cubic({0, 0}, {1, 1}, {2, 1}, {3, 0});
    ASSERT_FALSE(a.arcTable.isEmpty());
    Curve2 copy(a);
    EXPECT_EQ(copy.arcTable.count(), a.arcTable.count());
    Curve2 assigned;
    assigned.assign(a);
    EXPECT_TRUE(assigned.arcTable.isEmpty());
    EXPECT_EQ(assigned.length, a.length);
    // Equality holds although one curve has a table and the other has none, since the table plays
    // no part in the comparison.
    EXPECT_TRUE(assigned == a);
    Curve2 moved = linear({{5, 5}, {6, 6}});
    // The offset is added to the copied points: the last point (3, 0) moved by (1, -1) becomes (4,
    // -1). The target's own two points are replaced by the four of the source.
    moved.assignTranslated(a, 1, -1);
    EXPECT_EQ(moved.points[3].x, 4);
    EXPECT_EQ(moved.points[3].y, -1);
}

// The arc table lives apart from its curve: copies own theirs, moves hand it on, and a table
// rebuilt larger keeps every length of the new pass.
TEST(Curve2Points, ArcTableFollowsItsCurveThroughCopiesMovesAndGrowth) {
    const Curve2 model = cubic({0, 0}, {100, 50}, {0, 50}, {100, 0});  // a cusp: passes grow
    ASSERT_GT(model.arcTable.count(), Curve2::kArcStartSegments);
    // The expected lengths are copied into a plain vector, so later checks do not depend on any
    // curve's storage.
    const std::vector<double> want(model.arcTable.begin(), model.arcTable.end());
    // The last entry of the table is the arc length at the end of the curve, so it must equal the
    // cached length exactly.
    auto expectTable = [&](const Curve2& c) {
        ASSERT_EQ(c.arcTable.count(), static_cast<int>(want.size()));
        for (int i = 0; i < c.arcTable.count(); ++i)
            EXPECT_EQ(c.arcTable[i], want[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(c.length, want.back());
    };

    // A small table first, then the larger one over it.
    Curve2 grown = cubic({0, 0}, {1, 1}, {2, 1}, {3, 0});
    ASSERT_EQ(grown.arcTable.count(), Curve2::kArcStartSegments);
    // Writing the points directly leaves the old small table and length in place. computeLength is
    // what rebuilds them, here into a larger table than the one already allocated.
    grown.points = model.points;
    grown.computeLength();
    expectTable(grown);

    std::vector<Curve2> copies;
    {
        // The original lives only in this block, so the checks after it would catch a copy that
        // still pointed into the original's table. The second emplace_back may also relocate the
        // first element, which must keep its table.
        Curve2 original(model);
        copies.emplace_back(original);
        copies.emplace_back(std::move(original));
        EXPECT_TRUE(original.arcTable.isEmpty());
    }
    for (const Curve2& c : copies)
        expectTable(c);

    Curve2 target = linear({{0, 0}, {1, 0}});
    target = std::move(copies[0]);
    expectTable(target);
    EXPECT_TRUE(copies[0].arcTable.isEmpty());
    // Copy assignment keeps the target's own table, as assign does.
    Curve2 assigned = cubic({0, 0}, {1, 1}, {2, 1}, {3, 0});
    // The points now come from the larger curve, but the table still has the segment count of the
    // old one. Anyone needing arc lengths after such an assignment has to call computeLength
    // first.
    assigned = copies[1];
    EXPECT_EQ(assigned.arcTable.count(), Curve2::kArcStartSegments);
}

TEST(Curve2Points, AnchorsOfBezierCurves) {
    Curve2 c = cubic({0, 0}, {1, 1}, {2, 1}, {3, 0});
    EXPECT_EQ(c.firstAnchor(), c.point(0));
    EXPECT_EQ(c.lastAnchor(), c.point(3));
    // Each search looks at the two points nearest its end. The front now holds two handles, so it
    // falls back to point 0, while the back finds its anchor one step in, at point 2.
    c.points[0].pType = CurvePoint2::HANDLE_FIXED;
    c.points[3].pType = CurvePoint2::HANDLE_FIXED;
    c.points[2].pType = CurvePoint2::ANCHOR;
    EXPECT_EQ(c.firstAnchor(), c.point(0));  // both first points are handles
    EXPECT_EQ(c.lastAnchor(), c.point(2));
    c.points[1].pType = CurvePoint2::ANCHOR;
    EXPECT_EQ(c.firstAnchor(), c.point(1));
    Curve2 none;
    EXPECT_EQ(none.firstAnchor(), nullptr);
    EXPECT_EQ(none.lastAnchor(), nullptr);
    // Linear curves take their ends whatever their types.
    Curve2 l = linear({{0, 0}, {1, 0}});
    l.points[0].pType = CurvePoint2::HANDLE_FIXED;
    EXPECT_EQ(l.firstAnchor(), l.point(0));
}

TEST(Curve2Points, EndDirectionsPointOutOfTheCurve) {
    // The start direction runs from the second point to the first: (0 - 3, 0 - 4) divided by 5 is
    // (-0.6, -0.8). The end direction runs from (3, 4) to (3, 8), giving (0, 1).
    Curve2 c = linear({{0, 0}, {3, 4}, {3, 8}});
    Vector2 p, d;
    c.startPointAndDirection(&p, &d);
    EXPECT_EQ(p, (Vector2{0, 0}));
    EXPECT_DOUBLE_EQ(d.x, -0.6);
    EXPECT_DOUBLE_EQ(d.y, -0.8);
    c.endPointAndDirection(&p, &d);
    EXPECT_EQ(p, (Vector2{3, 8}));
    EXPECT_EQ(d, (Vector2{0, 1}));
    // Coinciding points have no direction, so the result is the zero vector and not the outcome of
    // dividing by a zero length.
    Curve2 dot = linear({{2, 2}, {2, 2}});
    dot.startPointAndDirection(&p, &d);
    EXPECT_EQ(d, (Vector2{0, 0}));
    // An Empty curve reports the origin even though it still holds two points at (2, 2), so the
    // type is what counts here.
    dot.type = Curve2::Empty;
    dot.endPointAndDirection(&p, &d);
    EXPECT_EQ(p, (Vector2{0, 0}));
}

// Reversing makes the head the tail, so a single link bit changes sides. With both or neither set
// there is nothing to swap, and the closed bit stays as it is.
TEST(Curve2Points, ReversalSwapsALoneLinkBit) {
    struct Case {
        uint16_t before, after;
    };
    const Case cases[] = {
        {Curve2::attachedHead, Curve2::attachedTail},
        {Curve2::attachedTail | Curve2::closed, Curve2::attachedHead | Curve2::closed},
        {Curve2::attachedHead | Curve2::attachedTail, Curve2::attachedHead | Curve2::attachedTail},
        {0, 0},
    };
    for (const Case& k : cases) {
        Curve2 c = cubic({0, 0}, {1, 1}, {2, 1}, {3, 0});
        c.flags = k.before;
        c.reverse();
        EXPECT_EQ(c.flags, k.after);
        EXPECT_EQ(c.points[0].x, 3);
        EXPECT_EQ(c.points[1].pType, CurvePoint2::HANDLE_BROKEN);
        EXPECT_EQ(c.points[2].pType, CurvePoint2::HANDLE_FIXED);
    }
}

TEST(Curve2Points, PointEqualityTolerance) {
    const CurvePoint2 a(1, 1);
    // Coordinates may differ by just under 0.01 on each axis, so 0.0099 passes while a hair more
    // than 0.01 fails. Selection and tightness get no such allowance: a tiny change in tightness
    // already makes the points unequal.
    EXPECT_TRUE(a == CurvePoint2(1.0099, 1.0099));
    EXPECT_FALSE(a == CurvePoint2(1.0, 1.01 + 1e-12));
    CurvePoint2 s(1, 1);
    s.selected = 1;
    EXPECT_FALSE(a == s);
    CurvePoint2 t(1, 1);
    t.pPointTightness = 0.3333333334;
    EXPECT_FALSE(a == t);
    // Curve equality ignores the cached length and the arc table.
    Curve2 c1 = linear({{0, 0}, {1, 0}});
    Curve2 c2 = linear({{0, 0.005}, {1, 0}});
    c2.length = 99;
    EXPECT_TRUE(c1 == c2);
    c2.flags = Curve2::closed;
    EXPECT_FALSE(c1 == c2);
}

TEST(Curve2Geometry, SharedPlaneFunctions) {
    EXPECT_TRUE(pointsDiffer2D({0, 0}, {1e-6, 0}));
    // The limit of 1e-6 applies to each axis on its own. These points are about 1.4e-6 apart in a
    // straight line and still count as equal, because neither axis reaches the limit.
    EXPECT_FALSE(pointsDiffer2D({0, 0}, {9.9e-7, -9.9e-7}));
    EXPECT_TRUE(pointsEqual2D({5, 5}, {5, 5 + 5e-7}));
    EXPECT_EQ(distance2D({0, 0}, {3, 4}), 5);

    struct Case {
        Vector2 p, a, b, closest;
        double distance;
    };
    const Case cases[] = {
        {{3, 4}, {0, 0}, {0, 0}, {0, 0}, 5},   // degenerate segment
        {{0, 2}, {0, 0}, {4, 0}, {0, 0}, 2},   // projection exactly at u = 0
        {{4, -3}, {0, 0}, {4, 0}, {4, 0}, 3},  // exactly at u = 1
        {{2, 1}, {0, 0}, {4, 0}, {2, 0}, 1},   // inside
        {{-3, 4}, {0, 0}, {4, 0}, {0, 0}, 5},  // before a
        {{7, 4}, {0, 0}, {4, 0}, {4, 0}, 5},   // beyond b
    };
    for (const Case& c : cases) {
        // Starts from a value no case expects, so a function that failed to write the closest
        // point would be noticed.
        Vector2 closest{99, 99};
        EXPECT_DOUBLE_EQ(distanceToSegment2D(c.p, c.a, c.b, &closest), c.distance);
        EXPECT_EQ(closest, c.closest);
    }
}

// The first point goes (1, 2), (2, 3), (4, 9). The second reaches (8, 15), and halving its x
// distance from 4 gives 4 + 4 * 0.5 = 6.
TEST(Curve2Geometry, TransformsMoveOnlyCoordinates) {
    Curve2 c = linear({{1, 2}, {3, 4}});
    const double len = c.length;
    c.translate(1, 1);
    c.scale(2, 3);
    EXPECT_EQ(c.points[0].position(), (Vector2{4, 9}));
    c.scaleAbout(0.5, 1, {4, 0});
    EXPECT_EQ(c.points[1].position(), (Vector2{6, 15}));
    c.scaleUniform(-1);
    EXPECT_EQ(c.points[1].position(), (Vector2{-6, -15}));
    // The cached length is not rescaled by any of these calls. Code that needs the true length
    // after a transform must recompute it.
    EXPECT_EQ(c.length, len);
}

TEST(Curve2Geometry, SnapHandlesOntoTheirAnchors) {
    Curve2 c = cubic({0, 0}, {0.05, 0}, {2.96, 0}, {3, 0});
    c.snapHandles(0.1);  // nothing selected
    EXPECT_EQ(c.points[1].x, 0.05);
    // Selecting either partner is enough: point 1 is a handle and snaps itself, while point 3 is
    // an anchor and draws its handle from 2.96 to 3. Both gaps are under the limit of 0.1.
    c.setSelected(1, true);
    c.setSelected(3, true);
    c.snapHandles(0.1);
    EXPECT_EQ(c.points[1].x, 0);
    EXPECT_EQ(c.points[2].x, 3);
    // A handle in front takes the anchor's place the other way round.
    Curve2 d = cubic({0, 0}, {0.05, 0}, {2, 0}, {3, 0});
    d.points[0].pType = CurvePoint2::HANDLE_FIXED;
    d.points[1].pType = CurvePoint2::ANCHOR;
    d.setSelected(0, true);
    d.snapHandles(0.1);
    EXPECT_EQ(d.points[0].x, 0.05);
    // The limit of 1 would easily cover the gap of 0.01, but a linear curve has no handles, so
    // nothing moves.
    Curve2 l = linear({{0, 0}, {0.01, 0}});
    l.setSelected(0, true);
    l.snapHandles(1);
    EXPECT_EQ(l.points[1].x, 0.01);
}

TEST(Curve2Geometry, FindPointAlongCountsTheLengthTravelled) {
    Curve2 l = linear({{0, 0}, {3, 0}, {3, 4}});
    Vector2 pos{3.05, 2.0 - 2.0};
    double acc = 0;
    // A hit moves the position onto the curve's point and adds the length up to it, here 3. A miss
    // adds the whole length, 3 + 4 = 7, so that a chain of curves can be searched with one running
    // total.
    EXPECT_TRUE(l.findPointAlong(&pos, 0.1, &acc));
    EXPECT_EQ(pos, (Vector2{3, 0}));
    EXPECT_EQ(acc, 3);
    pos = {9, 9};
    acc = 0;
    EXPECT_FALSE(l.findPointAlong(&pos, 0.1, &acc));
    EXPECT_EQ(acc, 7);
    // A later curve skips its first point (the previous curve's end).
    pos = {0, 0};
    // A total that is not zero marks a later curve in the chain. The position lies exactly on the
    // first point and is still not found, and the total becomes 10 + 7 = 17.
    acc = 10;
    EXPECT_FALSE(l.findPointAlong(&pos, 0.1, &acc));
    EXPECT_EQ(acc, 17);

    Curve2 b = cubic({0, 0}, {1, 1}, {2, 1}, {3, 0});
    pos = {1, 1};  // a handle: never a candidate
    acc = 0;
    EXPECT_FALSE(b.findPointAlong(&pos, 0.01, &acc));
    EXPECT_EQ(acc, b.length);
    // Only the ends of a Bezier curve can be hit. The start adds nothing to the total, and the end
    // below adds the full cached length.
    pos = {0.001, 0};
    acc = 0;
    EXPECT_TRUE(b.findPointAlong(&pos, 0.01, &acc));
    EXPECT_EQ(acc, 0);
    pos = {3, 0.001};
    acc = 2;
    EXPECT_TRUE(b.findPointAlong(&pos, 0.01, &acc));
    EXPECT_EQ(pos, (Vector2{3, 0}));
    EXPECT_EQ(acc, 2 + b.length);
}

TEST(Curve2Geometry, AppendCurveJoinsMatchingEnds) {
    Curve2 a = linear({{0, 0}, {1, 0}});
    Curve2 b = linear({{1, 0}, {2, 0}, {2, 1}});
    b.flags = Curve2::attachedTail;
    b.points[2].pCornerType = CurvePoint2::BEVEL;
    // The shared point (1, 0) is kept once, so 2 and 3 points make 4. The flags of the appended
    // curve carry over with its positions.
    ASSERT_TRUE(a.appendCurve(b));
    ASSERT_EQ(a.pointCount(), 4);
    EXPECT_EQ(a.points[3].position(), (Vector2{2, 1}));
    EXPECT_EQ(a.points[3].pCornerType, CurvePoint2::NONE);  // only positions are taken
    EXPECT_EQ(a.flags, Curve2::attachedTail);
    EXPECT_EQ(b.pointCount(), 3);

    Curve2 c = linear({{0, 0}, {1, 0}});
    // Three reasons to refuse: a gap of 0.00001 between the ends, a different curve type although
    // the ends meet, and an empty curve. After the first refusal the curve must still have its two
    // points.
    EXPECT_FALSE(c.appendCurve(linear({{1, 0.00001}, {2, 0}})));
    EXPECT_EQ(c.pointCount(), 2);
    EXPECT_FALSE(c.appendCurve(cubic({1, 0}, {1, 1}, {2, 1}, {2, 0})));
    EXPECT_FALSE(c.appendCurve(Curve2()));

    // Two cubics become one from the first's start to the second's end.
    Curve2 p = cubic({0, 0}, {0, 1}, {1, 1}, {1, 0});
    Curve2 q = cubic({1, 0}, {1, -1}, {2, -1}, {2, 0});
    q.flags = Curve2::attachedTail;
    // The result stays a single cubic: the first curve gives its start and first handle, the
    // second its last handle and end. The joint at (1, 0) and the handles beside it are dropped,
    // so the shape is not preserved.
    ASSERT_TRUE(p.appendCurve(q));
    ASSERT_EQ(p.pointCount(), 4);
    EXPECT_EQ(p.points[1].position(), (Vector2{0, 1}));
    EXPECT_EQ(p.points[2].position(), (Vector2{2, -1}));
    EXPECT_EQ(p.points[3].position(), (Vector2{2, 0}));
    EXPECT_EQ(p.flags, Curve2::attachedTail);
}

TEST(Curve2Evaluation, LinearWalksTheCachedLength) {
    // The segments measure 0, 4 and 4. Parameter 0.25 of the total 8 is a walk of 2, ending at (2,
    // 0), and 0.75 is a walk of 6, ending at (4, 2). The empty first segment must not supply the
    // normal, which points to the left of travel.
    Curve2 l = linear({{0, 0}, {0, 0}, {4, 0}, {4, 4}});
    Vector2 n{7, 7};
    EXPECT_EQ(l.evaluate(0.25, &n), (Vector2{2, 0}));
    EXPECT_EQ(n, (Vector2{0, 1}));
    EXPECT_EQ(l.evaluate(0.75, &n), (Vector2{4, 2}));
    EXPECT_EQ(n, (Vector2{-1, 0}));
    n = {7, 7};
    // Beyond the end there is no segment to stop on, so the result is the zero point and a caller
    // must not rely on the normal.
    EXPECT_EQ(l.evaluate(1.5, &n), (Vector2{0, 0}));
    EXPECT_EQ(n, (Vector2{7, 7}));  // not written
    EXPECT_EQ(l.evaluateAtLengthFraction(0.5, &n), (Vector2{4, 0}));
}

TEST(Curve2Evaluation, BezierByDeCasteljau) {
    Curve2 b = cubic({0, 0}, {0, 4}, {4, 4}, {4, 0});
    Vector2 n;
    // At 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, giving x = (3 * 4 + 4) / 8 = 2 and y = 3 * (4
    // + 4) / 8 = 3. The tangent is level there, so the normal points straight up.
    const Vector2 mid = b.evaluate(0.5, &n);
    EXPECT_DOUBLE_EQ(mid.x, 2);
    EXPECT_DOUBLE_EQ(mid.y, 3);
    EXPECT_NEAR(n.x, 0, 1e-15);
    EXPECT_DOUBLE_EQ(n.y, 1);
    // Handles on the anchors: the tangent at the ends comes from the chord.
    Curve2 s = cubic({0, 0}, {0, 0}, {5, 0}, {5, 0});
    s.evaluate(0, &n);
    EXPECT_EQ(n, (Vector2{0, 1}));
    // Not clamped: parameters beyond 1 extrapolate.
    EXPECT_DOUBLE_EQ(s.evaluate(2, nullptr).x, -20);
}

// One Bezier curve whose control polygon runs round a circle of radius 100 in `pieces` cubic arcs.
Curve2 circlePolygon(int pieces) {
    // The usual handle length for a circular arc: 4/3 times the tangent of a quarter of the arc's
    // angle, times the radius. One piece spans 2 pi / pieces, so a quarter of it is pi / (2 *
    // pieces).
    const double k = 4.0 / 3.0 * std::tan(kPi / (2.0 * pieces)) * 100.0;
    Curve2 c;
    c.type = Curve2::Bezier;
    c.appendPoint({100, 0});
    for (int i = 0; i < pieces; ++i) {
        const double a0 = 2 * kPi * i / pieces;
        const double a1 = 2 * kPi * (i + 1) / pieces;
        const Vector2 p1{100 * std::cos(a1), 100 * std::sin(a1)};
        // The first handle goes forward along the tangent at the arc's start and the second goes
        // back along the tangent at its end. Each piece adds three points, so 20 pieces give 61
        // and 800 give 2401.
        c.appendPoint(Vector2{100 * std::cos(a0), 100 * std::sin(a0)} +
                      Vector2{-std::sin(a0), std::cos(a0)} * k);
        c.appendPoint(p1 - Vector2{-std::sin(a1), std::cos(a1)} * k);
        c.appendPoint(p1);
    }
    return c;
}

// A control polygon of n points scattered over a 200-unit square (a fixed pseudo-random walk).
Curve2 scatteredPolygon(int n) {
    Curve2 c;
    c.type = Curve2::Bezier;
    uint32_t state = 12345;
    const auto next = [&state] {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
        // run and platform.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, and dividing by 2 to the 24th gives a value from 0 up
        // to but not including 1. The coordinates below therefore fall from -100 up to 100.
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < n; ++i) {
        const double x = next() * 200 - 100;
        c.appendPoint({x, next() * 200 - 100});
    }
    return c;
}

TEST(Curve2Evaluation, LongPolygonsMatchTheFullReduction) {
    // Up to 16 points the reduction is the same one, bit for bit; longer polygons are summed by
    // their weights near the parameter and agree within rounding. Parameters outside the curve
    // still take the full reduction.
    struct Case {
        const char* name;
        Curve2 curve;
        // Whether the result must equal the full reduction bit for bit. The 16 and 17 point cases
        // sit on either side of the switch between the two methods.
        bool exact;
    };
    const Case cases[] = {
        {"cubic", cubic({0, 0}, {10, 40}, {50, -20}, {60, 10}), true},
        {"7 scattered", scatteredPolygon(7), true},
        {"16 scattered", scatteredPolygon(16), true},
        {"17 scattered", scatteredPolygon(17), false},
        {"61 scattered", scatteredPolygon(61), false},
        {"circle of 20 pieces", circlePolygon(20), false},
        {"circle of 800 pieces", circlePolygon(800), false},
    };
    const double ts[] = {0, 1e-12, 1e-3, 0.1, 0.25, 1.0 / 3, 0.5, 0.77, 0.999, 1 - 1e-12, 1};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<double> params(std::begin(ts), std::end(ts));
        // Parameters outside the curve are tried only on the shorter polygons. At 1.25 each
        // reduction step can enlarge values by up to 1.25 + 0.25 = 1.5, and over the 2400 steps of
        // the longest polygon that can pass the range of a double.
        if (k.curve.pointCount() <= 61) params.insert(params.end(), {-0.05, 1.25});
        for (double t : params) {
            SCOPED_TRACE(t);
            Vector2 n, wantN;
            const Vector2 p = k.curve.evaluate(t, &n);
            const Vector2 want = flatten_reference::evaluate(k.curve, t, &wantN);
            if (k.exact || t < 0 || t > 1) {
                EXPECT_EQ(p, want);
                EXPECT_EQ(n, wantN);
            } else {
                EXPECT_NEAR(p.x, want.x, 1e-10);
                EXPECT_NEAR(p.y, want.y, 1e-10);
                EXPECT_NEAR(n.x, wantN.x, 1e-10);
                EXPECT_NEAR(n.y, wantN.y, 1e-10);
            }
        }
    }
}

TEST(Curve2Evaluation, StraightCubicArcTable) {
    for (bool reversed : {false, true}) {
        // Handles at almost exactly one and two thirds make the point move at a nearly constant
        // speed, so parameter and arc length are proportional: 0.5 is about 50 units along and 25
        // units is about parameter 0.25.
        Curve2 c = cubic({0, 0}, {33.333333, 0}, {66.666667, 0}, {100, 0});
        if (reversed) c.reverse();
        c.computeLength();
        EXPECT_EQ(c.arcTable.count(), 16);
        EXPECT_NEAR(c.length, 100, 1e-9);
        EXPECT_NEAR(c.parameterToArcLength(0.5), 50, 1e-4);
        EXPECT_NEAR(c.arcLengthToParameter(25), 0.25, 1e-4);
        EXPECT_EQ(c.parameterToArcLength(-0.5), 0);
        // Sixteen entries cover the curve, entry i holding the length at parameter (i + 1) / 16,
        // so index 15 is the total. Parameters below 0 give 0 and those above 1 stop at the total.
        EXPECT_EQ(c.parameterToArcLength(3), c.arcTable[15]);
        EXPECT_EQ(c.arcLengthToParameter(1000), 1.0);
        const Vector2 p = c.evaluateAtLengthFraction(0.25, nullptr);
        EXPECT_NEAR(p.x, reversed ? 75 : 25, 1e-3);
        EXPECT_NEAR(c.evaluateAtArcLength(50, nullptr).x, 50, 1e-3);
    }
    // Without a table every length is 0 and every parameter search ends at 1.
    Curve2 empty;
    EXPECT_EQ(empty.parameterToArcLength(0.5), 0);
    EXPECT_EQ(empty.arcLengthToParameter(0.5), 1.0);
}

TEST(Curve2Evaluation, ArcTableStopsAtCusps) {
    // Handles that cross fold the curve back on itself; the last one returns exactly to its
    // start, so the chord of the middle samples can vanish.
    const Curve2 cases[] = {
        cubic({0, 0}, {100, 50}, {0, 50}, {100, 0}),      // a cusp at t = 0.5
        cubic({0, 0}, {100, 0}, {100, 0}, {0, 0}),        // out and back along one line
        cubic({0, 0}, {150, 100}, {-50, 100}, {100, 0}),  // a loop
        cubic({5, 5}, {5, 5}, {5, 5}, {5, 5}),            // a single point
    };
    for (const Curve2& k : cases) {
        Curve2 c(k);
        c.computeLength();
        EXPECT_GE(c.arcTable.count(), Curve2::kArcStartSegments);
        EXPECT_LE(c.arcTable.count(), Curve2::kArcMaxSegments);
        // The single-point curve has only zero distances, so a flatness ratio taken without a
        // guard would divide zero by zero and spoil the length.
        EXPECT_TRUE(std::isfinite(c.length));
    }
    Curve2 fold(cases[1]);
    fold.computeLength();
    // Here x(t) = 300 * t * (1 - t), which peaks at 75 when t is 0.5, so the path runs 75 out and
    // 75 back.
    EXPECT_NEAR(fold.length, 2 * 75, 0.5);  // out to x = 75 and back
}

TEST(Curve2Evaluation, FunctionGraphSearches) {
    // Every control point has x equal to y, so the curve stays on the diagonal and each search
    // must return its own target, whichever parameter it settles on.
    Curve2 diagonal = cubic({0, 0}, {0.3, 0.3}, {0.6, 0.6}, {1, 1});
    Vector2 n;
    const Vector2 p = diagonal.pointAtX(0.37, &n);
    EXPECT_NEAR(p.x, 0.37, 1e-4);
    EXPECT_NEAR(p.y, 0.37, 1e-4);
    EXPECT_NEAR(n.x, -std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(diagonal.xAtY(0.8), 0.8, 1e-4);
    // Targets are clamped to the unit square.
    EXPECT_NEAR(diagonal.pointAtX(7, nullptr).x, 1, 1e-4);
    EXPECT_NEAR(diagonal.xAtY(-3), 0, 1e-4);
    // A NaN target ends up at the lower bound and does not run through the search as NaN.
    EXPECT_NEAR(diagonal.xAtY(std::nan("")), 0, 1e-4);
    Curve2 ease = cubic({0, 0}, {0.9, 0}, {0.1, 1}, {1, 1});
    const Vector2 q = ease.pointAtX(0.5, nullptr);
    EXPECT_NEAR(q.x, 0.5, 1e-4);
    // The curve is symmetric about (0.5, 0.5), which fixes the answer. Its slope there is 1.5 /
    // 0.15 = 10, so an error of 1e-4 in x may become 1e-3 in y.
    EXPECT_NEAR(q.y, 0.5, 1e-3);
}

// The arc-table passes written out plainly, every sample through evaluate and every distance
// measured where the test needs it: the reference the cubic's own passes must match to the bit.
std::vector<double> referenceArcTable(const Curve2& curve, double tolerance) {
    int n = Curve2::kArcStartSegments;
    for (;;) {
        // The pass at the segment limit skips the flatness test, which guarantees that the loop
        // ends even for a curve that never gets flat enough.
        const bool lastPass = n >= Curve2::kArcMaxSegments;
        std::vector<double> table;
        Vector2 a;
        Vector2 b;
        Vector2 c = curve.evaluate(0.0, nullptr);
        double walked = 0.0;
        bool failed = false;
        for (int k = 1; k <= n; ++k) {
            // a, b and c are the last three samples, moved along by one each step, so no sample is
            // evaluated twice within a pass.
            a = b;
            b = c;
            c = curve.evaluate(static_cast<double>(k) / n, nullptr);
            walked += distance2D(b, c);
            table.push_back(walked);
            // The first triple tested is samples 1, 2 and 3. The triple 0, 1, 2 is complete at k =
            // 2 but is not tested, and a faster version must leave it out too or its passes will
            // grow differently.
            if (k < 3 || lastPass) continue;
            const double ab = distance2D(a, b);
            const double bc = distance2D(b, c);
            const double ac = distance2D(a, c);
            // When the curve returns to where it was two samples ago the span is almost zero and
            // the ratio below means nothing, so the triple is passed over.
            if (ac < 1e-12) continue;
            // Measures how much longer the two chords are than the direct span. With ab = bc = 5
            // and ac = 8 the excess is 2 / 8 = 0.25.
            if ((ab + bc - ac) / ac > tolerance) {
                failed = true;
                break;
            }
        }
        if (!failed) return table;
        // The failed pass is thrown away whole and sampling starts again with more segments,
        // because the spacing of every sample has changed.
        n += Curve2::kArcStepGrowth;
    }
}

TEST(Curve2Evaluation, CubicArcTableMatchesThePlainPasses) {
    std::vector<Curve2> curves = {
        cubic({0, 0}, {100, 50}, {0, 50}, {100, 0}),                    // cusp: passes grow
        cubic({0, 0}, {100, 0}, {100, 0}, {0, 0}),                      // folds back along a line
        cubic({0, 0}, {150, 100}, {-50, 100}, {100, 0}),                // loop
        cubic({5, 5}, {5, 5}, {5, 5}, {5, 5}),                          // a point
        cubic({0, 0}, {0, 0}, {1, 1}, {1, 1}),                          // handles on their anchors
        cubic({1e150, 0}, {2e150, 1e150}, {3e150, 1e150}, {4e150, 0}),  // squares overflow
        cubic({0, 0}, {1e-14, 1e-14}, {2e-14, 0}, {3e-14, 1e-14}),      // below the span limit
    };
    // Glyph-like pieces at em scale and at drawing scale, most nearly straight, some sharp.
    std::mt19937 rng(7);
    for (double scale : {1e-3, 1.0, 1e3}) {
        std::uniform_real_distribution<double> at(-scale, scale);
        for (int i = 0; i < 150; ++i) {
            const Vector2 p0{at(rng), at(rng)};
            const Vector2 p3{at(rng), at(rng)};
            // Every third curve has its handles thrown as far as the full scale, which gives sharp
            // bends. The others stray by a twentieth of that and remain nearly straight.
            const double bend = i % 3 == 0 ? 1.0 : 0.05;
            const Vector2 p1 = p0 + (p3 - p0) * 0.3 + Vector2{at(rng), at(rng)} * bend;
            const Vector2 p2 = p0 + (p3 - p0) * 0.7 + Vector2{at(rng), at(rng)} * bend;
            curves.push_back(cubic(p0, p1, p2, p3));
        }
    }
    int grown = 0;
    // The extremes push both paths: -1 rejects every triple that is tested, so passes grow to the
    // limit, while 10 accepts all but the sharpest folds. At 0 even an excess caused by rounding
    // counts.
    for (double tolerance : {Curve2::kLengthTolerance, 1e-3, 1e-7, 0.0, -1.0, 10.0}) {
        for (size_t k = 0; k < curves.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << ", curve " << k);
            Curve2 c(curves[k]);
            c.buildArcTable(tolerance);
            const std::vector<double> want = referenceArcTable(c, tolerance);
            ASSERT_EQ(c.arcTable.count(), static_cast<int>(want.size()));
            for (int i = 0; i < c.arcTable.count(); ++i)
                ASSERT_EQ(c.arcTable[i], want[static_cast<size_t>(i)]) << i;
            grown += c.arcTable.count() > Curve2::kArcStartSegments ? 1 : 0;
        }
    }
    // Makes sure the growing passes were really exercised. There are 457 curves and 6 tolerances,
    // 2742 tables in all, and agreement on first passes alone would prove little.
    EXPECT_GT(grown, 100);
}

// A deferred length reads, wherever it is read, as the length computed when it was deferred.
TEST(Curve2Points, DeferredLengthIsTheOneComputedThen) {
    const Curve2 shapes[] = {cubic({0, 0}, {1, 2}, {3, 2}, {4, 0}),
                             cubic({0, 0}, {100, 50}, {0, 50}, {100, 0}),
                             linear({{0, 0}, {3, 4}, {3, 8}})};
    for (const Curve2& shape : shapes) {
        SCOPED_TRACE(shape.type);
        Curve2 eager(shape);
        eager.computeLength();
        Curve2 lazy(shape);
        lazy.deferLength();
        EXPECT_TRUE(lazy.lengthDeferred());
        // While deferred, the length field holds 0 and the table is empty, so code that reads the
        // field directly gets 0. resolvedLength gives the real value.
        EXPECT_EQ(lazy.length, 0.0);
        EXPECT_TRUE(lazy.arcTable.isEmpty());
        EXPECT_EQ(lazy.resolvedLength(), eager.length);

        // A copy gets the length and the table; an assigned curve the length only.
        const Curve2 copy(lazy);
        EXPECT_FALSE(copy.lengthDeferred());
        EXPECT_EQ(copy.length, eager.length);
        ASSERT_EQ(copy.arcTable.count(), eager.arcTable.count());
        for (int i = 0; i < copy.arcTable.count(); ++i)
            EXPECT_EQ(copy.arcTable[i], eager.arcTable[i]);
        Curve2 assigned;
        assigned = lazy;
        EXPECT_EQ(assigned.length, eager.length);
        EXPECT_TRUE(assigned.arcTable.isEmpty());

        // The readers, still deferred.
        for (double t : {0.0, 0.3, 0.9}) {
            EXPECT_EQ(lazy.parameterToArcLength(t), eager.parameterToArcLength(t));
            EXPECT_EQ(lazy.arcLengthToParameter(t * eager.length),
                      eager.arcLengthToParameter(t * eager.length));
            EXPECT_EQ(lazy.evaluateAtLengthFraction(t, nullptr),
                      eager.evaluateAtLengthFraction(t, nullptr));
            EXPECT_EQ(lazy.evaluate(t, nullptr), eager.evaluate(t, nullptr));
        }
        // Searching for the last point makes the walk cover the whole curve, so the Bezier shapes
        // need the deferred length to advance the total.
        Vector2 lazyEnd = lazy.points[lazy.pointCount() - 1].position();
        Vector2 eagerEnd = lazyEnd;
        double lazyWalked = 1.0;
        double eagerWalked = 1.0;
        EXPECT_EQ(lazy.findPointAlong(&lazyEnd, 0.01, &lazyWalked),
                  eager.findPointAlong(&eagerEnd, 0.01, &eagerWalked));
        EXPECT_EQ(lazyWalked, eagerWalked);
        // None of the readers above may store the result: reading works on the curve as it is and
        // leaves the deferral in place.
        EXPECT_TRUE(lazy.lengthDeferred());

        // A moved curve keeps the deferral.
        Curve2 source(shape);
        source.deferLength();
        const Curve2 moved(std::move(source));
        EXPECT_TRUE(moved.lengthDeferred());
        // The moved curve is const, so this makes a copy, and copying is what finally computes the
        // length.
        EXPECT_EQ(Curve2(moved).length, eager.length);
    }
}

// Every editor computes a deferred length before it changes the points, so the length afterwards
// is the stale one computeLength left before the edit, and so is the table.
TEST(Curve2Points, EditorsComputeADeferredLengthFirst) {
    // Each edit is chosen to take effect, not to be refused: the appended curve starts at (4, 0),
    // where the test curve ends, and the snap limit of 100 exceeds every distance. The identity
    // transform is the exception, moving nothing but still having to settle the length.
    const std::pair<const char*, std::function<void(Curve2&)>> edits[] = {
        {"translate", [](Curve2& c) { c.translate(1, 2); }},
        {"scale", [](Curve2& c) { c.scale(2, 3); }},
        {"scaleUniform", [](Curve2& c) { c.scaleUniform(-2); }},
        {"scaleAbout",
         [](Curve2& c) {
             c.scaleAbout(2, 2, {1, 1});
         }},
        {"transform", [](Curve2& c) { c.transform(Matrix4::identity()); }},
        {"reverse", [](Curve2& c) { c.reverse(); }},
        {"setPoint",
         [](Curve2& c) {
             c.setPoint(1, {9, 9});
         }},
        {"setPointCount", [](Curve2& c) { c.setPointCount(3); }},
        {"appendPoint",
         [](Curve2& c) {
             c.appendPoint({9, 9});
         }},
        {"appendPointRecord", [](Curve2& c) { c.appendPointRecord(CurvePoint2(9, 9)); }},
        {"insertPoint",
         [](Curve2& c) {
             c.insertPoint(Vector2{9, 9}, 0);
         }},
        {"removePoint", [](Curve2& c) { c.removePoint(1); }},
        {"clearPoints", [](Curve2& c) { c.clearPoints(); }},
        {"clear", [](Curve2& c) { c.clear(); }},
        {"appendCurve",
         [](Curve2& c) {
             c.appendCurve(cubic({4, 0}, {5, 1}, {6, 1}, {7, 0}));
         }},
        {"snapHandles",
         [](Curve2& c) {
             c.points[0].selected = 1;
             c.snapHandles(100);
         }},
        {"buildArcTable", [](Curve2& c) { c.buildArcTable(0.001); }},
        {"assign",
         [](Curve2& c) {
             // assign replaces the length but keeps the target's own table, so the deferred table
             // has to be built from the old points before they are overwritten.
             c.assign(linear({{0, 0}, {1, 0}}));
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        Curve2 eager = cubic({0, 0}, {1, 2}, {3, 2}, {4, 0});
        Curve2 lazy(eager);
        lazy.deferLength();
        // The same edit runs on a curve with its length already computed and on one with it
        // deferred, and afterwards nothing may tell the two apart.
        edit(eager);
        edit(lazy);
        // Once the points have changed, the earlier length can no longer be derived from them, so
        // an editor that left the deferral standing would later yield the length of the new shape.
        EXPECT_FALSE(lazy.lengthDeferred());
        EXPECT_EQ(lazy.length, eager.length);
        ASSERT_EQ(lazy.arcTable.count(), eager.arcTable.count());
        for (int i = 0; i < lazy.arcTable.count(); ++i)
            EXPECT_EQ(lazy.arcTable[i], eager.arcTable[i]);
        EXPECT_TRUE(lazy == eager);
    }
}

}  // namespace curve2_test
