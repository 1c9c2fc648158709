/*
 * Cuts small polygons along a grid of cells and checks the pieces handed back through a callback.
 * tile() describes the grid, points its context at a local vector and runs tilePolygon; collect()
 * then copies each piece into that vector, so a test can examine the pieces after the call.
 * Several tests compare pieces and vertices by index, which makes the order of delivery part of
 * what is checked.
 */
#include "core/polygon_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/box3.h"

namespace polygon_grid_test {

// An owning copy of one delivered piece. The box is worked out here from the copied positions, so
// it measures the piece's real extent.
struct Piece {
    uint32_t a, b;
    std::vector<Vector3> positions, texCoords, normals;
    Box3 box;
};

void collect(void* context, const TilePolygon& piece) {
    // The initialisers follow the order of the fields in Piece, so the two must change together.
    // The box has to start empty: if it started as a point at the origin, the piece beginning at
    // (0.5, 0.5) would appear to reach back to 0.
    Piece p{piece.attributeA, piece.attributeB, {}, {}, {}, {}};
    for (const Vector3& v : piece.positions) {
        p.positions.push_back(v);
        p.box.include(v);
    }
    for (const Vector3& v : piece.texCoords)
        p.texCoords.push_back(v);
    for (const Vector3& v : piece.normals)
        p.normals.push_back(v);
    // The void pointer carries no type, so this cast must name exactly what tile() stores in
    // grid.context.
    static_cast<std::vector<Piece>*>(context)->push_back(p);
}

TilePolygon polygon(std::initializer_list<Vector3> points) {
    TilePolygon t;
    for (const Vector3& p : points)
        t.positions.append(p);
    return t;
}

// The polygon is taken by non-const reference because tiling can shorten it, which the
// closing-duplicate test reads back. A size of 0 leaves that axis uncut.
std::vector<Piece> tile(TilePolygon& poly, Vector3 size, Vector3 origin = {}) {
    std::vector<Piece> pieces;
    TileGrid grid;
    for (int k = 0; k < 3; ++k) {
        grid.cellSize[k] = size[k];
        grid.origin[k] = origin[k];
    }
    grid.callback = collect;
    grid.context = &pieces;
    tilePolygon(0, poly, grid);
    return pieces;
}

TEST(PolygonGrid, UnitSquareIntoFourCellsInXThenYOrder) {
    TilePolygon square = polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    square.attributeA = 7;
    square.attributeB = 9;
    // Cell size 0.5 splits x and y in two each and z stays whole, giving 2 * 2 = 4 pieces. With y
    // advancing fastest, index 1 is the cell at (0, 0.5) and index 2 the one at (0.5, 0).
    const auto pieces = tile(square, {0.5, 0.5, 0});
    ASSERT_EQ(pieces.size(), 4u);
    const Vector3 lows[4] = {{0, 0, 0}, {0, 0.5, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pieces[i].positions.size(), 4u) << i;
        EXPECT_EQ(pieces[i].box, Box3::fromCorners(lows[i], lows[i] + Vector3{0.5, 0.5, 0})) << i;
        EXPECT_EQ(pieces[i].a, 7u);
        EXPECT_EQ(pieces[i].b, 9u);
        EXPECT_TRUE(pieces[i].texCoords.empty());
    }
}

TEST(PolygonGrid, TriangleInsideOneCellKeepsItsCycle) {
    TilePolygon tri = polygon({{0.1, 0.1, 0.1}, {0.8, 0.2, 0.3}, {0.4, 0.9, 0.5}});
    // All three axes have a cell size, so each rotates the list even though nothing is split:
    // 0,1,2 becomes 2,0,1, then 1,2,0, then 0,1,2 again.
    const auto pieces = tile(tri, {1, 1, 1});
    ASSERT_EQ(pieces.size(), 1u);
    const auto& p = pieces[0].positions;
    ASSERT_EQ(p.size(), 3u);
    // Each cut axis starts the piece with the previous last vertex: three rotations.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p[i], tri.positions[i]) << i;
}

TEST(PolygonGrid, ClosingDuplicateAndUncutAxes) {
    // The last point lies only 0.01 from the first and still counts as the closing duplicate, so
    // the match is by distance and not by equality.
    TilePolygon closed = polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 0, 0.01}});
    // One texture coordinate for each vertex: dropping the duplicate must shorten this list along
    // with the positions.
    closed.texCoords.setCount(4);
    const auto pieces = tile(closed, {0, 0, 0});
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(pieces[0].positions.size(), 3u);
    EXPECT_EQ(pieces[0].positions[2], (Vector3{2, 2, 0}));
    EXPECT_EQ(pieces[0].texCoords.size(), 3u);
    EXPECT_EQ(closed.vertexCount(), 3);  // the caller's polygon is shortened too

    // A closed triangle of three points with the duplicate leaves two: nothing comes out.
    TilePolygon degenerate = polygon({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
    EXPECT_TRUE(tile(degenerate, {0, 0, 0}).empty());
    TilePolygon two = polygon({{0, 0, 0}, {1, 0, 0}});
    EXPECT_TRUE(tile(two, {1, 1, 1}).empty());
}

TEST(PolygonGrid, BoundaryVertexBelongsToTheCellAbove) {
    // x runs 0..1 with the cell boundary at 0.5 exactly on a vertex.
    TilePolygon poly = polygon({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // Each half is a rectangle with four corners. The left one gets (0.5, 0) and (0.5, 1) as its
    // right side, the right one gets the same two points as its left side.
    const auto pieces = tile(poly, {0.5, 0, 0});
    ASSERT_EQ(pieces.size(), 2u);
    // The vertex at x = 0.5 is taken as the left piece's crossing and the right piece's own
    // vertex; no point appears twice within a piece.
    for (const Piece& p : pieces) {
        for (size_t i = 0; i < p.positions.size(); ++i) {
            // The modulo pairs the last vertex with the first, so a repeated closing point is
            // caught too. The limit is a squared distance: points nearer than about 0.03 fail.
            const Vector3 d = p.positions[i] - p.positions[(i + 1) % p.positions.size()];
            EXPECT_GE(Vector3::dot(d, d), 0.001);
        }
    }
    EXPECT_EQ(pieces[0].positions.size(), 4u);
    EXPECT_EQ(pieces[1].positions.size(), 4u);
    EXPECT_EQ(pieces[1].box.xMin, 0.5);
}

TEST(PolygonGrid, AttributesInterpolatedAlongCuts) {
    TilePolygon square = polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    // Texture coordinates are half the position, a linear relation that a correctly interpolated
    // crossing must also satisfy.
    for (const Vector3& p : square.positions)
        square.texCoords.append(p * 0.5);
    square.normals.append({0, 0, 1});
    square.normals.append({1, 0, 0});
    square.normals.append({1, 0, 0});
    square.normals.append({0, 0, 1});
    const auto pieces = tile(square, {1, 0, 0});
    ASSERT_EQ(pieces.size(), 2u);
    for (const Piece& p : pieces) {
        ASSERT_EQ(p.texCoords.size(), p.positions.size());
        ASSERT_EQ(p.normals.size(), p.positions.size());
        for (size_t i = 0; i < p.positions.size(); ++i) {
            EXPECT_NEAR(p.texCoords[i].x, p.positions[i].x * 0.5, 1e-12);
            EXPECT_NEAR(p.texCoords[i].y, p.positions[i].y * 0.5, 1e-12);
            EXPECT_NEAR(p.normals[i].length(), 1.0, 1e-12);
            if (p.positions[i].x == 1.0) {
                // The cut at x = 1 is halfway between normals (0, 0, 1) and (1, 0, 0). Their plain
                // average (0.5, 0, 0.5) has length 0.707, so it must be rescaled to unit length,
                // giving sqrt(0.5) in x and z.
                const double h = std::sqrt(0.5);
                EXPECT_NEAR(p.normals[i].x, h, 1e-12);
                EXPECT_NEAR(p.normals[i].z, h, 1e-12);
            }
        }
    }
}

TEST(PolygonGrid, PolygonsBeyondFiveHundredTwelveVertices) {
    // A 2000-gon (its own vertices 0.09 apart) cut in half keeps all of its vertices and gains
    // two crossings per half.
    TilePolygon circle;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        // The half step keeps every vertex off x = 0, so the later cut crosses two edges and
        // passes through no vertex.
        const double a = 2 * 3.14159265358979323846 * (i + 0.5) / n;
        circle.positions.append({30 * std::cos(a), 30 * std::sin(a), 0});
    }
    const auto whole = tile(circle, {100, 100, 100}, {-50, -50, -50});
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].positions.size(), static_cast<size_t>(n));
    // With the origin at 0 the boundary runs through the circle's centre: 1000 vertices plus 2
    // crossings on each side, 2004 in all.
    const auto halves = tile(circle, {100, 0, 0}, {0, 0, 0});
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0].positions.size() + halves[1].positions.size(), static_cast<size_t>(n + 4));
}

TEST(PolygonGrid, FarCoordinatesProduceNothingInsteadOfOverflowing) {
    // 1e300 divided by 1e-6 is 1e306, still a finite double but far beyond any integer cell index.
    TilePolygon far = polygon({{1e300, 0, 0}, {2e300, 0, 0}, {2e300, 1, 0}});
    EXPECT_TRUE(tile(far, {1e-6, 0, 0}).empty());
    // Comparisons with NaN are false, so a check that only asks whether a coordinate is too large
    // would let it through.
    TilePolygon nan = polygon({{NAN, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    EXPECT_TRUE(tile(nan, {1, 0, 0}).empty());
}

}  // namespace polygon_grid_test
