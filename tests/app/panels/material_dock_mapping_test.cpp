// The Material Docks panel's arithmetic: docks per kind of object, where the docks stand for a
// width, the projection fitted to an image, the Camera View values, repeat counts and the spread
// decision.

#include "app/panels/material_dock_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "objects/primitive_settings.h"

namespace material_dock_mapping_test {

using namespace material_dock_mapping;

// A fractured object expects six docks whatever its type: a cylinder goes from 3 to 6, a cone from
// 2 to 6 and a null from 0 to 6. The bare numbers 14, 999 and -1 expect one dock, so a type
// without a count of its own falls back to one rather than to none.
TEST(MaterialDockMapping, DocksPerPrimitiveType) {
    struct Case {
        int type;
        bool fractured;
        int docks;
    };
    const Case cases[] = {
        {kPrimitiveCustom, false, 6},
        {kPrimitiveCube, false, 6},
        {kPrimitiveSlab, false, 6},
        {kPrimitivePyramid4, false, 5},
        {kPrimitivePyramid3, false, 4},
        {kPrimitiveCylinder, false, 3},
        {kPrimitiveCylinder, true, 6},
        {kPrimitiveCone, false, 2},
        {kPrimitiveCone, true, 6},
        {kPrimitiveNull, false, 0},
        {kPrimitiveGroupNull, false, 0},
        {kPrimitiveNull, true, 6},
        {kPrimitiveSphere, false, 1},
        {kPrimitivePlane, false, 1},
        {kPrimitiveFloor, false, 1},
        {kPrimitiveTorus, false, 1},
        {kPrimitiveDisk, false, 1},
        {14, false, 1},
        {999, false, 1},
        {-1, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dockCountForPrimitive(c.type, c.fractured), c.docks)
            << "type " << c.type << " fractured " << c.fractured;
    // With no object there are no docks, and the caption is an empty string rather than a null
    // pointer, which EXPECT_STREQ would tell apart from "".
    EXPECT_EQ(dockCount(nullptr), 0);
    EXPECT_STREQ(dockCaption(nullptr, 0), "");
}

// The expected corners form a grid: columns start at 18 and step by 90, rows start at 30 and step
// by 80. At width 302 a fourth column would put a swatch at 288 to 348, past the edge, so the
// fourth dock wraps to (18, 110).
TEST(MaterialDockMapping, DocksWrapIntoRowsForTheWidth) {
    struct Case {
        int width;
        bool shown[kDockCount];
        // The swatch's top-left corner of each dock, (-1, -1) for a hidden one.
        int corners[kDockCount][2];
        // Always 87 below the top of the last row: 30 gives 117, 110 gives 197, 190 gives 277. In
        // the three-shown case the full first row has already opened a second one, so the pane is
        // at 197 although no dock stands there.
        int paneTop;
    };
    const Case cases[] = {
        // The panel's own width: two rows of three.
        {302,
         {true, true, true, true, true, true},
         {{18, 30}, {108, 30}, {198, 30}, {18, 110}, {108, 110}, {198, 110}},
         197},
        // Narrower: two to a row, the sixth never wraps.
        {200,
         {true, true, true, true, true, true},
         {{18, 30}, {108, 30}, {18, 110}, {108, 110}, {18, 190}, {108, 190}},
         277},
        // Wide: one row.
        {600,
         {true, true, true, true, true, true},
         {{18, 30}, {108, 30}, {198, 30}, {288, 30}, {378, 30}, {468, 30}},
         117},
        // Hidden docks take no place; a full row starts the next before the pane.
        {302,
         {true, false, true, false, true, false},
         {{18, 30}, {-1, -1}, {108, 30}, {-1, -1}, {198, 30}, {-1, -1}},
         197},
        // A cone's two docks.
        {302,
         {true, true, false, false, false, false},
         {{18, 30}, {108, 30}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}},
         117},
        // Nothing shown: the pane stands under the first row.
        {302, {}, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}, 117},
    };
    for (const Case& c : cases) {
        const DockLayout layout = layoutDocks(c.width, c.shown);
        EXPECT_EQ(layout.paneTop, c.paneTop) << c.width;
        EXPECT_EQ(layout.dividerTop, layout.paneTop - 7);
        EXPECT_EQ(layout.lastRowTop, layout.paneTop - 87);
        for (int i = 0; i < kDockCount; ++i) {
            // The (-1, -1) corners are only placeholders; a hidden dock's rectangles are not
            // compared with anything.
            if (!c.shown[i]) continue;
            const DockPlace& p = layout.docks[i];
            EXPECT_EQ(p.swatch.left(), c.corners[i][0]) << c.width << " dock " << i;
            EXPECT_EQ(p.swatch.top(), c.corners[i][1]) << c.width << " dock " << i;
            EXPECT_EQ(p.swatch.width(), 60);
            EXPECT_EQ(p.swatch.height(), 60);
            // The number picture sits at the swatch's lower left, the caption under it.
            EXPECT_EQ(p.number.left(), p.swatch.left() - 13);
            EXPECT_EQ(p.number.top(), p.swatch.top() + 45);
            EXPECT_EQ(p.number.width(), 13);
            // The caption leaves a gap of 3 under the 60-high swatch and ends at +79, inside the
            // row step of 80. For the first row that is 93 to 109, just above the next swatches at
            // 110.
            EXPECT_EQ(p.caption.top(), p.swatch.top() + 63);
            EXPECT_EQ(p.caption.height(), 16);
        }
    }
}

