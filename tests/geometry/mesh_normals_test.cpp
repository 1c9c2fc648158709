/*
 * Checks vertex normals on packed meshes, along with a table that welds equal vertices and a set
 * of bucket chain functions. smoothNormals fills a weld map and splits vertices by the angle
 * between faces; accumulateNormals needs that map to match the current vertices, and
 * computeNormals covers the whole job. Small shapes with known answers come first. After that, a
 * pair-by-pair oracle and a reference implementation work on copies of the same mesh, and the
 * results are compared index by index or bit by bit. The weld table is held against a bucket-chain
 * reference in the same way.
 */
#include "geometry/mesh_normals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geometry/bucket_chain.h"
#include "geometry/packed_obj_db.h"
#include "geometry/weld_table.h"
#include "tests/geometry/mesh_reference.h"
#include "tests/geometry/mesh_samples.h"

namespace mesh_normals_test {

// Vertices hold floats while the expected normals are computed in double, so exact comparison
// would fail on rounding alone.
constexpr float kTol = 1e-5f;

// Unit cube whose six outward-facing quads share its 8 corners; corner i is at (i&1, i&2, i&4).
PackedObjDB makeCube() {
    PackedObjDB db;
    for (int i = 0; i < 8; ++i) {
        db.addPackedVertex((i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 1.0f : 0.0f,
                           0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    // The winding decides the normal's sign. Face {0, 4, 6, 2} runs along +z and then +y, and z
    // cross y is -x, which points out of the cube at x = 0.
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces)
        db.appendPolygon(4, f, 0, 0, 0);
    return db;
}

// Closed ring of 8 upright quads around the z axis, 45 degrees apart.
PackedObjDB makeRing() {
    PackedObjDB db;
    for (int level = 0; level < 2; ++level) {
        for (int k = 0; k < 8; ++k) {
            const double a = k * std::numbers::pi / 4.0;
            db.addPackedVertex(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)),
                               static_cast<float>(level), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    // Vertices 0 to 7 are the lower circle and 8 to 15 the upper one. The modulo closes the ring,
    // so the last quad is {7, 0, 8, 15} and each vertex belongs to two quads.
    for (int k = 0; k < 8; ++k) {
        const int next = (k + 1) % 8;
        const int quad[4] = {k, next, 8 + next, 8 + k};
        db.appendPolygon(4, quad, 0, 0, 0);
    }
    return db;
}

Vector3 normalOf(const PackedObjDB& db, int v) {
    return db.normal(v);
}

void expectNear(const Vector3& got, const Vector3& want) {
    EXPECT_NEAR(got.x, want.x, kTol);
    EXPECT_NEAR(got.y, want.y, kTol);
    EXPECT_NEAR(got.z, want.z, kTol);
}

// Every corner's vertex carries its face's normal.
void expectFaceNormals(const PackedObjDB& db) {
    for (int i = 0; i < db.elementCount(); ++i) {
        const Vector3 face = db.elementNormal(i);
        const PackedElement* e = db.elementRecord(i);
        // An element's corners are count consecutive entries of the index list, starting at first;
        // the entries are vertex numbers.
        for (int k = 0; k < e->count; ++k)
            expectNear(normalOf(db, db.indexList()[e->first + k]), face);
    }
}

TEST(MeshNormals, CubeByAngle) {
    struct Case {
        double angle;
        int vertices;
    };
    // 90 degrees smooths: the conversion factor puts the limit just past a right angle.
    const Case cases[] = {{30.0, 24}, {100.0, 8}, {-5.0, 24}, {0.0, 24}, {89.0, 24}, {90.0, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        PackedObjDB cube = makeCube();
        EXPECT_EQ(cube.computeNormals(c.angle, false), 1);
        // 24 is six faces times four corners, with nothing shared; 8 means no corner was split.
        // The assertion has to stop a wrong count here, because the checks below index by it.
        ASSERT_EQ(cube.vertexCount(), c.vertices);
        EXPECT_EQ(cube.weldMap().count(), c.vertices);
        EXPECT_NE(cube.flags() & PackedObjDB::kHasNormals, 0u);
        if (c.vertices == 24) {
            expectFaceNormals(cube);
            // Each face ends up with four vertices of its own.
            std::vector<int> uses(24, 0);
            for (int v : cube.indexList())
                ++uses[static_cast<size_t>(v)];
            for (int u : uses)
                EXPECT_EQ(u, 1);
        } else {
            // Three faces meet at each corner with normals along the axes. Their sum, such as (1,
            // -1, 1), has length sqrt(3), and each sign follows the side of the cube the corner is
            // on.
            const double s = 1.0 / std::sqrt(3.0);
            for (int v = 0; v < 8; ++v) {
                const Vector3 p = cube.vertex(v);
                expectNear(normalOf(cube, v),
                           {p.x > 0.5 ? s : -s, p.y > 0.5 ? s : -s, p.z > 0.5 ? s : -s});
            }
        }
    }
}

TEST(MeshNormals, FlipNegatesAndPositionsStay) {
    PackedObjDB cube = makeCube();
    cube.computeNormals(30.0, true);
    for (int i = 0; i < cube.elementCount(); ++i) {
        const Vector3 face = cube.elementNormal(i);
        const PackedElement* e = cube.elementRecord(i);
        for (int k = 0; k < e->count; ++k)
            expectNear(normalOf(cube, cube.indexList()[e->first + k]), face * -1.0);
    }
    const Box3 before = makeCube().bounds();
    EXPECT_EQ(cube.bounds().xMin, before.xMin);
}

TEST(MeshNormals, FlatQuadOfTwoTrianglesKeepsItsVertices) {
    // At 0 degrees the limit is a cosine of 1. Both triangles have the normal (0, 0, 1), whose dot
    // product is exactly 1, so the comparison must accept equality or the shared vertices 0 and 2
    // would split.
    for (double angle : {0.0, 30.0}) {
        PackedObjDB db;
        db.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 0);
        db.addPackedVertex(1, 0, 0, 0, 0, 0, 0, 0);
        db.addPackedVertex(1, 1, 0, 0, 0, 0, 0, 0);
        db.addPackedVertex(0, 1, 0, 0, 0, 0, 0, 0);
        const int t0[3] = {0, 1, 2};
        const int t1[3] = {0, 2, 3};
        db.appendPolygon(3, t0, 0, 0, 0);
        db.appendPolygon(3, t1, 0, 0, 0);
        db.computeNormals(angle, false);
        ASSERT_EQ(db.vertexCount(), 4);
        for (int v = 0; v < 4; ++v)
            expectNear(normalOf(db, v), {0, 0, 1});
    }
}

TEST(MeshNormals, RingSmoothsBelowTheLimitAndSplitsAbove) {
    PackedObjDB smooth = makeRing();
    smooth.computeNormals(60.0, false);
    ASSERT_EQ(smooth.vertexCount(), 16);
    for (int v = 0; v < 16; ++v) {
        const Vector3 p = smooth.vertex(v);
        // The two quads at a vertex face 22.5 degrees to either side of it, so their mean points
        // straight out from the axis.
        expectNear(normalOf(smooth, v), Vector3{p.x, p.y, 0.0}.normalized());
    }
    PackedObjDB hard = makeRing();
    hard.computeNormals(30.0, false);
    // Neighbours differ by 45 degrees, over the limit of 30, so each of the 16 vertices is split
    // in two.
    EXPECT_EQ(hard.vertexCount(), 32);
    expectFaceNormals(hard);
}

TEST(MeshNormals, DegenerateElementsContributeNothing) {
    // Two equal corners enclose no area, and the two-point element below spans no plane. Both get
    // a zero normal, as does an element number out of range.
    const int repeated[3] = {0, 0, 1};
    const int line[2] = {0, 7};
    PackedObjDB sharp = makeCube();
    sharp.appendPolygon(3, repeated, 0, 0, 0);
    sharp.appendElement(1, 0, 2, line, 0);
    EXPECT_EQ(sharp.elementNormal(6).length(), 0.0);
    EXPECT_EQ(sharp.elementNormal(7).length(), 0.0);
    EXPECT_EQ(sharp.elementNormal(99).length(), 0.0);
    EXPECT_EQ(sharp.elementNormal(-1).length(), 0.0);
    sharp.computeNormals(30.0, false);
    // Still 24: the added elements use vertices 0, 1 and 7, but without a direction they cause no
    // split.
    EXPECT_EQ(sharp.vertexCount(), 24);

    PackedObjDB soft = makeCube();
    soft.appendPolygon(3, repeated, 0, 0, 0);
    soft.computeNormals(100.0, false);
    ASSERT_EQ(soft.vertexCount(), 8);
    const double s = 1.0 / std::sqrt(3.0);
    expectNear(normalOf(soft, 0), {-s, -s, -s});
    expectNear(normalOf(soft, 1), {s, -s, -s});
}

// A roof of two faces meeting at 45 degrees whose ridge vertices are doubled 0.00005 apart with
// other texture coordinates.
TEST(MeshNormals, NearbyVerticesShareTheSmoothedNormal) {
    for (double angle : {60.0, 30.0}) {
        SCOPED_TRACE(angle);
        PackedObjDB db;
        db.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 0);  // ridge, left face
        db.addPackedVertex(0, 1, 0, 0, 1, 0, 0, 0);
        db.addPackedVertex(-1, 0, 0, 0, 0, 0, 0, 0);
        db.addPackedVertex(-1, 1, 0, 0, 0, 0, 0, 0);
        db.addPackedVertex(0.00005f, 0, 0, 1, 0, 0, 0, 0);  // ridge, right face
        db.addPackedVertex(0.00005f, 1, 0, 1, 1, 0, 0, 0);
        db.addPackedVertex(1, 0, -1, 0, 0, 0, 0, 0);
        db.addPackedVertex(1, 1, -1, 0, 0, 0, 0, 0);
        const int left[4] = {2, 0, 1, 3};
        const int right[4] = {4, 6, 7, 5};
        db.appendPolygon(4, left, 0, 0, 0);
        db.appendPolygon(4, right, 0, 0, 0);
        const Vector3 nl = db.elementNormal(0);
        const Vector3 nr = db.elementNormal(1);
        // Guards the premise of both runs: the left face points along (0, 0, 1) and the right
        // along (1, 0, 1) / sqrt(2), so 60 and 30 degrees lie on either side of the 45 between
        // them.
        ASSERT_NEAR(Vector3::dot(nl, nr), std::sqrt(0.5), 1e-4);
        db.computeNormals(angle, false);
        // The ridge vertices are linked through the weld map, not merged, so each keeps its
        // texture coordinates. At 30 degrees they are already separate and need no copy.
        ASSERT_EQ(db.vertexCount(), 8);
        if (angle > 45.0) {
            const Vector3 mean = (nl + nr).normalized();
            for (int v : {0, 1, 4, 5})
                expectNear(normalOf(db, v), mean);
        } else {
            expectNear(normalOf(db, 0), nl);
            expectNear(normalOf(db, 4), nr);
        }
        expectNear(normalOf(db, 2), nl);
        expectNear(normalOf(db, 6), nr);
    }
}

// The smoothing rule followed literally, pair by pair, as the oracle for the shortcut the
// library takes when every pair at a place smooths.
void pairwiseSmooth(PackedObjDB& db, double angle) {
    const int n = db.vertexCount();
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = i;
    const auto& v = db.vertices();
    // Sorting by x lets the search below stop at the first vertex too far away in x. The sort is
    // stable so that among equal x the lowest index comes first and becomes the representative.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return v[a].x < v[b].x; });
    std::vector<int> rep(static_cast<size_t>(n), -1);
    for (size_t k = 0; k < order.size(); ++k) {
        const int i = order[k];
        // A vertex not yet claimed represents its place and claims those less than 0.0001 away.
        // Claims do not chain: with x at 0, 0.00008 and 0.00016, the first takes the second, but
        // the third starts a place of its own.
        if (rep[static_cast<size_t>(i)] >= 0) continue;
        rep[static_cast<size_t>(i)] = i;
        for (size_t m = k + 1; m < order.size(); ++m) {
            const int j = order[m];
            if (!(static_cast<double>(v[j].x) - v[i].x <= 0.0001)) break;
            const double dx = static_cast<double>(v[j].x) - v[i].x;
            const double dy = static_cast<double>(v[j].y) - v[i].y;
            const double dz = static_cast<double>(v[j].z) - v[i].z;
            if (rep[static_cast<size_t>(j)] < 0 && std::sqrt(dx * dx + dy * dy + dz * dz) < 0.0001)
                rep[static_cast<size_t>(j)] = i;
        }
    }
    // Each vertex starts as its own weld target. The map must keep one entry per vertex, so copies
    // made below append theirs.
    DynArray<int32_t>& weld = db.weldMap();
    weld.setCount(n);
    for (int i = 0; i < n; ++i)
        weld[i] = i;
    // The factor is slightly larger than pi / 180, which puts the cosine for 90 degrees just below
    // zero and lets perpendicular faces smooth. A more exact factor could change the outcome for
    // right angles.
    const double cosLimit = std::cos((angle < 0.0 ? 89.9 : angle) * 0.01745329278);
    struct Rec {
        int rep, element, corner;
    };
    std::vector<Rec> recs;
    std::vector<Vector3> normals;
    for (int e = 0; e < db.elementCount(); ++e) {
        normals.push_back(MeshNormals::elementNormal(db, e).normalized());
        const PackedElement* r = db.elementRecord(e);
        for (int k = 0; k < r->count; ++k)
            recs.push_back({rep[static_cast<size_t>(db.indexList()[r->first + k])], e, k});
    }
    // Corner position sorts before element number. This order decides which corner keeps a shared
    // vertex and what number each copy gets, and the results are compared index by index, so
    // another order could make the oracle disagree.
    std::sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) {
        if (a.rep != b.rep) return a.rep < b.rep;
        if (a.corner != b.corner) return a.corner < b.corner;
        return a.element < b.element;
    });
    const auto zero = [](const Vector3& q) { return q.x == 0.0 && q.y == 0.0 && q.z == 0.0; };
    DynArray<int32_t>& idx = db.indexList();
    for (size_t a = 0; a < recs.size(); ++a) {
        const Vector3& na = normals[static_cast<size_t>(recs[a].element)];
        // A zero normal gives a dot product of 0 with everything, which would pass or fail by the
        // limit alone. Skipping it keeps flat elements from welding or splitting anything.
        if (zero(na)) continue;
        for (size_t b = a + 1; b < recs.size() && recs[b].rep == recs[a].rep; ++b) {
            const Vector3& nb = normals[static_cast<size_t>(recs[b].element)];
            if (zero(nb)) continue;
            // These are positions in the index list, not vertex numbers. The vertex is read
            // through idx for each pair, because an earlier pair may have moved this corner to a
            // copy.
            const int sa = db.elementRecord(recs[a].element)->first + recs[a].corner;
            const int sb = db.elementRecord(recs[b].element)->first + recs[b].corner;
            if (Vector3::dot(na, nb) >= cosLimit) {
                // Takes over the target rather than the vertex itself, so smoothing carries on
                // from corner to corner: if 1 welds to 0 and 2 smooths with 1, then 2 also ends at
                // 0, even when 0 and 2 alone would not smooth.
                weld[idx[sb]] = weld[idx[sa]];
            } else if (idx[sa] == idx[sb]) {
                // Only corners that still share one vertex need a split. The later corner moves to
                // a copy, and corners already on different vertices are left as they are.
                const PackedVertex c = db.vertices()[idx[sa]];
                const int made = db.addPackedVertex(c.x, c.y, c.z, c.u, c.v, c.nx, c.ny, c.nz);
                idx[sb] = made;
                // The copy starts as its own target; a later pair that smooths may still link it
                // to another vertex.
                weld.append(made);
            }
        }
    }
}

// A fan of triangles around a centre vertex, rim points at height h * sin(k) so the faces tilt
// by up to `tilt`; shared centre (welded) or one centre copy per triangle.
PackedObjDB makeFan(int triangles, double tilt, bool sharedCentre) {
    PackedObjDB db;
    const int centre = db.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 0);
    std::vector<int> rim;
    // One more rim point than triangles: the last lies where the first does but is a separate
    // vertex, so the seam is joined only by nearness.
    for (int k = 0; k <= triangles; ++k) {
        const double a = 2.0 * std::numbers::pi * k / triangles;
        // The height goes through three full waves around the rim, so neighbouring faces tilt by
        // different amounts; a tilt of 0 gives a flat disc.
        const double z = tilt * std::sin(3.0 * a);
        rim.push_back(db.addPackedVertex(static_cast<float>(std::cos(a)),
                                         static_cast<float>(std::sin(a)), static_cast<float>(z), 0,
                                         0, 0, 0, 0));
    }
    for (int k = 0; k < triangles; ++k) {
        // With copies, vertex 0 belongs to no triangle, but it lies at the same place and has the
        // lowest index there, so it still represents that place in pairwiseSmooth.
        const int c = sharedCentre ? centre : db.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 0);
        const int tri[3] = {c, rim[static_cast<size_t>(k)], rim[static_cast<size_t>(k + 1)]};
        db.appendPolygon(3, tri, 0, 0, 0);
    }
    return db;
}

