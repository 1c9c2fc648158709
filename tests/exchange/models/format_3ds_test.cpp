/*
 * Exports scene objects to 3DS files, imports them again and compares the outcome, with assimp as
 * an outside reader and writer. The fixture installs an alert handler that copies each message
 * into lastAlert, where a test can look at it after a refused export. The two round trips import
 * into a second SceneX, so the names and materials found there come from the file and not from the
 * exported objects.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/alert_message.h"
#include "exchange/models/model_formats.h"
#include "materials/material_x.h"
#include "tests/exchange/models/model_test_support.h"

namespace format_3ds_test {

// The handler is a plain function without a context argument, so the text reaches the tests
// through this variable. It holds a copy, so the caller's buffer need not outlive the call.
std::string lastAlert;
void keepAlert(const char* text, vlWindow* /*owner*/) {
    lastAlert = text;
}

class Format3DSTest : public model_test::SceneTest {
  protected:
    // The base scene comes first and the clearing last, so an alert raised during set-up or left
    // by an earlier test cannot satisfy a later check.
    void SetUp() override {
        model_test::SceneTest::SetUp();
        setAlertMessageHandler(keepAlert);
        lastAlert.clear();
    }
    // The handler goes before the scene does, so alerts during the base tear-down no longer reach
    // keepAlert.
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        model_test::SceneTest::TearDown();
    }
};

