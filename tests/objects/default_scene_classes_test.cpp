// The default scene of a new project once every library has registered its classes, as the
// program (and ffdev default-scene) does at start-up.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/command_io.h"
#include "objects/object_classes.h"
#include "objects/object_x_style.h"
#include "scene/default_scene.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace default_scene_classes_test {

class DefaultSceneClassesTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        started_program::start();
    }
};

TEST_F(DefaultSceneClassesTest, HoldsTheDefaultExtrusionStyle) {
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(scene->objectStyleCount(), 1);
    // Front, back, perimeter and hole parts; every partial save writes it.
    EXPECT_EQ(style->partFlags(), 15);
    EXPECT_EQ(style->alwaysMark(), 1);
    EXPECT_EQ(scene->cameraCount(), 11);
    EXPECT_EQ(scene->lightCount(), 7);
}

TEST_F(DefaultSceneClassesTest, TheWrittenDefaultSceneReadsBackWithItsStyle) {
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    scene->setWriteAll(true);
    const std::string file = path("default.vlscene");
    ASSERT_EQ(writeSceneFile(file.c_str(), scene.get()), 0);
    const std::string text = get(file);
    EXPECT_NE(text.find(" begin ObjectXStyle\n  name \"defaultObjXStyle\"\n"), std::string::npos);

    SceneX back;
    commandErrorText[0] = 0;
    ASSERT_EQ(loadSceneFile(file.c_str(), &back, false), 0) << commandErrorText;
    SceneMember* style = back.findObjectStyle("defaultObjXStyle");
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->className(), "ObjectXStyle");
    back.setWriteAll(true);
    ASSERT_EQ(writeSceneFile(path("again.vlscene").c_str(), &back), 0);
    EXPECT_EQ(get(path("again.vlscene")), text);
}

}  // namespace default_scene_classes_test