// The fit only ever enlarges one side, so the result covers the old size in the image's
// proportions. A 100 x 100 projection on a 200 x 100 image keeps its height and widens to 200. If
// any of the four inputs is zero, negative or NaN, both sides come back untouched, even a width of
// -5.
TEST(MaterialDockMapping, TheProjectionTakesTheImageProportions) {
    struct Case {
        double w, h, iw, ih;
        double width, height;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {200, 100, 100, 100, 200, 200},  // wider than the image: taller
        {100, 200, 100, 100, 200, 200},  // narrower: wider
        {100, 100, 200, 100, 200, 100},
        {300, 150, 2, 1, 300, 150},  // the same proportions
        {64, 48, 1, 1, 64, 64},      // no image counts as 1 x 1
        // Nothing to fit: the size stays, never 0 / 0.
        {0, 0, 100, 100, 0, 0},
        {200, 0, 100, 100, 200, 0},
        {0, 100, 100, 100, 0, 100},
        {200, 100, 0, 0, 200, 100},
        {200, 100, 100, 0, 200, 100},
        {-5, 100, 1, 1, -5, 100},
        {200, 100, nan, 1, 200, 100},
    };
    for (const Case& c : cases) {
        const ApplySize size = fitToImage(c.w, c.h, c.iw, c.ih);
        EXPECT_DOUBLE_EQ(size.width, c.width) << c.w << "x" << c.h << " on " << c.iw << "x" << c.ih;
        EXPECT_DOUBLE_EQ(size.height, c.height)
            << c.w << "x" << c.h << " on " << c.iw << "x" << c.ih;
    }
}

