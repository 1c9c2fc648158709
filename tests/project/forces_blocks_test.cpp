/*
 * Wind and gravity settings are written as blocks into project files and preferences, and these
 * tests check that they come back intact. The fixture registers its own forces object for those
 * blocks, so a save reads from it and a load writes to it. Tests set its fields, write a file,
 * change the fields and load again. The registration is global and has to be undone before the
 * fixture goes away.
 */
#include "project/forces_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alert_message.h"
#include "project/lumi_scene_manager.h"
#include "project/project_blocks.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "sim/flag_cloth.h"
#include "sim/forces_manager.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace forces_blocks_test {

using ff_test::alerts;
using ff_test::recordAlert;

// A manager with a default project and forces of the test's own as the owner of the blocks.
class ForcesBlocksTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        started_program::start();
        alerts().clear();
        setAlertMessageHandler(recordAlert);
        projectPrefs() = ProjectPrefs{};
        manager.setScene(buildDefaultScene("Untitled", true));
        manager.setLightBinScene(new SceneX(kLightBinSceneName));
        // Runs after both scenes have been handed to the manager.
        manager.fixUpProjectScene();
        registerForcesBlocks(&forces);
    }
    void TearDown() override {
        // Hands the blocks back to the program's own forces; the object registered in SetUp dies
        // with the fixture.
        registerForcesBlocks(flagEnvironment().forces);
        manager.deleteScenes();
        setAlertMessageHandler(nullptr);
        projectPrefs() = ProjectPrefs{};
        TempHomeTest::TearDown();
    }
    // Serves for the preferences file as well as for projects.
    int load(const std::string& file) { return loadProject(manager, file.c_str(), false); }

    LumiSceneManager manager;
    LumiForcesManager forces;
};

// What the panel set is written in both files and comes back, the gust curve made again from
// the saved seed.
TEST_F(ForcesBlocksTest, ForcesTravelInProjectsAndPreferences) {
    forces.WindDirAngle = -30;
    forces.WindDirElevation = 12.5;
    forces.Gravity = 4;
    forces.WindSpeed = 7.25;
    forces.WindGeneratorSeed = 4242;
    // The curve depends on the seed, so the seed is set before the preset.
    forces.setWindSpeedPreset(8, forces.sceneFrameEnd, forces.sceneFramesPerSecond);
    // A copy, because the loop below overwrites the curve. The check for emptiness matters since
    // two empty curves would compare equal.
    const std::vector<double> curve = forces.curveValues;
    ASSERT_FALSE(curve.empty());

    const std::string project = path("p.vlp");
    ASSERT_EQ(writeProjectFile(manager, project.c_str(), true), 0);
    const std::string text = get(project);
    EXPECT_NE(text.find("begin LumiForcesManager"), std::string::npos);
    EXPECT_NE(text.find("WindDirAngle -30\n"), std::string::npos);
    EXPECT_NE(text.find("CurrentWindSpeedPreset 8\n"), std::string::npos);
    savePrefs(manager);
    EXPECT_NE(get(prefsFilePath()).find("WindDirElevation 12.5\n"), std::string::npos);

    // Every setting is moved away from its saved value before each load; otherwise the second pass
    // could succeed on what the first one loaded.
    for (const std::string& file : {project, prefsFilePath()}) {
        SCOPED_TRACE(file);
        LumiForcesManager defaults;
        forces.WindDirAngle = defaults.WindDirAngle;
        forces.WindDirElevation = defaults.WindDirElevation;
        forces.Gravity = defaults.Gravity;
        forces.WindSpeed = defaults.WindSpeed;
        // Seed 1 and preset 1 replace the curve, so a later match shows it was rebuilt from 4242
        // and 8.
        forces.WindGeneratorSeed = 1;
        forces.setWindSpeedPreset(1, 300, 30);
        const int result = load(file);
        // Either result is accepted for both files; the field checks below decide.
        EXPECT_TRUE(result == 0 || result == -3) << result;
        EXPECT_EQ(forces.WindDirAngle, -30.0);
        EXPECT_EQ(forces.WindDirElevation, 12.5);
        EXPECT_EQ(forces.Gravity, 4.0);
        EXPECT_EQ(forces.WindSpeed, 7.25);
        EXPECT_EQ(forces.WindGeneratorSeed, 4242u);
        EXPECT_EQ(forces.CurrentWindSpeedPreset, 8);
        EXPECT_EQ(forces.curveValues, curve);
    }
}

// A block cut short fails the load and leaves the forces as they were.
TEST_F(ForcesBlocksTest, ADamagedBlockChangesNothing) {
    forces.Gravity = 2;
    const std::string file = path("cut.vlp");
    // Both lines are complete and only the end of the block is missing. A reader that applied
    // values as it met them would leave Gravity at 14.
    put(file, " begin LumiForcesManager\n  Gravity 14\n  WindSpeed 20\n");
    EXPECT_NE(load(file), 0);
    EXPECT_EQ(forces.Gravity, 2.0);
    // The test never sets this field, so 11 is the value a new forces object starts with.
    EXPECT_EQ(forces.WindSpeed, 11.0);
}

}  // namespace forces_blocks_test
