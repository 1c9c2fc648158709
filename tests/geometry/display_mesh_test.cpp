#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/matrix4.h"
#include "geometry/material_stack_owner.h"
#include "geometry/obj_db.h"
#include "geometry/packed_obj_db.h"
#include "tests/geometry/mesh_reference.h"
#include "tests/geometry/mesh_samples.h"

namespace display_mesh_test {

constexpr double kTol = 1e-6;

// Owner of stacks for parts 0 to part, of which only `part` uses a style.
class StyledOwner : public MaterialStackOwner {
  public:
    StyledOwner(int part, int style) : part_(part), style_(style) {}
    int materialStackCount() const override { return part_ + 1; }
    bool usesMaterialStyle(int part, int style) const override {
        return part == part_ && style == style_;
    }

  private:
    int part_;
    int style_;
};

// A 2 x 2 square in z = 0 as two triangles of their own vertices (6 vertices, the diagonal
// repeated), normal +z and u, v = x / 2, y / 2; material 1, tags 40 and 41. Then a polyline and a
// point set over the same vertices.
PackedObjDB makeSquare() {
    PackedObjDB db;
    const float pts[6][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 0}, {2, 2}, {0, 2}};
    for (const auto& p : pts)
        db.addPackedVertex(p[0], p[1], 0, p[0] / 2, p[1] / 2, 0, 0, 1);
    const int a[3] = {0, 1, 2};
    const int b[3] = {3, 4, 5};
    db.appendElement(0, 1, 3, a, 40);
    db.appendElement(0, 1, 3, b, 41);
    db.appendElement(1, 1, 3, a, 42);
    db.appendElement(2, 1, 3, b, 43);
    return db;
}

// The square as one quad of material m.
PackedObjDB makeQuad(int material) {
    PackedObjDB db;
    const float pts[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (const auto& p : pts)
        db.addPackedVertex(p[0], p[1], 0, p[0] / 2, p[1] / 2, 0, 0, 1);
    const int q[4] = {0, 1, 2, 3};
    db.appendElement(0, material, 4, q, 7);
    return db;
}

TEST(DisplayMesh, TilingWeldsSharedPoints) {
    struct Case {
        Vector3 tiles;
        int vertices;
        int elements;
    };
    const Case cases[] = {
        {{0, 0, 0}, 4, 2},  // no tiles: the repeated diagonal welds
        {{1, 0, 0}, 7, 4},  // strips x < 1 and x >= 1: both triangles are cut in two
        {{1, 1, 0}, 9, 6},  // unit tiles: a 3 x 3 grid of points, each triangle cut in 3
    };
    const PackedObjDB source = makeSquare();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiles.x + c.tiles.y);
        PackedObjDB result;
        EXPECT_FALSE(result.buildDisplayMesh(source, c.tiles, {0, 0, 0}, nullptr, nullptr,
                                             Matrix4::identity()));
        EXPECT_EQ(result.vertexCount(), c.vertices);
        EXPECT_EQ(result.elementCount(), c.elements);
        for (int i = 0; i < result.elementCount(); ++i) {
            const PackedElement* e = result.elementRecord(i);
            EXPECT_EQ(e->kind, 0) << "polylines and point sets are dropped";
            EXPECT_EQ(e->material, 1);
            EXPECT_EQ(e->secondMaterial, 1);
            EXPECT_TRUE(e->tag == 40 || e->tag == 41);
        }
        for (int v = 0; v < result.vertexCount(); ++v) {
            const Vector3 p = result.vertex(v);
            EXPECT_NEAR(result.texCoord(v).x, p.x / 2, kTol);
            EXPECT_NEAR(result.texCoord(v).y, p.y / 2, kTol);
            EXPECT_EQ(result.normal(v), (Vector3{0, 0, 1}));
        }
        EXPECT_EQ(result.bounds(), (Box3{0, 2, 0, 2, 0, 0}));
        // The weld table is left empty: a second build starts afresh and gives the same mesh.
        PackedObjDB again;
        again.buildDisplayMesh(source, c.tiles, {0, 0, 0}, nullptr, nullptr, Matrix4::identity());
        EXPECT_EQ(again.vertexCount(), c.vertices);
    }
}

