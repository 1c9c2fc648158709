/*
 * Exercises saving an ObjectP as keyword text and OBJ files and reading both back, plus the
 * geometry calls that lie close to that path. Most tests set up an object in the fixture's scene,
 * feed it text through readInto, and judge the outcome by the text of the next save from ownLines,
 * so reader and writer are tested against each other. Where vertex and element counts matter,
 * fillCustomMesh supplies a mesh of known size. The OBJ tests also watch the custom port's
 * timestamp, which has to grow when the mesh changes and stay put when a read fails.
 */
#include "objects/object_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/command_io.h"
#include "geometry/obj_db.h"
#include "geometry/obj_model_reader.h"
#include "objects/object_classes.h"
#include "scene/scene_x.h"
#include "tests/scene/keyword_lines.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace object_p_file_test {

// The object's own lines: everything from "filename" on (the node lines come first).
std::string ownLines(ObjectP& object) {
    // Without a "filename " line the whole text is returned, because substr would throw on npos; a
    // comparison then fails with the full text in view.
    const std::string text = keyword_lines::plainLines(keyword_lines::writeLines(object));
    const size_t at = text.find("filename ");
    return at == std::string::npos ? text : text.substr(at);
}

// The text is returned as writeLines gives it. Tests that read it back pass it through plainLines
// first.
std::string allLines(ObjectP& object) {
    return keyword_lines::writeLines(object);
}

// Reads the object's keyword text as a scene block would, closed by its "end" line.
int readInto(ObjectP& object, const std::string& lines) {
    // The closing line is added here, so callers pass only what stands inside the block. A block
    // left open in the given text therefore runs into "end ObjectP". The result is 0 on success.
    return keyword_lines::readLines(object, lines + "end ObjectP\n");
}

// A quad and a triangle sharing an edge, with texture coordinates and normals.
void fillCustomMesh(PackedObjDB& mesh) {
    // The index lists below rely on vertices being numbered 0 to 4 in the order they are added.
    // The quad walks the shared edge from 2 to 3 and the triangle from 3 to 2, so both polygons
    // wind the same way, counter-clockwise about their +z normals.
    mesh.addPackedVertex(0, 0, 0, 0.0f, 0.0f, 0, 0, 1);
    mesh.addPackedVertex(1, 0, 0, 1.0f, 0.0f, 0, 0, 1);
    mesh.addPackedVertex(1, 1, 0, 1.0f, 1.0f, 0, 0, 1);
    mesh.addPackedVertex(0, 1, 0, 0.0f, 1.0f, 0, 0, 1);
    mesh.addPackedVertex(0.5f, 2, 0, 0.5f, 1.5f, 0, 0, 1);
    const int quad[] = {0, 1, 2, 3};
    const int tri[] = {3, 2, 4};
    mesh.appendPolygon(4, quad, 0, 0, 0);
    mesh.appendPolygon(3, tri, 1, 1, 0);
    mesh.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
}

// gtest builds a new fixture for each test, so names such as "o" can be used again without meeting
// objects of an earlier test.
class ObjectPFile : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        // gtest calls only the override, so the base class's folder setup has to be called by
        // hand.
        ff_test::TempFolderTest::SetUp();
        started_program::start();
    }

    // Built together with the fixture, which means before SetUp starts the program.
    SceneX scene;
};

// The whole text is compared, so a new keyword, a changed default or another order of lines fails
// here. A custom object writes its GeometryCmd block even when the mesh is empty.
TEST_F(ObjectPFile, NewObjectWritesTheDefaultLines) {
    auto* object = new ObjectP(&scene, "Thing");
    EXPECT_EQ(ownLines(*object),
              "filename \"\"\n"
              "fileType \"VLO\"\n"  // what reading makes of the type without a name
              "origName \"Thing\"\n"
              "selected 0\n"
              "primitiveType CUSTOM\n"
              "primVal1 200.000000\n"
              "primVal2 0.000000\n"
              "primVal3 0.000000\n"
              "faceOn1 1\nfaceOn2 1\nfaceOn3 1\nfaceOn4 1\nfaceOn5 1\nfaceOn6 1\n"
              "smoothnessPreview 20.000000\n"
              "smoothnessRender 50.000000\n"
              "begin MaterialStack 0\n"
              "begin MaterialStackItem\nmaterial \"defaultMtl\"\napplySpread 0\n"
              "applyWidth 100\napplyHeight 100\napplyCenter 0 0 0\nmappingStyle \"UVP\"\n"
              "blendingAmount 1\nblendingStyle \"Normal\"\ntilingStyle \"Repeat\"\n"
              "tilingX 1\ntilingY 1\nend MaterialStackItem\n"
              "end MaterialStack\n"
              "begin GeometryCmd\n"
              "# 0 packed vertices\n"
              "# 0 elements\n"
              "end GeometryCmd\n");
}