TEST(MeshNormals, ManyCornersAtOnePlaceMatchThePairwiseRule) {
    struct Case {
        const char* what;
        int triangles;
        double tilt;
        bool shared;
    };
    const Case cases[] = {
        {"flat fan, shared centre", 300, 0.0, true}, {"flat fan, centre copies", 300, 0.0, false},
        {"gentle cone, shared", 300, 0.05, true},    {"gentle cone, copies", 300, 0.05, false},
        {"steep wavy fan, shared", 120, 2.0, true},  {"steep wavy fan, copies", 120, 2.0, false},
        {"few faces, shared", 5, 0.3, true},
    };
    for (const Case& c : cases) {
        // -1 selects the default limit, 0 accepts only parallel faces and 179 nearly everything,
        // so the runs cover places where all pairs smooth, where none do and where some do.
        for (double angle : {-1.0, 0.0, 1.0, 30.0, 100.0, 179.0}) {
            PackedObjDB fast = makeFan(c.triangles, c.tilt, c.shared);
            // Copied before smoothing, since both routines change the mesh they are given.
            PackedObjDB oracle = fast;
            MeshNormals::smoothNormals(fast, angle);
            pairwiseSmooth(oracle, angle);
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(angle));
            ASSERT_EQ(fast.vertexCount(), oracle.vertexCount());
            ASSERT_EQ(fast.weldMap().count(), oracle.weldMap().count());
            for (int i = 0; i < fast.weldMap().count(); ++i)
                ASSERT_EQ(fast.weldMap()[i], oracle.weldMap()[i]) << "vertex " << i;
            for (int i = 0; i < fast.indexList().count(); ++i)
                ASSERT_EQ(fast.indexList()[i], oracle.indexList()[i]) << "index " << i;
        }
    }
}

