// The default scene of a new project once every library has registered its classes, as the
// program (and ffdev default-scene) does at start-up.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/command_io.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "objects/object_x_style.h"
#include "objects/profile_l.h"
#include "scene/default_scene.h"
#include "scene/preview_scenes.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace default_scene_classes_test {

// Gives each test a temporary folder and a started program. The base SetUp has to be called by
// hand, because overriding it would otherwise leave the folder unprepared.
class DefaultSceneClassesTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        started_program::start();
    }
};

TEST_F(DefaultSceneClassesTest, HoldsTheDefaultExtrusionStyle) {
    // The builder returns a raw pointer that the caller owns, hence the unique_ptr here and in the
    // other tests.
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(scene->objectStyleCount(), 1);
    // Front, back, perimeter and hole parts; every partial save writes it.
    EXPECT_EQ(style->partFlags(), 15);
    EXPECT_EQ(style->alwaysMark(), 1);
    // These counts are exact, so adding or removing a default camera or light means updating them
    // here.
    EXPECT_EQ(scene->cameraCount(), 11);
    EXPECT_EQ(scene->lightCount(), 7);
}

TEST_F(DefaultSceneClassesTest, TheStyleIsBevelledWithTheMediumLibraryBevel) {
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->perimName().name(), "Bevel, Medium");
    EXPECT_STREQ(style->holeName().name(), "Bevel, Medium");
    // The profile it names is the library's, copied into the scene with its outline.
    auto* profile = dynamic_cast<ProfileL*>(style->perimProfile());
    ASSERT_NE(profile, nullptr);
    // Compares pointers: the style must use the very profile object the scene finds by that name,
    // not a second one with equal contents.
    EXPECT_EQ(profile, scene->findProfile("Bevel, Medium"));
    EXPECT_EQ(profile->libIdx(), findLibraryProfileIndex("Bevel, Medium"));
    ASSERT_NE(profile->outline(), nullptr);
    auto* entry = dynamic_cast<Profile*>(libraryScene()->findProfile("Bevel, Medium"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->outline(), nullptr);
    // Compares the outlines by value, since the scene's profile and the library's entry are looked
    // up in different scenes. The null checks above come first because both outlines are
    // dereferenced here.
    EXPECT_TRUE(*profile->outline() == *entry->outline());
    // The saved scene names it.
    scene->setWriteAll(true);
    ASSERT_EQ(writeSceneFile(path("bevel.vlscene").c_str(), scene.get()), 0);
    // The newline in the search text makes the name end its line, so a longer line that merely
    // starts the same way does not match.
    EXPECT_NE(get(path("bevel.vlscene")).find("perim \"Bevel, Medium\"\n"), std::string::npos);

    // Without the bevel the style names none.
    std::unique_ptr<SceneX> plain(buildDefaultScene("Untitled", false));
    auto* flat = dynamic_cast<ObjectXStyle*>(plain->findObjectStyle("defaultObjXStyle"));
    // Leaving out the bevel removes the profile but not the style: the style is still there, with
    // an empty perimeter name, and the scene holds no profiles.
    ASSERT_NE(flat, nullptr);
    EXPECT_STREQ(flat->perimName().name(), "");
    EXPECT_EQ(plain->profileCount(), 0);
}

TEST_F(DefaultSceneClassesTest, TheWrittenDefaultSceneReadsBackWithItsStyle) {
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    // Set before writing here and again on the loaded scene below, so both files are written under
    // the same setting and their bytes can be compared.
    scene->setWriteAll(true);
    const std::string file = path("default.vlscene");
    ASSERT_EQ(writeSceneFile(file.c_str(), scene.get()), 0);
    const std::string text = get(file);
    EXPECT_NE(text.find(" begin ObjectXStyle\n  name \"defaultObjXStyle\"\n"), std::string::npos);

    SceneX back;
    // Clears the shared error text first, so a failure message cannot show text left by an earlier
    // command.
    commandErrorText[0] = 0;
    ASSERT_EQ(loadSceneFile(file.c_str(), &back, false), 0) << commandErrorText;
    SceneMember* style = back.findObjectStyle("defaultObjXStyle");
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->className(), "ObjectXStyle");
    back.setWriteAll(true);
    ASSERT_EQ(writeSceneFile(path("again.vlscene").c_str(), &back), 0);
    // Equal bytes mean that no value in the file was lost or changed on the way through the loader
    // and the writer, including those the checks above do not name.
    EXPECT_EQ(get(path("again.vlscene")), text);
}

// The preview scenes get their primitives from the extruded-object library.
TEST_F(DefaultSceneClassesTest, PreviewScenesHoldTheirPrimitives) {
    std::unique_ptr<SceneX> ball(buildMaterialPreviewScene("renderBalls", nullptr, true));
    auto* plane = dynamic_cast<ObjectP*>(ball->findObject("bkgd"));
    auto* env = dynamic_cast<ObjectP*>(ball->findObject("env"));
    ASSERT_NE(plane, nullptr);
    ASSERT_NE(env, nullptr);
    // The plane's position and the environment's extent are checked as numbers; for the icon scene
    // below it is enough that the parent object exists and is an ObjectP.
    EXPECT_DOUBLE_EQ(plane->localTransform().translate().z, -1.5);
    Box3 box;
    env->localBounds(box, 1);
    EXPECT_NEAR(box.xMax, 4.0, 1e-6);

    std::unique_ptr<SceneX> icon(buildDirectionIconScene("direction", nullptr));
    EXPECT_NE(dynamic_cast<ObjectP*>(icon->findObject("parent")), nullptr);
}

}  // namespace default_scene_classes_test