TEST_F(ObjectPFile, SphereWritesItsTypeAndValuesWithoutAMeshBlock) {
    ObjectP* sphere = ObjectP::createSphere(&scene, "Ball", 12.5);
    const std::string lines = ownLines(*sphere);
    // One search for four joined lines checks their order as well as their values: the single
    // radius 12.5 fills all three sizes.
    EXPECT_NE(lines.find("primitiveType SPHERE\nprimVal1 12.500000\nprimVal2 12.500000\n"
                         "primVal3 12.500000\n"),
              std::string::npos)
        << lines;
    // A primitive can be built again from its type and sizes, so no mesh goes into the text.
    EXPECT_EQ(lines.find("GeometryCmd"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("nullType"), std::string::npos) << lines;
}

TEST_F(ObjectPFile, WriteReadWriteGivesTheSameBytes) {
    ObjectP* sphere = ObjectP::createSphere(&scene, "Ball", 3.0);
    sphere->setFaceOn(2, false);
    sphere->setSmoothnessRender(33.0);
    sphere->setFileType(42);  // a type without a name is saved as the one it reads back as
    auto* custom = new ObjectP(&scene, "Custom");
    fillCustomMesh(custom->customGeometryPort().mesh());
    custom->setOrigName("from file");
    custom->setFileType(3);

    // The two sources cover both shapes of a save: a primitive with sizes only, and a custom
    // object with a mesh block.
    for (ObjectP* source : {sphere, custom}) {
        const std::string first = allLines(*source);
        auto* copy = new ObjectP(&scene, "Copy");
        ASSERT_EQ(readInto(*copy, keyword_lines::plainLines(first)), 0) << first;
        EXPECT_EQ(copy->primitiveType(), source->primitiveType());
        // A new object takes its own name as origName, so the copy starts with "Copy". Equal lines
        // therefore also show that origName was read from the text and not left at its start
        // value.
        EXPECT_EQ(ownLines(*copy), ownLines(*source));
        EXPECT_EQ(copy->customGeometryPort().mesh().vertexCount(),
                  source->customGeometryPort().mesh().vertexCount());
        EXPECT_EQ(copy->customGeometryPort().mesh().elementCount(),
                  source->customGeometryPort().mesh().elementCount());
    }
}

TEST_F(ObjectPFile, KeywordEdgeCases) {
    struct Case {
        const char* lines;
        const char* expected;  // a line the next save holds
    };
    // Each case is read into a new object, so what its text leaves out keeps the default. In the
    // case with primVal2 3 and primVal3 3, primVal1 stays at 200 and the sphere rule then spreads
    // 200 to the other two. For the cylinder the third size follows the first, so 3 becomes 6. The
    // two cases with 12 end at 50 and 20, the values a new object has. The last case only shows
    // that the map lines are accepted, since "selected 0" is a default line.
    const Case cases[] = {
        {"fileType \"Unknown\"\n", "fileType \"VLO\"\n"},
        {"fileType \"NoSuchType\"\n", "fileType \"VLO\"\n"},
        {"flatRender 0.25\n", "smoothnessRender 21.666666\n"},
        {"flatRender 12\n", "smoothnessRender 50.000000\n"},
        {"flatPreview 0.5\n", "smoothnessPreview 17.222222\n"},
        {"flatPreview 3\n", "smoothnessPreview 10.000000\n"},
        {"flatPreview 5\n", "smoothnessPreview 5.555556\n"},
        {"flatPreview 12\n", "smoothnessPreview 20.000000\n"},
        {"primitiveType CUBE\nprimVal2 7\n", "primitiveType CUBE\n"},
        {"primitiveType SPHERE\nprimVal1 4\nprimVal2 9\n", "primVal2 4.000000\n"},
        // Sizes read before the type follow its rule as they would after it.
        {"primVal2 3\nprimVal3 3\nprimitiveType SPHERE\n",
         "primVal1 200.000000\nprimVal2 200.000000\nprimVal3 200.000000\n"},
        {"primVal1 6\nprimVal3 3\nprimitiveType CYLINDER\n", "primVal3 6.000000\n"},
        {"primitiveType TORUS\n", "primitiveType TORUS\n"},
        {"primitiveType GROUP_NULL\nnullType TEXTBLOCK\n", "nullType TEXTBLOCK\n"},
        {"faceOn3 off\n", "faceOn3 0\n"},
        {"origName \"a b\"\n", "origName \"a b\"\n"},
        {"mapType Spherical\nmapScale 1 2 3\nmapAutoFit 1\nmapMirrorX on\n", "selected 0\n"},
    };
    for (const Case& c : cases) {
        auto* object = new ObjectP(&scene, "o");
        // Odd values and unknown type names must still be accepted with result 0; they change what
        // is stored and do not stop the read.
        EXPECT_EQ(readInto(*object, c.lines), 0) << c.lines;
        const std::string lines = ownLines(*object);
        EXPECT_NE(lines.find(c.expected), std::string::npos) << c.lines << lines;
    }
}

TEST_F(ObjectPFile, ReadingCustomIntoASphereLeavesASphere) {
    ObjectP* sphere = ObjectP::createSphere(&scene, "Ball", 3.0);
    // The line is accepted with result 0 but has no effect: a reader that applied it would turn
    // the sphere into a custom object.
    ASSERT_EQ(readInto(*sphere, "primitiveType CUSTOM\n"), 0);
    EXPECT_EQ(sphere->primitiveType(), kPrimitiveSphere);
}

TEST_F(ObjectPFile, NullTypeLineOnlyForGroupNulls) {
    ObjectP* group = ObjectP::createNullObject(&scene, "G", 1);
    ObjectP* plain = ObjectP::createNullObject(&scene, "N", 0);
    // This object is given null type 1 by hand, so the missing line below must come from its
    // primitive type and not from a null type of zero.
    plain->setNullType(1);
    EXPECT_NE(ownLines(*group).find("primitiveType GROUP_NULL\nnullType TEXTBLOCK\n"),
              std::string::npos);
    EXPECT_EQ(ownLines(*plain).find("nullType"), std::string::npos);
}

TEST_F(ObjectPFile, SelectedLineSelectsAndIsWrittenBack) {
    auto* object = new ObjectP(&scene, "o");
    // Reading 0 first shows that the value decides, not the mere presence of the line. The second
    // read goes into the same object, which then changes its state in the scene.
    ASSERT_EQ(readInto(*object, "selected 0\n"), 0);
    EXPECT_FALSE(scene.isSelected(object));
    ASSERT_EQ(readInto(*object, "selected 1\n"), 0);
    EXPECT_TRUE(scene.isSelected(object));
    EXPECT_NE(ownLines(*object).find("selected 1\n"), std::string::npos);
}

TEST_F(ObjectPFile, PlaneMeshTypeIsNotSaved) {
    ObjectP* plane = ObjectP::createPlane(&scene, "P", 100, 50, 1);
    EXPECT_EQ(plane->meshType(), 1);
    auto* copy = new ObjectP(&scene, "Q");
    ASSERT_EQ(readInto(*copy, keyword_lines::plainLines(allLines(*plane))), 0);
    EXPECT_EQ(copy->primitiveType(), kPrimitivePlane);
    EXPECT_DOUBLE_EQ(copy->primVal1(), 100.0);
    EXPECT_DOUBLE_EQ(copy->primVal2(), 50.0);
    // createPlane was given only two sizes; after the round trip the third holds the first one,
    // 100.
    EXPECT_DOUBLE_EQ(copy->primVal3(), 100.0);
    // No line carries the mesh type, so the copy keeps the 0 it was made with although the source
    // has 1.
    EXPECT_EQ(copy->meshType(), 0);
}

TEST_F(ObjectPFile, DamagedBlocksFailWithoutChangingTheObject) {
    auto* object = new ObjectP(&scene, "o");
    const std::string before = ownLines(*object);
    // The cases are an unknown class, a count far too large, a negative count, a block still open
    // when "end ObjectP" arrives, and an end line that matches no open block.
    const char* const damaged[] = {
        "begin NoSuchClass\nend NoSuchClass\n",
        "begin MaterialStack 99999999\nend MaterialStack\n",
        "begin MaterialStack -1\nend MaterialStack\n",
        "begin MaterialStack\n",
        "end Profile\n",
    };
    for (const char* text : damaged) {
        EXPECT_NE(readInto(*object, text), 0) << text;
        // All cases share one object, so a partial change left by one of them would show here or
        // in a later comparison.
        EXPECT_EQ(ownLines(*object), before) << text;
    }
    // A part number outside 0 to 5 names no stack: the line is passed over.
    EXPECT_EQ(readInto(*object, "material 1000000 red\nbackMaterial -4 red\n"), 0);
    EXPECT_EQ(ownLines(*object), before);
}

TEST_F(ObjectPFile, OverlongFileNameIsKeptMarkedAsCut) {
    auto* object = new ObjectP(&scene, "o");
    // The path has 411 characters: the slash, 400 letters and the 10 of "/model.obj". Reading it
    // still gives 0, and only the mark tells that the name was cut.
    const std::string longPath = "/" + std::string(400, 'a') + "/model.obj";
    ASSERT_EQ(readInto(*object, "filename \"" + longPath + "\"\n"), 0);
    EXPECT_TRUE(object->filename().isTruncated());
    ASSERT_EQ(readInto(*object, "filename \"/short/model.obj\"\n"), 0);
    // The mark belongs to the current name, so a short name read later has to clear it.
    EXPECT_FALSE(object->filename().isTruncated());
    EXPECT_STREQ(object->filename().c_str(), "/short/model.obj");
}

TEST_F(ObjectPFile, SphericalTexCoordsOfKnownPoints) {
    auto* object = new ObjectP(&scene, "o");
    PackedObjDB& mesh = object->customGeometryPort().mesh();
    // The points lie at distances 1, 2, 3 and 5, which must not matter. With y at 0, v is 0.5, and
    // straight up it is 1. The point (0, 0, -3) lies where u wraps round, and 0 is expected. For
    // (0, 5, 0) the angle about the y axis is undefined, so the test fixes u at 0.25.
    const float points[][3] = {{2, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -3}, {0, 5, 0}};
    const float expected[][2] = {
        {0.75f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.5f}, {0.0f, 0.5f}, {0.25f, 1.0f}};
    // The starting coordinates 9, 9 match no expected value, so a vertex that was passed over
    // would show.
    for (const auto& p : points)
        mesh.addPackedVertex(p[0], p[1], p[2], 9, 9, 0, 0, 0);
    const uint64_t stamp = object->customGeometryPort().timestamp();
    object->addSphericalTexCoords();
    EXPECT_GT(object->customGeometryPort().timestamp(), stamp);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(mesh.vertices()[i].u, expected[i][0], 1e-6) << i;
        EXPECT_NEAR(mesh.vertices()[i].v, expected[i][1], 1e-6) << i;
    }
    // Once per mesh: a second call leaves coordinates set since alone.
    mesh.setTexCoord(0, 0.125f, 0.125f);
    object->addSphericalTexCoords();
    // 0.125 has an exact float form, so plain equality is enough.
    EXPECT_EQ(mesh.vertices()[0].u, 0.125f);
}