TEST(MeshNormals, AccumulateRefusesAStaleWeldMap) {
    PackedObjDB cube = makeCube();
    cube.computeNormals(100.0, false);
    const Vector3 before = normalOf(cube, 3);
    cube.addPackedVertex(5, 5, 5, 0, 0, 0, 0, 0);
    // The mesh now has nine vertices but the weld map only eight entries. The call must refuse
    // before writing anything, which the unchanged normal shows.
    EXPECT_FALSE(cube.accumulateNormals(true));
    expectNear(normalOf(cube, 3), before);
    // A target outside the vertices is refused the same way.
    cube.smoothNormals(100.0);
    // Smoothing again has brought the map back to nine entries, so the target 1000 is the only
    // thing left to refuse.
    cube.weldMap()[2] = 1000;
    EXPECT_FALSE(cube.accumulateNormals(false));
    expectNear(normalOf(cube, 3), before);
}

TEST(MeshNormals, EmptyStore) {
    PackedObjDB db;
    EXPECT_EQ(db.computeNormals(30.0, false), 1);
    EXPECT_EQ(db.vertexCount(), 0);
    EXPECT_EQ(db.weldMap().count(), 0);
}

TEST(WeldTable, WeldsEqualVerticesOnly) {
    PackedObjDB db;
    db.addVertex({1, 2, 3});
    WeldTable table;
    table.resetWeld(db);
    // The reset also empties the store's staged positions, so the one added above is gone before
    // welding starts.
    EXPECT_EQ(db.stagedPositionCount(), 0);
    const int a = table.addWeldedVertex(db, 1, 2, 3, 0, 0, 1, 0.5, 0.25, 9);
    // Differs only in the last argument, which plays no part in the match, so the first vertex is
    // found again.
    const int again = table.addWeldedVertex(db, 1, 2, 3, 0, 0, 1, 0.5, 0.25, -9);
    EXPECT_EQ(again, a);
    EXPECT_EQ(db.vertexCount(), 1);
    const int otherU = table.addWeldedVertex(db, 1, 2, 3, 0, 0, 1, 0.75, 0.25, 0);
    const int otherV = table.addWeldedVertex(db, 1, 2, 3, 0, 0, 1, 0.5, 0.5, 0);
    EXPECT_NE(otherU, a);
    EXPECT_NE(otherV, a);
    EXPECT_NE(otherU, otherV);
    EXPECT_EQ(db.vertexCount(), 3);
    EXPECT_EQ(table.addWeldedVertex(db, -4, 0, -7, 0, 0, 1, 0, 0, 0), 3);
    EXPECT_EQ(db.bounds().xMin, -4.0);
    // The upper z still comes from the first vertex: adding a vertex only widens the bounds.
    EXPECT_EQ(db.bounds().zMax, 3.0);
    const PackedVertex& v = db.vertices()[a];
    // The stored order is u, v, normal, position, unlike the arguments, which give the position
    // first.
    EXPECT_EQ(v, (PackedVertex{0.5f, 0.25f, 0, 0, 1, 1, 2, 3}));
    // One node per vertex added; the call that found an existing vertex made none.
    EXPECT_EQ(table.nodeCount(), 4);

    // After a reset nothing is found again, and nodes naming vertices gone are ignored.
    table.resetWeld(db);
    EXPECT_EQ(table.nodeCount(), 0);
    // The reset forgets the nodes but keeps the store's four vertices, so an equal vertex is
    // appended as number 4.
    EXPECT_EQ(table.addWeldedVertex(db, 1, 2, 3, 0, 0, 1, 0.5, 0.25, 0), 4);
    db.clear();
    // Here the store is cleared but not the table. Its node for vertex 4 now points past the end,
    // so it must not match, and numbering starts again at 0.
    EXPECT_EQ(table.addWeldedVertex(db, 1, 2, 3, 0, 0, 1, 0.5, 0.25, 0), 0);
}

