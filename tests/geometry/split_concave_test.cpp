/*
 * Feeds polygons from a source ObjDB to splitConcavePolygons and judges the elements that arrive
 * in the target. Flat cases turn the target's elements back into 2D rings and hand them to an
 * oracle, which compares areas and counts inverted, non-convex and outside pieces. The tilted case
 * cannot use that route and sums area vectors in space instead. Other cases look at the indices
 * themselves: which corner keeps which texture coordinate and normal, and which input yields no
 * element.
 */
#include "geometry/split_concave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/numbered_name.h"
#include "element_view.h"
#include "geometry/obj_db.h"
#include "tests/geometry/piece_cover_oracle.h"

namespace split_concave_test {

using geometry_test::head;
using geometry_test::iota;
using geometry_test::readElement;
using piece_cover_oracle::Ring;
using Ints = std::vector<int>;

void addElement(ObjDB& db, int kind, int material, const Ints& p, const Ints& t, const Ints& n) {
    db.addElement(kind, material, static_cast<int>(p.size()), p.data(), static_cast<int>(t.size()),
                  t.data(), static_cast<int>(n.size()), n.data(), 7);
}

// A store holding one polygon over the ring's points in the z = 0 plane.
void addRing(ObjDB& db, const Ring& ring, int material = 0) {
    // Indices start at the current vertex count, so a ring added to a store that already has
    // vertices refers to its own points.
    const int base = db.vertexCount();
    for (const Vector2& p : ring)
        db.addVertex({p.x, p.y, 0.0});
    addElement(db, 0, material, iota(static_cast<int>(ring.size()), base), {}, {});
}

// The pieces of the target as rings in the z = 0 plane.
std::vector<Ring> pieces(const ObjDB& db) {
    std::vector<Ring> out;
    for (int i = 0; i < db.elementCount(); ++i) {
        const auto e = readElement(db, i);
        Ring ring;
        // Drops z, so the rings are true to shape only for polygons lying in the z = 0 plane.
        for (int v : head(e.positions, e.count))
            ring.push_back({db.vertex(v).x, db.vertex(v).y});
        out.push_back(ring);
    }
    return out;
}

void expectExactCover(const Ring& ring, const ObjDB& target, const std::string& what) {
    piece_cover_oracle::Oracle oracle;
    const auto report = oracle.check({ring, {}}, pieces(target));
    // The summed area alone would miss an overlap that makes up for a gap of the same size; the
    // union area below catches that. Both tolerances grow with the polygon: for area 3 the first
    // one is 4e-9.
    EXPECT_NEAR(report.pieceArea, report.polygonArea, 1e-9 * (1.0 + report.polygonArea)) << what;
    EXPECT_NEAR(report.unionArea, report.pieceArea, 1e-7 * (1.0 + report.polygonArea))
        << what << ": pieces overlap";
    EXPECT_EQ(report.inverted, 0) << what;
    EXPECT_EQ(report.nonConvex, 0) << what;
    EXPECT_EQ(report.outside, 0) << what;
}

// Counter-clockwise, area 3, with its one reflex corner at (1, 1).
const Ring kLShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

TEST(SplitConcavePolygons, ConvexPolygonIsCopiedUnchanged) {
    ObjDB source;
    for (const Vector2& p : Ring{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
        source.addVertex({p.x, p.y, 0.0});
    source.addTexCoord({0, 0, 0});
    source.addNormal({0, 0, 1});
    // All four corners share texture coordinate 0 and normal 0, so the copy must keep repeated
    // indices and not just the counts.
    addElement(source, 0, 3, {0, 1, 2, 3}, {0, 0, 0, 0}, {0, 0, 0, 0});
    ObjDB target;
    EXPECT_EQ(splitConcavePolygons(source, target), 0);
    EXPECT_EQ(target.vertexCount(), 4);
    EXPECT_EQ(target.texCoordCount(), 1);
    EXPECT_EQ(target.normalCount(), 1);
    ASSERT_EQ(target.elementCount(), 1);
    const auto e = readElement(target, 0);
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(e.material, 3);
    // The copy carries tag -1, while kind and material come over from the source.
    EXPECT_EQ(e.tag, -1);
    EXPECT_EQ(head(e.positions, e.count), (Ints{0, 1, 2, 3}));
    EXPECT_EQ(head(e.texCoords, e.texCoordCount), (Ints{0, 0, 0, 0}));
    EXPECT_EQ(head(e.normals, e.normalCount), (Ints{0, 0, 0, 0}));
}

TEST(SplitConcavePolygons, LShapeIsSplitIntoConvexPiecesWithTheirCorners) {
    ObjDB source;
    for (const Vector2& p : kLShape) {
        source.addVertex({p.x, p.y, 0.0});
        source.addTexCoord({p.x / 2, p.y / 2, 0.0});
        source.addNormal({0, 0, 1});
    }
    // Texture coordinates and normals numbered apart from the positions, so that a piece
    // taking the wrong corner shows.
    addElement(source, 1 /* polyline */, 2, {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0},
               {0, 1, 2, 3, 4, 5});
    ObjDB target;
    splitConcavePolygons(source, target);
    ASSERT_GE(target.elementCount(), 2);
    for (int i = 0; i < target.elementCount(); ++i) {
        const auto e = readElement(target, i);
        // The source element went in as a polyline, kind 1, but its pieces come out as kind 0.
        EXPECT_EQ(e.kind, 0);
        EXPECT_EQ(e.material, 2);
        // Asserted before the loop, which indexes both arrays up to e.count.
        ASSERT_EQ(e.texCoordCount, e.count);
        ASSERT_EQ(e.normalCount, e.count);
        for (int k = 0; k < e.count; ++k) {
            // Position k was paired with texture coordinate 5 - k, so a corner at position 3 must
            // still carry 2. This relies on the target keeping the source's vertex numbering.
            EXPECT_EQ(e.texCoords[k], 5 - e.positions[k]);
            EXPECT_EQ(e.normals[k], e.positions[k]);
        }
    }
    expectExactCover(kLShape, target, "L shape");
}

TEST(SplitConcavePolygons, DegeneratePolygonsAreDropped) {
    ObjDB source;
    for (const Vector3& p : std::vector<Vector3>{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}})
        source.addVertex(p);
    addElement(source, 0, 0, {0, 1, 2, 3}, {}, {});  // corners on a line
    addElement(source, 0, 0, {0, 1}, {}, {});        // two corners
    addElement(source, 0, 0, {0, 1, 9}, {}, {});     // a position the source does not have
    ObjDB target;
    EXPECT_EQ(splitConcavePolygons(source, target), 0);
    // The vertices are still copied although no element survives.
    EXPECT_EQ(target.vertexCount(), 4);
    EXPECT_EQ(target.elementCount(), 0);
}

TEST(SplitConcavePolygons, RepeatedCornerLeavesNoZeroLengthEdge) {
    // Corner (1, 0) appears twice in a row, as indices 1 and 2.
    const Ring square = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    ObjDB source;
    addRing(source, square);
    ObjDB target;
    splitConcavePolygons(source, target);
    ASSERT_GE(target.elementCount(), 1);
    for (const Ring& piece : pieces(target)) {
        // The modulo also compares the last corner with the first, the edge that closes the ring.
        for (size_t k = 0; k < piece.size(); ++k)
            EXPECT_FALSE(piece[k] == piece[(k + 1) % piece.size()]) << "zero-length edge";
    }
    // Compared with the square without its repeated corner; the area is 1 either way.
    expectExactCover({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, target, "repeated corner");
}

// The L shape on a tilted plane, and turned round: the pieces keep the polygon's facing
// and area.
TEST(SplitConcavePolygons, TiltedAndReversedPolygonsKeepTheirFacing) {
    const auto place = [](const Vector2& p) {
        // Rotated about the x axis by 60 degrees and moved.
        const double c = 0.5;
        // The sine of 60 degrees, matching c as its cosine. A rotation and a shift keep lengths,
        // so the area stays 3.
        const double s = std::sqrt(3.0) / 2.0;
        return Vector3{p.x + 3.0, p.y * c + 1.0, p.y * s - 2.0};
    };
    for (const bool reversed : {false, true}) {
        Ring ring = kLShape;
        if (reversed) ring.assign(kLShape.rbegin(), kLShape.rend());
        ObjDB source;
        for (const Vector2& p : ring)
            source.addVertex(place(p));
        addElement(source, 0, 0, iota(6), {}, {});
        ObjDB target;
        splitConcavePolygons(source, target);
        ASSERT_GE(target.elementCount(), 2);
        Vector3 facing{0, 0, 0};  // sum of the pieces' area vectors
        for (int i = 0; i < target.elementCount(); ++i) {
            const auto e = readElement(target, i);
            const Vector3 a = target.vertex(e.positions[0]);
            // Fans the piece out from its first corner; a piece of n corners gives n - 2
            // triangles.
            for (int k = 1; k + 1 < e.count; ++k) {
                const Vector3 area = Vector3::cross(target.vertex(e.positions[k]) - a,
                                                    target.vertex(e.positions[k + 1]) - a);
                // Every fan triangle faces the polygon's way: convex, none inverted.
                const Vector3 expected =
                    Vector3::cross(place({1, 0}) - place({0, 0}), place({0, 1}) - place({0, 0}));
                // The expected normal is (0, -0.866, 0.5), found from the placed unit axes.
                // Reversing the ring turns the polygon over, hence the sign.
                EXPECT_GT(Vector3::dot(area, expected) * (reversed ? -1.0 : 1.0), 0.0);
                // The cross product is twice the triangle's area, so half of it is added.
                facing = facing + area * 0.5;
            }
        }
        // Parallel vectors add up to their full length, so the result is the L's area of 3.
        // Triangles facing opposite ways would cancel and fall short.
        EXPECT_NEAR(facing.length(), 3.0, 1e-9);
    }
}

TEST(SplitConcavePolygons, RandomPolygonsAreCoveredExactly) {
    // The fixed seed makes a failing ring come back on the next run.
    piece_cover_oracle::TestRandom rnd(41);
    for (int i = 0; i < 100; ++i) {
        const Ring ring = piece_cover_oracle::starRing(
            rnd, {rnd.uniform(-5, 5), rnd.uniform(-5, 5)}, 4 + rnd.below(80), 2.0, 10.0);
        ObjDB source;
        addRing(source, ring);
        ObjDB target;
        splitConcavePolygons(source, target);
        expectExactCover(ring, target, numberedName("star ", i));
        // Stops at the first bad ring, whose number is in the message.
        if (HasFailure()) break;
    }
}

// More corners than any fixed buffer would hold, also more than `element` hands out.
TEST(SplitConcavePolygons, LargeElementIsSplitWhole) {
    Ring ring;
    for (int i = 0; i < 5000; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 5000;
        // The radius swings between 95 and 105 in 40 waves of 125 corners each, and the outline
        // turns concave in each trough.
        const double r = 100.0 + 5.0 * std::sin(40.0 * a);
        ring.push_back({r * std::cos(a), r * std::sin(a)});
    }
    ObjDB source;
    addRing(source, ring);
    ObjDB target;
    splitConcavePolygons(source, target);
    expectExactCover(ring, target, "5000 corners");
}

}  // namespace split_concave_test
