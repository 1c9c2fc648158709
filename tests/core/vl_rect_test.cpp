/*
 * Pins down the exact integer results of vlRect, with shorter checks of vlPoint and vlFloatPoint.
 * Most rectangle tests run a table: a rectangle is built from four numbers, changed or queried,
 * and its edges or answer compared with the row. Rounding, ties, touching edges, inverted
 * rectangles and 32-bit wrapping get rows or checks of their own, because callers can come to
 * depend on such choices. In tests without a table, one object is often carried through successive
 * calls, so the order of those statements matters.
 */
#include "core/vl_rect.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/vl_float_point.h"
#include "core/vl_point.h"

namespace vl_rect_test {

// Edges in the order of vlRect's constructor: left, top, right, bottom. The last two are
// coordinates, not a width and height.
struct Coords {
    int32_t l, t, r, b;
};

// Uses EXPECT rather than ASSERT, so one wrong edge does not hide the others. Failures are
// reported at these lines, which is why the looping tests add a SCOPED_TRACE to identify the row.
void expectRect(const vlRect& rect, Coords want) {
    EXPECT_EQ(rect.left(), want.l);
    EXPECT_EQ(rect.top(), want.t);
    EXPECT_EQ(rect.right(), want.r);
    EXPECT_EQ(rect.bottom(), want.b);
}

vlRect make(Coords c) {
    return vlRect(c.l, c.t, c.r, c.b);
}

TEST(VlRect, AnchoredResizing) {
    struct Case {
        bool horizontal;
        int32_t size;
        int anchor;
        Coords want;
    };
    // Each row resizes a fresh 0..10 square. Anchor 2 takes half the new size, truncated, off the
    // centre: size 5 starts at 5 - 2 = 3 and ends at 3 + 5 = 8.
    const Case cases[] = {
        {true, 4, 0, {0, 0, 4, 10}},     // left edge stays
        {true, 4, 1, {6, 0, 10, 10}},    // right edge stays
        {true, 5, 2, {3, 0, 8, 10}},     // odd width: extra pixel to the right
        {true, 4, 2, {3, 0, 7, 10}},     // even width stays centred
        {true, 4, 3, {0, 0, 10, 10}},    // unknown anchor changes nothing
        {true, 0, 2, {5, 0, 5, 10}},     // zero width collapses on the centre
        {false, 4, 0, {0, 0, 10, 4}},    // top edge stays
        {false, 4, 1, {0, 6, 10, 10}},   // bottom edge stays
        {false, 5, 2, {0, 3, 10, 8}},    // odd height: extra pixel to the bottom
        {false, 7, -1, {0, 0, 10, 10}},  // unknown anchor changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.horizontal ? "width " : "height ") << c.size << " anchor " << c.anchor);
        vlRect rect(0, 0, 10, 10);
        if (c.horizontal) {
            rect.setWidth(c.size, c.anchor);
        } else {
            rect.setHeight(c.size, c.anchor);
        }
        expectRect(rect, c.want);
    }

    // The grow calls take a change in size, not a new size. Width 10 + 3 = 13 with the right edge
    // held at 10 puts left at -3; height 10 - 2 = 8 about the centre 5 spans 1 to 9.
    vlRect grown(0, 0, 10, 10);
    grown.growWidth(3, 1);
    grown.growHeight(-2, 2);
    expectRect(grown, {-3, 1, 10, 9});

    vlRect moved(1, 2, 3, 4);
    // The offset moves the top left corner to (11, 22), then the new size replaces the old 2 by 2:
    // right is 11 + 5 = 16 and bottom 22 + 6 = 28.
    moved.offsetAndSetSize(10, 20, 5, 6);
    expectRect(moved, {11, 22, 16, 28});
}

TEST(VlRect, MovesAndCentre) {
    vlRect rect(10, 20, 31, 41);
    EXPECT_EQ(rect.centerX(), 20);  // 21 / 2 truncates
    EXPECT_EQ(rect.centerY(), 30);
    // The centre uses the same truncated half as centerX: left becomes 0 - 21 / 2 = -10 and right
    // -10 + 21 = 11, so asking for the centre again would give 0.
    rect.moveCenterTo(0, 0);
    expectRect(rect, {-10, -10, 11, 11});
    EXPECT_EQ(vlRect(0, 0, -7, 0).centerX(), -3);  // -7 / 2 truncates toward zero
    rect.moveTo(5, 6);
    expectRect(rect, {5, 6, 26, 27});
    rect.moveLeftTo(0);
    rect.moveTopTo(1);
    expectRect(rect, {0, 1, 21, 22});
    rect.moveToOrigin();
    expectRect(rect, {0, 0, 21, 21});
    // A positive inset shrinks both sides and a negative one grows them: x goes from 0..21 to
    // 2..19, y from 0..21 to -3..24.
    rect.inset(2, -3);
    expectRect(rect, {2, -3, 19, 24});
    rect.setXYWH(1, 2, 3, 4);
    expectRect(rect, {1, 2, 4, 6});
    EXPECT_EQ(rect.width(), 3);
    EXPECT_EQ(rect.height(), 4);
    EXPECT_EQ(rect.area(), 12);
}

TEST(VlRect, ClampingIntoBounds) {
    struct Case {
        const char* name;
        Coords rect, bounds, keptInside, snapped;
    };
    // Size is kept in every row, so a rectangle too large for its bounds lines up with their top
    // left and overhangs the far sides. Snapping compares the gaps to the four sides: {20, 30, 30,
    // 40} in a 100 square has gaps of 20 left, 30 top, 70 right and 60 bottom, so it moves to x =
    // 0 and keeps its y.
    const Case cases[] = {
        {"larger than bounds",
         {0, 0, 50, 50},
         {10, 10, 30, 30},
         {10, 10, 60, 60},
         {10, 10, 60, 60}},
        {"below and right",
         {90, 95, 110, 105},
         {0, 0, 100, 100},
         {80, 90, 100, 100},
         {80, 90, 100, 100}},
        {"nearest is left", {20, 30, 30, 40}, {0, 0, 100, 100}, {20, 30, 30, 40}, {0, 30, 10, 40}},
        {"tie of left and top goes left",
         {20, 20, 30, 30},
         {0, 0, 100, 100},
         {20, 20, 30, 30},
         {0, 20, 10, 30}},
        {"nearest is top", {40, 10, 50, 20}, {0, 0, 100, 100}, {40, 10, 50, 20}, {40, 0, 50, 10}},
        {"nearest is right",
         {80, 40, 90, 50},
         {0, 0, 100, 100},
         {80, 40, 90, 50},
         {90, 40, 100, 50}},
        {"nearest is bottom",
         {40, 85, 50, 95},
         {0, 0, 100, 100},
         {40, 85, 50, 95},
         {40, 90, 50, 100}},
        {"touching stays", {0, 40, 10, 50}, {0, 0, 100, 100}, {0, 40, 10, 50}, {0, 40, 10, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vlRect kept = make(c.rect);
        kept.keepInside(make(c.bounds));
        expectRect(kept, c.keptInside);
        vlRect snapped = make(c.rect);
        snapped.snapToNearestEdge(make(c.bounds));
        expectRect(snapped, c.snapped);
    }
}

TEST(VlRect, UnionAndIntersection) {
    struct Case {
        Coords a, b, unionAB, intersectionAB;
    };
    // Without a shared area the intersection is all zeros, not a thin or inverted rectangle: the
    // touching pair gives {0, 0, 0, 0} rather than {10, 0, 10, 10}. A union does not skip a zero
    // rectangle, which therefore stretches the result to the origin.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 20, 10}, {0, 0, 0, 0}},  // touching
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {0, 0, 20, 20}, {5, 5, 10, 10}},
        {{5, 5, 6, 6}, {0, 0, 0, 0}, {0, 0, 6, 6}, {0, 0, 0, 0}},      // zero rect is not empty
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {0, 0, 10, 10}, {2, 3, 4, 5}},  // contained
        {{0, 0, 10, 10}, {30, 30, 40, 40}, {0, 0, 40, 40}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.l << "," << c.b.t << "," << c.b.r << "," << c.b.b);
        vlRect u = make(c.a);
        u.unionWith(make(c.b));
        expectRect(u, c.unionAB);
        vlRect inc = make(c.a);
        // include must agree with unionWith on every row, so both are held to the same expected
        // value.
        inc.include(make(c.b));
        expectRect(inc, c.unionAB);
        vlRect i = make(c.a);
        i.intersectWith(make(c.b));
        expectRect(i, c.intersectionAB);
    }
}