TEST_F(Format3DSTest, RoundTripKeepsMaterialsPositionsAndNames) {
    auto* red = new MaterialX(&scene, "Red");
    const float rgba[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    red->setColor(rgba);
    // The six numbers put two cube faces in part 0 and four in part 1. Part 0 alone gets a
    // material below.
    ObjectP* box = addObject("Background", model_test::cube(0.0, {0, 0, 1, 1, 1, 1}));
    box->setMaterialByName(0, "Red", true);
    box->localTransform().setTranslate(0.0, 5.0, 0.0);
    DynArray<Object*> list;
    list.append(box);
    const std::string file = path("box.3ds");
    ASSERT_EQ(export3DS(file.c_str(), &list, 40.0f, true, 1), 0);

    SceneX other;
    DynArray<Object*> read;
    const double angle = 30.0;
    // The angle is passed by pointer and becomes the hard shading angle of the object read; other
    // tests here pass nullptr instead.
    ASSERT_EQ(import3DS(file.c_str(), other.root(), read, &angle), 0);
    // One material in the file: every face is its.
    ASSERT_EQ(read.count(), 1);
    auto* object = dynamic_cast<ObjectP*>(read[0]);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->name(), "Backgrou");
    EXPECT_EQ(object->fileType(), kModel3ds);
    EXPECT_EQ(object->hardShadingAngle(), 30.0);
    // The format stores triangles, so the six square faces come back as 6 * 2 = 12 elements.
    EXPECT_EQ(object->geometryAt(1, nullptr)->elementCount(), 12);
    Box3 bounds;
    // The cube starts at y = 0 and was moved by 5, so a minimum of 5 shows that the move reached
    // the file.
    object->snapBounds(bounds, 1);
    EXPECT_NEAR(bounds.yMin, 5.0, 1e-6);  // baked
    auto* material = dynamic_cast<MaterialX*>(other.findMaterial("Red"));
    ASSERT_NE(material, nullptr);
    float colour[4] = {};
    material->color(colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_STREQ(object->materialSet(true).at(0)->materialName(0), "Red");

    // A second import into the same scene: the older material is the one applied.
    DynArray<Object*> again;
    ASSERT_EQ(import3DS(file.c_str(), other.root(), again, &angle), 0);
    ASSERT_EQ(again.count(), 1);
    // "Backgrou" is already taken in this scene by the first import, so the second object has to
    // get another name.
    EXPECT_STRNE(again[0]->name(), "Backgrou");
    EXPECT_STREQ(again[0]->materialSet(true).at(0)->materialName(0), "Red");
}

// Names cut to the format's length still tell the objects apart when read back.
TEST_F(Format3DSTest, CutNamesStayApartOnARoundTrip) {
    DynArray<Object*> list;
    // The first three names are all "TextBloc" after eight bytes. In list order they become
    // "TextBloc", "TextBloc~1" and "TextBloc~2", which is at most 8 + 2 = 10 bytes.
    for (const char* name : {"TextBlock H", "TextBlock i", "TextBloc", "Box"})
        list.append(addObject(name, model_test::cube(0.0)));
    const std::string file = path("letters.3ds");
    ASSERT_EQ(export3DS(file.c_str(), &list, 40.0f, true, 1), 0);
    SceneX other;
    DynArray<Object*> read;
    const double angle = 30.0;
    ASSERT_EQ(import3DS(file.c_str(), other.root(), read, &angle), 0);
    ASSERT_EQ(read.count(), 4);
    std::set<std::string> names;
    for (int i = 0; i < read.count(); ++i) {
        const std::string name = dynamic_cast<ObjectP*>(read[i])->origName();
        EXPECT_LE(name.size(), 10u) << name;
        names.insert(name);
    }
    // Comparing sets leaves the order of the objects open, yet a repeated name would still show as
    // a missing entry.
    EXPECT_EQ(names, (std::set<std::string>{"TextBloc", "TextBloc~1", "TextBloc~2", "Box"}));
}

TEST_F(Format3DSTest, TooLargeIsRefusedWithTheWarningAndNoFile) {
    PackedObjDB big;
    // One triangle is enough here: the 70000 vertices alone pass the writer's limit of 65534 per
    // object.
    for (int i = 0; i < 70000; ++i)
        big.addPackedVertex(static_cast<float>(i), 0, 0, 0, 0, 0, 0, 0);
    const int tri[3] = {0, 1, 2};
    big.appendElement(GeometryInterface::kPolygon, -1, 3, tri, -1);
    DynArray<Object*> list;
    list.append(addObject("big", big));
    const std::string file = path("big.3ds");
    EXPECT_EQ(export3DS(file.c_str(), &list, 40.0f, false, 1), -1);
    // rfind with position 0 tests for a beginning, so the rest of the message may change without
    // breaking this.
    EXPECT_EQ(lastAlert.rfind("\rWarning: This export contains more data per object", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Format3DSTest, NotA3DSFileGivesNothingAndLeavesTheScene) {
    const std::string file = path("text.3ds");
    put(file, "this is not a chunk file");
    const int objects = scene.objectCount();
    DynArray<Object*> list;
    // A file that is present but not 3DS counts as read with nothing in it, 0 and an empty list,
    // while a missing file gives -1. Callers have to look at the list as well as the result.
    EXPECT_EQ(import3DS(file.c_str(), scene.root(), list, nullptr), 0);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(scene.objectCount(), objects);
    EXPECT_EQ(import3DS(path("none.3ds").c_str(), scene.root(), list, nullptr), -1);
}

TEST_F(Format3DSTest, AssimpReadsOursAndWeReadAssimps) {
    // The outside tool is optional: without it the test ends here and passes.
    if (!model_test::haveAssimp()) return;
    DynArray<Object*> list;
    list.append(addObject("one", model_test::cube(0.0)));
    list.append(addObject("two", model_test::cube(3.0)));
    const std::string file = path("two.3ds");
    ASSERT_EQ(export3DS(file.c_str(), &list, 40.0f, true, 1), 0);
    int status = 0;
    const std::string info = model_test::runCommand("assimp info '" + file + "' -r", &status);
    ASSERT_EQ(status, 0) << info;
    // Two cubes of twelve triangles each make 24.
    EXPECT_EQ(model_test::assimpFigure(info, "Faces:"), 24) << info;

    // An OBJ of ours exported to 3DS by assimp reads back with its faces.
    const std::string obj = path("src.obj");
    ASSERT_EQ(exportOBJ(obj.c_str(), list, 1, true, "\n"), 0);
    const std::string theirs = path("theirs.3ds");
    model_test::runCommand("assimp export '" + obj + "' '" + theirs + "'", &status);
    ASSERT_EQ(status, 0);
    DynArray<Object*> read;
    ASSERT_EQ(import3DS(theirs.c_str(), scene.root(), read, nullptr), 0);
    int faces = 0;
    for (int i = 0; i < read.count(); ++i)
        faces += read[i]->geometryAt(1, nullptr)->elementCount();
    // The OBJ holds 2 * 6 square faces; assimp has to split them for 3DS, so 24 triangles come
    // back, however they are spread over objects.
    EXPECT_EQ(faces, 24);
}

}  // namespace format_3ds_test
