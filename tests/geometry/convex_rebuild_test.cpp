#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/numbered_name.h"
#include "geometry/packed_obj_db.h"
#include "tests/geometry/piece_cover_oracle.h"

namespace convex_rebuild_test {

using piece_cover_oracle::PolygonWithHoles;
using piece_cover_oracle::Ring;

// Appends a polygon of fresh vertices in z = 0 (or lifted by z) and returns its element index.
int addPolygon(PackedObjDB& db, const Ring& ring, int material, int tag, float z = 0.0f) {
    std::vector<int> run;
    for (const Vector2& p : ring) {
        run.push_back(db.addPackedVertex(static_cast<float>(p.x), static_cast<float>(p.y), z, 0.0f,
                                         0.0f, 0.0f, 0.0f, 1.0f));
    }
    return db.appendElement(0, material, static_cast<int>(run.size()), run.data(), tag);
}

// A cap as slicing makes it: each loop followed by a repeat of its first point, in one element.
int addCap(PackedObjDB& db, const PolygonWithHoles& poly) {
    Ring all = poly.outer;
    all.push_back(poly.outer.front());
    for (const Ring& h : poly.holes) {
        all.insert(all.end(), h.begin(), h.end());
        all.push_back(h.front());
    }
    const int i = addPolygon(db, all, 6, 60);
    db.elementRecord(i)->cap = 1;
    db.elementRecord(i)->severalLoops = poly.holes.empty() ? 0 : 1;
    return i;
}

Ring square(double x, double y, double side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

const Ring kLShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

// The rings of the target's elements of material m, in x and y.
std::vector<Ring> piecesOf(const PackedObjDB& db, int material) {
    std::vector<Ring> out;
    for (int i = 0; i < db.elementCount(); ++i) {
        const PackedElement* e = db.elementRecord(i);
        if (e->material != material) continue;
        Ring ring;
        for (int k = 0; k < e->count; ++k) {
            const Vector3 p = db.vertex(db.indexList()[e->first + k]);
            ring.push_back({p.x, p.y});
        }
        out.push_back(ring);
    }
    return out;
}

void expectExactCover(const PolygonWithHoles& poly, const std::vector<Ring>& pieces,
                      const std::string& what) {
    piece_cover_oracle::Oracle oracle;
    const auto report = oracle.check(poly, pieces);
    const double tolerance = 1e-5 * (1.0 + report.polygonArea);
    EXPECT_NEAR(report.pieceArea, report.polygonArea, tolerance) << what;
    EXPECT_NEAR(report.unionArea, report.pieceArea, tolerance) << what << ": pieces overlap";
    EXPECT_EQ(report.inverted, 0) << what;
    EXPECT_EQ(report.nonConvex, 0) << what;
    EXPECT_EQ(report.outside, 0) << what;
}

// Every element of the target names only vertices of the source's element range [from, to).
void expectOwnVertices(const PackedObjDB& target, int material, int from, int to) {
    for (int i = 0; i < target.elementCount(); ++i) {
        const PackedElement* e = target.elementRecord(i);
        if (e->material != material) continue;
        for (int k = 0; k < e->count; ++k) {
            const int v = target.indexList()[e->first + k];
            EXPECT_TRUE(v >= from && v < to) << v;
        }
    }
}

TEST(ConvexRebuild, ConvexMeshNeedsNothing) {
    PackedObjDB source;
    addPolygon(source, {{0, 0}, {1, 0}, {0, 1}}, 1, 10);
    addPolygon(source, square(2, 0, 1), 2, 20);
    for (bool splitCaps : {false, true}) {
        PackedObjDB target;
        target.addPackedVertex(9, 9, 9, 0, 0, 0, 0, 1);
        EXPECT_EQ(source.convexifyElements(target, splitCaps), 0);
        EXPECT_EQ(target.vertexCount(), 1) << "target untouched";
        EXPECT_EQ(target.elementCount(), 0);
    }
}

TEST(ConvexRebuild, LShapeIsCutOverItsOwnVertices) {
    PackedObjDB source;
    addPolygon(source, {{5, 0}, {6, 0}, {5, 1}}, 1, 10);  // a convex triangle, copied as it is
    addPolygon(source, kLShape, 2, 20);
    addPolygon(source, {{0, 5}, {1, 5}, {2, 5}}, 3, 30);  // no plane: dropped
    const int pair[2] = {0, 1};
    source.appendElement(1, 4, 2, pair, 40);  // two vertices: dropped

    PackedObjDB target;
    EXPECT_EQ(source.convexifyElements(target, false), 1);
    EXPECT_EQ(target.vertexCount(), source.vertexCount());
    ASSERT_GE(target.elementCount(), 3);
    const PackedElement* first = target.elementRecord(0);
    EXPECT_EQ(first->material, 1);
    EXPECT_EQ(first->tag, 10);
    EXPECT_EQ(first->count, 3);
    for (int i = 1; i < target.elementCount(); ++i) {
        EXPECT_EQ(target.elementRecord(i)->material, 2) << "degenerate elements are dropped";
        EXPECT_EQ(target.elementRecord(i)->tag, 20);
        EXPECT_EQ(target.elementRecord(i)->kind, 0);
    }
    expectOwnVertices(target, 2, 3, 9);
    expectExactCover({kLShape, {}}, piecesOf(target, 2), "L shape");
}

TEST(ConvexRebuild, CollinearCornerIsRebuilt) {
    // A square with a vertex in the middle of its bottom edge: a zero turn is not convex.
    const Ring ring = {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}};
    PackedObjDB source;
    addPolygon(source, ring, 0, -1);
    PackedObjDB target;
    EXPECT_EQ(source.convexifyElements(target, false), 1);
    EXPECT_GE(target.elementCount(), 1);
    expectExactCover({square(0, 0, 2), {}}, piecesOf(target, 0), "square with a midpoint");
}

TEST(ConvexRebuild, TiltedPolygonsUseTheirOwnPlane) {
    // The L shape stood up in the plane x = 1, facing -x, and lifted one unit.
    PackedObjDB source;
    std::vector<int> run;
    for (const Vector2& p : kLShape)
        run.push_back(source.addPackedVertex(1.0f, static_cast<float>(p.y), static_cast<float>(p.x),
                                             0, 0, 0, 0, 0));
    source.appendElement(0, 0, 6, run.data(), -1);
    PackedObjDB target;
    EXPECT_EQ(source.convexifyElements(target, false), 1);
    std::vector<Ring> pieces;
    for (int i = 0; i < target.elementCount(); ++i) {
        const PackedElement* e = target.elementRecord(i);
        Ring ring;
        for (int k = 0; k < e->count; ++k) {
            const Vector3 p = target.vertex(target.indexList()[e->first + k]);
            ring.push_back({p.z, p.y});
        }
        pieces.push_back(ring);
    }
    expectExactCover({kLShape, {}}, pieces, "standing L shape");
}

TEST(ConvexRebuild, RingCapSplitIntoLoopsOnlyWithTheSwitch) {
    const PolygonWithHoles ring{square(0, 0, 4), {square(1, 1, 2)}};
    PackedObjDB source;
    addPolygon(source, square(10, 0, 1), 1, 10);
    addCap(source, ring);

    PackedObjDB split;
    EXPECT_EQ(source.convexifyElements(split, true), 1);
    ASSERT_GE(split.elementCount(), 2);
    EXPECT_EQ(split.elementRecord(0)->material, 1);
    EXPECT_EQ(split.elementRecord(0)->count, 4);
    expectExactCover(ring, piecesOf(split, 6), "square ring");
    expectOwnVertices(split, 6, 4, source.vertexCount());
    for (int i = 1; i < split.elementCount(); ++i)
        EXPECT_EQ(split.elementRecord(i)->tag, 60);

    // Without the switch the cap is one loop, which is not convex: it is rebuilt as one outline
    // over its own vertices.
    PackedObjDB whole;
    EXPECT_EQ(source.convexifyElements(whole, false), 1);
    EXPECT_GE(whole.elementCount(), 2);
    expectOwnVertices(whole, 6, 4, source.vertexCount());
}

TEST(ConvexRebuild, RandomCapsWithHolesAreCoveredExactly) {
    piece_cover_oracle::TestRandom rnd(1213);
    for (int i = 0; i < 40; ++i) {
        const PolygonWithHoles poly = piece_cover_oracle::randomPolygon(rnd);
        PackedObjDB source;
        addCap(source, poly);
        PackedObjDB target;
        // Even a cap of one convex loop repeats its first point, which is a zero turn.
        EXPECT_EQ(source.convexifyElements(target, true), 1);
        expectExactCover(poly, piecesOf(target, 6), numberedName("polygon ", i));
        if (HasFailure()) break;
    }
}

// Directed edges of the pieces of material m, by vertex index, that no piece uses the other way
// round: the outline the pieces leave open.
std::vector<std::pair<int, int>> outlineOf(const PackedObjDB& db, int material) {
    std::map<std::pair<int, int>, int> uses;
    for (int i = 0; i < db.elementCount(); ++i) {
        const PackedElement* e = db.elementRecord(i);
        if (e->material != material) continue;
        for (int k = 0; k < e->count; ++k)
            ++uses[{db.indexList()[e->first + k], db.indexList()[e->first + (k + 1) % e->count]}];
    }
    std::vector<std::pair<int, int>> open;
    for (const auto& [edge, n] : uses) {
        const auto back = uses.find({edge.second, edge.first});
        for (int k = back == uses.end() ? n : n - back->second; k > 0; --k)
            open.push_back(edge);
    }
    return open;
}

// The pieces keep every point of the outline, also one the cutting merges into a neighbour or
// finds on the line of its neighbours: the polygons across those edges still use it, and a piece
// edge jumping over it would open the mesh there.
TEST(ConvexRebuild, PiecesKeepEveryOutlinePoint) {
    const struct Case {
        const char* what;
        PolygonWithHoles polygon;
        bool cap;
    } cases[] = {
        {"a point 0.0005 from the inner corner",
         {{{0, 0}, {2, 0}, {2, 1}, {1.0005, 1}, {1, 1}, {1, 2}, {0, 2}}, {}},
         false},
        {"a point 0.0005 from an outer corner",
         {{{0, 0}, {2, 0}, {2, 0.9995}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {}},
         false},
        {"points on straight edges",
         {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 1.5}, {1, 2}, {0, 2}}, {}},
         false},
        {"a ring whose hole has a point 0.0005 from its corner",
         {square(0, 0, 4), {{{1, 1}, {1, 3}, {3, 3}, {3, 1.0005}, {3, 1}}}},
         true},
    };
    for (const Case& c : cases) {
        PackedObjDB source;
        if (c.cap) {
            addCap(source, c.polygon);
        } else {
            addPolygon(source, c.polygon.outer, 2, 20);
        }
        // The outline as the source's polygon runs, closing copies of a loop's start left out.
        std::vector<std::pair<int, int>> outline;
        int first = 0;
        for (const Ring* ring :
             {&c.polygon.outer, c.polygon.holes.empty() ? nullptr : &c.polygon.holes[0]}) {
            if (ring == nullptr) continue;
            const int n = static_cast<int>(ring->size());
            for (int k = 0; k < n; ++k)
                outline.emplace_back(first + k, first + (k + 1) % n);
            first += n + (c.cap ? 1 : 0);
        }
        std::sort(outline.begin(), outline.end());
        PackedObjDB target;
        EXPECT_EQ(source.convexifyElements(target, true), 1) << c.what;
        const int material = c.cap ? 6 : 2;
        std::vector<std::pair<int, int>> open = outlineOf(target, material);
        // A cap's closing copy stands for its loop's start.
        for (auto& [a, b] : open) {
            const Vector3 pa = target.vertex(a);
            const Vector3 pb = target.vertex(b);
            for (int v = 0; v < a; ++v)
                if (target.vertex(v) == pa) a = v;
            for (int v = 0; v < b; ++v)
                if (target.vertex(v) == pb) b = v;
        }
        std::sort(open.begin(), open.end());
        EXPECT_EQ(open, outline) << c.what;
    }
}

TEST(ConvexRebuild, RebuildIntoItself) {
    PackedObjDB db;
    addPolygon(db, kLShape, 2, 20);
    EXPECT_EQ(db.convexifyElements(db, false), 1);
    expectExactCover({kLShape, {}}, piecesOf(db, 2), "in place");
}

}  // namespace convex_rebuild_test