TEST(VlRect, ContainsPointScreenAndYUp) {
    struct Case {
        Coords rect;
        int32_t x, y;
        bool inside;
    };
    // All four borders count as inside, right and bottom included, so a 0..10 square accepts 11
    // positions along each axis. Rows with top 10 and bottom 0 require the vertical range to work
    // in either direction.
    const Case cases[] = {
        {{0, 0, 10, 10}, 10, 10, true}, {{0, 0, 10, 10}, 0, 0, true},
        {{0, 0, 10, 10}, 11, 5, false}, {{0, 0, 10, 10}, 5, -1, false},
        {{0, 0, 10, 10}, -1, 5, false}, {{0, 10, 10, 0}, 5, 5, true},  // y-up
        {{0, 10, 10, 0}, 5, 11, false}, {{0, 10, 10, 0}, 5, -1, false},
        {{0, 10, 10, 0}, 0, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rect.t << ">" << c.rect.b << " at " << c.x << "," << c.y);
        EXPECT_EQ(make(c.rect).containsPoint(vlPoint(c.x, c.y)), c.inside);
    }
}

TEST(VlRect, IntersectsSegmentInYUpCoordinates) {
    struct Case {
        const char* name;
        vlPoint p1, p2;
        bool crosses;
    };
    const vlRect pickSquare(0, 10, 10, 0);  // y-up: top is the larger y
    // The corner row needs more than a comparison of bounding boxes: its segment lies on x + y =
    // 21 and its box overlaps the square, yet the nearest corner (10, 10) only reaches 20. A
    // segment wholly inside counts as crossing although it meets no edge.
    const Case cases[] = {
        {"horizontal through", {-5, 5}, {15, 5}, true},
        {"diagonal through", {-5, -5}, {15, 15}, true},
        {"vertical through", {5, -5}, {5, 15}, true},
        {"vertical beside", {11, -5}, {11, 15}, false},
        {"horizontal above", {-5, 11}, {15, 11}, false},
        {"diagonal missing the corner", {8, 13}, {13, 8}, false},
        {"inside", {2, 2}, {3, 3}, true},
        {"touching the edge", {-5, 10}, {15, 10}, true},
        {"left of the box", {-9, 5}, {-1, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pickSquare.intersectsSegment(c.p1, c.p2), c.crosses);
    }
    // A screen rectangle (top < bottom) never reports a crossing.
    EXPECT_FALSE(vlRect(0, 0, 10, 10).intersectsSegment(vlPoint(-5, 5), vlPoint(15, 5)));
}

TEST(VlRect, ValueOperations) {
    vlRect a(1, 2, 3, 4);
    vlRect b;
    expectRect(b, {0, 0, 0, 0});
    EXPECT_TRUE(a.notEquals(b));
    const vlRect copy = b.assign(a);
    EXPECT_TRUE(b.equals(a));
    EXPECT_TRUE(copy.equals(a));
    EXPECT_EQ(b.setRight(7), 7);
    EXPECT_FALSE(b.equals(a));

    // Filled with 9s so that a field toRECT fails to write shows up. Right must still be 3 here,
    // which also shows that b.setRight(7) did not reach back into a.
    PlainRect out{9, 9, 9, 9};
    a.toRECT(&out);
    EXPECT_EQ(out.left, 1);
    EXPECT_EQ(out.top, 2);
    EXPECT_EQ(out.right, 3);
    EXPECT_EQ(out.bottom, 4);
    a.toRECT(nullptr);  // ignored
}

TEST(VlRect, ExtremeCoordinatesWrapWithoutOverflow) {
    // The true width is 2^32 - 1, which is -1 in 32 bits, and the area is then -1 * -1 = 1. Signed
    // overflow is undefined in C++, so these results need arithmetic that is defined to wrap.
    vlRect wide(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(wide.width(), -1);  // 32-bit wrap
    EXPECT_EQ(wide.area(), 1);
    wide.offset(1, 1);
    EXPECT_EQ(wide.left(), INT32_MIN + 1);
    EXPECT_EQ(wide.right(), INT32_MIN);
}

TEST(VlPoint, ValueOperations) {
    vlPoint p(3, 4);
    const vlPoint& cp = p;
    EXPECT_EQ(p.x(), 3);
    EXPECT_EQ(cp.y(), 4);
    p.offset(-5, 6);
    EXPECT_TRUE(p.equals(vlPoint(-2, 10)));
    EXPECT_TRUE(p.notEquals(vlPoint(-2, 11)));

    PlainPoint out{0, 0};
    p.toPOINT(&out);
    EXPECT_EQ(out.x, -2);
    EXPECT_EQ(out.y, 10);
    p.toPOINT(nullptr);  // ignored
    const PlainPoint in{7, 8};
    p.fromPOINT(&in);
    EXPECT_TRUE(p.equals(vlPoint(7, 8)));
    p.fromPOINT(nullptr);  // ignored
    EXPECT_TRUE(p.equals(vlPoint(7, 8)));
}

TEST(VlFloatPoint, ValueOperations) {
    // These values and their sums are exact in binary floating point, so strict equality holds.
    // The -1.4999999f below is the float right next to -1.5f, the smallest difference that
    // notEquals can be asked to see there.
    vlFloatPoint p(1.5f, -2.0f);
    p.offset(0.25f, 0.5f);
    EXPECT_TRUE(p.equals(vlFloatPoint(1.75f, -1.5f)));
    EXPECT_TRUE(p.notEquals(vlFloatPoint(1.75f, -1.4999999f)));  // no tolerance
    p.set(0.0f, 1.0f);
    const vlFloatPoint& cp = p;
    EXPECT_EQ(cp.x(), 0.0f);
    EXPECT_EQ(p.y(), 1.0f);
}

}  // namespace vl_rect_test