// With the leading flag false, x is the second value over the third (50 / 25 = 2), y is 640 / 480
// scaled by the fifth, and z is 1. With it true, x is 1 / 400, y is 512 / 256 = 2 and z is 0.
TEST(MaterialDockMapping, CameraViewValuesGuardTheirDivisors) {
    struct Case {
        CameraValues camera;
        Vector3 centre;
    };
    const Case cases[] = {
        {{false, 50, 25, 400, 1, 640, 480}, {2, 640.0 / 480, 1}},
        {{false, 35, 35, 400, 2, 100, 100}, {1, 2, 1}},
        {{true, 50, 35, 400, 1, 512, 256}, {1.0 / 400, 2, 0}},
        // Divisors of zero, below zero or not a number give 1.
        {{false, 50, 0, 400, 1, 640, 480}, {1, 640.0 / 480, 1}},
        {{false, 50, -35, 400, 1, 640, 480}, {1, 640.0 / 480, 1}},
        {{true, 50, 35, 0, 1, 640, 0}, {1, 1, 0}},
        {{false, 50, std::nan(""), 400, 1, 640, std::nan("")}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const Vector3 v = cameraCentre(c.camera);
        EXPECT_DOUBLE_EQ(v.x, c.centre.x);
        EXPECT_DOUBLE_EQ(v.y, c.centre.y);
        EXPECT_DOUBLE_EQ(v.z, c.centre.z);
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
}

// Values are clamped to 1 through 100 without rounding, so 2.5 stays 2.5. NaN needs care because
// it compares false with both limits and could slip through a plain clamp; it must give 1.
TEST(MaterialDockMapping, RepeatCountsStayInTheFieldsRange) {
    const double cases[][2] = {{0.5, 1},   {0, 1},     {-3, 1},    {1, 1},
                               {2.5, 2.5}, {100, 100}, {250, 100}, {std::nan(""), 1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(repeatCount(c[0]), c[1]) << c[0];
}

TEST(MaterialDockMapping, TilingTitlesAndMenus) {
    EXPECT_STREQ(tilingTitle(1), "None - Last Color");
    EXPECT_STREQ(tilingTitle(2), "Tiling - Repeat");
    EXPECT_STREQ(tilingTitle(3), "Tiling - Mirror");
    // Numbers outside 1 to 3 give a null pointer, not an empty title, so a caller has to test
    // before using the text.
    EXPECT_EQ(tilingTitle(4), nullptr);
    EXPECT_EQ(tilingTitle(0), nullptr);
    // Every mapping style 1 to 14 is offered once; separators carry no id.
    std::vector<int> ids;
    for (const MenuRow& row : mappingMenuRows()) {
        EXPECT_EQ(row.text == nullptr, row.id == 0);
        if (row.id != 0) ids.push_back(row.id);
    }
    // Sorting works on a copy because the checks on the first and last entries below depend on ids
    // keeping menu order.
    std::vector<int> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(sorted[static_cast<size_t>(i)], i + 1);
    EXPECT_EQ(ids.front(), kUvProportional);
    EXPECT_STREQ(mappingMenuRows()[1].text, "UV (fit)");
    EXPECT_EQ(ids.back(), kCameraView);
}

TEST(MaterialDockMapping, SpreadIsAskedOnlyOfAMixedSelectionAndNotForUv) {
    // Only the addresses of these two matter, as owner identities. Both hold 0, so comparing
    // values instead of pointers would wrongly make the fragment of b belong to a.
    const int a = 0;
    const int b = 0;
    const SpreadMember plain{false, false, false, &a};
    const SpreadMember plainB{false, false, false, &b};
    const SpreadMember fractured{false, false, true, &a};
    const SpreadMember fragmentOfA{false, true, false, &a};
    const SpreadMember fragmentOfB{false, true, false, &b};
    // Points at b on purpose: a selection with it and a's pieces is still not mixed, so nulls are
    // left out of the owner comparison.
    const SpreadMember null{true, false, false, &b};
    struct MixCase {
        std::vector<SpreadMember> members;
        bool mixed;
    };
    // Mixed means anything other than one fractured object and its own fragments, not merely
    // several members. A single plain object is therefore mixed, and a plain member makes the
    // selection mixed even when its pointer matches the fractured one.
    const MixCase mixes[] = {
        {{}, false},
        {{fractured, fragmentOfA, fragmentOfA}, false},
        {{null, fractured, fragmentOfA}, false},
        {{plain}, true},
        {{plain, plainB}, true},
        {{fractured, fragmentOfB}, true},
        {{fractured, plain}, true},
    };
    for (const MixCase& m : mixes)
        EXPECT_EQ(mixedSelection(m.members), m.mixed) << m.members.size();

    struct Case {
        bool mixed;
        int count;
        int style;
        bool shift;
        int answer;  // 1 yes, 0 no
        bool asked;
        bool spread;
    };
    // The question comes up only for a mixed selection of more than one object with a non-UV
    // style. Shift does not suppress it but overrides a no, as in the sixth row. UV styles are
    // settled before the one-owner rule: unmixed fragments spread with style 6 but not with
    // kUvFit.
    const Case cases[] = {
        {true, 2, kUvFit, false, 1, false, false},
        {true, 2, kUvProportional, false, 1, false, false},
        {true, 2, kUvFit, true, 0, false, true},  // Shift always spreads
        {true, 2, 6, false, 1, true, true},       // planar over two objects: asked
        {true, 2, 6, false, 0, true, false},
        {true, 2, 6, true, 0, true, true},
        {true, 1, 6, false, 1, false, false},  // one object: never asked
        {false, 3, 6, false, 0, false, true},  // one owner's fragments: spread
        {false, 3, kUvFit, false, 1, false, false},
        {true, 2, kCameraView, false, 0, true, false},
    };
    for (const Case& c : cases) {
        bool asked = false;
        // The callback records that it ran, so a row whose result happens to be right still fails
        // if the user was asked needlessly or not at all.
        const bool spread = decideSpread(c.mixed, c.count, c.style, c.shift, [&] {
            asked = true;
            return c.answer == 1;
        });
        EXPECT_EQ(asked, c.asked) << c.style << " " << c.count << " " << c.shift;
        EXPECT_EQ(spread, c.spread) << c.style << " " << c.count << " " << c.shift;
    }
}

}  // namespace material_dock_mapping_test
