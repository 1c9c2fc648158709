/*
 * Exercises cutting curves in two, dropping points that lie too close together, and gathering the
 * selected points of a shape. The split tests build a small curve, let the call fill the halves a
 * and b, and compare points, flags and handle types with values worked out by hand. The halves
 * meet in a shared point, the last of a and the first of b. The selection tests use a closed
 * square of cubics, and their lists hold pointers to the shape's own point records, so the shape
 * must outlive the lists.
 */
#include "geometry/curve_split.h"
#include "tests/geometry/curve_builders.h"

#include <gtest/gtest.h>

#include <vector>

namespace curve_split_test {

using curve_builders::linear;
// Handles broken then fixed, so a split shows which handle kept its type.
Curve2 cubic(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    return curve_builders::cubic(a, b, c, d, CurvePoint2::HANDLE_BROKEN, CurvePoint2::HANDLE_FIXED);
}

std::vector<Vector2> positions(const Curve2& c) {
    std::vector<Vector2> out;
    for (const CurvePoint2& p : c.points)
        out.push_back(p.position());
    return out;
}

// The count is asserted first, so a length mismatch leaves this helper before the loop can index
// past the shorter list. ASSERT returns from the helper alone; the calling test goes on.
void expectPoints(const Curve2& c, std::vector<Vector2> expected) {
    ASSERT_EQ(c.pointCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < c.pointCount(); ++i) {
        EXPECT_NEAR(c.points[i].x, expected[static_cast<size_t>(i)].x, 1e-12) << "point " << i;
        EXPECT_NEAR(c.points[i].y, expected[static_cast<size_t>(i)].y, 1e-12) << "point " << i;
    }
}

TEST(CurveSplit, LinearAtAFractionOfItsLength) {
    Curve2 two = linear({{0, 0}, {10, 0}});
    two.flags = Curve2::attachedHead;
    Curve2 a;
    Curve2 b;
    ASSERT_TRUE(splitAt(two, 0.5, false, a, b, false));
    expectPoints(a, {{0, 0}, {5, 0}});
    expectPoints(b, {{5, 0}, {10, 0}});
    // The cut marks a's tail and b's head as attached, while the source's own flags stay with its
    // outer ends: its attachedHead goes to a, and b gets no tail flag because the source had none.
    EXPECT_EQ(a.flags, Curve2::attachedHead | Curve2::attachedTail);
    EXPECT_EQ(b.flags, Curve2::attachedHead);
    EXPECT_EQ(a.length, 5);
    EXPECT_EQ(two.pointCount(), 2);  // the source stays

    // Segments of lengths 2, 6, 2: a quarter lies in the middle one; corners are copied.
    Curve2 bent = linear({{0, 0}, {0, 2}, {6, 2}, {6, 0}});
    bent.points[1].pCornerType = CurvePoint2::ROUND;
    bent.points[2].pCornerRadius = 3;
    // The total length is 10, so a quarter is 2.5 along: 2 for the first segment and 0.5 into the
    // second, at (0.5, 2). a and b still hold the earlier halves, so the point counts also show
    // that a split replaces their contents.
    ASSERT_TRUE(splitAt(bent, 0.25, true, a, b, true));
    expectPoints(a, {{0, 0}, {0, 2}, {0.5, 2}});
    expectPoints(b, {{0.5, 2}, {6, 2}, {6, 0}});
    EXPECT_EQ(a.points[1].pCornerType, CurvePoint2::ROUND);
    // b starts with the new split point, so its point 1 is the source's point 2. The split point
    // itself gets no corner.
    EXPECT_EQ(b.points[1].pCornerRadius, 3);
    EXPECT_EQ(a.points[2].pCornerType, CurvePoint2::NONE);

    EXPECT_FALSE(splitAt(bent, -0.1, false, a, b, false));
    EXPECT_FALSE(splitAt(bent, 1.5, false, a, b, false));
    // Two equal points give a length of zero, on which no fraction marks a place, so the split is
    // refused.
    EXPECT_FALSE(splitAt(linear({{1, 1}, {1, 1}}), 0.5, false, a, b, false));
}

TEST(CurveSplit, StraightCubicWithHandlesOnItsAnchors) {
    const Curve2 c = cubic({0, 0}, {0, 0}, {10, 0}, {10, 0});
    Curve2 a;
    Curve2 b;
    ASSERT_TRUE(splitAt(c, 0.5, true, a, b, false));
    // The inner handles land on the split point, keeping both halves in the form of the source.
    // Plain midpoint subdivision would put a's second handle at 2.5 instead of 5.
    expectPoints(a, {{0, 0}, {0, 0}, {5, 0}, {5, 0}});
    expectPoints(b, {{5, 0}, {5, 0}, {10, 0}, {10, 0}});
    EXPECT_EQ(a.type, Curve2::Bezier);
    EXPECT_EQ(a.points[0].pPointTightness, 0);
    EXPECT_EQ(b.points[3].pPointTightness, 0);
}

TEST(CurveSplit, ExactCubicHalvesTraceTheCurve) {
    Curve2 c = cubic({0, 0}, {0, 10}, {10, 10}, {10, 0});
    c.points[0].pCornerType = CurvePoint2::BEVEL;
    c.points[0].pCornerRadius = 1.5;
    c.flags = Curve2::attachedTail;
    Curve2 a;
    Curve2 b;
    ASSERT_TRUE(splitAt(c, 0.3, true, a, b, true));
    // Each half runs over its own 0 to 1, so u on a is 0.3u on the source and u on b is 0.3 +
    // 0.7u. At u = 0.5 these are 0.15 and 0.65.
    for (double u : {0.0, 0.25, 0.5, 1.0}) {
        const Vector2 pa = a.evaluate(u, nullptr);
        const Vector2 ca = c.evaluate(0.3 * u, nullptr);
        EXPECT_NEAR(pa.x, ca.x, 1e-9);
        EXPECT_NEAR(pa.y, ca.y, 1e-9);
        const Vector2 pb = b.evaluate(u, nullptr);
        const Vector2 cb = c.evaluate(0.3 + 0.7 * u, nullptr);
        EXPECT_NEAR(pb.x, cb.x, 1e-9);
        EXPECT_NEAR(pb.y, cb.y, 1e-9);
    }
    // Types: the source's outer handle types, h at the split point.
    EXPECT_EQ(a.points[1].pType, CurvePoint2::HANDLE_BROKEN);
    EXPECT_EQ(a.points[2].pType, CurvePoint2::HANDLE_BROKEN);
    EXPECT_EQ(b.points[1].pType, CurvePoint2::HANDLE_BROKEN);
    EXPECT_EQ(b.points[2].pType, CurvePoint2::HANDLE_FIXED);
    EXPECT_EQ(a.points[3].pType, CurvePoint2::ANCHOR);
    EXPECT_EQ(a.flags, Curve2::attachedTail);
    EXPECT_EQ(b.flags, Curve2::attachedHead | Curve2::attachedTail);
    // The corner given to the outer anchor survives the split.
    EXPECT_EQ(a.points[0].pCornerType, CurvePoint2::BEVEL);
    EXPECT_EQ(a.points[0].pCornerRadius, 1.5);

    // Without exact the outer handles stay where they were.
    ASSERT_TRUE(splitAt(c, 0.5, false, a, b, false));
    // An exact split at one half would pull this handle to (0, 5), midway between the anchor and
    // the old handle; a y of 10 shows it was left alone.
    EXPECT_EQ(a.points[1].position().y, 10);
    EXPECT_EQ(b.points[2].position().x, 10);
    EXPECT_EQ(a.points[2].pType, CurvePoint2::HANDLE_FIXED);
    EXPECT_EQ(a.points[0].pPointTightness, 0);
}

TEST(CurveSplit, QuadraticAndCurvesThatCannotSplit) {
    Curve2 q;
    q.type = Curve2::Bezier;
    for (Vector2 p : {Vector2{0, 0}, Vector2{4, 8}, Vector2{8, 0}})
        q.appendPoint(p);
    Curve2 a;
    Curve2 b;
    // The midpoints of the two legs are (2, 4) and (6, 4), and the midpoint between those is the
    // split point (4, 4).
    ASSERT_TRUE(splitAt(q, 0.5, true, a, b, false));
    expectPoints(a, {{0, 0}, {2, 4}, {4, 4}});
    expectPoints(b, {{4, 4}, {6, 4}, {8, 0}});
    EXPECT_EQ(a.points[1].pType, CurvePoint2::HANDLE_FIXED);

    // A Bezier splits with three or four points; two or five are refused, as is an Empty curve.
    Curve2 stub;
    stub.type = Curve2::Bezier;
    stub.appendPoint({0, 0});
    stub.appendPoint({5, 0});
    Curve2 five = cubic({0, 0}, {1, 1}, {2, 1}, {3, 0});
    five.appendPoint({4, 0});
    Curve2 empty;
    empty.type = Curve2::Empty;
    for (const Curve2* c : {&stub, &five, &empty})
        EXPECT_FALSE(splitAt(*c, 0.5, true, a, b, false));
    EXPECT_FALSE(splitAt(q, 1.01, true, a, b, false));
}

TEST(CurveSplit, AtAnIndex) {
    const Curve2 c = linear({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    Curve2 a;
    Curve2 b;
    ASSERT_TRUE(splitAtIndex(c, 2, a, b));
    expectPoints(a, {{0, 0}, {1, 0}, {2, 0}});
    expectPoints(b, {{2, 0}, {3, 0}});
    EXPECT_EQ(a.flags, Curve2::attachedTail);
    EXPECT_EQ(b.flags, Curve2::attachedHead);
    // Index 0 or 3 would leave one half with a single point; -1 and 9 lie outside the curve.
    for (int bad : {0, 3, -1, 9})
        EXPECT_FALSE(splitAtIndex(c, bad, a, b)) << bad;
    // Index 1 is inside the range, but here it is a handle of a Bezier, which cannot be cut by
    // index.
    EXPECT_FALSE(splitAtIndex(cubic({0, 0}, {1, 1}, {2, 1}, {3, 0}), 1, a, b));
}

TEST(CurveSplit, NearAPickedPoint) {
    const Curve2 line = linear({{0, 0}, {100, 0}});
    Curve2 a;
    Curve2 b;
    // Pick rectangle 4 wide: radius 2.
    ASSERT_TRUE(splitNearPoint(line, {30, 1.5}, {28, -2}, {32, 2}, false, a, b, false));
    EXPECT_NEAR(a.lastPoint()->x, 30, 1e-9);
    EXPECT_FALSE(splitNearPoint(line, {30, 2.5}, {28, -2}, {32, 2}, false, a, b, false));

    const Curve2 arch = cubic({0, 0}, {0, 40}, {40, 40}, {40, 0});
    const Vector2 top = arch.evaluate(0.5, nullptr);
    // The pick is at (20, 30), far from this rectangle around the origin: its size sets the
    // radius, not its position.
    ASSERT_TRUE(splitNearPoint(arch, top, {-1, -1}, {1, 1}, true, a, b, false));
    EXPECT_NEAR(a.lastPoint()->x, top.x, 1e-9);
    EXPECT_NEAR(a.lastPoint()->y, top.y, 1e-9);

    Curve2 stub;
    stub.type = Curve2::Bezier;
    stub.appendPoint({0, 0});
    stub.appendPoint({10, 0});
    EXPECT_FALSE(splitNearPoint(stub, {5, 0}, {4, -1}, {6, 1}, false, a, b, false));
}

TEST(CurveSplit, RemoveShortSegments) {
    struct Case {
        const char* name;
        Curve2 curve;
        int removed;
        int16_t type;
        std::vector<Vector2> left;
    };
    // The limit of 0.1 is inclusive, and of two close points the later one stays: 5 gives way to
    // 5.05, and 10 to the end point. For a cubic with close ends, a far second handle does not
    // save it, but a first handle of length 1 does.
    Case cases[] = {
        {"all close",
         linear({{0, 0}, {0.05, 0}, {0.05, 0.05}, {0.02, 0.02}}),
         4,
         Curve2::Empty,
         {}},
        {"exactly 0.1 is too close", linear({{0, 0}, {0.1, 0}}), 2, Curve2::Empty, {}},
        {"last point stays",
         linear({{0, 0}, {5, 0}, {5.05, 0}, {10, 0}, {10, 0.05}}),
         2,
         Curve2::Linear,
         {{0, 0}, {5.05, 0}, {10, 0.05}}},
        {"tiny cubic", cubic({0, 0}, {0.01, 0}, {5, 5}, {0.05, 0}), 4, Curve2::Empty, {}},
        {"cubic with a long first handle",
         cubic({0, 0}, {1, 0}, {5, 5}, {0.05, 0}),
         0,
         Curve2::Bezier,
         {{0, 0}, {1, 0}, {5, 5}, {0.05, 0}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at -1 shows that the call writes the count even when it removes nothing.
        int removed = -1;
        removeShortSegments(c.curve, removed);
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(c.curve.type, c.type);
        // The point storage must fit the remaining points exactly, with no spare room.
        EXPECT_EQ(c.curve.points.capacity(), c.curve.pointCount());
        expectPoints(c.curve, c.left);
    }
}

// Four cubics run counter-clockwise, with handles at a quarter and three quarters of each side,
// such as (2.5, 0) and (7.5, 0) on the first. Neighbouring curves store their common corner
// separately, so a joint is two point records.
CompositeCurve2 closedCubicSquare() {
    CompositeCurve2 s;
    const Vector2 corners[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        const Vector2 a = corners[i];
        const Vector2 d = corners[i + 1];
        s.baseCurves.append(cubic(a, a + (d - a) * 0.25, a + (d - a) * 0.75, d));
    }
    s.updateLinks();
    return s;
}

TEST(CurveSplitSelection, AJointAnchorBringsItsTwinAndHandles) {
    CompositeCurve2 s = closedCubicSquare();
    ASSERT_TRUE(s.isClosed());
    s.baseCurves[1].points[0].selected = 1;  // the joint at (10, 0)
    DynArray<CurvePoint2*> anchors;
    DynArray<CurvePoint2*> points;
    ASSERT_TRUE(collectSelectedPoints(s, anchors, points));
    ASSERT_EQ(anchors.count(), 2);
    EXPECT_EQ(anchors[0], s.baseCurves[1].point(0));
    EXPECT_EQ(anchors[1], s.baseCurves[0].point(3));
    ASSERT_EQ(points.count(), 4);
    // appendUnique serves as a membership test here: the count staying at 4 proves that the handle
    // was already gathered.
    EXPECT_NE(points.appendUnique(s.baseCurves[0].point(2)), 0);  // handle before: present
    EXPECT_EQ(points.count(), 4);
    EXPECT_EQ(points.appendUnique(s.baseCurves[1].point(1)), -1);  // handle after: present

    // A selected handle counts as considered but gathers nothing.
    CompositeCurve2 h = closedCubicSquare();
    h.baseCurves[2].points[1].selected = 1;
    DynArray<CurvePoint2*> a2;
    DynArray<CurvePoint2*> p2;
    EXPECT_TRUE(collectSelectedPoints(h, a2, p2));
    EXPECT_EQ(p2.count(), 0);

    // A preset not selected as a whole gives nothing; selected, all its points.
    CompositeCurve2 rect;
    rect.buildRect(4, 2);
    rect.shapeType = ShapePreset::RECT;
    rect.updateLinks();
    DynArray<CurvePoint2*> a3;
    DynArray<CurvePoint2*> p3;
    EXPECT_FALSE(collectSelectedPoints(rect, a3, p3));
    rect.selected = 1;
    EXPECT_TRUE(collectSelectedPoints(rect, a3, p3));
    EXPECT_EQ(a3.count(), 5);  // the closing point is a record of its own
    EXPECT_EQ(p3.count(), 5);
}

// Both squares have the same coordinates, so points can be told apart by address alone, not by
// position. The entries alternate between the shapes and end with one of s, which covers removal
// in the middle and at the end of the list.
TEST(CurveSplitSelection, RemoveOwnPointsKeepsTheOthersInOrder) {
    CompositeCurve2 s = closedCubicSquare();
    CompositeCurve2 other = closedCubicSquare();
    DynArray<CurvePoint2*> list;
    list.append(other.baseCurves[0].point(0));
    list.append(s.baseCurves[0].point(0));
    list.append(other.baseCurves[2].point(1));
    list.append(s.baseCurves[3].point(3));
    removeOwnPoints(s, list);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list[0], other.baseCurves[0].point(0));
    EXPECT_EQ(list[1], other.baseCurves[2].point(1));
}

}  // namespace curve_split_test
