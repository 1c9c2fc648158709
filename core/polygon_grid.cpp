/*
 * Cuts a polygon into the cells of an axis-aligned grid by clipping it to one slab after another.
 * tilePolygon handles a single axis: for each cell it walks the polygon's edges, builds the
 * clipped piece with appendVertex and appendCrossing, and passes that piece to itself for the next
 * axis. After axis 2 the piece goes to the grid's callback. Each level of the recursion reuses one
 * piece for all its cells, so its contents last only until the next cell.
 */
#include "core/polygon_grid.h"

#include <cmath>
#include <limits>

namespace polygon_grid_detail {

// Points closer than this squared distance count as one vertex.
constexpr double kSameVertex = 0.001;

double squaredDistance(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return Vector3::dot(d, d);
}

}  // namespace polygon_grid_detail

void TilePolygon::clear() {
    positions.setCount(0);
    texCoords.setCount(0);
    normals.setCount(0);
}

void TilePolygon::appendVertex(const TilePolygon& source, int i) {
    const Vector3& p = source.positions[i];
    // Only the vertex appended last is compared. The early return skips all three lists together,
    // so they keep equal lengths.
    if (vertexCount() > 0 && polygon_grid_detail::squaredDistance(p, positions[vertexCount() - 1]) <
                                 polygon_grid_detail::kSameVertex) {
        return;
    }
    positions.append(p);
    if (source.hasTexCoords()) texCoords.append(source.texCoords[i]);
    if (source.hasNormals()) normals.append(source.normals[i]);
}

void TilePolygon::appendCrossing(int axis, const TilePolygon& source, int i, double value) {
    const int n = source.vertexCount();
    // The edge from the last vertex wraps round to vertex 0.
    const int j = (i + 1) % n;
    const Vector3& a = source.positions[i];
    const Vector3& b = source.positions[j];
    const double span = b[axis] - a[axis];
    if (span == 0.0) return;
    // With a[axis] = 2, b[axis] = 6 and value = 3, f is 0.25 and the point is 0.75 a + 0.25 b.
    const double f = (value - a[axis]) / span;
    const Vector3 p = a * (1.0 - f) + b * f;
    if (vertexCount() > 0 && polygon_grid_detail::squaredDistance(p, positions[vertexCount() - 1]) <
                                 polygon_grid_detail::kSameVertex) {
        return;
    }
    positions.append(p);
    if (source.hasTexCoords()) {
        texCoords.append(source.texCoords[i] * (1.0 - f) + source.texCoords[j] * f);
    }
    if (source.hasNormals()) {
        // A blend of two unit normals that point different ways is shorter than 1, hence the
        // renormalising.
        normals.append((source.normals[i] * (1.0 - f) + source.normals[j] * f).normalized());
    }
}

void tilePolygon(int axis, TilePolygon& polygon, const TileGrid& grid) {
    if (axis < 0 || axis > 2) return;
    int n = polygon.vertexCount();
    if (n < 3) return;
    // A closing vertex that repeats the first is not a vertex of its own.
    if (polygon_grid_detail::squaredDistance(polygon.positions[n - 1], polygon.positions[0]) <
        polygon_grid_detail::kSameVertex) {
        // Read before positions shrinks: both tests compare list lengths with positions, so
        // afterwards they would be false and the extra entries would stay.
        const bool tex = polygon.hasTexCoords(), nrm = polygon.hasNormals();
        polygon.positions.setCount(n - 1);
        if (tex) polygon.texCoords.setCount(n - 1);
        if (nrm) polygon.normals.setCount(n - 1);
        --n;
        if (n < 3) return;
    }

    const double size = grid.cellSize[axis];
    if (size == 0.0) {
        if (axis == 2) {
            // An uncut axis passes on the polygon itself, not a copy.
            if (grid.callback) grid.callback(grid.context, polygon);
        } else {
            tilePolygon(axis + 1, polygon, grid);
        }
        return;
    }

    double lowest = polygon.positions[0][axis], highest = lowest;
    for (int k = 1; k < n; ++k) {
        const double v = polygon.positions[k][axis];
        if (v < lowest) lowest = v;
        if (v > highest) highest = v;
    }
    const double origin = grid.origin[axis];
    // Cell indices are formed in double: coordinates far from the origin or non-finite values
    // would not fit an int, and then no piece is produced.
    const double first = std::trunc((lowest - origin) / size - 1.0);
    // trunc rounds toward zero, so the 1.0 taken off for first is what reaches negative cells:
    // with size 1 and origin 0, a lowest of -0.5 gives trunc(-1.5) = -1, the cell [-1, 0). For a
    // lowest of 2.3 it gives cell 1, one too early, which merely yields an empty piece.
    const double last = std::trunc((highest - origin) / size);
    // One below the int maximum, so that ++cell after the last cell cannot overflow.
    constexpr double kMaxIndex = std::numeric_limits<int>::max() - 1;
    // Written as a negated range test because comparisons with NaN are false, so NaN also returns
    // here.
    if (!(first >= -kMaxIndex && first <= kMaxIndex && last >= -kMaxIndex && last <= kMaxIndex)) {
        return;
    }
    const int i0 = static_cast<int>(first), i1 = static_cast<int>(last);

    TilePolygon piece;
    for (int cell = i0; cell <= i1; ++cell) {
        const double lo = cell * size + origin;
        const double hi = lo + size;
        piece.clear();
        piece.attributeA = polygon.attributeA;
        piece.attributeB = polygon.attributeB;
        // Walk the edges prev -> cur starting with the closing edge; the slab is lo <= v < hi.
        for (int cur = 0; cur < n; ++cur) {
            const int prev = cur == 0 ? n - 1 : cur - 1;
            const double p = polygon.positions[prev][axis];
            const double c = polygon.positions[cur][axis];
            if (p >= lo && p < hi) {
                // Only the edge's start is appended; its end follows when it is prev of the next
                // edge, so no vertex is added twice.
                piece.appendVertex(polygon, prev);
                if (c >= hi) {
                    piece.appendCrossing(axis, polygon, prev, hi);
                } else if (c < lo) {
                    piece.appendCrossing(axis, polygon, prev, lo);
                }
            } else if (p < lo) {
                if (c >= lo) {
                    piece.appendCrossing(axis, polygon, prev, lo);
                    // Crossings are added in the direction of travel, or the outline would fold
                    // over itself. For the slab [1, 2), an edge from 0 to 3 adds the points at 1
                    // and then 2; an edge from 3 to 0 takes the branch below and adds 2 and then
                    // 1.
                    if (c >= hi) piece.appendCrossing(axis, polygon, prev, hi);
                }
            } else if (c < hi) {
                piece.appendCrossing(axis, polygon, prev, hi);
                if (c < lo) piece.appendCrossing(axis, polygon, prev, lo);
            }
        }
        // A polygon that only touches the slab in a point or an edge leaves fewer than three
        // vertices and is dropped.
        if (piece.vertexCount() > 2) {
            if (axis == 2) {
                if (grid.callback) grid.callback(grid.context, piece);
            } else {
                tilePolygon(axis + 1, piece, grid);
            }
        }
    }
}