TEST(DisplayMesh, WireframeAndHiddenLineStayWhole) {
    struct Case {
        int style;
        int elements;
    };
    const Case cases[] = {{MaterialStackOwner::kWireframe, 1},
                          {MaterialStackOwner::kHiddenLine, 1},
                          {MaterialStackOwner::kCartoon, 4},
                          {0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const StyledOwner owner(3, c.style);
        PackedObjDB result;
        result.buildDisplayMesh(makeQuad(3), {1, 1, 0}, {0, 0, 0}, &owner, nullptr,
                                Matrix4::identity());
        EXPECT_EQ(result.elementCount(), c.elements);
    }
    // A part without that style is cut as usual.
    const StyledOwner other(5, MaterialStackOwner::kWireframe);
    PackedObjDB result;
    result.buildDisplayMesh(makeQuad(3), {1, 1, 0}, {0, 0, 0}, &other, nullptr,
                            Matrix4::identity());
    EXPECT_EQ(result.elementCount(), 4);
}

// Rows (0, 0, 1), (0, 1, 0), (-1, 0, 0): taken by rows it turns +z into +x, taken by columns into
// -x.
Matrix4 zToX() {
    Matrix4 m = Matrix4::identity();
    m(0, 0) = 0;
    m(0, 2) = 1;
    m(2, 0) = -1;
    m(2, 2) = 0;
    return m;
}

TEST(DisplayMesh, CartoonCoordinatesFollowTheLight) {
    const StyledOwner owner(3, MaterialStackOwner::kCartoon);
    struct Case {
        Vector3 light;
        Matrix4 normalMatrix;
        float expected;
    };
    const Case cases[] = {
        {{0, 0, 1}, Matrix4::identity(), 0.99f},        // facing the light
        {{0, 0, -1}, Matrix4::identity(), 0.01f},       // facing away
        {{0, 0.6, 0.8}, Matrix4::identity(), 0.8f},     // in between
        {{0, 0, 1}, Matrix4::scaling(3, 3, 3), 0.99f},  // the turned normal is made unit
        {{1, 0, 0}, zToX(), 0.99f},                     // turned by the matrix rows
        {{-1, 0, 0}, zToX(), 0.01f},                    // ... and away from the light
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        PackedObjDB result;
        EXPECT_TRUE(result.buildDisplayMesh(makeQuad(3), {0, 0, 0}, {0, 0, 0}, &owner, &c.light,
                                            c.normalMatrix));
        ASSERT_EQ(result.vertexCount(), 4);
        for (int v = 0; v < 4; ++v) {
            EXPECT_NEAR(result.vertices()[v].u, c.expected, 1e-6f);
            EXPECT_NEAR(result.vertices()[v].v, c.expected, 1e-6f);
        }
    }
}

TEST(DisplayMesh, WithoutLightCartoonKeepsTexCoords) {
    const StyledOwner owner(3, MaterialStackOwner::kCartoon);
    PackedObjDB result;
    EXPECT_FALSE(result.buildDisplayMesh(makeQuad(3), {0, 0, 0}, {0, 0, 0}, &owner, nullptr,
                                         Matrix4::identity()));
    EXPECT_EQ(result.texCoord(2), (Vector3{1, 1, 0}));
    // A light but no cartoon material: false as well.
    const Vector3 light{0, 0, 1};
    EXPECT_FALSE(result.buildDisplayMesh(makeQuad(4), {0, 0, 0}, {0, 0, 0}, &owner, &light,
                                         Matrix4::identity()));
}

TEST(DisplayMesh, ApplyCartoonTexCoordsOnlyToCartoonElements) {
    // Two quads side by side, materials 3 (cartoon) and 4, vertices of their own.
    PackedObjDB db = makeQuad(3);
    const PackedObjDB second = makeQuad(4);
    db.appendMesh(second);
    const Vector3 light{0, 0, -1};
    const StyledOwner owner(3, MaterialStackOwner::kCartoon);
    EXPECT_EQ(db.applyCartoonTexCoords(&owner, &light, Matrix4::identity()), 1);
    for (int v = 0; v < 4; ++v)
        EXPECT_FLOAT_EQ(db.vertices()[v].u, 0.01f);
    EXPECT_FLOAT_EQ(db.vertices()[6].u, 1.0f);

    // No part uses the style: nothing changes.
    PackedObjDB plain = makeQuad(3);
    const StyledOwner none(3, MaterialStackOwner::kWireframe);
    plain.applyCartoonTexCoords(&none, &light, Matrix4::identity());
    EXPECT_FLOAT_EQ(plain.vertices()[2].u, 1.0f);
}

TEST(DisplayMesh, FromObjDBWithoutNormalsOrTexCoords) {
    ObjDB source;
    const Vector3 corners[4] = {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}};
    int quad[4];
    for (int k = 0; k < 4; ++k)
        quad[k] = source.addVertex(corners[k]);
    source.addElement(0, 2, 4, quad, 0, nullptr, 0, nullptr, 8);
    source.addElement(1, 2, 4, quad, 0, nullptr, 0, nullptr, 8);

    PackedObjDB result;
    EXPECT_FALSE(result.buildDisplayMeshFromObjDB(source, {0, 0, 0}, {0, 0, 0}, nullptr, nullptr,
                                                  Matrix4::identity()));
    ASSERT_EQ(result.elementCount(), 1);
    ASSERT_EQ(result.vertexCount(), 4);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(result.normal(v), (Vector3{0, 0, 1}));
        EXPECT_EQ(result.texCoord(v), (Vector3{0, 0, 0}));
    }
    EXPECT_EQ(result.elementRecord(0)->tag, 8);
    EXPECT_EQ(result.elementRecord(0)->material, 2);

    // Tiled: each tile's points take the normal of the tile's plane; shared points weld.
    result.buildDisplayMeshFromObjDB(source, {1, 1, 0}, {0, 0, 0}, nullptr, nullptr,
                                     Matrix4::identity());
    EXPECT_EQ(result.elementCount(), 4);
    EXPECT_EQ(result.vertexCount(), 9);
}

