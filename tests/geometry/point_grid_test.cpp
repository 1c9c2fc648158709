#include "geometry/point_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace point_grid_test {

using Ints = std::vector<int>;

DynArray<Vector2> points(const std::vector<Vector2>& list) {
    DynArray<Vector2> out;
    for (const Vector2& p : list)
        out.append(p);
    return out;
}

Ints ints(const DynArray<int>& list) {
    return Ints(list.begin(), list.end());
}

TEST(PointGrid, CellsHoldTheirPointsAscending) {
    // 2 x 2 cells over [0, 4] x [0, 4].
    const PointGrid grid(points({{3, 3}, {0, 0}, {4, 0}, {1, 1}, {0, 4}, {4, 4}}), 2, 2);
    EXPECT_EQ(grid.xmin, 0.0);
    EXPECT_EQ(grid.xmax, 4.0);
    EXPECT_DOUBLE_EQ(grid.sx, 1.999 / 4.0);
    ASSERT_EQ(grid.cells.count(), 4);
    EXPECT_EQ(grid.cells[0].count, 2);  // (0, 0), (1, 1)
    EXPECT_EQ(grid.cells[1].count, 1);  // (4, 0)
    EXPECT_EQ(grid.cells[2].count, 1);  // (0, 4)
    EXPECT_EQ(grid.cells[3].count, 2);  // (3, 3), (4, 4)
    EXPECT_EQ(ints(grid.cellItems), (Ints{1, 3, 2, 4, 0, 5}));
}

TEST(PointGrid, QueryVisitsTouchedCellsRowByRow) {
    const PointGrid grid(points({{3, 3}, {0, 0}, {4, 0}, {1, 1}, {0, 4}, {4, 4}}), 2, 2);
    struct Case {
        double x0, x1, y0, y1;
        Ints expected;
    };
    const std::vector<Case> cases = {
        {0.5, 0.6, 0.5, 0.6, {1, 3}},
        {0.5, 3.5, 0.5, 0.6, {1, 3, 2}},
        {-100, 100, -100, 100, {1, 3, 2, 4, 0, 5}},
        {3.5, 1.0, 3.5, 1.0, {0, 5}},  // last cell raised to the first
        {std::nan(""), std::nan(""), 0, 0, {1, 3}},
        {1e300, 1e300, -1e300, -1e300, {2}},
    };
    DynArray<int> out;
    for (const Case& c : cases) {
        EXPECT_EQ(grid.query(c.x0, c.x1, c.y0, c.y1, out), 0);
        EXPECT_EQ(ints(out), c.expected) << c.x0 << " " << c.x1 << " " << c.y0 << " " << c.y1;
    }
}

TEST(PointGrid, DegenerateGrids) {
    DynArray<int> out;
    out.append(7);
    PointGrid empty;
    EXPECT_EQ(empty.query(0, 1, 0, 1, out), -1);
    EXPECT_TRUE(out.isEmpty());

    // Counts below 1 become 1; a single point has no extent and no scale.
    const PointGrid one(points({{2, 2}, {2, 2}}), 0, -3);
    EXPECT_EQ(one.nx, 1);
    EXPECT_EQ(one.ny, 1);
    EXPECT_EQ(one.sx, 0.0);
    EXPECT_EQ(one.query(-5, 5, -5, 5, out), 0);
    EXPECT_EQ(ints(out), (Ints{0, 1}));

    const PointGrid huge(points({{0, 0}}), 1 << 30, 1 << 30);
    EXPECT_EQ(huge.nx, PointGrid::kMaxCellsPerAxis);

    // Far and non-finite coordinates land in edge cells.
    const double inf = std::numeric_limits<double>::infinity();
    const PointGrid far(points({{0, 0}, {1e308, -1e308}, {std::nan(""), 1}, {inf, 0}}), 4, 4);
    EXPECT_EQ(far.query(-inf, inf, -inf, inf, out), 0);
    EXPECT_EQ(out.count(), 4);
    PointGrid farCompact;
    farCompact.buildCompact(points({{0, 0}, {1e308, -1e308}, {std::nan(""), 1}, {inf, 0}}), 4, 4);
    EXPECT_EQ(farCompact.query(-inf, inf, -inf, inf, out), 0);
    EXPECT_EQ(out.count(), 4);
    PointGrid none;
    none.buildCompact(points({}), 50, 50);
    EXPECT_EQ(none.query(0, 1, 0, 1, out), 0);
    EXPECT_TRUE(out.isEmpty());
}