TEST_F(ObjectPFile, ReadOBJAppendsEachFileAfterWhatTheMeshHolds) {
    const std::string p = path("model.obj");
    // The face and the line give two elements per read, so the two reads below must leave four.
    put(p, "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\nf 1 2 3\nl 3 4\n");
    auto* object = new ObjectP(&scene, "o");
    PackedObjDB& mesh = object->customGeometryPort().mesh();
    const uint64_t stamp = object->customGeometryPort().timestamp();
    const int32_t counter = object->changeCounter();

    ASSERT_EQ(object->readOBJ(p.c_str()), 0);
    ASSERT_EQ(object->readOBJ(p.c_str()), 0);
    EXPECT_STREQ(object->filename().c_str(), p.c_str());
    // Reading a file moves the port's timestamp but not the object's change counter.
    EXPECT_EQ(object->changeCounter(), counter);
    EXPECT_GT(object->customGeometryPort().timestamp(), stamp);
    ASSERT_EQ(mesh.elementCount(), 4);
    // Half the total is what one read adds, so the test need not assume how many vertices the
    // reader makes of the file.
    const int n = mesh.vertexCount() / 2;
    for (int e = 0; e < 2; ++e) {
        int kind0 = 0, kind1 = 0, m0 = 0, m1 = 0;
        DynArray<int> first, second;
        mesh.elementVertexIndices(e, kind0, m0, first);
        mesh.elementVertexIndices(e + 2, kind1, m1, second);
        EXPECT_EQ(kind0, kind1);
        // The file names no material, which is stored as -1.
        EXPECT_EQ(m0, -1);
        ASSERT_EQ(first.count(), second.count());
        for (int k = 0; k < first.count(); ++k) {
            // Indices of the second read must be shifted by n. Unshifted ones would point at the
            // first copy, whose positions are the same, so the position checks alone would not
            // notice.
            EXPECT_EQ(second[k], first[k] + n);
            const Vector3 a = mesh.vertex(first[k]);
            const Vector3 b = mesh.vertex(second[k]);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.z, b.z);
        }
    }

    // A file that cannot be opened changes nothing.
    const uint64_t after = object->customGeometryPort().timestamp();
    EXPECT_EQ(object->readOBJ(path("missing.obj").c_str()), -1);
    EXPECT_EQ(mesh.elementCount(), 4);
    EXPECT_STREQ(object->filename().c_str(), p.c_str());
    EXPECT_EQ(object->customGeometryPort().timestamp(), after);
}

