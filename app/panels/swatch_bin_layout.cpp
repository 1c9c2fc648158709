/*
 * Turns a bin's shape, record count and pane size into columns, rows and a scroll range counted in
 * whole rows, and a record's index into its cell.
 */
#include "app/panels/swatch_bin_layout.h"

#include <algorithm>

SwatchBinLayout SwatchBinLayout::make(const Shape& shape, int recordCount, int paneWidth,
                                      int visibleHeight, int value) {
    SwatchBinLayout l;
    l.rowsOnly = shape.rowsOnly;
    l.unit = std::max(shape.unit, 1);
    const int count = std::max(recordCount, 0);
    const int height = std::max(visibleHeight, 0);
    if (shape.rowsOnly) {
        l.columns = 1;
        l.rows = std::max(count, 1);
    } else {
        l.columns = std::max(paneWidth / std::max(shape.cellWidth, 1), 1);
        l.rows = std::max((count + l.columns - 1) / l.columns, 1);
    }
    // In 64 bits: a huge library must not wrap the overflow round to a negative.
    const int64_t overflow = int64_t{l.rows} * l.unit - height;
    // With 10 rows of 60 pixels in 250 the overflow is 350: rounded up, 6 rows must scroll away to
    // reach the end; rounded down, 5 rows are wholly out of sight.
    l.hiddenRows = overflow > 0 ? static_cast<int>((overflow + l.unit - 1) / l.unit) : 0;
    l.wholeRowsHidden = overflow > 0 ? static_cast<int>(overflow / l.unit) : 0;
    l.pageStep = l.rows - l.hiddenRows;
    l.value = std::clamp(value, 0, l.hiddenRows);
    return l;
}

void SwatchBinLayout::cellOf(int k, int* row, int* column) const {
    *row = k / columns;
    *column = k % columns;
}