// The walk the query once made, cell by cell: the reference the row-wise copy must match.
Ints cellByCell(const PointGrid& grid, double x0, double x1, double y0, double y1) {
    Ints out;
    const PointGrid::CellRange range = grid.cellRange(x0, x1, y0, y1);
    for (int r = range.r0; r <= range.r1; ++r) {
        for (int c = range.c0; c <= range.c1; ++c) {
            const PointGrid::Cell& cell = grid.cells[grid.nx * r + c];
            for (int k = 0; k < cell.count; ++k)
                out.push_back(grid.cellItems[cell.first + k]);
        }
    }
    return out;
}

// A range's count from a grid's sums of counts: four reads.
int countBySums(const PointGrid& grid, const PointGrid::CellRange& range) {
    const DynArray<int>& sums = grid.countSums();
    const int stride = grid.nx + 1;
    return sums[stride * (range.r1 + 1) + range.c1 + 1] - sums[stride * range.r0 + range.c1 + 1] -
           sums[stride * (range.r1 + 1) + range.c0] + sums[stride * range.r0 + range.c0];
}

TEST(PointGrid, QueryMatchesTheCellByCellWalk) {
    // Clustered points leave most cells empty, the case the row-wise copy skips over. A compact
    // grid over the same points must answer every query, and count it, as the table does; so
    // must the sums of counts a grid makes when asked for them, which only that build keeps.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Case {
        int points;
        int cells;
        double spread;
    };
    const std::vector<Case> cases = {{1, 50, 1.0}, {40, 50, 0.05}, {500, 50, 1.0}, {300, 7, 0.3}};
    DynArray<int> out;
    out.append(-1);  // a query clears what was there
    for (const Case& c : cases) {
        std::vector<Vector2> list;
        for (int i = 0; i < c.points; ++i) {
            const double cx = i % 3 == 0 ? 0.0 : 90.0;
            list.push_back({cx + 100.0 * c.spread * unit(random), 100.0 * c.spread * unit(random)});
        }
        const PointGrid grid(points(list), c.cells, c.cells);
        EXPECT_EQ(grid.countSums().count(), 0);
        PointGrid summed;
        summed.build(points(list), c.cells, c.cells, true);
        ASSERT_EQ(summed.countSums().count(), (c.cells + 1) * (c.cells + 1));
        EXPECT_EQ(ints(summed.cellItems), ints(grid.cellItems));
        // Rebuilt from the table's form, as a shape's grid is rebuilt.
        PointGrid compact = summed;
        compact.buildCompact(points(list), c.cells, c.cells);
        ASSERT_TRUE(compact.isCompact());
        ASSERT_FALSE(grid.isCompact());
        EXPECT_EQ(ints(compact.cellItems), ints(grid.cellItems));
        EXPECT_EQ(compact.countSums().count(), 0);
        // Each point's cell as the table holds it; a compact grid keeps no such list.
        Ints cellOfPoint(list.size(), -1);
        for (int cell = 0; cell < grid.cells.count(); ++cell) {
            for (int k = 0; k < grid.cells[cell].count; ++k)
                cellOfPoint[static_cast<size_t>(grid.cellItems[grid.cells[cell].first + k])] = cell;
        }
        EXPECT_EQ(ints(grid.pointCells()), cellOfPoint);
        EXPECT_EQ(compact.pointCells().count(), 0);
        for (int q = 0; q < 200; ++q) {
            const double x0 = 220.0 * unit(random) - 10.0;
            const double y0 = 220.0 * unit(random) - 10.0;
            const double x1 = x0 + 60.0 * unit(random);
            const double y1 = y0 + 60.0 * unit(random);
            ASSERT_EQ(grid.query(x0, x1, y0, y1, out), 0);
            const Ints expected = cellByCell(grid, x0, x1, y0, y1);
            ASSERT_EQ(ints(out), expected)
                << c.points << " points, query " << x0 << " " << x1 << " " << y0 << " " << y1;
            const PointGrid::CellRange range = grid.cellRange(x0, x1, y0, y1);
            EXPECT_EQ(grid.countIn(range), static_cast<int>(expected.size()));
            EXPECT_EQ(countBySums(summed, range), static_cast<int>(expected.size()));
            ASSERT_EQ(compact.query(x0, x1, y0, y1, out), 0);
            ASSERT_EQ(ints(out), expected) << "compact, " << c.points << " points";
            EXPECT_EQ(compact.countIn(range), static_cast<int>(expected.size()));
        }
    }
}

}  // namespace point_grid_test
