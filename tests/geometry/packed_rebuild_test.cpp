/*
 * Checks the bulk operations of PackedObjDB: building from an ObjDB, appending one mesh to
 * another, cutting long elements into triangle fans and preparing ray triangles. Small meshes are
 * made by hand, one operation is run, and the element records are then compared with runs worked
 * out in advance. An element holds no indices itself, just a start and a count into an index list
 * shared by the whole database, so most checks read that list through one helper. Several tests
 * first plant leftover values, to show what an operation replaces and what it leaves as it was.
 */
#include "geometry/packed_obj_db.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/matrix4.h"
#include "geometry/obj_db.h"

namespace packed_rebuild_test {

// Copies the element's slice [first, first + count) of the shared index list, so that it can be
// compared with a literal vector. A null record gives an empty run, which then fails the
// comparison instead of crashing the test.
std::vector<int> runOf(const PackedObjDB& db, int i) {
    const PackedElement* e = db.elementRecord(i);
    if (e == nullptr) return {};
    return {db.indexList().begin() + e->first, db.indexList().begin() + e->first + e->count};
}

// Unit cube of 8 shared corners; each face its own normal and texture coordinates 0-3 when asked.
void buildCubeSource(ObjDB& src, bool withNormals, bool withTexCoords) {
    // The bits of i are the coordinates: bit 0 is x, bit 1 is y, bit 2 is z. Corner 6 (binary 110)
    // is therefore (0, 1, 1). The face table below depends on this numbering.
    for (int i = 0; i < 8; ++i)
        src.addVertex({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
    // In the same order as the faces below, since face f names normal f. They are added even when
    // the elements don't refer to them, because the cube test compares computed normals with them.
    const Vector3 normals[6] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    for (const Vector3& n : normals)
        src.addNormal(n);
    for (int t = 0; t < 4; ++t)
        src.addTexCoord({double(t & 1), double(t >> 1), 0});
    // Faces wound counter-clockwise seen from outside.
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    // Texture coordinate 3 is (1, 1), so the order 0, 1, 3, 2 walks round the unit square, and the
    // third corner of a face gets (1, 1).
    const int tex[4] = {0, 1, 3, 2};
    for (int f = 0; f < 6; ++f) {
        const int n[4] = {f, f, f, f};
        src.addElement(GeometryInterface::kPolygon, f + 1, 4, faces[f], withTexCoords ? 4 : 0,
                       withTexCoords ? tex : nullptr, withNormals ? 4 : 0,
                       withNormals ? n : nullptr, 100 + f);
    }
}

TEST(PackedRebuild, CubeFromObjDBHasFourVerticesPerFace) {
    struct Case {
        bool normals;
        bool texCoords;
    };
    // Without normals in the source, the expected values stay the same: the build has to derive
    // them from the winding of the face.
    for (const Case c :
         {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "normals " << c.normals << " tex " << c.texCoords);
        ObjDB src;
        buildCubeSource(src, c.normals, c.texCoords);
        PackedObjDB db;
        db.addPackedVertex(9, 9, 9, 0, 0, 0, 0, 0);  // replaced by the build
        // Set before the build and expected unchanged after it, even in the cases whose source
        // elements name no normals.
        db.setFlags(PackedObjDB::kHasNormals);
        EXPECT_EQ(db.buildFromObjDB(src), 0);
        // Each of the 8 corners lies on three faces with different normals, so it can't be shared
        // between them: 8 * 3 = 24.
        EXPECT_EQ(db.vertexCount(), 24);
        EXPECT_EQ(db.elementCount(), 6);
        EXPECT_EQ(db.indexList().count(), 24);
        EXPECT_EQ(db.flags(), PackedObjDB::kHasNormals);
        EXPECT_EQ(db.bounds().xMin, 0.0);
        EXPECT_EQ(db.bounds().zMax, 1.0);
        EXPECT_EQ(db.stagedPositionCount(), 0);
        for (int f = 0; f < 6; ++f) {
            const PackedElement* e = db.elementRecord(f);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->kind, 0);
            EXPECT_EQ(e->count, 4);
            // Runs lie back to back in element order, four indices each, so face 2 starts at 8.
            EXPECT_EQ(e->first, 4 * f);
            EXPECT_EQ(e->material, f + 1);
            EXPECT_EQ(e->secondMaterial, f + 1);
            EXPECT_EQ(e->tag, 100 + f);
            // Given or taken from the face's plane, each corner carries the outward normal.
            for (int v : runOf(db, f)) {
                const Vector3 n = db.normal(v);
                EXPECT_EQ(n, src.normal(f)) << "face " << f;
            }
        }
        // Third corner of face 0, the one given texture coordinate (1, 1); with none given it is
        // (0, 0).
        const PackedVertex& v2 = db.vertices()[db.indexList()[2]];
        EXPECT_EQ(v2.u, c.texCoords ? 1.0f : 0.0f);
        EXPECT_EQ(v2.v, c.texCoords ? 1.0f : 0.0f);
    }
}

TEST(PackedRebuild, FromObjDBSharesEqualCornersAndKeepsEveryElement) {
    ObjDB src;
    // The four points lie on one line, so the triangles have no plane of their own and rely on the
    // normal they name.
    for (int i = 0; i < 4; ++i)
        src.addVertex({double(i), 0, 0});
    src.addNormal({0, 0, 1});
    src.addTexCoord({0.5, 0.25, 0});
    const int tri[3] = {0, 1, 2};
    const int tri2[3] = {2, 1, 3};
    const int zeros[3] = {0, 0, 0};
    src.addElement(GeometryInterface::kPolygon, 3, 3, tri, 3, zeros, 3, zeros, 7);
    src.addElement(GeometryInterface::kPolygon, 3, 3, tri2, 3, zeros, 3, zeros, 8);
    src.addElement(GeometryInterface::kPolyline, 4, 2, tri, 0, nullptr, 0, nullptr, 9);
    src.addElement(2, 5, 1, tri2, 0, nullptr, 0, nullptr, 10);

    PackedObjDB db;
    ASSERT_EQ(db.buildFromObjDB(src), 0);
    ASSERT_EQ(db.elementCount(), 4);
    // Positions 1 and 2 come again with the same normal and texture coordinate.
    EXPECT_EQ(runOf(db, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(runOf(db, 1), (std::vector<int>{2, 1, 3}));
    // Too few corners for a plane: zero normal and no texture coordinate, so new vertices.
    EXPECT_EQ(runOf(db, 2), (std::vector<int>{4, 5}));
    EXPECT_EQ(runOf(db, 3), (std::vector<int>{6}));
    EXPECT_EQ(db.elementRecord(2)->kind, 1);
    EXPECT_EQ(db.elementRecord(3)->kind, 2);
    EXPECT_EQ(db.elementRecord(3)->tag, 10);
    // PackedVertex lists u, v, then the normal, then the position, whereas addPackedVertex takes
    // the position first.
    EXPECT_EQ(db.vertices()[0], (PackedVertex{0.5f, 0.25f, 0, 0, 1, 0, 0, 0}));

    // A second build starts afresh: nothing is welded to the first build's vertices.
    ASSERT_EQ(db.buildFromObjDB(src), 0);
    // Four vertices for the two triangles, two for the polyline and one for the single point.
    EXPECT_EQ(db.vertexCount(), 7);
    EXPECT_EQ(runOf(db, 1), (std::vector<int>{2, 1, 3}));
}

// A quad, a two-point polyline and a triangle at x 0..1 in z = 0.
PackedObjDB smallMesh() {
    PackedObjDB db;
    db.addPackedVertex(0, 0, 0, 0.1f, 0.2f, 0, 0, 1);
    db.addPackedVertex(1, 0, 0, 0, 0, 0, 0, 1);
    db.addPackedVertex(1, 1, 0, 0, 0, 0, 0, 1);
    db.addPackedVertex(0, 1, 0, 0, 0, 0, 0, 1);
    const int quad[4] = {0, 1, 2, 3};
    const int line[2] = {1, 3};
    const int tri[3] = {3, 2, 0};
    // The arguments are count, indices, material, second material, tag; appendElement below takes
    // kind and material before the count.
    db.appendPolygon(4, quad, 2, 6, 11);
    db.appendElement(GeometryInterface::kPolyline, 3, 2, line, 12);
    db.appendElement(2, 4, 3, tri, 13);
    return db;
}

TEST(PackedRebuild, AppendMeshShiftsIndicesAndSkipsShortElements) {
    // Appending a mesh to itself must give the same result as appending a copy, although the
    // source grows while it is being read.
    for (bool self : {false, true}) {
        SCOPED_TRACE(self ? "onto itself" : "copy");
        PackedObjDB db = smallMesh();
        // Bounds hold just the origin though the mesh reaches x = 1; xMax still being 0 at the end
        // shows that appending doesn't extend them.
        db.includeInBounds({0, 0, 0});
        db.setFlags(PackedObjDB::kHasTexCoords);
        db.elementRecord(0)->cap = 1;
        const PackedObjDB copy = db;
        db.appendMesh(self ? db : copy);
        EXPECT_EQ(db.vertexCount(), 8);
        EXPECT_EQ(db.vertices()[4], db.vertices()[0]);
        // Three elements plus two: the two-point polyline is not copied. Copied indices move up by
        // the 4 vertices already there, so {3, 2, 0} becomes {7, 6, 4}.
        ASSERT_EQ(db.elementCount(), 5);
        EXPECT_EQ(runOf(db, 3), (std::vector<int>{4, 5, 6, 7}));
        EXPECT_EQ(runOf(db, 4), (std::vector<int>{7, 6, 4}));
        const PackedElement& quad = *db.elementRecord(3);
        EXPECT_EQ(quad.kind, 0);
        EXPECT_EQ(quad.material, 2);
        // The copy takes its first material for both, not the 6 of the original; its cap mark is
        // cleared too.
        EXPECT_EQ(quad.secondMaterial, 2);
        EXPECT_EQ(quad.tag, 11);
        EXPECT_EQ(quad.cap, 0);
        EXPECT_EQ(db.elementRecord(4)->kind, 2);
        EXPECT_EQ(db.flags(), PackedObjDB::kHasTexCoords);
        EXPECT_EQ(db.bounds().xMax, 0.0);
    }
}

TEST(PackedRebuild, TriangulateFansCutsLongElementsInPlace) {
    struct Case {
        const char* name;
        int kind;
        std::vector<int> run;
        std::vector<std::vector<int>> expected;  // element 0 first, then those appended
    };
    // Triangle k of a fan is {run[0], run[k + 1], run[k + 2]}, so n indices give n - 2 triangles.
    // The kind doesn't matter, and runs of three or fewer stay whole.
    const Case cases[] = {
        {"triangle", 0, {0, 1, 2}, {{0, 1, 2}}},
        {"quad", 0, {0, 1, 2, 3}, {{0, 1, 2}, {0, 2, 3}}},
        {"pentagon", 0, {4, 0, 1, 2, 3}, {{4, 0, 1}, {4, 1, 2}, {4, 2, 3}}},
        {"polyline", 1, {0, 1, 2, 3, 4}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {"pair", 1, {3, 1}, {{3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackedObjDB db;
        for (int i = 0; i < 5; ++i)
            db.addPackedVertex(float(i), 0, 0, 0, 0, 0, 0, 1);
        db.appendPolygon(static_cast<int>(c.run.size()), c.run.data(), 5, 9, 21);
        // Set afterwards because appendPolygon takes no kind, while it is the call that accepts a
        // separate second material.
        db.elementRecord(0)->kind = static_cast<uint8_t>(c.kind);
        db.triangulateFans();
        ASSERT_EQ(db.elementCount(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(db.vertexCount(), 5);
        for (int i = 0; i < db.elementCount(); ++i) {
            EXPECT_EQ(runOf(db, i), c.expected[static_cast<size_t>(i)]) << "element " << i;
            const PackedElement& e = *db.elementRecord(i);
            EXPECT_EQ(e.kind, c.kind);
            EXPECT_EQ(e.material, 5);
            // Element 0 is shortened and keeps its second material 9; appended triangles carry the
            // first material twice.
            EXPECT_EQ(e.secondMaterial, i == 0 ? 9 : 5);
            EXPECT_EQ(e.tag, 21);
        }
        // Element 0 keeps its run's place.
        EXPECT_EQ(db.elementRecord(0)->first, 0);
    }
}

TEST(PackedRebuild, TriangulateFansVisitsOnlyElementsPresentAtTheStart) {
    PackedObjDB db;
    for (int i = 0; i < 6; ++i)
        db.addPackedVertex(float(i), 0, 0, 0, 0, 0, 0, 1);
    const int hexagon[6] = {0, 1, 2, 3, 4, 5};
    const int quad[4] = {5, 4, 3, 2};
    db.appendPolygon(6, hexagon, 1, 1, 1);
    db.appendPolygon(4, quad, 2, 2, 2);
    db.triangulateFans();
    // Two shortened originals, then three triangles from the hexagon (elements 2 to 4) and one
    // from the quad (element 5).
    ASSERT_EQ(db.elementCount(), 6);
    EXPECT_EQ(runOf(db, 1), (std::vector<int>{5, 4, 3}));
    EXPECT_EQ(runOf(db, 4), (std::vector<int>{0, 4, 5}));
    EXPECT_EQ(runOf(db, 5), (std::vector<int>{5, 3, 2}));
    EXPECT_EQ(db.elementRecord(5)->tag, 2);
    // The 10 original indices stay in the list, including those past the shortened runs; four
    // appended triangles add 3 each.
    EXPECT_EQ(db.indexList().count(), 10 + 4 * 3);
}

TEST(PackedRebuild, RayTrianglesFanEachElementAndPlaceWorldVertices) {
    PackedObjDB db = smallMesh();
    const int n = db.vertexCount();
    db.worldVertices().setCount(n);
    db.worldVertexReady().setCount(n);
    for (int i = 0; i < n; ++i) {
        // The 7 and 8 are u and v, which the build must leave alone while it fills in normal and
        // position.
        db.worldVertices()[i] = PackedVertex{7, 8, 0, 0, 0, 0, 0, 0};
        db.worldVertexReady()[i] = 0;
    }
    // Vertex 3 was placed earlier and keeps its copy.
    db.worldVertices()[3].x = -5;
    db.worldVertexReady()[3] = 1;
    // A stale triangle, which must be gone after the build: the count expected below is 3, not 4.
    db.triangles().append(RayTriangle{});

    // The first matrix places positions, the second transforms normals: vertex 1 goes from x = 1
    // to 11, and its normal from (0, 0, 1) to (0, 0, 2).
    db.buildRayTriangles(Matrix4::translationMatrix(10, 0, 0), Matrix4::scaling(2, 2, 2));

    struct Expected {
        int v[3];
        int element;
    };
    // The quad gives two triangles and the polyline none, yet the last triangle still names
    // element 2, its index in the element list.
    const Expected expected[] = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}, {{3, 2, 0}, 2}};
    ASSERT_EQ(db.triangles().count(), 3);
    for (int t = 0; t < 3; ++t) {
        const RayTriangle& tri = db.triangles()[t];
        const Expected& want = expected[t];
        EXPECT_EQ(std::vector<int>(tri.vertices, tri.vertices + 3),
                  std::vector<int>(want.v, want.v + 3))
            << "triangle " << t;
        EXPECT_EQ(tri.element, want.element);
        EXPECT_EQ(tri.flags, 0);
        EXPECT_EQ(tri.leadValues[0], 0.0);
    }
    const PackedVertex& w1 = db.worldVertices()[1];
    EXPECT_EQ(w1, (PackedVertex{7, 8, 0, 0, 2, 11, 0, 0}));  // normal scaled, not made unit
    EXPECT_EQ(db.worldVertices()[3].x, -5.0f);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(db.worldVertexReady()[i], 1) << i;
    EXPECT_TRUE(db.elementRecord(0)->triangles.isEmpty());
}

// Here the world arrays are not sized beforehand, so the build itself has to bring both up to the
// vertex count.
TEST(PackedRebuild, RayTrianglesGrowShortWorldArrays) {
    PackedObjDB db = smallMesh();
    db.buildRayTriangles(Matrix4::identity(), Matrix4::identity());
    ASSERT_EQ(db.worldVertices().count(), 4);
    ASSERT_EQ(db.worldVertexReady().count(), 4);
    EXPECT_EQ(db.worldVertices()[2], (PackedVertex{0, 0, 0, 0, 1, 1, 1, 0}));
    EXPECT_EQ(db.triangles().count(), 3);
}

}  // namespace packed_rebuild_test
