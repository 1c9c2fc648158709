// The bins' arithmetic: columns for a pane width, rows for a record count, the scroll range that
// reaches the last row and where each record's cell goes.

#include "app/panels/swatch_bin_layout.h"

#include <gtest/gtest.h>

#include <climits>

namespace swatch_bin_layout_test {

// Runs make() over a table and checks each derived number. A grid cell is 60 pixels and a list row
// 83, so 300 pixels hold five grid rows but only three list rows: ten list rows hide 10 - 3 = 7.
// In each case the page step equals rows minus hidden rows.
TEST(SwatchBinLayout, ColumnsRowsAndScrollRangeFollowTheBin) {
    struct Case {
        const char* what;
        bool rowsOnly;
        int count, width, height, value;
        int columns, rows, hidden, page, position;
    };
    // Columns: description, rowsOnly, count, width, height and value, then the expected columns,
    // rows, hidden rows, page step and position. In the last case 11 records in five columns need
    // three rows, and 100 pixels show one whole row, so two are hidden.
    const Case cases[] = {
        {"a pane 300 wide holds five cells a row", false, 10, 300, 300, 0, 5, 2, 0, 2, 0},
        {"a pane narrower than a cell still has one column", false, 3, 59, 300, 0, 1, 3, 0, 3, 0},
        {"a pane of no width has one column", false, 3, 0, 300, 0, 1, 3, 0, 3, 0},
        {"an empty library counts one row", false, 0, 300, 300, 0, 5, 1, 0, 1, 0},
        {"an empty row list counts one row", true, 0, 300, 300, 0, 1, 1, 0, 1, 0},
        {"ten grid rows in 300 pixels hide five", false, 50, 300, 300, 0, 5, 10, 5, 5, 0},
        {"ten lighting styles in 300 pixels hide seven", true, 10, 300, 300, 0, 1, 10, 7, 3, 0},
        {"a value past the range comes back to its end", true, 10, 300, 300, 99, 1, 10, 7, 3, 7},
        {"a negative value comes back to the top", false, 50, 300, 300, -4, 5, 10, 5, 5, 0},
        {"no visible height hides every row", false, 6, 300, -20, 0, 5, 2, 2, 0, 0},
        {"a part row still counts as hidden", false, 11, 300, 100, 1, 5, 3, 2, 1, 1},
    };
    for (const Case& c : cases) {
        const SwatchBinLayout l =
            SwatchBinLayout::make(c.rowsOnly, c.count, c.width, c.height, c.value);
        EXPECT_EQ(l.columns, c.columns) << c.what;
        EXPECT_EQ(l.rows, c.rows) << c.what;
        EXPECT_EQ(l.hiddenRows, c.hidden) << c.what;
        EXPECT_EQ(l.pageStep, c.page) << c.what;
        EXPECT_EQ(l.value, c.position) << c.what;
        EXPECT_EQ(l.unit, c.rowsOnly ? 83 : 60) << c.what;
    }
}

TEST(SwatchBinLayout, CellsFillRowsLeftToRight) {
    const SwatchBinLayout grid = SwatchBinLayout::make(false, 12, 300, 300, 0);
    struct Case {
        int k, row, column;
    };
    // With five columns, record 11 is 2 * 5 + 1: row 2, column 1.
    for (const Case& c : {Case{0, 0, 0}, Case{4, 0, 4}, Case{5, 1, 0}, Case{11, 2, 1}}) {
        // Starting at -1, which is no valid cell, shows up an output that cellOf leaves unwritten.
        int row = -1;
        int column = -1;
        grid.cellOf(c.k, &row, &column);
        EXPECT_EQ(row, c.row) << c.k;
        EXPECT_EQ(column, c.column) << c.k;
    }
    const SwatchBinLayout list = SwatchBinLayout::make(true, 12, 300, 300, 0);
    int row = -1;
    int column = -1;
    list.cellOf(7, &row, &column);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(column, 0);
}

// INT_MAX / 2 rows of 83 pixels come to far more than an int holds, so a range worked out as a
// pixel height in int would overflow. The value INT_MAX must still come back to the last position.
TEST(SwatchBinLayout, AHugeLibraryDoesNotWrapTheRange) {
    const SwatchBinLayout l = SwatchBinLayout::make(true, INT_MAX / 2, 300, 300, INT_MAX);
    EXPECT_GT(l.hiddenRows, 0);
    EXPECT_EQ(l.value, l.hiddenRows);
    EXPECT_EQ(l.pageStep, l.rows - l.hiddenRows);
}

}  // namespace swatch_bin_layout_test
