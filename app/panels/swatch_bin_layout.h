#pragma once

#include <cstdint>

// Where the cells of a swatch bin go: either one record per row (a thumbnail with fields beside
// it) or a grid of square cells filled row by row, with the scroll range that shows every row.
// Pure arithmetic, so the panels and their tests share it.
struct SwatchBinLayout {
    // The two shapes of bin.
    static constexpr int kRowUnit = 83;   // a lighting style row's height
    static constexpr int kCellUnit = 60;  // a grid cell's side

    // A bin's cells: one record per row, or a grid of cells cellWidth wide; each row unit high.
    struct Shape {
        bool rowsOnly;
        int cellWidth;
        int unit;
    };
    static constexpr Shape kLightingRows{true, 120, kRowUnit};
    static constexpr Shape kSquareGrid{false, kCellUnit, kCellUnit};

    bool rowsOnly = false;    // one record per row
    int unit = kCellUnit;     // pixels per row
    int columns = 1;          // at least 1
    int rows = 1;             // at least 1, even for an empty bin
    int hiddenRows = 0;       // rows that do not fit the visible height: the scroll range's top
    int pageStep = 1;         // rows - hiddenRows
    int value = 0;            // the scroll value brought into 0 .. hiddenRows
    int wholeRowsHidden = 0;  // rows wholly below the visible height when scrolled to the top

    // The layout of recordCount records in a pane paneWidth wide with visibleHeight pixels shown,
    // the scroll bar standing at value.
    static SwatchBinLayout make(const Shape& shape, int recordCount, int paneWidth,
                                int visibleHeight, int value);
    static SwatchBinLayout make(bool rowsOnly, int recordCount, int paneWidth, int visibleHeight,
                                int value) {
        return make(rowsOnly ? kLightingRows : kSquareGrid, recordCount, paneWidth, visibleHeight,
                    value);
    }

    // Rows that show at least in part at the top of the bin.
    int visibleRows() const { return rows - wholeRowsHidden; }
    // Row and column of the k-th shown record, rows counted from the top of the bin.
    void cellOf(int k, int* row, int* column) const;
};
