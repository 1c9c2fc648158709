// The preview scenes the preferences build at start-up.

#include "project/project_prefs_scenes.h"

#include <gtest/gtest.h>

#include "core/alert_message.h"
#include "scene/scene_x.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace project_prefs_scenes_test {

// Checks that a preferences object holds no preview scenes until it is initialized, then holds
// three with the expected members, and builds the ball scene anew when initialized again. Before
// the test the fixture sets up the temporary home, starts the program, empties the shared alert
// list and routes alert messages into it. The final check that the list is empty therefore covers
// both builds.
class PrefsScenesTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        started_program::start();
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
    }
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        TempHomeTest::TearDown();
    }
};

// Each scene under its own name with the members its thumbnails render; none before.
TEST_F(PrefsScenesTest, InitializeBuildsTheThreePreviewScenes) {
    ProjectPrefsScenes scenes;
    EXPECT_EQ(scenes.ballPreviewScene(), nullptr);
    EXPECT_EQ(scenes.directionPreviewScene(), nullptr);
    EXPECT_EQ(scenes.objectStylePreviewScene(), nullptr);
    ASSERT_TRUE(scenes.initialize());
    // Object names the one member looked up besides the camera, which every scene must have under
    // the same name.
    const struct {
        SceneX* scene;
        const char* name;
        const char* object;
    } cases[] = {
        {scenes.ballPreviewScene(), "renderBalls", "ball"},
        {scenes.directionPreviewScene(), "direction", "arrow"},
        {scenes.objectStylePreviewScene(), "oStyleScene", "oStyleObject"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing scene ends the test here, because the following lines dereference the pointer.
        ASSERT_NE(c.scene, nullptr);
        EXPECT_STREQ(c.scene->name(), c.name);
        EXPECT_NE(c.scene->findCamera("dflt_cam"), nullptr);
        EXPECT_NE(c.scene->findObject(c.object), nullptr);
    }
    // The material ball is shown against its backdrop.
    EXPECT_NE(scenes.ballPreviewScene()->findObject("bkgd"), nullptr);
    // A second start builds afresh.
    SceneX* before = scenes.ballPreviewScene();
    // The earlier pointer is only compared by address after this call, never dereferenced, so the
    // old scene need not still exist.
    ASSERT_TRUE(scenes.initialize());
    EXPECT_NE(scenes.ballPreviewScene(), nullptr);
    EXPECT_NE(scenes.ballPreviewScene(), before);
    EXPECT_TRUE(ff_test::alerts().empty());
}

}  // namespace project_prefs_scenes_test