TEST_F(ObjectPFile, WriteOBJOfCustomGeometryReadsBackTheSameMesh) {
    auto* object = new ObjectP(&scene, "o");
    fillCustomMesh(object->customGeometryPort().mesh());
    // Evaluates the dynamic mesh before writing; the sphere test below shows that writeOBJ does
    // not do this by itself.
    PackedObjDB* dyn = object->dynGeometry(0, nullptr);
    ASSERT_NE(dyn, nullptr);
    ASSERT_EQ(dyn->elementCount(), 2);
    const std::string p = path("out.obj");
    ASSERT_EQ(object->writeOBJ(p.c_str()), 0);
    ObjDB back;
    ASSERT_EQ(readOBJModel(&back, nullptr, p.c_str(), nullptr), 0);
    EXPECT_EQ(back.elementCount(), 2);
    EXPECT_EQ(back.vertexCount(), 5);
    // The folder does not exist, so the file cannot be created and the result is -1.
    EXPECT_EQ(object->writeOBJ(path("missing/out.obj").c_str()), -1);
}

TEST_F(ObjectPFile, WriteOBJOfAnUnevaluatedSphereHasNoGeometry) {
    ObjectP* sphere = ObjectP::createSphere(&scene, "Ball", 3.0);
    const std::string p = path("ball.obj");
    ASSERT_EQ(sphere->writeOBJ(p.c_str()), 0);
    // Before evaluation the write still succeeds and leaves a file with zero counts.
    EXPECT_EQ(get(p), "# 0 vertices\n# 0 elements\n");
    ASSERT_NE(sphere->dynGeometry(0, nullptr), nullptr);
    ASSERT_EQ(sphere->writeOBJ(p.c_str()), 0);
    EXPECT_NE(get(p), "# 0 vertices\n# 0 elements\n");
}

