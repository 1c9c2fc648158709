#pragma once

#include <algorithm>

#include "core/dyn_array.h"
#include "core/vector2.h"

// A bucket grid over a fixed set of points: each point falls in one cell of an nx x ny
// grid spanning the points' bounds, so that a rectangle query visits only the cells it
// touches. A compact grid holds the same cells without the nx x ny table: its points are
// listed by cell with each one's cell beside it, so that a few points cost no more than
// themselves (queries then read every point, which is cheaper than the table for a handful).
class PointGrid {
  public:
    struct Cell {
        int count = 0;  // items of the cell
        int first = 0;  // position of the cell's first item in cellItems
    };
    // Columns c0..c1 and rows r0..r1 of the cells a query rectangle touches.
    struct CellRange {
        int c0 = 0;
        int c1 = 0;
        int r0 = 0;
        int r1 = 0;
    };

    PointGrid() = default;
    PointGrid(const DynArray<Vector2>& points, int cellsX, int cellsY);

    static constexpr int kMaxCellsPerAxis = 1024;

    // Rebuilds bounds, scales and cells; cell counts below 1 become 1, above
    // kMaxCellsPerAxis that many. With sums, countSums is made in the same pass over the cells.
    void build(const DynArray<Vector2>& points, int cellsX, int cellsY, bool sums = false);
    // The same cells, points and query answers without the cell table (cells stays empty).
    void buildCompact(const DynArray<Vector2>& points, int cellsX, int cellsY);
    // True once built, in either form.
    bool isBuilt() const { return built_; }
    bool isCompact() const { return built_ && cells.isEmpty(); }
    // Cell of a point (row-major), as build sorts it.
    int cellOf(const Vector2& p) const { return nx * rowOf(p.y) + columnOf(p.x); }
    // Points in the range's cells.
    int countIn(const CellRange& range) const;
    // The cell of each point by its index, as build sorted it; empty when compact.
    const DynArray<int>& pointCells() const { return pointCells_; }
    // The points in the cells of rows below r and columns below c, at (nx + 1) * r + c for r up to
    // ny and c up to nx, so that any range's count is four reads; empty unless build made it.
    const DynArray<int>& countSums() const { return countSums_; }

    // Clears out, then appends the point indices of every cell the rectangle touches,
    // row by row, columns ascending; -1 when the grid has no cells, else 0.
    int query(double qxmin, double qxmax, double qymin, double qymax, DynArray<int>& out) const;
    // The cells query visits for the rectangle; meaningful only when the grid has cells.
    CellRange cellRange(double qxmin, double qxmax, double qymin, double qymax) const;
    // Clears out, then appends the point indices of the range's cells in query's order; the grid
    // must have cells.
    void collect(const CellRange& range, DynArray<int>& out) const;
    // Calls visit(item) for each point index collect lists, in its order, without the list: the
    // ear test of a triangulation asks for a few dozen points tens of thousands of times.
    template <typename Visit>
    void visitIn(const CellRange& range, Visit&& visit) const;

    int nx = 1;
    int ny = 1;
    double xmin = 1e20;
    double xmax = -1e20;
    double ymin = 1e20;
    double ymax = -1e20;
    double sx = 0.0;                 // cells per unit of x
    double sy = 0.0;                 // cells per unit of y
    DynArray<int> cellItems{0, 10};  // point indices grouped cell by cell, ascending
    DynArray<Cell> cells{0, 10};     // nx * ny cells, row-major; empty when compact

  private:
    bool built_ = false;
    DynArray<int> itemCells_{0, 10};  // compact: the cell of each cellItems entry, ascending
    // Compact: the row and column of each cellItems entry, so that a query divides by nothing.
    DynArray<int> itemRows_{0, 10};
    DynArray<int> itemColumns_{0, 10};
    DynArray<int> pointCells_{0, 10};  // the cell of each point, by point; empty when compact
    DynArray<int> countSums_{0, 10};   // (nx + 1) x (ny + 1) sums of counts, when asked for

    // Bounds and scales over the points.
    void frame(const DynArray<Vector2>& points, int cellsX, int cellsY);
    int columnOf(double x) const;
    int rowOf(double y) const;
};

template <typename Visit>
void PointGrid::visitIn(const CellRange& range, Visit&& visit) const {
    if (cells.isEmpty()) {
        // Listed by ascending cell, so by ascending row: the rows asked for are one run.
        const int* rows = itemRows_.data();
        const int n = itemRows_.count();
        const int first = static_cast<int>(std::lower_bound(rows, rows + n, range.r0) - rows);
        const int end = static_cast<int>(std::upper_bound(rows + first, rows + n, range.r1) - rows);
        for (int k = first; k < end; ++k) {
            const int c = itemColumns_[k];
            if (c >= range.c0 && c <= range.c1) visit(cellItems[k]);
        }
        return;
    }
    // The cells of a row lie side by side in cellItems, so each row's run of columns is one
    // stretch of it: no walk over empty cells.
    for (int r = range.r0; r <= range.r1; ++r) {
        const Cell& left = cells[nx * r + range.c0];
        const Cell& right = cells[nx * r + range.c1];
        const int end = right.first + right.count;
        for (int k = left.first; k < end; ++k)
            visit(cellItems[k]);
    }
}
