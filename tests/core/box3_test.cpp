/*
 * Checks how Box3 and Box2 grow from points and other boxes. Both start out inverted, with minimum
 * above maximum, so the first point or box included sets both ends without a special case for
 * empty.
 */
#include "core/box3.h"

#include <gtest/gtest.h>

#include "core/box2.h"

namespace box3_test {

TEST(Box3, DefaultIsEmpty) {
    const Box3 b;
    EXPECT_EQ(b.xMin, 1e20);
    EXPECT_EQ(b.xMax, -1e20);
    EXPECT_GT(b.yMin, b.yMax);
    EXPECT_GT(b.zMin, b.zMax);
}

TEST(Box3, IncludeGrowsEachAxis) {
    Box3 b;
    b.include({1, 2, 3});
    EXPECT_EQ(b, Box3::fromCorners({1, 2, 3}, {1, 2, 3}));
    b.include({-1, 5, 3});
    b.include({0, 0, 7});
    EXPECT_EQ(b, Box3::fromCorners({-1, 0, 3}, {1, 5, 7}));
    EXPECT_EQ(b.center(), (Vector3{0, 2.5, 5}));
}

TEST(Box3, UniteWithEmptyAndFull) {
    const Box3 full = Box3::fromCorners({0, 0, 0}, {1, 2, 3});
    Box3 b = full;
    // Uniting with an empty box changes nothing, since its minimum of 1e20 and maximum of -1e20
    // lose every comparison.
    b.unite(Box3{});
    EXPECT_EQ(b, full);
    Box3 e;
    e.unite(full);
    EXPECT_EQ(e, full);
    Box3 g = Box3::fromCorners({-1, 1, 1}, {0.5, 4, 2});
    g.unite(full);
    EXPECT_EQ(g, Box3::fromCorners({-1, 0, 0}, {1, 4, 3}));

    Box3 flat = Box3::fromCorners({0, 0, 5}, {1, 1, 6});
    flat.uniteXY(Box3::fromCorners({-2, 0, -9}, {0, 3, 9}));
    // uniteXY() keeps neither box's z range: 5 to 6 and -9 to 9 end up as 0 to 0.
    EXPECT_EQ(flat, Box3::fromCorners({-2, 0, 0}, {1, 3, 0}));
}

TEST(Box3, CornersXFastestThenYThenZ) {
    const auto c = Box3::fromCorners({0, 10, 20}, {1, 11, 21}).corners();
    // The index bits pick the sides: bit 0 is x, bit 1 is y, bit 2 is z. Index 5 is binary 101,
    // giving {1, 10, 21}.
    const Vector3 want[8] = {{0, 10, 20}, {1, 10, 20}, {0, 11, 20}, {1, 11, 20},
                             {0, 10, 21}, {1, 10, 21}, {0, 11, 21}, {1, 11, 21}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], want[i]) << i;
}

TEST(Box2, IncludeFromEmpty) {
    Box2 b;
    b.include(2, 3);
    EXPECT_EQ(b, (Box2{2, 2, 3, 3}));
    b.include(-1, 4);
    EXPECT_EQ(b, (Box2{-1, 2, 3, 4}));
}

}  // namespace box3_test
