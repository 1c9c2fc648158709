/*
 * These tests feed small project texts through loadProject and check what happens to blocks that
 * belong to no scene member. Settings placed before and after a block act as probes: if the reader
 * loses its place inside the block, the later setting keeps its old value. Favourite fonts end up
 * in the shared projectPrefs(), and LumiFrameManager blocks go to whichever owner is registered
 * for that class name. The writing side is checked through writeProjectFile and savePrefs, whose
 * output is searched as text. The preferences, the alert list and the owner registration outlive a
 * single test, so the fixture resets them around each one.
 */
#include "project/project_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "text/text_attr.h"

namespace project_blocks_test {

using ff_test::alerts;
using ff_test::recordAlert;

// Takes the blocks of its class and keeps the keywords of their lines.
class KeepingOwner : public ProjectBlockOwner {
  public:
    // Stores values as well as keywords, so a line "Layout 3" adds two entries. The first "end"
    // closes the block, which means a nested block would end the reading early. Running out of
    // text before an "end" gives -1.
    int readBlock(CommandIO& io, LumiSceneManager&) override {
        std::string token;
        while (io.readTokenText(token) == 0) {
            if (token == "end") {
                // Takes the class name that follows "end"; left unread, it would be the next token
                // the caller meets.
                io.readTokenText(token);
                return 0;
            }
            read.push_back(token);
        }
        return -1;
    }
    // The Mode line shows which kind of file was being written, so a test can tell the two apart.
    // A negative printLine result becomes -1.
    int writeBlocks(CommandIO& io, const LumiSceneManager& manager) override {
        return io.printLine("begin LumiFrameManager\n  Mode %s\nend LumiFrameManager\n",
                            manager.writingPrefs ? "prefs" : "project") < 0
                   ? -1
                   : 0;
    }
    // Grows across blocks and is not cleared by readBlock.
    std::vector<std::string> read;
};

// A manager with a default project; user folders in the test's home; alerts recorded.
class ProjectBlocksTest : public ff_test::TempHomeTest {
  protected:
    // The home folder comes first, and a failure there ends the set-up before anything else runs.
    // Alerts are cleared before the recorder is installed, so a test starts with an empty list.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        started_program::start();
        alerts().clear();
        setAlertMessageHandler(recordAlert);
        projectPrefs() = ProjectPrefs{};
        manager.setScene(buildDefaultScene("Untitled", true));
        manager.setLightBinScene(new SceneX(kLightBinSceneName));
        manager.fixUpProjectScene();
    }
    // The owner is unregistered first because a test registers a local object, which is already
    // destroyed when this runs.
    void TearDown() override {
        registerProjectBlockOwner("LumiFrameManager", nullptr);
        manager.deleteScenes();
        setAlertMessageHandler(nullptr);
        projectPrefs() = ProjectPrefs{};
        TempHomeTest::TearDown();
    }
    // Each call overwrites the same file and loads it into the existing manager, so values from an
    // earlier call remain unless the test resets them.
    int readText(const std::string& text) {
        const std::string file = path("in.vlp");
        put(file, text);
        return loadProject(manager, file.c_str(), false);
    }

    LumiSceneManager manager;
};