TEST(DisplayMesh, FromObjDBCartoonUsesCornerOrFaceNormals) {
    ObjDB source;
    const Vector3 corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    int tri[3], tex[3], nrm[3];
    const int down = source.addNormal({0, 0, -1});
    for (int k = 0; k < 3; ++k) {
        tri[k] = source.addVertex(corners[k]);
        tex[k] = source.addTexCoord({0.5, 0.5, 0});
        nrm[k] = down;
    }
    source.addElement(0, 3, 3, tri, 3, tex, 3, nrm, -1);          // its own normals face away
    source.addElement(0, 3, 3, tri, 3, tex, 0, nullptr, -1);      // no normals: the face's, +z
    source.addElement(0, 3, 3, tri, 0, nullptr, 0, nullptr, -1);  // no texture coordinates
    const StyledOwner owner(3, MaterialStackOwner::kCartoon);
    const Vector3 light{0, 0, 1};
    PackedObjDB result;
    EXPECT_TRUE(result.buildDisplayMeshFromObjDB(source, {0, 0, 0}, {0, 0, 0}, &owner, &light,
                                                 Matrix4::identity()));
    ASSERT_EQ(result.elementCount(), 3);
    const float expected[3] = {0.01f, 0.99f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        const PackedElement* e = result.elementRecord(i);
        const int v = result.indexList()[e->first];
        EXPECT_NEAR(result.vertices()[v].u, expected[i], 1e-6f) << i;
    }
}

