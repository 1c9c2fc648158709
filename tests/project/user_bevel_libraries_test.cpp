// The user's bevel libraries: the edge styles of the "Custom Edges" folder and the user-drawn
// bevels file, and the object manager counting through the program's libraries.

#include "project/user_bevel_libraries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/file_path.h"
#include "core/folders.h"
#include "exchange/lumi_object_manager.h"
#include "objects/profile_i.h"
#include "project/version_signature.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace user_bevel_libraries_test {

using Names = std::vector<std::string>;

std::string artwork(const std::vector<const char*>& layers) {
    std::string text = "%!PS-Adobe-3.0\n%%BeginSetup\n%%EndSetup\n";
    for (const char* layer : layers) {
        text += std::string("%AI5_BeginLayer\n(") + layer + ") Ln\n";
        text += "0 0 m\n100 0 L\n100 40 L\n0 40 L\nf\nLB\n";
    }
    return text;
}

class UserBevelLibrariesTest : public ff_test::TempHomeTest {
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
    std::string customEdges(const std::string& file) {
        FilePath folder;
        librariesFolder(folder, kProductName, "Custom Edges", false);
        return std::string(folder.c_str()) + "/" + file;
    }
    static Names layerNames(SceneX* scene) {
        Names names;
        for (int i = 0; i < scene->profileCount(); ++i) {
            auto* profile = dynamic_cast<ProfileI*>(scene->profile(i));
            if (profile != nullptr) names.emplace_back(profile->layer());
        }
        return names;
    }
};

// Every visible layer of every artwork file, files in name order; a file that is no artwork and
// a folder inside add nothing, and a rescan starts afresh.
TEST_F(UserBevelLibrariesTest, CustomEdgesFolderGivesEveryLayerOfEveryFile) {
    UserBevelLibraries libraries;
    EXPECT_TRUE(libraries.rescanUserEdgeStyles());
    EXPECT_EQ(libraries.userEdgeStyles()->profileCount(), 0);

    put(customEdges("b.ai"), artwork({"Round", "Square"}));
    put(customEdges("a.ai"), artwork({"Ogee"}));
    put(customEdges("c.ai"), artwork({"Step"}));
    put(customEdges("notes.txt"), "no artwork here\n");
    put(customEdges("inner/d.ai"), artwork({"Hidden Away"}));
    ASSERT_TRUE(libraries.rescanUserEdgeStyles());
    EXPECT_EQ(layerNames(libraries.userEdgeStyles()), Names({"Ogee", "Round", "Square", "Step"}));
    ProfileI* found = libraries.findUserEdgeStyle("c.ai");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->layer(), "Step");
    EXPECT_EQ(libraries.findUserEdgeStyle("missing.ai"), nullptr);

    ASSERT_TRUE(libraries.rescanUserEdgeStyles());
    EXPECT_EQ(libraries.userEdgeStyles()->profileCount(), 4);
}

// The bevels written to the user-drawn bevels file come back in order; without the file the
// library is empty and nothing is reported.
TEST_F(UserBevelLibrariesTest, UserDrawnBevelsAreReadFromTheirFile) {
    UserBevelLibraries libraries;
    EXPECT_EQ(libraries.loadUserDrawnBevels(), 0);
    EXPECT_EQ(libraries.userDrawnBevels()->profileCount(), 0);
    EXPECT_TRUE(ff_test::alerts().empty());

    {
        SceneX drawn("UserDrawnBevelsStyles");
        for (const char* layer : {"Chisel", "Cove"}) {
            auto* bevel = new ProfileI(&drawn, layer);
            bevel->setLayer(layer);
        }
        AFileIO io(nullptr, false);
        ASSERT_EQ(io.openWrite(UserBevelLibraries::userDrawnBevelsPath().c_str()), 0);
        for (int i = 0; i < drawn.profileCount(); ++i)
            ASSERT_EQ(drawn.profile(i)->writeObject(&io), 0);
        ASSERT_EQ(io.closeWrite(), 0);
    }
    EXPECT_EQ(libraries.loadUserDrawnBevels(), 0);
    EXPECT_EQ(layerNames(libraries.userDrawnBevels()), Names({"Chisel", "Cove"}));
    EXPECT_TRUE(ff_test::alerts().empty());
}

// The program's object manager counts the custom edges, then the user-drawn bevels, then the
// built-in library, from the libraries the program read.
TEST_F(UserBevelLibrariesTest, ObjectManagerCountsThroughTheProgramLibraries) {
    put(customEdges("edges.ai"), artwork({"Layer 1"}));
    UserBevelLibraries& program = userBevelLibraries();
    program.loadOnce();
    ASSERT_TRUE(program.rescanUserEdgeStyles());
    program.loadUserDrawnBevels();
    auto* mine = new ProfileI(program.userDrawnBevels(), "mine");
    mine->setLayer("My Bevel");

    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    LumiObjectManager* manager = objectManager();
    ASSERT_NE(manager, nullptr);
    const struct {
        int index;
        const char* name;
    } cases[] = {{0, "edges.ai:Layer 1"}, {1, "My Bevel"}, {2, libraryProfileName(0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        SceneMember* profile = manager->libraryProfileInScene(scene.get(), c.index);
        ASSERT_NE(profile, nullptr);
        EXPECT_STREQ(profile->name(), c.name);
    }
    EXPECT_EQ(manager->userBevelProfile(1), mine);
    // The program's libraries go back to what the test's empty home holds.
    program.rescanUserEdgeStyles();
    program.loadUserDrawnBevels();
}

}  // namespace user_bevel_libraries_test
