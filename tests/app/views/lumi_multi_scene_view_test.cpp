/*
 * Table-driven checks of the static helpers behind the multi-view panel: the cell rectangles of a
 * layout, the split fraction during a drag, and the cursor over a splitter bar. No view object is
 * built, as the helpers are called on the class with plain numbers. Further tests hold the
 * standard cameras and the tool numbers to their names in both directions.
 */
#include "app/views/lumi_multi_scene_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/lumi_tool_shelf.h"
#include "app/views/standard_cameras.h"
#include "app/views/tool_numbers.h"

namespace lumi_multi_scene_view_test {

struct Cell {
    int x, y, w, h;
};

std::vector<Cell> cellsOf(int layout, int W, int H, double hs, double vs, int views) {
    std::vector<Cell> out;
    for (const vlRect& r : LumiMultiSceneView::layoutCells(layout, W, H, hs, vs, views)) {
        out.push_back({r.left(), r.top(), r.width(), r.height()});
    }
    return out;
}

// An empty list gives an empty string, which is how the table below states that a layout yields no
// cells.
std::string text(const std::vector<Cell>& cells) {
    std::string s;
    for (const Cell& c : cells) {
        s += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.w) +
             "," + std::to_string(c.h) + ")";
    }
    return s;
}

TEST(LumiMultiSceneViewLayout, CellsOfEachLayout) {
    // hs is a fraction of the width and vs of the height; a layout with a single bar uses just one
    // of them.
    struct Case {
        const char* name;
        int layout;
        double hs, vs;
        int views;
        const char* cells;
    };
    // A 400 x 300 client; bars are 7 pixels thick, centred on the split position.
    const Case cases[] = {
        {"one view", 1, 0.5, 0.5, 4, "(0,0,400,300)"},
        {"stacked", 2, 0.5, 0.5, 2, "(0,0,400,147)(0,154,400,146)"},
        {"side by side", 3, 0.25, 0.5, 2, "(0,0,97,300)(104,0,296,300)"},
        {"four", 4, 0.5, 0.5, 4, "(0,0,197,147)(204,0,196,147)(0,154,197,146)(204,154,196,146)"},
        {"inset: the first view fills", 5, 0.5, 0.5, 2, "(0,0,400,300)"},
        {"stacked, split at 0", 2, 0.5, 0.0, 2, "(0,0,400,0)(0,7,400,293)"},
        {"stacked, split at 1", 2, 0.5, 1.0, 2, "(0,0,400,293)(0,300,400,0)"},
        {"four with three views", 4, 0.5, 0.5, 3, ""},
        {"two with one view", 3, 0.5, 0.5, 1, ""},
        {"one with no view", 1, 0.5, 0.5, 0, ""},
        {"unknown layout", 6, 0.5, 0.5, 4, ""},
    };
    // Stacked at 0.5 puts the centre at 150, so the bar covers 147 to 153 and the lower cell gets
    // 300 - 154 = 146. Side by side at 0.25 centres on 100: the left cell is 97 wide and the right
    // one starts at 104. At 0 or 1 the whole bar stays inside the client, leaving 293 for one cell
    // and 0 for the other. Too few views for the layout give no cells at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(cellsOf(c.layout, 400, 300, c.hs, c.vs, c.views)), c.cells);
    }
}

TEST(LumiMultiSceneViewLayout, ACollapsedControlGivesNoNegativeCell) {
    // The 3 x 2 client is smaller than one bar, so a plain subtraction would go below zero. Four
    // views are enough for the four-cell layout, the one that needs the most.
    for (int layout = 1; layout <= 5; ++layout) {
        for (const Cell& c : cellsOf(layout, 3, 2, 0.5, 0.5, 4)) {
            EXPECT_GE(c.w, 0) << layout;
            EXPECT_GE(c.h, 0) << layout;
        }
    }
}

