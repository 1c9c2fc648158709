#include "sim/warp_fit.h"

#include <gtest/gtest.h>

#include "anim/sim_records.h"
#include "core/box3.h"

namespace warp_fit_test {

TEST(fitWarpToBox, LimitsByStyleAndAxis) {
    // Extents 40 (x), 10 (y), 70 (z).
    const Box3 box{-20, 20, 0, 10, -35, 35};
    struct Case {
        int style, axis;
        double limits;
    };
    const Case cases[] = {
        {2, 1, 5},  {2, 2, 20},  {2, 3, 20},  {5, 1, 5},   {15, 2, 20}, {6, 1, 20},  {6, 2, 5},
        {6, 3, 35}, {8, 3, 35},  {11, 2, 5},  {9, 1, 5},   {9, 2, 20},  {9, 3, 20},  {12, 1, 20},
        {12, 2, 5}, {12, 3, 20}, {13, 1, 35}, {13, 2, 35}, {13, 3, 20}, {17, 2, 20},
    };
    for (const Case& c : cases) {
        WarpInstance warp;
        warp.Style = c.style;
        warp.Axis = c.axis;
        warp.Amount = 60.0;
        warp.Smoothing = 0.5;
        warp.Center = Vector3{1, 2, 3};
        warp.Direction = 10.0;
        warp.Rotation = 20.0;
        warp.WaveLength = 33.0;
        fitWarpToBox(warp, box);
        EXPECT_EQ(warp.Limits, c.limits) << c.style << "/" << c.axis;
        EXPECT_EQ(warp.Amount, c.style == 17 ? 25.0 : 60.0) << c.style;
        EXPECT_EQ(warp.Smoothing, 0.0);
        EXPECT_EQ(warp.Center, Vector3{});
        EXPECT_EQ(warp.Direction, 0.0);
        EXPECT_EQ(warp.Rotation, 0.0);
        EXPECT_EQ(warp.WaveLength, 33.0);
        EXPECT_EQ(warp.Style, c.style);
        EXPECT_EQ(warp.Axis, c.axis);
    }
}

TEST(fitWarpToBox, SpherifyTakesItsWindowFromTheBox) {
    struct Case {
        int axis;
        double width, height;
    };
    // 40 wide (x), 10 high (y), 6 deep (z).
    for (const Case c : {Case{1, 10, 40}, Case{2, 40, 10}, Case{3, 40, 6}}) {
        for (int style : {14, 16}) {
            WarpInstance warp;
            warp.Style = style;
            warp.Axis = c.axis;
            fitWarpToBox(warp, Box3{0, 40, -5, 5, 0, 6});
            EXPECT_EQ(warp.Limits, 50.0);
            EXPECT_EQ(warp.Amount, 100.0);
            EXPECT_EQ(warp.SpherifyCustomWidth, c.width) << c.axis;
            EXPECT_EQ(warp.SpherifyCustomHeight, c.height) << c.axis;
        }
    }
    // An empty box gives no extent, not a negative one.
    WarpInstance warp;
    fitWarpToBox(warp, Box3{});
    EXPECT_EQ(warp.Limits, 0.0);
}

}  // namespace warp_fit_test