// Which vertex pairs weld: all eight floats equal as floats, nothing else.
TEST(WeldTable, WeldsExactlyTheVerticesThatCompareEqual) {
    struct Vertex {
        double x, y, z, nx, ny, nz, u, v, w;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The float right after 1, the smallest difference that must keep two vertices apart.
    const double up = std::nextafter(1.0f, 2.0f);
    struct Case {
        const char* what;
        Vertex a;
        Vertex b;
        bool welds;
    };
    // Equality is that of float values, not of bits or of the doubles passed in: 1 + 1e-12 rounds
    // to 1 and welds, -0 equals +0, and NaN equals nothing, itself included.
    const Case cases[] = {
        {"same", {1, 2, 3, 0, 0, 1, 0.5, 0.25, 0}, {1, 2, 3, 0, 0, 1, 0.5, 0.25, 0}, true},
        {"w is ignored", {1, 2, 3, 0, 0, 1, 0, 0, 1}, {1, 2, 3, 0, 0, 1, 0, 0, -7}, true},
        {"-0 welds with +0 everywhere",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         {-0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, 0},
         true},
        {"doubles that round to one float",
         {1, 2, 3, 0, 0, 1, 0.1, 0, 0},
         {1 + 1e-12, 2, 3, 0, 0, 1, 0.1 + 1e-13, 0, 0},
         true},
        {"one float step in x", {1, 2, 3, 0, 0, 1, 0, 0, 0}, {up, 2, 3, 0, 0, 1, 0, 0, 0}, false},
        {"one float step in u", {1, 2, 3, 0, 0, 1, 1, 0, 0}, {1, 2, 3, 0, 0, 1, up, 0, 0}, false},
        {"one float step in nz", {1, 2, 3, 0, 0, 1, 0, 0, 0}, {1, 2, 3, 0, 0, up, 0, 0, 0}, false},
        {"other v", {1, 2, 3, 0, 0, 1, 0.5, 0.25, 0}, {1, 2, 3, 0, 0, 1, 0.5, 0.5, 0}, false},
        {"infinities alike",
         {inf, 2, -inf, 0, 0, 1, 0, 0, 0},
         {inf, 2, -inf, 0, 0, 1, 0, 0, 0},
         true},
        {"infinities of both signs",
         {inf, 2, 3, 0, 0, 1, 0, 0, 0},
         {-inf, 2, 3, 0, 0, 1, 0, 0, 0},
         false},
        {"NaN never welds", {nan, 2, 3, 0, 0, 1, 0, 0, 0}, {nan, 2, 3, 0, 0, 1, 0, 0, 0}, false},
        {"NaN in a normal", {1, 2, 3, nan, 0, 1, 0, 0, 0}, {1, 2, 3, nan, 0, 1, 0, 0, 0}, false},
        {"large values",
         {3e38, -3e38, 1e-38, 0, 0, 1, 0, 0, 0},
         {3e38, -3e38, 1e-38, 0, 0, 1, 0, 0, 0},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackedObjDB db;
        WeldTable table;
        table.resetWeld(db);
        const auto add = [&](const Vertex& p) {
            return table.addWeldedVertex(db, p.x, p.y, p.z, p.nx, p.ny, p.nz, p.u, p.v, p.w);
        };
        EXPECT_EQ(add(c.a), 0);
        EXPECT_EQ(add(c.b), c.welds ? 0 : 1);
        EXPECT_EQ(db.vertexCount(), c.welds ? 1 : 2);
        // The first vertex is kept as it was given; a later equal one finds it again.
        EXPECT_EQ(add(c.a), c.welds || !std::isnan(c.a.x + c.a.nx) ? 0 : 2);
    }
}

// The table against the first version's 4093 bucket chains, on streams of vertices that come
// back often, as welded builds see them: same indices, same vertices bit for bit, same bounds.
TEST(WeldTable, MatchesTheBucketChainTable) {
    struct Case {
        uint32_t seed;
        int distinct;
        int calls;
    };
    const Case cases[] = {{1, 5, 200}, {2, 300, 5000}, {3, 20000, 60000}, {4, 60000, 70000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        // The seed is fixed, though standard libraries may turn it into different numbers. That
        // does no harm, since both tables receive the same stream.
        std::mt19937 rng(c.seed);
        std::uniform_int_distribution<int> pick(0, c.distinct - 1);
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        const float special[] = {0.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 1e30f,
                                 0.5f};
        std::vector<std::array<double, 8>> pool(static_cast<size_t>(c.distinct));
        for (auto& p : pool) {
            // Gives quarter steps from -2 to 2: 0.3 becomes 2.4, rounds to 2 and ends as 0.5.
            for (double& d : p)
                d = std::round(unit(rng) * 8.0) / 4.0;  // few values: many near twins
            // Above 0.9 in a range from -1 to 1 is about one vertex in twenty; it gets a special
            // value in one random field.
            if (unit(rng) > 0.9) p[static_cast<size_t>(rng() % 8)] = special[rng() % 6];
            // Moves nz up by a single float step, so that vertices which almost match must still
            // be told apart.
            if (unit(rng) > 0.9) p[5] = std::nextafter(static_cast<float>(p[5]), 9.0f);
        }
        // Twins that differ only in the sign of their zeros.
        for (size_t k = 1; k < pool.size(); k += 7) {
            // Every seventh entry repeats the one before it with its zeros negated. The two are
            // equal as floats but not in bits, so they must weld, and the stored bits show which
            // came first.
            pool[k] = pool[k - 1];
            for (double& d : pool[k])
                d = d == 0.0 ? -d : d;
        }
        PackedObjDB ours, theirs;
        WeldTable table;
        mesh_reference::OldWeldTable reference;
        table.resetWeld(ours);
        reference.resetWeld(theirs);
        for (int k = 0; k < c.calls; ++k) {
            const auto& p = pool[static_cast<size_t>(pick(rng))];
            const int a =
                table.addWeldedVertex(ours, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], 0);
            const int b = reference.addWeldedVertex(theirs, p[0], p[1], p[2], p[3], p[4], p[5],
                                                    p[6], p[7], 0);
            // Checked on each call, so a mismatch is reported where it first occurs rather than
            // after later indices have shifted.
            ASSERT_EQ(a, b) << "call " << k;
        }
        ASSERT_EQ(ours.vertexCount(), theirs.vertexCount());
        // Comparing with == would accept -0 for +0 and reject equal NaN values, so the stored bits
        // are compared instead.
        EXPECT_TRUE(mesh_reference::sameBits(ours.vertices(), theirs.vertices()));
        EXPECT_EQ(ours.bounds(), theirs.bounds());
        EXPECT_EQ(table.nodeCount(), reference.nodeCount());
    }
}

// The smoothing against its first version on shared and split shapes, grids and random soups
// with near places, exact twins and non-finite vertices: same splits, weld map, corner indices
// and normals, bit for bit.
TEST(MeshNormals, MatchesTheFirstVersionBitForBit) {
    for (const mesh_samples::Sample& sample : mesh_samples::all()) {
        for (const double angle : {-1.0, 0.0, 30.0, 60.0, 100.0, 179.0}) {
            SCOPED_TRACE(sample.name + " at " + std::to_string(angle));
            PackedObjDB ours = sample.mesh;
            PackedObjDB theirs = sample.mesh;
            // Angles above 50 run flipped and the others do not, which covers both settings
            // without running each sample twice as often.
            const bool flip = angle > 50.0;
            ours.computeNormals(angle, flip);
            mesh_reference::computeNormals(theirs, angle, flip);
            ASSERT_EQ(ours.vertexCount(), theirs.vertexCount());
            ASSERT_EQ(ours.weldMap(), theirs.weldMap());
            ASSERT_EQ(ours.indexList(), theirs.indexList());
            EXPECT_TRUE(mesh_reference::sameBits(ours.vertices(), theirs.vertices()));
            EXPECT_EQ(ours.flags(), theirs.flags());
        }
    }
}

namespace {
// The release callbacks receive just a key or a value, so the counts live outside them, and the
// test sets them to zero before use.
int releasedKeys = 0;
int releasedValues = 0;
void countKey(int32_t) {
    ++releasedKeys;
}
void countValue(int32_t) {
    ++releasedValues;
}
// True for a node key ten above the one sought. Being one-sided, it also pins the argument order:
// the node's key comes before the sought key.
bool keysDifferByTen(const void*, int32_t nodeKey, int32_t key) {
    return nodeKey == key + 10;
}
}  // namespace

TEST(BucketChain, InsertFindRemoveClear) {
    // The heads must start as null, meaning empty chains. The caller chooses the bucket, and the
    // chain functions do not derive it from the key: 5 goes into bucket 1 of 3.
    ChainNode* buckets[3] = {};
    EXPECT_EQ(chainInsert(buckets, 5, 50, 1), 0);
    EXPECT_EQ(chainInsert(buckets, 5, 51, 1), 0);  // new nodes go in front
    EXPECT_EQ(chainInsert(buckets, 7, 70, 2), 0);
    EXPECT_EQ(chainInsert(buckets, 17, 170, 2), 0);

    struct Find {
        int32_t key;
        int bucket;
        ChainKeyTest test;
        int result;
        int32_t value;
    };
    // A null test compares keys directly, as the miss for 6 in bucket 1 shows. A miss leaves value
    // at -1, and looking for 7 with keysDifferByTen finds the node with key 17.
    const Find finds[] = {
        {5, 1, nullptr, 1, 51},        {5, 0, nullptr, 0, -1},          {6, 1, nullptr, 0, -1},
        {7, 2, chainKeysEqual, 1, 70}, {7, 2, keysDifferByTen, 1, 170},
    };
    for (const Find& f : finds) {
        int32_t value = -1;
        EXPECT_EQ(chainFind(buckets, f.key, value, f.bucket, f.test, nullptr), f.result);
        EXPECT_EQ(value, f.value);
    }

    releasedKeys = releasedValues = 0;
    // Removes just the front match, value 51, so the older node with the same key and value 50 is
    // found next.
    EXPECT_EQ(chainRemove(buckets, 5, 1, nullptr, countKey, countValue, nullptr), 1);
    int32_t value = -1;
    EXPECT_EQ(chainFind(buckets, 5, value, 1, nullptr, nullptr), 1);
    EXPECT_EQ(value, 50);
    EXPECT_EQ(chainRemove(buckets, 9, 1, nullptr, countKey, countValue, nullptr), 0);
    // Key 7 sits behind 17 in its chain, so this unlinks a node that is not the head. The null key
    // callback is skipped: two removals leave one key and two values counted.
    EXPECT_EQ(chainRemove(buckets, 7, 2, nullptr, nullptr, countValue, nullptr), 1);
    EXPECT_EQ(releasedKeys, 1);
    EXPECT_EQ(releasedValues, 2);

    // The nodes left are 5 with 50 and 17 with 170. Each releases its key, which takes the count
    // from 1 to 3.
    EXPECT_EQ(chainClearAll(buckets, 3, countKey, nullptr), 2);
    EXPECT_EQ(releasedKeys, 3);
    for (ChainNode* head : buckets)
        EXPECT_EQ(head, nullptr);
    // The heads were set to null, so clearing again finds nothing to free and returns 0.
    EXPECT_EQ(chainClearAll(buckets, 3, nullptr, nullptr), 0);
}

}  // namespace mesh_normals_test