TEST(LumiMultiSceneViewLayout, DraggedSplitsSnapToTheMiddle) {
    struct Case {
        int pointer, grab, extent;
        double fraction;
    };
    // The fraction is (pointer - grab) / extent: 100 with grab -4 gives 104 / 400 = 0.26, and 196
    // with the same grab gives exactly the middle. 203 / 400 = 0.5075 still snaps to 0.5, but 205
    // / 400 = 0.5125 does not. An extent of 0 counts as 1, so 50 comes back as 50.0 and nothing is
    // divided by zero.
    const Case cases[] = {
        {201, 0, 400, 0.5},   {203, 0, 400, 0.5},  {205, 0, 400, 205.0 / 400},
        {100, -4, 400, 0.26}, {196, -4, 400, 0.5}, {50, 0, 0, 50.0},
        {0, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        EXPECT_DOUBLE_EQ(LumiMultiSceneView::dragFraction(c.pointer, c.grab, c.extent), c.fraction);
    }
}

TEST(LumiMultiSceneViewLayout, SplitterCursorsByBarAndLayout) {
    struct Case {
        int layout;
        bool nearV, nearH;
        int cursor;
    };
    // The crossing cursor 362 needs both bars near and layout 4. In layout 2 the same two flags
    // give 363, because nearV is then decided before nearH; -1 means no bar is near.
    const Case cases[] = {
        {4, true, true, 362},  {2, true, true, 363},  {3, true, false, 363},
        {4, false, true, 364}, {4, false, false, -1}, {1, false, true, 364},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LumiMultiSceneView::splitterCursor(c.layout, c.nearV, c.nearH), c.cursor)
            << c.layout << c.nearV << c.nearH;
    }
}

TEST(StandardCameras, NamesNumbersAndMenuTexts) {
    struct Case {
        int number;
        const char* name;
        const char* display;
    };
    const Case cases[] = {
        {1, "dflt_cam", "Main Camera"},     {2, "|CamAlt1", "User Camera 1"},
        {3, "|CamAlt2", "User Camera 2"},   {4, "|CamFront", "Front Camera"},
        {5, "|CamBack", "Back Camera"},     {6, "|CamLeft", "Left Camera"},
        {7, "|CamRight", "Right Camera"},   {8, "|CamTop", "Top Camera"},
        {9, "|CamBottom", "Bottom Camera"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(standard_cameras::name(c.number), c.name);
        EXPECT_STREQ(standard_cameras::displayName(c.number), c.display);
        EXPECT_EQ(standard_cameras::number(c.name), c.number);
        // The free cameras are the first three numbers, so the order of the table matters.
        EXPECT_EQ(standard_cameras::isFreeCamera(c.name), c.number <= 3);
    }
    // Any other name, case included, is the main camera; other numbers have no name.
    for (const char* other : {"|camtop", "Camera 7", "", "dflt_cam "}) {
        // An unknown name also gives 1, so number() cannot tell it from the real main camera;
        // isStandardName is what separates them.
        EXPECT_EQ(standard_cameras::number(other), 1) << other;
        EXPECT_FALSE(standard_cameras::isStandardName(other)) << other;
    }
    for (int number : {0, 10, -1}) {
        // A number out of range gives a null name but an empty display text, so a caller must test
        // name() before using it as a string.
        EXPECT_EQ(standard_cameras::name(number), nullptr);
        EXPECT_STREQ(standard_cameras::displayName(number), "");
    }
}

TEST(ToolNumbers, TheViewsNumbersAreTheShelfs) {
    using namespace tool_numbers;
    struct Case {
        int number;
        const char* keyword;
    };
    // Each pair is looked up both ways, so renumbering a tool in the constants or in the shelf
    // alone fails here.
    const Case cases[] = {{kCameraMode, "Camera"}, {kObjectMode, "Object"}, {kSetMode, "Set"},
                          {kLightMode, "Light"},   {kTumble, "Tumble"},     {kHand, "Hand"},
                          {kZoomOut, "ZoomOut"},   {kPick, "Pick"},         {kArrow, "Arrow"},
                          {kCorner, "Corner"},     {kSplit, "Split"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(LumiToolShelf::toolName(c.number), c.keyword) << c.number;
        EXPECT_EQ(LumiToolShelf::toolIndex(c.keyword), c.number) << c.keyword;
    }
}

}  // namespace lumi_multi_scene_view_test
