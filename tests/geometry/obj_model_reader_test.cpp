/*
 * Checks how readOBJModel turns OBJ text into entries of an ObjDB. The tests write a small model
 * into a temporary folder through the fixture, read it, and compare the counts and index lists in
 * the mesh. They cover the shift from the file's one-based or relative indices to the mesh's
 * zero-based ones, the skipping of bad lines, and unreadable paths. The last test adds the
 * optional state table, whose state indices end up in the elements' material field, and the
 * optional matrix.
 */
#include "geometry/obj_model_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/matrix4.h"
#include "geometry/obj_db.h"
#include "geometry/obj_state_table.h"
#include "tests/geometry/element_view.h"
#include "tests/support/test_files.h"

namespace obj_model_reader_test {

using Element = geometry_test::ElementLists;
inline Element elementOf(const ObjDB& mesh, int i) {
    return geometry_test::elementListsOf(mesh, i);
}

class OBJModelReader : public ff_test::TempFolderTest {
  protected:
    // The name is the same for each call, so a test that loops over cases must read one model
    // before it writes the next.
    std::string file(const std::string& text) {
        const std::string p = path("model.obj");
        put(p, text);
        return p;
    }
};

TEST_F(OBJModelReader, ReadsEveryKindOfLineAfterWhatTheMeshHolds) {
    ObjDB mesh;
    // One entry of each kind shifts the file's indices: file vertex 1 is zero-based 0, plus the 1
    // already held, so it is stored as 1.
    mesh.addVertex({9, 9, 9});
    mesh.addTexCoord({9, 9, 0});
    mesh.addNormal({0, 0, 1});
    // The third vertex line ends in CR LF and must parse like the rest. Relative indices count
    // back from the latest position: with 4 in the file, -4, -2 and -1 mean 1, 3 and 4, which are
    // also the stored values after the shift by one.
    const std::string p = file(
        "# a comment\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\r\nv 0 1 0\n"
        "vt 0 0\nvt 1 0\nvt 1 1\n"
        "vn 0 0 1\n"
        "o ignored\n"
        "f 1/1/1 2/2/1 3/3/1\n"
        "f -4 -2 -1   # relative indices\n"
        "l 1 2\n"
        "p 4\n"
        "f 1//1 3//1 4//1\n");
    ASSERT_EQ(readOBJModel(&mesh, nullptr, p.c_str(), nullptr), 0);
    EXPECT_EQ(mesh.vertexCount(), 5);
    EXPECT_EQ(mesh.texCoordCount(), 4);
    EXPECT_EQ(mesh.normalCount(), 2);
    ASSERT_EQ(mesh.elementCount(), 5);

    const Element f0 = elementOf(mesh, 0);
    EXPECT_EQ(f0.kind, GeometryInterface::kPolygon);
    // Without a state table there is no state to refer to, so the material stays -1.
    EXPECT_EQ(f0.material, -1);
    EXPECT_EQ(f0.positions, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f0.texCoords, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f0.normals, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(elementOf(mesh, 1).positions, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(elementOf(mesh, 2).kind, GeometryInterface::kPolyline);
    EXPECT_EQ(elementOf(mesh, 3).kind, GeometryInterface::kPointSet);
    const Element f4 = elementOf(mesh, 4);
    EXPECT_TRUE(f4.texCoords.empty());
    EXPECT_EQ(f4.normals, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(mesh.vertex(3).y, 1.0);
}

TEST_F(OBJModelReader, LinesNamingMissingEntriesAreSkippedWhole) {
    struct Case {
        const char* line;
    };
    // The model around these lines has 3 positions, 1 texture coordinate and 1 normal. 2147483648
    // is one more than a 32-bit int can hold and must be refused, not wrapped to a negative,
    // relative index.
    const Case cases[] = {
        {"f 1 2 4"},        // past the positions given so far
        {"f 0 1 2"},        // OBJ counts from 1
        {"f -4 1 2"},       // back past the first position
        {"f 1/4 2/1 3/1"},  // texture coordinate missing
        {"f 1//2 2//1 3//1"}, {"f 1 2 x"}, {"f 1 2 2147483648"}, {"f"}, {"v 1 2"}, {"v 1 nope 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ObjDB mesh;
        const std::string p = file(std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n") +
                                   c.line + "\nf 1 2 3\n");
        ASSERT_EQ(readOBJModel(&mesh, nullptr, p.c_str(), nullptr), 0);
        // A bad vertex line must add nothing, because even a partly filled entry would shift the
        // index of the vertices after it. The read as a whole still returns 0.
        EXPECT_EQ(mesh.vertexCount(), 3);
        ASSERT_EQ(mesh.elementCount(), 1);  // only the good face after it
        EXPECT_EQ(elementOf(mesh, 0).positions, (std::vector<int>{0, 1, 2}));
    }
}

TEST_F(OBJModelReader, MissingFileReadsNothing) {
    ObjDB mesh;
    EXPECT_EQ(readOBJModel(&mesh, nullptr, path("none.obj").c_str(), nullptr), -1);
    EXPECT_EQ(readOBJModel(&mesh, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(mesh.vertexCount(), 0);
}

TEST_F(OBJModelReader, StateTableAndMatrix) {
    ObjDB mesh;
    OBJStateTable table;
    const Matrix4 m = Matrix4::translationMatrix(10, 20, 30);
    const std::string p = file(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
        "f 1 2 3\n"
        "g body\nusemtl red\ns 1\nf 1 2 3\n"
        "usemtl blue\ns off\nf 1 2 3\n"
        "usemtl red\ns 1\nf 3 2 1\n");
    ASSERT_EQ(readOBJModel(&mesh, &table, p.c_str(), &m), 0);
    // The translation moves the file's second position from (1, 0, 0) to (11, 20, 30).
    EXPECT_EQ(mesh.vertex(1).x, 11.0);
    EXPECT_EQ(mesh.vertex(1).z, 30.0);
    ASSERT_EQ(mesh.elementCount(), 4);
    const int m0 = elementOf(mesh, 0).material;
    const int m1 = elementOf(mesh, 1).material;
    const int m2 = elementOf(mesh, 2).material;
    EXPECT_NE(m0, m1);
    EXPECT_NE(m1, m2);
    // Group, material and smoothing match the second face again, so the table returns the earlier
    // state index although another state came between.
    EXPECT_EQ(elementOf(mesh, 3).material, m1);
    OBJState state;
    // Two lookups are needed: the element's material is a state index, and the state's own
    // material is an index into the names.
    ASSERT_TRUE(table.stateAt(m1, state));
    DynString name;
    ASSERT_TRUE(table.materialNameAt(state.material, name));
    EXPECT_EQ(std::string(name.c_str()), "red");
    EXPECT_EQ(state.smoothingGroup, 1);
}

}  // namespace obj_model_reader_test