TEST(DisplayMesh, LargePolygonsAreNotCutShort) {
    // Far more vertices than the old fixed piece of 512 held.
    PackedObjDB source;
    const int n = 3000;
    std::vector<int> run;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * std::numbers::pi * k / n;
        run.push_back(source.addPackedVertex(static_cast<float>(100 * std::cos(a)),
                                             static_cast<float>(100 * std::sin(a)), 0, 0, 0, 0, 0,
                                             1));
    }
    source.appendElement(0, 0, n, run.data(), -1);
    PackedObjDB result;
    result.buildDisplayMesh(source, {0, 0, 0}, {0, 0, 0}, nullptr, nullptr, Matrix4::identity());
    ASSERT_EQ(result.elementCount(), 1);
    EXPECT_EQ(result.elementRecord(0)->count, n);
    result.buildDisplayMesh(source, {0, 200, 0}, {0, 0, 0}, nullptr, nullptr, Matrix4::identity());
    EXPECT_EQ(result.elementCount(), 2);
}

TEST(DisplayMesh, BuildsOnSeveralThreadsAtOnce) {
    // Each build welds through a table of its own: parallel builds match a lone one.
    const PackedObjDB source = makeSquare();
    PackedObjDB lone;
    lone.buildDisplayMesh(source, {0.25, 0.25, 0}, {0, 0, 0}, nullptr, nullptr,
                          Matrix4::identity());
    std::vector<PackedObjDB> results(16);
    const int n = static_cast<int>(results.size());
#pragma omp parallel for schedule(static, 1)
    for (int i = 0; i < n; ++i) {
        results[static_cast<size_t>(i)].buildDisplayMesh(source, {0.25, 0.25, 0}, {0, 0, 0},
                                                         nullptr, nullptr, Matrix4::identity());
    }
    for (const PackedObjDB& r : results) {
        EXPECT_EQ(r.vertexCount(), lone.vertexCount());
        EXPECT_EQ(r.elementCount(), lone.elementCount());
        EXPECT_EQ(r.indexList(), lone.indexList());
    }
}

// Three triangles centred at x = 1, 5 and 3 (materials 1, 5, 3), and an element whose run names
// indices past the list.
PackedObjDB makeRow() {
    PackedObjDB db;
    for (int x : {1, 5, 3}) {
        const float fx = static_cast<float>(x);
        const int v = db.addPackedVertex(fx - 0.5f, 0, 0, 0, 0, 0, 0, 1);
        db.addPackedVertex(fx + 0.5f, 0, 0, 0, 0, 0, 0, 1);
        db.addPackedVertex(fx, 1.5f, 0, 0, 0, 0, 0, 1);
        const int tri[3] = {v, v + 1, v + 2};
        db.appendElement(0, x, 3, tri, x * 10);
    }
    return db;
}

std::vector<int> materials(const PackedObjDB& db) {
    std::vector<int> out;
    for (int i = 0; i < db.elementCount(); ++i)
        out.push_back(db.elementRecord(i)->material);
    return out;
}

TEST(DisplayMesh, SortElementsByDistanceFarthestFirst) {
    struct Case {
        Vector3 eye;
        Matrix4 world;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{0, 0, 0}, Matrix4::identity(), {5, 3, 1}},
        {{10, 0, 0}, Matrix4::identity(), {1, 3, 5}},
        // The object moved 6 to the left: the eye at 0 sits at x = 6 in its space.
        {{0, 0, 0}, Matrix4::translationMatrix(-6, 0, 0), {1, 3, 5}},
        // A singular world matrix keeps the order.
        {{0, 0, 0}, Matrix4::scaling(0, 1, 1), {1, 5, 3}},
    };
    for (const Case& c : cases) {
        PackedObjDB db = makeRow();
        db.sortElementsByDistance(c.eye, c.world);
        EXPECT_EQ(materials(db), c.order);
        // The runs stay where they were and move with their records.
        for (int i = 0; i < 3; ++i) {
            const PackedElement* e = db.elementRecord(i);
            EXPECT_EQ(e->tag, e->material * 10);
            EXPECT_NEAR(db.vertex(db.indexList()[e->first + 2]).x, e->material, kTol);
        }
    }
}

