#include "geometry/point_grid.h"

#include <algorithm>
#include <cmath>

namespace point_grid_detail {

// Cell index of a scaled coordinate, clamped to [0, n - 1]; clamped in double first so that far or
// NaN coordinates never overflow the conversion.
int clampCell(double scaled, int n) {
    if (!(scaled >= 0.0)) return 0;
    if (scaled >= static_cast<double>(n - 1)) return n - 1;
    return static_cast<int>(scaled);
}

// Last cell of a query range: truncated, raised to first, lowered to n - 1.
int lastCell(double scaled, int first, int n) {
    int c = 0;
    if (std::isnan(scaled) || scaled < 0.0)
        c = first;
    else if (scaled >= static_cast<double>(n - 1))
        c = n - 1;
    else
        c = static_cast<int>(scaled);
    return c < first ? first : c;
}

// A compact grid's items [first, end) whose rows lie in rows r0..r1. The items are listed by
// ascending cell, so by ascending row: those rows are one run, found by halves.
struct RowBand {
    int first = 0;
    int end = 0;
};

RowBand rowBand(const DynArray<int>& itemRows, int r0, int r1) {
    const int* rows = itemRows.data();
    const int n = itemRows.count();
    RowBand band;
    band.first = static_cast<int>(std::lower_bound(rows, rows + n, r0) - rows);
    band.end = static_cast<int>(std::upper_bound(rows + band.first, rows + n, r1) - rows);
    return band;
}

}  // namespace point_grid_detail

PointGrid::PointGrid(const DynArray<Vector2>& points, int cellsX, int cellsY) {
    build(points, cellsX, cellsY);
}

int PointGrid::columnOf(double x) const {
    return point_grid_detail::clampCell((x - xmin) * sx, nx);
}

int PointGrid::rowOf(double y) const {
    return point_grid_detail::clampCell((y - ymin) * sy, ny);
}

void PointGrid::frame(const DynArray<Vector2>& points, int cellsX, int cellsY) {
    // At most kMaxCellsPerAxis cells per axis, so that the cell count cannot overflow.
    nx = std::clamp(cellsX, 1, kMaxCellsPerAxis);
    ny = std::clamp(cellsY, 1, kMaxCellsPerAxis);
    xmin = 1e20;
    xmax = -1e20;
    ymin = 1e20;
    ymax = -1e20;
    for (const Vector2& p : points) {
        if (p.x < xmin) xmin = p.x;
        if (p.x > xmax) xmax = p.x;
        if (p.y < ymin) ymin = p.y;
        if (p.y > ymax) ymax = p.y;
    }
    sx = xmax - xmin > 0.0 ? (nx - 0.001) / (xmax - xmin) : 0.0;
    sy = ymax - ymin > 0.0 ? (ny - 0.001) / (ymax - ymin) : 0.0;
    built_ = true;
}

void PointGrid::build(const DynArray<Vector2>& points, int cellsX, int cellsY, bool sums) {
    frame(points, cellsX, cellsY);
    itemCells_.setCount(0);
    itemRows_.setCount(0);
    itemColumns_.setCount(0);
    const int cellCount = nx * ny;
    // Every cell is cleared below: new storage need not be zero-filled first.
    if (cellCount > cells.capacity()) cells.reserveForOverwrite(cellCount);
    cells.setCount(cellCount);
    for (Cell& c : cells)
        c = Cell{};
    DynArray<int>& cellOfPoint = pointCells_;
    cellOfPoint.setCount(points.count());
    for (int i = 0; i < points.count(); ++i) {
        cellOfPoint[i] = cellOf(points[i]);
        ++cells[cellOfPoint[i]].count;
    }
    // Each cell's first starts past its end and steps back as the points, taken last to first,
    // fill it from the back: its items come out ascending and first ends at its start.
    int at = 0;
    if (!sums) {
        countSums_.setCount(0);
        for (Cell& c : cells) {
            at += c.count;
            c.first = at;
        }
    } else {
        // The same pass makes the sums: each row's are the row above's plus the running count
        // along the row. Every entry is written: new storage need not be zero-filled first.
        const int stride = nx + 1;
        const int size = stride * (ny + 1);
        if (size > countSums_.capacity()) countSums_.reserveForOverwrite(size);
        countSums_.setCount(size);
        int* table = countSums_.data();
        for (int c = 0; c < stride; ++c)
            table[c] = 0;
        Cell* cell = cells.data();
        for (int r = 0; r < ny; ++r) {
            const int* above = table + stride * r;
            int* row = table + stride * (r + 1);
            int running = 0;
            row[0] = 0;
            for (int c = 0; c < nx; ++c, ++cell) {
                const int n = cell->count;
                at += n;
                cell->first = at;
                running += n;
                row[c + 1] = above[c + 1] + running;
            }
        }
    }
    cellItems.setCount(points.count());
    for (int i = points.count() - 1; i >= 0; --i)
        cellItems[--cells[cellOfPoint[i]].first] = i;
}

void PointGrid::buildCompact(const DynArray<Vector2>& points, int cellsX, int cellsY) {
    frame(points, cellsX, cellsY);
    cells.setCount(0);
    pointCells_.setCount(0);
    countSums_.setCount(0);
    const int n = points.count();
    cellItems.setCount(n);
    itemCells_.setCount(n);
    // Insertion by cell keeps equal cells in point order, as the table's fill does; the grid is
    // compact only for a few points.
    for (int i = 0; i < n; ++i) {
        const int cell = cellOf(points[i]);
        int k = i;
        for (; k > 0 && itemCells_[k - 1] > cell; --k) {
            itemCells_[k] = itemCells_[k - 1];
            cellItems[k] = cellItems[k - 1];
        }
        itemCells_[k] = cell;
        cellItems[k] = i;
    }
    itemRows_.setCount(n);
    itemColumns_.setCount(n);
    for (int k = 0; k < n; ++k) {
        itemRows_[k] = itemCells_[k] / nx;
        itemColumns_[k] = itemCells_[k] - itemRows_[k] * nx;
    }
}

int PointGrid::countIn(const CellRange& range) const {
    int n = 0;
    if (cells.isEmpty()) {
        const point_grid_detail::RowBand band =
            point_grid_detail::rowBand(itemRows_, range.r0, range.r1);
        for (int k = band.first; k < band.end; ++k) {
            const int c = itemColumns_[k];
            n += c >= range.c0 && c <= range.c1 ? 1 : 0;
        }
        return n;
    }
    for (int r = range.r0; r <= range.r1; ++r) {
        for (int c = range.c0; c <= range.c1; ++c)
            n += cells[nx * r + c].count;
    }
    return n;
}

PointGrid::CellRange PointGrid::cellRange(double qxmin, double qxmax, double qymin,
                                          double qymax) const {
    CellRange range;
    range.c0 = columnOf(qxmin);
    range.c1 = point_grid_detail::lastCell((qxmax - xmin) * sx, range.c0, nx);
    range.r0 = rowOf(qymin);
    range.r1 = point_grid_detail::lastCell((qymax - ymin) * sy, range.r0, ny);
    return range;
}

int PointGrid::query(double qxmin, double qxmax, double qymin, double qymax,
                     DynArray<int>& out) const {
    out.setCount(0);
    if (!built_) return -1;
    collect(cellRange(qxmin, qxmax, qymin, qymax), out);
    return 0;
}

void PointGrid::collect(const CellRange& range, DynArray<int>& out) const {
    out.setCount(0);
    visitIn(range, [&out](int item) { out.append(item); });
}
