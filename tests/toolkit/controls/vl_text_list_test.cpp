/*
 * Builds text lists over a shared parent window and checks their scroll ranges, their answers to
 * scroll reports and the pixels they paint. Most expected numbers come from the same arithmetic:
 * the height gives the whole rows in view, and the rows and line count give the vertical range.
 * Scroll reports are handed straight to the list as events, so no scrollbar has to be clicked, and
 * the list's own bar is then read back.
 */
#include "toolkit/controls/vl_text_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_scrollbar.h"

namespace {

std::vector<std::string> numbered(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("line " + std::to_string(i));
    return lines;
}

class TextListTest : public ::testing::Test {
  protected:
    ReportingParent parent{vlRect(0, 0, 600, 400)};
};

TEST_F(TextListTest, RowsAndVerticalRange) {
    struct Case {
        int height, lines, rows, maximum;
    };
    // The rows fit a height of 17 pixels, rounded down: 175 / 17 gives 10 and 16 / 17 gives 0. The
    // maximum is lines - rows + 5, so 100 lines with no whole row reach 105.
    const Case cases[] = {
        {170, 100, 10, 95},  // the last line rises until five empty rows show
        {170, 3, 10, 0},     // 3 - 10 + 5 is below 0
        {175, 100, 10, 95}, {16, 100, 0, 105}, {170, 0, 10, 0},
    };
    for (const Case& c : cases) {
        vlTextList list(vlRect(0, 0, 200, c.height), &parent, 3, numbered(c.lines));
        EXPECT_EQ(list.visibleLines(), c.rows) << c.height << "/" << c.lines;
        EXPECT_EQ(list.rowsInView(), c.rows);
        EXPECT_EQ(list.verticalBar()->pageStep(), c.rows);
        EXPECT_EQ(list.verticalBar()->minimum(), 0);
        EXPECT_EQ(list.verticalBar()->maximum(), c.maximum) << c.height << "/" << c.lines;
    }
}

TEST_F(TextListTest, HorizontalRangeFollowsTheWidestLine) {
    const std::vector<std::string> lines = {"short", std::string(120, 'W'), "mid length line"};
    for (int width : {100, 400, 2000}) {
        vlTextList list(vlRect(0, 0, width, 170), &parent, 3, lines);
        ASSERT_GT(list.maxLineWidth(), 0);
        // At width 100 the allowance is (100 - 17) * 0.9 = 74.7 pixels, and the cast drops the
        // fraction of the difference. A line narrower than the allowance gives a range of 0.
        const int expected =
            std::max(0, static_cast<int>(list.maxLineWidth() - (width - 17) * 0.9));
        EXPECT_EQ(list.horizontalBar()->maximum(), expected) << width;
        EXPECT_EQ(list.horizontalBar()->pageStep(), width - 22) << width;
    }
    vlTextList empty(vlRect(0, 0, 400, 170), &parent, 3, {});
    EXPECT_EQ(empty.maxLineWidth(), 0);
    EXPECT_EQ(empty.horizontalBar()->maximum(), 0);
}

TEST_F(TextListTest, ScrollReportsMoveTheBars) {
    vlTextList list(vlRect(0, 0, 200, 170), &parent, 3, numbered(100));
    struct Case {
        int id, kind, value, expected;
    };
    // The cases share one list, so each position starts from the one before and their order
    // matters. A jump to 500 stops at 95, the unhandled kind 19 moves nothing, and id 3 leaves
    // even the redraw flag alone.
    const Case cases[] = {
        {1, kEventScrollLineDown, 0, 1},
        {1, kEventScrollPageDown, 0, 11},
        {1, kEventScrollLineUp, 0, 10},
        {1, kEventScrollPageUp, 0, 0},
        {1, kEventScrollPageUp, 0, 0},
        {1, kEventScrollTo, 500, 95},
        {1, 19, 3, 95},
        {3, kEventScrollLineDown, 0, 95},
    };
    for (const Case& c : cases) {
        vlEvent e(&list, 0, 0, 0);
        e.id = c.id;
        e.kind = c.kind;
        e.value = c.value;
        list.setNeedsRedraw(false);
        EXPECT_TRUE(list.onCommand(e));
        EXPECT_EQ(list.verticalBar()->position(), c.expected) << c.kind;
        EXPECT_EQ(list.needsRedraw(), c.id != 3) << c.kind;
    }
    EXPECT_TRUE(list.onMouseWheel(0, -3.0f));
    EXPECT_EQ(list.verticalBar()->position(), 92);
    vlEvent key(&list, 0, 0, 0);
    key.key = kKeyDown;
    // The key counts as handled although the position stays at 92.
    EXPECT_TRUE(list.onKeyDown(key));
    EXPECT_EQ(list.verticalBar()->position(), 92);
}

TEST_F(TextListTest, DrawsOnlyTheRowsInView) {
    vlTextList list(vlRect(0, 0, 200, 60), &parent, 3, {"WWWWWWWW", "", "WWWWWWWW", "WWWWWWWW"});
    vlEvent e(&list, 0, 0, 0);
    e.id = 1;
    e.kind = kEventScrollLineDown;
    list.onCommand(e);  // the top row now shows the empty line
    plat::Surface* s = paintedSurface(&list);
    ASSERT_NE(s, nullptr);
    // Looks for glyph ink in one row. The limit of 100 lies below the background's 220 and the
    // frame's 128, so neither counts as text.
    const auto darkIn = [&](int top) {
        for (int y = top; y < top + 17; ++y)
            for (int x = 5; x < 60; ++x)
                if (s->pixel(x, y).r < 100) return true;
        return false;
    };
    EXPECT_FALSE(darkIn(1));
    EXPECT_TRUE(darkIn(17));
    EXPECT_EQ(s->pixel(0, 30), (plat::Rgb{128, 128, 128}));   // frame
    EXPECT_EQ(s->pixel(120, 8), (plat::Rgb{220, 220, 220}));  // background
}

}  // namespace