TEST(DisplayMesh, SortElementsByMaterialAndCompare) {
    PackedObjDB db = makeRow();
    db.sortElementsByMaterial();
    EXPECT_EQ(materials(db), (std::vector<int>{1, 3, 5}));

    const auto element = [](int count, int kind, int material) {
        PackedElement e;
        e.count = static_cast<uint16_t>(count);
        e.kind = static_cast<uint8_t>(kind);
        e.material = static_cast<int16_t>(material);
        return e;
    };
    struct Case {
        PackedElement a, b;
        int expected;
    };
    const Case cases[] = {
        {element(3, 0, 9), element(4, 0, 1), -1},     // a triangle before a quad
        {element(3, 0, 2), element(3, 0, 1), 1},      // equal size: by material
        {element(3, 0, -1), element(3, 0, 1), -1},    // materials are signed
        {element(3, 1, 1), element(3, 0, 5), 1},      // then by kind
        {element(3, 0, 1), element(3, 0, 1), 0},      // all equal
        {element(40000, 0, 1), element(3, 0, 1), 1},  // large counts do not wrap
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackedObjDB::compareElementCountMaterial(c.a, c.b), c.expected);
        EXPECT_EQ(PackedObjDB::compareElementCountMaterial(c.b, c.a), -c.expected);
    }
}

// Part 1 is cartoon, part 2 wireframe, the others plain.
class MixedOwner : public MaterialStackOwner {
  public:
    int materialStackCount() const override { return 3; }
    bool usesMaterialStyle(int part, int style) const override {
        return (part == 1 && style == kCartoon) || (part == 2 && style == kWireframe);
    }
};

// The display mesh against its first version (welding through 4093 bucket chains): the same
// vertices bit for bit in the same order, the same runs and element records.
TEST(DisplayMesh, MatchesTheFirstVersion) {
    struct Tiling {
        Vector3 size;
        Vector3 origin;
    };
    const Tiling tilings[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1, 1, 0}, {0.5, 0.5, 0}},
        {{0.25, 0.5, 0.3}, {0.1, -0.2, 0.05}},
        {{8, 8, 0}, {0.5, 0.5, 0}},
    };
    const MixedOwner owner;
    const Vector3 light{0.0, 0.6, 0.8};
    Matrix4 normalMatrix = Matrix4::identity();
    normalMatrix(0, 1) = 0.3;
    for (mesh_samples::Sample& sample : mesh_samples::all()) {
        // Normals of their own, so that welding sees vertices that differ in them.
        sample.mesh.computeNormals(40.0, false);
        for (const Tiling& t : tilings) {
            for (const bool lit : {false, true}) {
                SCOPED_TRACE(sample.name + " tiles " + std::to_string(t.size.x) + " " +
                             std::to_string(t.size.y) + (lit ? " lit" : ""));
                PackedObjDB ours, theirs;
                const Vector3* l = lit ? &light : nullptr;
                const bool a =
                    ours.buildDisplayMesh(sample.mesh, t.size, t.origin, &owner, l, normalMatrix);
                const bool b = mesh_reference::buildDisplayMesh(theirs, sample.mesh, t.size,
                                                                t.origin, &owner, l, normalMatrix);
                EXPECT_EQ(a, b);
                ASSERT_EQ(ours.vertexCount(), theirs.vertexCount());
                EXPECT_TRUE(mesh_reference::sameBits(ours.vertices(), theirs.vertices()));
                ASSERT_EQ(ours.indexList(), theirs.indexList());
                ASSERT_EQ(ours.elementCount(), theirs.elementCount());
                for (int i = 0; i < ours.elementCount(); ++i) {
                    const PackedElement& e = *ours.elementRecord(i);
                    const PackedElement& f = *theirs.elementRecord(i);
                    ASSERT_EQ(e.kind, f.kind);
                    ASSERT_EQ(e.count, f.count);
                    ASSERT_EQ(e.first, f.first);
                    ASSERT_EQ(e.material, f.material);
                    ASSERT_EQ(e.secondMaterial, f.secondMaterial);
                    ASSERT_EQ(e.tag, f.tag);
                }
                const Box3 bo = ours.bounds(), bt = theirs.bounds();
                EXPECT_EQ(std::memcmp(&bo, &bt, sizeof bo), 0);
            }
        }
    }
}

}  // namespace display_mesh_test