TEST_F(ObjectPFile, ImportPathAndCopyGeometry) {
    auto* imported = new ObjectP(&scene, "imported");
    PackedObjDB* dyn = imported->dynGeometryMesh(0);
    ASSERT_NE(dyn, nullptr);
    // The mesh is put into the dynamic copy, as an import would do, and syncCustomDynamic then
    // carries it back to the custom port.
    fillCustomMesh(*dyn);
    EXPECT_EQ(imported->syncCustomDynamic(), 0);
    EXPECT_EQ(imported->customGeometryPort().mesh().vertexCount(), 5);

    imported->setHardShadingAngle(30.0, false);
    auto* kept = new ObjectP(&scene, "kept");
    kept->setHardShadingAngle(25.0, false);
    kept->copyGeometryFrom(*imported);
    EXPECT_EQ(kept->customGeometryPort().mesh().vertexCount(), 5);
    EXPECT_TRUE(kept->hasChangeBits(0x2));
    // The source's 30 is not taken over, so the target keeps 25. Below, the source's negative
    // angle does replace it.
    EXPECT_DOUBLE_EQ(kept->hardShadingAngle(), 25.0);

    imported->setHardShadingAngle(-1.0, false);
    kept->copyGeometryFrom(*imported);
    EXPECT_DOUBLE_EQ(kept->hardShadingAngle(), -1.0);
}

TEST_F(ObjectPFile, SaveKeepsLoadedTexCoordsAndLeavesTheMeshAlone) {
    auto* source = new ObjectP(&scene, "src");
    fillCustomMesh(source->customGeometryPort().mesh());
    source->setFileType(0);
    const std::string saved = keyword_lines::plainLines(allLines(*source));

    auto* object = new ObjectP(&scene, "o");
    ASSERT_EQ(readInto(*object, saved), 0);
    // Two values for each of the 5 vertices.
    ASSERT_EQ(object->unmappedTexCoords().count(), 10);
    // A mapping changes the coordinates in memory; the file keeps them as loaded.
    PackedObjDB& mesh = object->customGeometryPort().mesh();
    mesh.setTexCoord(4, 0.875f, 0.125f);
    // Vertex 4 is now at 0.875, 0.125 in memory, yet the save must give the loaded 0.5, 1.5.
    EXPECT_EQ(ownLines(*object), ownLines(*source));
    // Saving must not write the kept coordinates back into the mesh, or the mapping would be lost.
    EXPECT_EQ(mesh.vertices()[4].u, 0.875f);
    EXPECT_EQ(mesh.vertices()[4].v, 0.125f);
}

}  // namespace object_p_file_test
