/*
 * Checks OBJ export and import through real files and a live scene, then the lookup table of the
 * model formats. The scene tests build cubes or write short OBJ texts into a temporary folder,
 * call exportOBJ or importOBJ, and inspect the file, the objects handed back in the list, or the
 * scene's object count. Both calls return 0, or -1 on failure. One test sends a file through the
 * assimp command-line tool and back.
 */
#include <gtest/gtest.h>

#include <string>

#include "exchange/models/model_formats.h"
#include "objects/display_geometry.h"
#include "objects/object_ports.h"
#include "scene/node_transform.h"
#include "tests/exchange/models/model_test_support.h"

namespace obj_format_test {

class OBJFormatTest : public model_test::SceneTest {};

// The cube's first vertex is (0, 0, 0) in its own space and the box is moved 10 along x, so the
// node's transform shows in the file only when baking.
TEST_F(OBJFormatTest, BakeWritesWorldCoordinates) {
    ObjectP* box = addObject("box", model_test::cube(0.0));
    box->localTransform().setTranslate(10.0, 0.0, 0.0);
    DynArray<Object*> list;
    list.append(box);
    const struct {
        bool bake;
        const char* firstVertex;
    } cases[] = {{false, "v 0.000000 0.000000 0.000000\r\n"},
                 {true, "v 10.000000 0.000000 0.000000\r\n"}};
    for (const auto& c : cases) {
        const std::string file = path(c.bake ? "baked.obj" : "local.obj");
        ASSERT_EQ(exportOBJ(file.c_str(), list, 1, c.bake, "\r\n"), 0);
        EXPECT_NE(get(file).find(c.firstVertex), std::string::npos) << c.bake;
    }
}

TEST_F(OBJFormatTest, ExportThatCannotCreateItsFileFails) {
    DynArray<Object*> list;
    list.append(addObject("box", model_test::cube(0.0)));
    const std::string file = path("missing/folder/out.obj");
    EXPECT_EQ(exportOBJ(file.c_str(), list, 1, false, "\r\n"), -1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(OBJFormatTest, ImportCreatesNamedObjectsUnderTheParent) {
    const std::string file = path("plain.obj");
    put(file, "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 4\nf 1 2 3\nf 1 3 4\n");
    DynArray<Object*> first;
    ASSERT_EQ(importOBJ(file.c_str(), scene.root(), first), 0);
    ASSERT_EQ(first.count(), 1);
    auto* object = dynamic_cast<ObjectP*>(first[0]);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->name(), "OBJ default");
    EXPECT_STREQ(object->origName(), "OBJ default");
    EXPECT_STREQ(object->parent()->name(), scene.root()->name());
    EXPECT_EQ(object->fileType(), kModelObj);
    EXPECT_EQ(std::string(object->filename().c_str()), file);
    // No normals in the file: computed at the default angle.
    EXPECT_EQ(object->hardShadingAngle(), hardShadingAngleDefault());
    // The pivot sits in the middle of the box, and the object has not moved.
    const Vector3 origin = object->localTransform().origin();
    // The vertices span 0 to 2 in x and y and 0 to 4 in z, which puts the middle at (1, 1, 2).
    EXPECT_DOUBLE_EQ(origin.x, 1.0);
    EXPECT_DOUBLE_EQ(origin.y, 1.0);
    EXPECT_DOUBLE_EQ(origin.z, 2.0);
    Box3 box;
    object->snapBounds(box, 1);
    // These are still the file's own maxima: the mesh has to be shifted back by the pivot, or x
    // would reach 3 and z 6.
    EXPECT_DOUBLE_EQ(box.xMax, 2.0);
    EXPECT_DOUBLE_EQ(box.zMax, 4.0);
    PackedObjDB* mesh = object->geometryAt(1, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->elementCount(), 2);

    // Parents and lookups go by name, so a second import of the same file must get another name,
    // while origName keeps the file's.
    DynArray<Object*> second;
    ASSERT_EQ(importOBJ(file.c_str(), scene.root(), second), 0);
    ASSERT_EQ(second.count(), 1);
    EXPECT_STRNE(second[0]->name(), "OBJ default");
    EXPECT_STREQ(dynamic_cast<ObjectP*>(second[0])->origName(), "OBJ default");
}

// An imported object is drawn from the mesh it brought: the primitive ports and the display
// copies it never builds hold no mesh store (each some 400 bytes, over tens of thousands of
// imported pieces).
TEST_F(OBJFormatTest, ImportedObjectsKeepNoStoreForMeshesTheyNeverBuild) {
    const std::string file = path("one.obj");
    put(file, "v 0 0 0\nv 1 0 0\nv 1 1 0\ng a\nf 1 2 3\ng b\nf 3 2 1\n");
    DynArray<Object*> list;
    ASSERT_EQ(importOBJ(file.c_str(), scene.root(), list), 0);
    ASSERT_EQ(list.count(), 2);
    for (Object* imported : list) {
        auto* object = dynamic_cast<ObjectP*>(imported);
        ASSERT_NE(object, nullptr);
        Object::DisplayGeometrySettings plain;
        for (int quality : {kQualityPreview, kQualityRender}) {
            DisplayGeometry* shown = object->displayGeometry(quality, &plain);
            ASSERT_NE(shown, nullptr);
            // The mesh drawn has the group's one triangle although the display copy has no store
            // of its own, so activeMesh must refer to a mesh held elsewhere.
            EXPECT_EQ(shown->activeMesh->elementCount(), 1);
            EXPECT_FALSE(shown->mesh.exists()) << quality;
            EXPECT_FALSE(object->primitivePort(quality).holdsMesh()) << quality;
        }
    }
}

// With three vertices, "f 7 8 9" names none that exist. parseOBJModel gives an empty piece for
// such a group, but no object may come of it.
TEST_F(OBJFormatTest, FileNormalsLeaveTheAngleUnsetAndEmptyGroupsMakeNothing) {
    const std::string file = path("normals.obj");
    put(file,
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nvn 0 0 1\ng kept\nf 1//1 2//1 3//1\n"
        "g lost\nf 7 8 9\n");
    DynArray<Object*> list;
    ASSERT_EQ(importOBJ(file.c_str(), scene.root(), list), 0);
    ASSERT_EQ(list.count(), 1);
    EXPECT_STREQ(list[0]->name(), "kept");
    // Here -1 means no angle is set, because the file brought normals; a file without them gets
    // hardShadingAngleDefault().
    EXPECT_EQ(list[0]->hardShadingAngle(), -1.0);
    EXPECT_EQ(scene.findObject("lost"), nullptr);
}

TEST_F(OBJFormatTest, UnreadableFileLeavesTheSceneAlone) {
    const int before = scene.objectCount();
    DynArray<Object*> list;
    EXPECT_EQ(importOBJ(path("none.obj").c_str(), scene.root(), list), -1);
    // On Linux a folder can be opened for reading and fails only when read, so this is a different
    // failure from the missing file.
    EXPECT_EQ(importOBJ(dir_.c_str(), scene.root(), list), -1);  // a folder
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(scene.objectCount(), before);
}

TEST_F(OBJFormatTest, AssimpCountsTheFacesWeWrite) {
    // haveAssimp has already recorded a failure when the tool is missing, so this return ends the
    // test as failed, not skipped.
    if (!model_test::haveAssimp()) return;
    DynArray<Object*> list;
    // Parts 0 and 1 split this cube into two groups and the second cube stays whole, which makes 3
    // meshes; two cubes of 6 quads make 12 faces.
    list.append(addObject("box one", model_test::cube(0.0, {0, 0, 1, 1, 1, 1})));
    list.append(addObject("box two", model_test::cube(3.0)));
    const std::string file = path("two.obj");
    ASSERT_EQ(exportOBJ(file.c_str(), list, 1, true, "\r\n"), 0);
    int status = 0;
    // The -r flag asks for a raw import, since assimp's postprocessing can split quads into
    // triangles and change the face count.
    const std::string info = model_test::runCommand("assimp info '" + file + "' -r", &status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_EQ(model_test::assimpFigure(info, "Faces:"), 12) << info;
    EXPECT_EQ(model_test::assimpFigure(info, "Meshes:"), 3) << info;
    // And what assimp writes reads here with the same faces.
    const std::string back = path("back.obj");
    model_test::runCommand("assimp export '" + file + "' '" + back + "'", &status);
    ASSERT_EQ(status, 0);
    DynArray<Object*> read;
    ASSERT_EQ(importOBJ(back.c_str(), scene.root(), read), 0);
    int faces = 0;
    for (int i = 0; i < read.count(); ++i)
        faces += read[i]->geometryAt(1, nullptr)->elementCount();
    EXPECT_EQ(faces, 12);
}

// Case does not matter, but the extension must match as a whole: ".objx" and ".ob" find nothing,
// which the cases mark with -1.
TEST(ModelFormats, ExtensionsAndTable) {
    const struct {
        const char* ext;
        int code;
    } cases[] = {{".obj", kModelObj},  {".OBJ", kModelObj}, {".3DS", kModel3ds},
                 {".fac", kModelFact}, {".c4d", kModelC4D}, {".dxf", kModelDxf},
                 {".lwo", kModelLwo},  {".vlo", kModelVlo}, {".fbx", kModelFbx},
                 {".objx", -1},        {".ob", -1},         {"", -1},
                 {".stl", -1}};
    for (const auto& c : cases) {
        const ModelFormat* format = modelFormatByExtension(c.ext);
        EXPECT_EQ(format != nullptr ? format->code : -1, c.code) << c.ext;
    }
    int count = 0;
    const ModelFormat* formats = modelFormats(count);
    ASSERT_EQ(count, 9);
    // The table is indexed by code here, so this entry must sit at position kModelFbx. FBX is
    // found by its extension but can be neither read nor written, so callers must check both
    // pointers before use.
    EXPECT_STREQ(formats[kModelFbx].tag, "Unknown");
    EXPECT_EQ(formats[kModelFbx].reader, nullptr);
    EXPECT_EQ(formats[kModelFbx].writer, nullptr);
    EXPECT_STREQ(modelFormatByCode(kModelAll)->pattern,
                 "*.vlo;*.obj;*.3ds;*.lwo;*.fac;*.c4d;*.dxf");
    // The table has nine entries, yet code 8 finds none, so its size is no guide to which codes
    // are valid.
    EXPECT_EQ(modelFormatByCode(8), nullptr);
}

}  // namespace obj_format_test