// Records that no scene member holds, each followed by a setting that must still be read.
TEST_F(ProjectBlocksTest, RecordBlocksLeaveTheLinesAfterThemIntact) {
    const std::string head = " ViewerMode \"OBJECT\"\n";
    struct Case {
        const char* name;
        std::string block;
    };
    const Case cases[] = {
        {"favourite font",
         " begin TextAttr\n  DisplayName \"Headline\"\n  Name \"DejaVu Sans\"\n end TextAttr\n"},
        {"camera view with a nested block",
         " begin LumiCameraView\n  Name \"Front\"\n  Eye 1 2 3\n  begin CameraState\n   Roll 4\n"
         "  end CameraState\n end LumiCameraView\n"},
        {"batch render item",
         " begin RenderItemUnit\n  ProjectPath \"/tmp/a.vlp\"\n  Selected 1\n end "
         "RenderItemUnit\n"},
        {"forces",
         " begin LumiForcesManager\n  WindSpeed 20\n  Gravity 3\n end LumiForcesManager\n"},
        {"window layout",
         " begin LumiFrameManager\n  begin vlFrameTree\n   Split 1 0.5\n  end vlFrameTree\n"
         " end LumiFrameManager\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        projectPrefs().favouriteFonts.clear();
        alerts().clear();
        // Both probes start away from the values the text sets, so a result left by the previous
        // case cannot pass: the tool must go from 4 to 12.
        manager.viewerMode = 0;
        manager.viewerTool = 4;
        const int result = readText(head + c.block + " ViewerTool \"PICK\"\n");
        // These tests accept -3 as well as 0 as a finished load; any other result counts as a
        // failure.
        EXPECT_TRUE(result == 0 || result == -3) << result;
        EXPECT_EQ(manager.viewerMode, LumiSceneManager::kObjectMode);
        EXPECT_EQ(manager.viewerTool, 12);
        // Nothing was reported as damaged (a stand-in font may be named).
        for (const std::string& alert : alerts()) {
            EXPECT_EQ(alert.find("Warning:"), std::string::npos) << alert;
            EXPECT_EQ(alert.find("Error"), std::string::npos) << alert;
        }
    }
    // The favourite went to the preferences.
    readText(head + cases[0].block);
    // The loop empties the list at the start of each case and its last case holds no font, so the
    // single entry comes from the read just above.
    ASSERT_EQ(projectPrefs().favouriteFonts.count(), 1);
    EXPECT_EQ(projectPrefs().favouriteFonts.at(0).DisplayName, "Headline");
    EXPECT_EQ(projectPrefs().favouriteFonts.at(0).Name, "DejaVu Sans");
}

TEST_F(ProjectBlocksTest, DamagedRecordBlocksWarnOrFail) {
    // An unknown keyword inside a record block is reported as its class reports it; the rest of
    // the block and the file are read.
    int result = readText(
        " begin TextAttr\n  Sparkle 3\n  Name \"DejaVu Serif\"\n end TextAttr\n"
        " ViewerTool \"ZOOM\"\n");
    EXPECT_TRUE(result == 0 || result == -3) << result;
    // (A notice about a stand-in font may come first.)
    bool warned = false;
    // Searches the whole list because the warning need not be the first alert.
    for (const std::string& alert : alerts())
        warned = warned || alert.find(
                               "Warning: Recovering from scene data error for command "
                               "<<Sparkle>> for class <<TextAttr>>") != std::string::npos;
    EXPECT_TRUE(warned);
    // ViewerTool stands after the damaged block, so 9 shows that reading went on past it.
    EXPECT_EQ(manager.viewerTool, 9);
    ASSERT_EQ(projectPrefs().favouriteFonts.count(), 1);
    EXPECT_EQ(projectPrefs().favouriteFonts.at(0).Name, "DejaVu Serif");

    // Blocks cut short or closed by another class fail the load.
    struct Failing {
        std::string text;
        const char* message;
    };
    const std::string head = " ViewerMode \"OBJECT\"\n";
    // The LumiFrameManager cases run with no owner registered, so they test how the reader itself
    // handles a block that is unfinished or wrongly closed.
    const Failing failing[] = {
        {head + " begin LumiFrameManager\n  Split 1\n",
         "unexpected end of data in class <<LumiFrameManager>>"},
        {head + " begin LumiFrameManager\n  Split 1\n end LumiCameraView\n ViewerTool \"PICK\"\n",
         "Error processing scene command <<end>>"},
        {head + " begin LumiForcesManager\n  WindSpeed 20\n",
         "unexpected end of data in class <<LumiForcesManager>>"},
        {head + " begin TextAttr\n  Name \"X\"\n", "unexpected end of data in class <<TextAttr>>"},
    };
    for (const Failing& f : failing) {
        SCOPED_TRACE(f.text);
        alerts().clear();
        manager.viewerTool = 4;
        result = readText(f.text);
        EXPECT_NE(result, 0);
        EXPECT_NE(result, -3);
        // In the case closed by LumiCameraView, a "PICK" line follows the bad end; had the load
        // gone on, the tool would be 12.
        EXPECT_EQ(manager.viewerTool, 4);
        bool reported = false;
        for (const std::string& alert : alerts())
            reported = reported || alert.find(f.message) != std::string::npos;
        EXPECT_TRUE(reported);
    }
}

TEST_F(ProjectBlocksTest, RegisteredOwnersReadAndWriteTheirBlocks) {
    KeepingOwner owner;
    registerProjectBlockOwner("LumiFrameManager", &owner);
    const int result = readText(
        " begin LumiFrameManager\n  Layout 3\n end LumiFrameManager\n"
        " ViewerTool \"DOLLY\"\n");
    EXPECT_TRUE(result == 0 || result == -3) << result;
    // The closing "end" and its class name are consumed but not kept, so just the two tokens of
    // the Layout line remain.
    EXPECT_EQ(owner.read, (std::vector<std::string>{"Layout", "3"}));
    EXPECT_EQ(manager.viewerTool, 8);

    // Written last, in both files.
    const std::string project = path("out.vlp");
    ASSERT_EQ(writeProjectFile(manager, project.c_str(), true), 0);
    const std::string text = get(project);
    const std::string tail = "begin LumiFrameManager\n  Mode project\nend LumiFrameManager\n";
    // Guards the subtraction below: the sizes are unsigned, and a text shorter than the tail would
    // wrap to a huge offset.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    savePrefs(manager);
    // Holds only if writingPrefs was set while the owner was writing.
    EXPECT_NE(get(prefsFilePath()).find("Mode prefs"), std::string::npos);
}

TEST_F(ProjectBlocksTest, FavouriteFontsTravelInThePreferencesOnly) {
    TextAttr first;
    first.DisplayName = "Titles";
    first.Name = "DejaVu Sans";
    TextAttr second;
    second.Name = "DejaVu Serif";
    projectPrefs().favouriteFonts.add(first);
    projectPrefs().favouriteFonts.add(second);
    projectPrefs().addRecentScene("/work/Logo.vlp");

    savePrefs(manager);
    const std::string prefs = get(prefsFilePath());
    const size_t fonts = prefs.find("begin TextAttr");
    ASSERT_NE(fonts, std::string::npos);
    // A missing RecentProject line fails here too, since npos is the largest size_t.
    EXPECT_LT(prefs.find("RecentProject"), fonts);
    EXPECT_LT(fonts, prefs.find("begin SceneX"));
    const std::string project = path("p.vlp");
    ASSERT_EQ(writeProjectFile(manager, project.c_str(), true), 0);
    EXPECT_EQ(get(project).find("begin TextAttr"), std::string::npos);

    // Read back in order; a copy of the preferences holds copies of its own.
    projectPrefs().favouriteFonts.clear();
    // The list was emptied just before, so the two fonts can come only from the file.
    const int result = loadProject(manager, prefsFilePath().c_str(), false);
    EXPECT_TRUE(result == 0 || result == -3) << result;
    ASSERT_EQ(projectPrefs().favouriteFonts.count(), 2);
    EXPECT_EQ(projectPrefs().favouriteFonts.at(0).DisplayName, "Titles");
    EXPECT_EQ(projectPrefs().favouriteFonts.at(1).Name, "DejaVu Serif");
    ProjectPrefs copy = projectPrefs();
    // Changing the copy would show in the original if both shared the same font objects.
    copy.favouriteFonts.at(0).Name = "Changed";
    EXPECT_EQ(projectPrefs().favouriteFonts.at(0).Name, "DejaVu Sans");

    // A new project starts without them until the preferences are read again.
    ASSERT_EQ(newProject(manager, nullptr, true, true), 0);
    EXPECT_EQ(projectPrefs().favouriteFonts.count(), 0);
}

}  // namespace project_blocks_test
