/*
 * Checks the OBJ text that writeObjectOBJ produces and that readOBJModel turns it back into an
 * equal mesh. buildMesh supplies one element of each kind, and expectSameMesh compares the
 * original with what was read back. Further tests write a filtered subset, the state lines taken
 * from an OBJStateTable, and an empty mesh. The last one checks that a failed write returns -1 and
 * leaves an existing file as it was.
 */
#include "geometry/obj_model_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/obj_db.h"
#include "geometry/obj_model_reader.h"
#include "geometry/obj_state_table.h"
#include "tests/geometry/element_view.h"
#include "tests/support/test_files.h"

namespace obj_model_writer_test {

using Element = geometry_test::ElementLists;
inline Element elementOf(const ObjDB& mesh, int i) {
    return geometry_test::elementListsOf(mesh, i);
}

// A quad with texture coordinates and normals, a polyline and a point set.
void buildMesh(ObjDB& mesh) {
    // These coordinates are exact in six decimals, the precision of the written text. A value such
    // as 1/3 would come back changed and break the round trip comparison.
    mesh.addVertex({0, 0, 0});
    mesh.addVertex({1.5, 0, 0});
    mesh.addVertex({1.5, 1, -0.25});
    mesh.addVertex({0, 1, 0});
    mesh.addNormal({0, 0, 1});
    mesh.addTexCoord({0, 0, 0});
    mesh.addTexCoord({1, 0, 0});
    mesh.addTexCoord({1, 1, 0});
    mesh.addTexCoord({0, 1, 0});
    const int quad[] = {0, 1, 2, 3};
    const int quadNormals[] = {0, 0, 0, 0};
    mesh.addElement(GeometryInterface::kPolygon, -1, 4, quad, 4, quad, 4, quadNormals, 0);
    const int line[] = {3, 0};
    mesh.addElement(GeometryInterface::kPolyline, -1, 2, line, 0, nullptr, 0, nullptr, 0);
    const int point[] = {2};
    mesh.addElement(GeometryInterface::kPointSet, -1, 1, point, 0, nullptr, 0, nullptr, 0);
}

void expectSameMesh(const ObjDB& a, const ObjDB& b) {
    // A failed ASSERT leaves only this helper, not the calling test, but that is enough to keep
    // the loops below from running over meshes of different size.
    ASSERT_EQ(a.vertexCount(), b.vertexCount());
    ASSERT_EQ(a.texCoordCount(), b.texCoordCount());
    ASSERT_EQ(a.normalCount(), b.normalCount());
    ASSERT_EQ(a.elementCount(), b.elementCount());
    for (int i = 0; i < a.vertexCount(); ++i) {
        EXPECT_DOUBLE_EQ(a.vertex(i).x, b.vertex(i).x) << i;
        EXPECT_DOUBLE_EQ(a.vertex(i).y, b.vertex(i).y) << i;
        EXPECT_DOUBLE_EQ(a.vertex(i).z, b.vertex(i).z) << i;
    }
    for (int i = 0; i < a.texCoordCount(); ++i) {
        EXPECT_DOUBLE_EQ(a.texCoord(i).x, b.texCoord(i).x) << i;
        EXPECT_DOUBLE_EQ(a.texCoord(i).y, b.texCoord(i).y) << i;
    }
    for (int i = 0; i < a.elementCount(); ++i)
        EXPECT_EQ(elementOf(a, i), elementOf(b, i)) << i;
}

using OBJModelWriter = ff_test::TempFolderTest;

TEST_F(OBJModelWriter, WritesTheLineFormsAndReadsBackTheSameMesh) {
    ObjDB mesh;
    buildMesh(mesh);
    const std::string p = path("out.obj");
    ASSERT_EQ(writeObjectOBJ(&mesh, nullptr, p.c_str()), 0);
    // File indices count from 1, so the polyline {3, 0} is written as "l 4 1". Without a state
    // table no g, usemtl or s lines appear.
    EXPECT_EQ(get(p),
              "# 4 vertices\n"
              "v 0.000000 0.000000 0.000000\n"
              "v 1.500000 0.000000 0.000000\n"
              "v 1.500000 1.000000 -0.250000\n"
              "v 0.000000 1.000000 0.000000\n"
              "# 4 texture coordinates\n"
              "vt 0.000000 0.000000 0.000000\n"
              "vt 1.000000 0.000000 0.000000\n"
              "vt 1.000000 1.000000 0.000000\n"
              "vt 0.000000 1.000000 0.000000\n"
              "# 1 normals\n"
              "vn 0.000000 0.000000 1.000000\n"
              "# 3 elements\n"
              "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
              "l 4 1\n"
              "p 3\n");

    // The target must start empty: entries already in it would shift the indices that are read,
    // and they would no longer equal the originals.
    ObjDB back;
    ASSERT_EQ(readOBJModel(&back, nullptr, p.c_str(), nullptr), 0);
    expectSameMesh(mesh, back);

    // A second write of what was read gives the same bytes.
    const std::string q = path("again.obj");
    ASSERT_EQ(writeObjectOBJ(&back, nullptr, q.c_str()), 0);
    EXPECT_EQ(get(q), get(p));
}

TEST_F(OBJModelWriter, WritesOnlyWhatTheChosenElementsUseRenumbered) {
    ObjDB mesh;
    buildMesh(mesh);
    // Keep only the point set: one position, renumbered to 1.
    const OBJElementFilter onlyPoints = [](const GeometryInterface& m, int i, void*) {
        int kind = 0, material = 0, count = 0, tc = 0, nc = 0;
        const int* p = nullptr;
        const int* t = nullptr;
        const int* n = nullptr;
        m.elementLists(i, kind, material, count, p, tc, t, nc, n, nullptr);
        return kind == GeometryInterface::kPointSet;
    };
    const std::string p = path("points.obj");
    ASSERT_EQ(writeObjectOBJ(&mesh, nullptr, p.c_str(), onlyPoints), 0);
    // The point set uses only vertex 2, which becomes the single v line, so its index is written
    // as 1. Texture coordinates and normals are used by no kept element, and their headings are
    // left out too.
    EXPECT_EQ(get(p), "# 1 vertices\nv 1.500000 1.000000 -0.250000\n# 1 elements\np 1\n");
}

TEST_F(OBJModelWriter, WritesStateLinesWhenTheStateChanges) {
    OBJStateTable table;
    DynArray<int> groups;
    // Names and group lists are interned first because a state holds their indices, not their
    // text. The index of the interned state then goes into the element as its material.
    groups.append(table.internGroupName(DynString("body")));
    OBJState smooth;
    smooth.groupList = table.internGroupList(groups);
    smooth.material = table.internMaterialName(DynString("red"));
    smooth.smoothingGroup = 2;
    // A different smoothing group alone is enough to make a second state; 0 is written as "s off".
    OBJState flat = smooth;
    flat.smoothingGroup = 0;
    const int a = table.internState(smooth);
    const int b = table.internState(flat);

    ObjDB mesh;
    mesh.addVertex({0, 0, 0});
    mesh.addVertex({1, 0, 0});
    mesh.addVertex({0, 1, 0});
    const int tri[] = {0, 1, 2};
    mesh.addElement(GeometryInterface::kPolygon, a, 3, tri, 0, nullptr, 0, nullptr, 0);
    mesh.addElement(GeometryInterface::kPolygon, a, 3, tri, 0, nullptr, 0, nullptr, 0);
    mesh.addElement(GeometryInterface::kPolygon, b, 3, tri, 0, nullptr, 0, nullptr, 0);
    const std::string p = path("states.obj");
    ASSERT_EQ(writeObjectOBJ(&mesh, &table, p.c_str()), 0);
    const std::string text = get(p);
    // The first two faces share a state, so its lines are written once for both. The change to the
    // second state repeats all three lines, even though group and material stay the same.
    EXPECT_NE(text.find("# 3 elements\ng body\nusemtl red\ns 2\nf 1 2 3\nf 1 2 3\n"
                        "g body\nusemtl red\ns off\nf 1 2 3\n"),
              std::string::npos)
        << text;

    // Read back through a table: the three elements keep two distinct states.
    OBJStateTable readTable;
    ObjDB back;
    ASSERT_EQ(readOBJModel(&back, &readTable, p.c_str(), nullptr), 0);
    ASSERT_EQ(back.elementCount(), 3);
    // The new table may number its states differently from a and b, so the elements are compared
    // with each other and not with those values.
    EXPECT_EQ(elementOf(back, 0).material, elementOf(back, 1).material);
    EXPECT_NE(elementOf(back, 1).material, elementOf(back, 2).material);
}

TEST_F(OBJModelWriter, EmptyMeshWritesAFileWithoutGeometry) {
    ObjDB mesh;
    const std::string p = path("empty.obj");
    ASSERT_EQ(writeObjectOBJ(&mesh, nullptr, p.c_str()), 0);
    // An empty mesh is not a failure. The vertex and element headings are written even for a count
    // of 0, unlike those for texture coordinates and normals.
    EXPECT_EQ(get(p), "# 0 vertices\n# 0 elements\n");
}

TEST_F(OBJModelWriter, FailuresReportMinusOneAndKeepTheOldFile) {
    ObjDB mesh;
    buildMesh(mesh);
    EXPECT_EQ(writeObjectOBJ(&mesh, nullptr, path("missing/out.obj").c_str()), -1);
    EXPECT_EQ(writeObjectOBJ(&mesh, nullptr, nullptr), -1);

    const std::string p = path("kept.obj");
    put(p, "old");
    {
        ff_test::ScopedFileSizeLimit limit(64);
        EXPECT_EQ(writeObjectOBJ(&mesh, nullptr, p.c_str()), -1);
    }
    EXPECT_EQ(get(p), "old");
}

}  // namespace obj_model_writer_test
