// Where the bevel editor sits in the drawing panel: the grip band, moving and resizing the inset,
// maximising it and back.

#include "app/vector/bevel_inset_placement.h"

#include <gtest/gtest.h>

namespace bevel_inset_placement_test {

using Placement = BevelInsetPlacement;

TEST(BevelInsetPlacement, GripBandEdgesAndCorners) {
    struct Case {
        int x, y, width, height;
        bool hit, corner;
        int index;
    };
    const Case cases[] = {
        {50, 40, 100, 80, false, false, -1},
        {0, 40, 100, 80, true, false, -1},
        {5, 40, 100, 80, true, false, -1},  // the band's inner bound is in it
        {6, 40, 100, 80, false, false, -1},
        {100, 40, 100, 80, true, false, -1},
        {101, 40, 100, 80, false, false, -1},  // outside the client area
        {50, 78, 100, 80, true, false, -1},
        {2, 2, 100, 80, true, true, Placement::kTopLeft},
        {98, 2, 100, 80, true, true, Placement::kTopRight},
        {98, 78, 100, 80, true, true, Placement::kBottomRight},
        {2, 78, 100, 80, true, true, Placement::kBottomLeft},
        // In every corner of a tiny inset at once: the last tested, bottom-right, wins.
        {4, 4, 8, 8, true, true, Placement::kBottomRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const Placement::GripHit hit =
            Placement::edgeGripHit(vlPoint(c.x, c.y), c.width, c.height, 5);
        EXPECT_EQ(hit.hit, c.hit);
        EXPECT_EQ(hit.corner, c.corner);
        EXPECT_EQ(hit.cornerIndex, c.index);
    }
}

TEST(BevelInsetPlacement, HoverCursors) {
    struct Case {
        int x, y, cursor;
    };
    const Case cases[] = {
        {-1, 40, Placement::kLeaveView},  {50, 81, Placement::kLeaveView},
        {50, 40, Placement::kToolCursor}, {3, 40, Placement::kEdgeCursor},
        {50, 80, Placement::kEdgeCursor}, {99, 79, Placement::kCornerCursor},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Placement::hoverCursor(vlPoint(c.x, c.y), 100, 80, 5), c.cursor)
            << c.x << "," << c.y;
}

TEST(BevelInsetPlacement, DraggingAnEdgeMovesTheInsetAgainstTheNearestEdge) {
    Placement place;
    const vlRect start = place.boundsIn(1000, 800);
    EXPECT_EQ(start.left(), 650);
    EXPECT_EQ(start.top(), 520);
    place.beginDrag(Placement::edgeGripHit(vlPoint(2, 100), 350, 280, 5), vlPoint(652, 620), 1000,
                    800);
    ASSERT_FALSE(place.cornerDrag());
    place.dragTo(vlPoint(352, 320), 1000, 800);
    // (350, 220)-(700, 500) touches nothing: the top edge is nearest.
    const vlRect moved = place.boundsIn(1000, 800);
    EXPECT_EQ(moved.left(), 350);
    EXPECT_EQ(moved.top(), 0);
    EXPECT_EQ(moved.width(), 350);
    EXPECT_EQ(moved.height(), 280);
    EXPECT_DOUBLE_EQ(place.left(), 0.35);
    EXPECT_DOUBLE_EQ(place.bottom(), 0.35);
    // Far past the area the inset is held inside it.
    place.dragTo(vlPoint(5000, 5000), 1000, 800);
    EXPECT_DOUBLE_EQ(place.right(), 1.0);
    EXPECT_DOUBLE_EQ(place.bottom(), 1.0);
    place.endDrag();
    EXPECT_FALSE(place.dragging());
}

TEST(BevelInsetPlacement, ACornerResizesButNeverBelowFiftyPixels) {
    Placement place;
    place.toggleMaximized();
    // The top-left corner of (650, 520)-(1000, 800) after maximising is (0, 0).
    place.beginDrag(Placement::edgeGripHit(vlPoint(1, 1), 1000, 800, 5), vlPoint(1, 1), 1000, 800);
    ASSERT_TRUE(place.cornerDrag());
    ASSERT_EQ(place.cornerIndex(), Placement::kTopLeft);
    place.dragTo(vlPoint(971, 100), 1000, 800);  // would leave 30 pixels of width
    EXPECT_FALSE(place.maximised());
    const vlRect r = place.boundsIn(1000, 800);
    EXPECT_EQ(r.width(), 50);
    EXPECT_EQ(r.right(), 1000);
    EXPECT_EQ(r.top(), 99);  // touching the right edge, so it stays where it was dragged
    EXPECT_EQ(r.height(), 701);
}

TEST(BevelInsetPlacement, MaximisingAndBack) {
    Placement place;
    place.setPlacement(0.1, 0.4, 0.2, 0.6);
    place.toggleMaximized();
    EXPECT_TRUE(place.maximised());
    EXPECT_DOUBLE_EQ(place.shownLeft(), 0.0);
    EXPECT_DOUBLE_EQ(place.shownBottom(), 1.0);
    // What the panel saves is the placement to come back to.
    EXPECT_DOUBLE_EQ(place.left(), 0.1);
    EXPECT_DOUBLE_EQ(place.bottom(), 0.6);
    place.toggleMaximized();
    EXPECT_FALSE(place.maximised());
    EXPECT_DOUBLE_EQ(place.shownLeft(), 0.1);
    EXPECT_DOUBLE_EQ(place.shownRight(), 0.4);
    EXPECT_DOUBLE_EQ(place.shownTop(), 0.2);
    EXPECT_DOUBLE_EQ(place.shownBottom(), 0.6);
}

TEST(BevelInsetPlacement, AnEmptyAreaDividesByNothing) {
    Placement place;
    place.beginDrag(Placement::edgeGripHit(vlPoint(0, 10), 20, 20, 5), vlPoint(0, 0), 0, 0);
    place.dragTo(vlPoint(3, 3), 0, 0);
    EXPECT_GE(place.left(), 0.0);
    EXPECT_LE(place.right(), 1.0);
    const vlRect r = place.boundsIn(0, 0);
    EXPECT_LE(r.right(), 1);
}

}  // namespace bevel_inset_placement_test
