/*
 * Checks what the project commands ask of the windows, panels, views, bins and object manager
 * while a project is created, opened, activated, saved or closed, and how the preferences dialog
 * and the offscreen check behave. Recorders stand in for those services and append to one ordered
 * list; questions put to the windows are answered from fields a test can set. The fixture keeps
 * the program's own services, installs the recorders and restores the services afterwards. Tests
 * clear the list, run a command, then compare the whole list, its tail or single entries.
 */
#include "project/project_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "core/alert_message.h"
#include "core/global_settings.h"
#include "project/camera_view_service.h"
#include "project/held_keys_source.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "project/scene_object_commands.h"
#include "project/swatch_library_service.h"
#include "render/output/scene_renderer.h"
#include "scene/member_class_registry.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "text/text_block.h"
#include "text/text_char.h"
#include "text/text_manager.h"
#include "timeline/track_manager.h"

namespace project_windows_test {

using ff_test::alerts;
using ff_test::recordAlert;

// Every call the project commands make into the windows, panels, views, bins and object
// manager, in order.
std::vector<std::string>& calls() {
    // One list for all recorders, so that the order between, say, a panel step and a bin release
    // can be checked. It outlives a test, which is why SetUp clears it.
    static std::vector<std::string> recorded;
    return recorded;
}

void record(const std::string& call) {
    calls().push_back(call);
}

// A rectangle at 10, 50 with size 950 by 560 gives "10 50 950 560", the form the expected
// placeDocument and moveMain entries use.
std::string rectText(const WindowRect& r) {
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
           std::to_string(r.height);
}

// Commands are recorded, while the queries for rectangles, maximised state and screen size answer
// silently and so never appear in an expected list. Placing or moving a window does not change the
// rectangles reported afterwards.
class RecordingWindows : public ProjectWindows {
  public:
    void closeSwatchEditors() override { record("closeSwatchEditors"); }
    void clearWorkspaces() override { record("clearWorkspaces"); }
    void loadWorkspaces(int kind) override { record("loadWorkspaces " + std::to_string(kind)); }
    void restoreCurrentLayout() override { record("restoreCurrentLayout"); }
    void resetPanels(bool newFile) override {
        record(std::string("resetPanels ") + (newFile ? "1" : "0"));
    }
    void refreshPanelViews() override { record("refreshPanelViews"); }
    void fitFrameWindow() override { record("fitFrameWindow"); }
    bool hasDocumentWindow() const override { return hasDocument; }
    bool documentWindowRect(WindowRect& rect) const override {
        rect = document;
        return true;
    }
    bool documentWindowMaximized(bool& maximized) const override {
        maximized = documentMaximized;
        return true;
    }
    void showDocumentWindowMaximized() override { record("showMaximized"); }
    void placeDocumentWindow(const WindowRect& rect) override {
        record("placeDocument " + rectText(rect));
    }
    void focusDocumentWindow() override { record("focusDocument"); }
    void renameDocumentWindows(const std::string& oldName, const std::string& newName) override {
        record("rename '" + oldName + "' '" + newName + "'");
    }
    bool mainWindowRect(WindowRect& rect) const override {
        rect = main;
        return true;
    }
    void moveMainWindow(const WindowRect& rect) override { record("moveMain " + rectText(rect)); }
    // The offscreen cases and the sizes expected after a reset are worked out for this 1280 by
    // 1024 screen; changing it means recalculating them.
    bool screenSize(int& width, int& height) const override {
        width = 1280;
        height = 1024;
        return true;
    }
    // The title and button labels go into the list, the long text into question, which keeps the
    // entries short. The answer counts the buttons from 1, so 2 picks the second.
    int askQuestion(const char* title, const char* text, const char* first, const char* second,
                    const char* third) override {
        record(std::string("ask ") + title + " [" + first + "|" + second + "|" + third + "]");
        question = text;
        return answer;
    }
    // The file types are joined in the order given, which makes their order part of the expected
    // entry. An empty chosen stands for a cancelled dialog: false is returned and path is left
    // untouched.
    bool chooseFileToOpen(const char* title, const std::vector<int>& fileTypes, int kind,
                          std::string& path) override {
        std::string types;
        for (int type : fileTypes)
            types += " " + std::to_string(type);
        record(std::string("open '") + title + "'" + types + " kind " + std::to_string(kind));
        if (chosen.empty()) return false;
        path = chosen;
        return true;
    }
    // The new values are written into prefs even when the dialog is about to be declined. That
    // lets a test show that the caller discards them unless true is returned.
    bool editPreferences(int width, int height, ProjectPrefs& prefs) override {
        record("preferences " + std::to_string(width) + "x" + std::to_string(height));
        prefs.numberUndos = 7;
        prefs.shadowQuality = 2048;
        prefs.groundPlane = 0;
        prefs.groundPlaneValue = -35;
        prefs.saveMode = 1;
        return acceptPreferences;
    }

    bool hasDocument = true;
    WindowRect document{100, 100, 800, 600};
    bool documentMaximized = false;
    WindowRect main{30, 40, 1000, 700};
    int answer = 1;
    std::string question;
    std::string chosen;
    bool acceptPreferences = true;
};

class RecordingPanel : public ProjectPanel {
  public:
    explicit RecordingPanel(int number) : number_(number) {}
    void run(PanelStep step, int argument) override {
        // The five steps named here are the ones the tests look for; another step appears as
        // "other" and so still breaks a full comparison.
        const char* name = step == PanelStep::update          ? "update"
                           : step == PanelStep::dropEdited    ? "dropEdited"
                           : step == PanelStep::rebuildBins   ? "rebuildBins"
                           : step == PanelStep::reset         ? "reset"
                           : step == PanelStep::clearContents ? "clearContents"
                                                              : "other";
        record("panel " + std::to_string(number_) + " " + name + " " + std::to_string(argument));
    }

  private:
    int number_;
};

class RecordingViews : public CameraViewService {
  public:
    void restoreCurrentView() override { record("restoreView"); }
    void resetCurrentView() override { record("resetView"); }
    void setCameraView(int view) override { record("cameraView " + std::to_string(view)); }
};

class RecordingObjects : public SceneObjectCommands {
  public:
    void deselectAll() override { record("deselectAll"); }
    void selectAll(bool, bool) override { record("selectAll"); }
    void selectionChanged(bool) override { record("selectionChanged"); }
    // Nothing is deleted; the entry holds the number of selected objects at the moment of the
    // call, then the three flags as digits. "deleteSelected 1 001" means one object, no tracks, no
    // text, with an undo checkpoint. The count is read through the global scene manager, which
    // must therefore be set and have a scene.
    void deleteSelectedObjects(bool withTracks, bool withText, bool undoCheckpoint) override {
        SceneX* scene = sceneManager()->scene();
        record("deleteSelected " + std::to_string(scene->selectionCount()) + " " +
               std::to_string(withTracks) + std::to_string(withText) +
               std::to_string(undoCheckpoint));
    }
    void resetSelectionCache() override { record("resetSelectionCache"); }
    // Left out of the list on purpose of comparison: a call to it cannot show up in an expected
    // sequence.
    void removeOrphanObjects() override {}
    void rebuildSelectionList() override { record("rebuildSelectionList"); }
    void linkTextBlocks(bool afterCreation) override {
        record("linkTextBlocks " + std::to_string(afterCreation));
    }
};

class RecordingBins : public SwatchLibraryService {
  public:
    int loadAllSwatchLibraries(int) override { return 0; }
    void reportNewSwatches() override {}
    void releaseSwatches() override { record("bins all"); }
    void releaseSwatches(SwatchBin bin) override {
        // Indexed by the numeric value of SwatchBin, so the names must stay in the order of that
        // enum.
        const char* names[] = {"materials", "objectStyles", "lights", "lightingStyles"};
        record(std::string("bin ") + names[static_cast<int>(bin)]);
    }
    std::vector<SceneMember*> membersOnlyInBins(SceneX*) override { return {}; }
};

class Keys : public HeldKeysSource {
  public:
    HeldKeys heldKeys() const override { return held; }
    HeldKeys held;
};

// SetUp and TearDown both walk this array, so a panel added here is registered and unregistered
// alike. Steps for a panel that is not listed do not reach a recorder.
constexpr int kPanels[] = {
    kPreviewPanel,     kOutputPanel,     kMaterialEditorPanel, kObjectStyleSwatchesPanel,
    kLightEditorPanel, kLightStylePanel, kLightingStylePanel,  kObjectDrawingPanel,
    kObjectListPanel};

// The program's scene manager with every window, panel and service recorded; user folders and
// the program folder in the test's own folder.
class ProjectWindowsTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
        std::filesystem::create_directories(path("program"));
        started_program::start();
        alerts().clear();
        calls().clear();
        setAlertMessageHandler(recordAlert);
        projectPrefs() = ProjectPrefs{};
        // The program's services are read before the setters below replace them; the other way
        // round, TearDown would restore the recorders, which end with the fixture.
        programViews_ = cameraViewService();
        programObjects_ = sceneObjectCommands();
        programBins_ = swatchLibraryService();
        programKeys_ = registeredHeldKeysSource();
        setCameraViewService(&views);
        setSceneObjectCommands(&objects);
        setSwatchLibraryService(&bins);
        setHeldKeysSource(&keys);
        setProjectWindows(&windows);
        for (int number : kPanels) {
            // The registry is handed a plain pointer while the vector keeps ownership. Holding the
            // panels through unique_ptr keeps their addresses valid when the vector grows.
            panels.emplace_back(std::make_unique<RecordingPanel>(number));
            registerProjectPanel(number, panels.back().get());
        }
        setSceneManager(&manager);
    }
    void TearDown() override {
        // The scenes are deleted while the recorders are still installed and this manager is still
        // the global one. After that the pointers to fixture members are withdrawn, before those
        // members are destroyed.
        manager.deleteScenes();
        setSceneManager(nullptr);
        for (int number : kPanels)
            registerProjectPanel(number, nullptr);
        setProjectWindows(nullptr);
        setHeldKeysSource(programKeys_);
        setSwatchLibraryService(programBins_);
        setSceneObjectCommands(programObjects_);
        setCameraViewService(programViews_);
        setAlertMessageHandler(nullptr);
        projectPrefs() = ProjectPrefs{};
        TempHomeTest::TearDown();
    }
    // The calls recorded from the first that equals first on, up to the end.
    std::vector<std::string> callsFrom(const std::string& first) const {
        std::vector<std::string> tail;
        bool on = false;
        for (const std::string& call : calls()) {
            // Once the first match is found, on stays true and the rest is copied, including later
            // repeats. Without a match the result is empty, which fails against a non-empty
            // expected list.
            on = on || call == first;
            if (on) tail.push_back(call);
        }
        return tail;
    }
    // Compares whole entries, so a caller has to spell out the arguments too.
    bool called(const std::string& call) const {
        for (const std::string& c : calls()) {
            if (c == call) return true;
        }
        return false;
    }
    // A saved project to open.
    std::string savedProject(const char* name) {
        // This replaces the manager's current project with a new untitled one before saving it.
        // The list is cleared at the end, so a test sees just the calls made after the file was
        // prepared.
        EXPECT_EQ(newProject(manager, nullptr, true), 0);
        const std::string file = path(name);
        EXPECT_EQ(writeProjectFile(manager, file.c_str(), true), 0);
        calls().clear();
        return file;
    }

    RecordingWindows windows;
    RecordingViews views;
    RecordingObjects objects;
    RecordingBins bins;
    Keys keys;
    std::vector<std::unique_ptr<RecordingPanel>> panels;
    // Declared after the recorders and therefore destroyed before them, since members are
    // destroyed in reverse order.
    LumiSceneManager manager;

  private:
    CameraViewService* programViews_ = nullptr;
    SceneObjectCommands* programObjects_ = nullptr;
    SwatchLibraryService* programBins_ = nullptr;
    HeldKeysSource* programKeys_ = nullptr;
};

TEST_F(ProjectWindowsTest, ClosingAProjectStepsThroughBinsPanelsAndObjectsInOrder) {
    ASSERT_EQ(newProject(manager, nullptr, true), 0);
    SceneX* scene = manager.scene();
    auto* owner = dynamic_cast<Object*>(
        MemberClassRegistry::instance().create("ObjectP", scene, "Text Group"));
    ASSERT_NE(owner, nullptr);
    // The flagged object gives the scene something to remove on closing; the expected list has one
    // selected object when the deletion is requested.
    owner->setFlag(ObjectFlags::selectionOwner, true);
    calls().clear();

    closeProject(manager, true);

    // The order is the point of this list. The swatch editors are closed twice, before the
    // objectStyles and before the lightingStyles release, and the release of all bins comes last,
    // after the objects have been dealt with.
    const std::vector<std::string> expected = {
        "deselectAll",
        // The Material Editor lets go of its record before the bin deletes the records.
        "panel 6 dropEdited 0",
        "bin materials",
        "closeSwatchEditors",
        "bin objectStyles",
        "panel 5 rebuildBins 0",
        "bin lights",
        "panel 9 reset 0",
        "closeSwatchEditors",
        "bin lightingStyles",
        "panel 11 update 0",
        "resetView",
        "deselectAll",
        "deleteSelected 1 001",
        "rebuildSelectionList",
        "panel 15 clearContents 0",
        "panel 14 clearContents 0",
        "bins all",
    };
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(manager.scene(), nullptr);
}

TEST_F(ProjectWindowsTest, ClosingAnotherManagersProjectLeavesTheProgramsObjectsAndBins) {
    // The fixture's manager stays the global one, so this project belongs to a manager that the
    // shared object and bin services do not serve.
    LumiSceneManager other;
    ASSERT_EQ(newProject(other, nullptr, true), 0);
    calls().clear();
    closeProject(other, true);
    for (const std::string& call : calls()) {
        // Searching backwards from position 0 can match at the start only, so this tests for a
        // prefix. It covers both "bin materials" and "bins all".
        EXPECT_EQ(call.rfind("bin", 0), std::string::npos) << call;
        EXPECT_NE(call, "deselectAll");
    }
    // The panels are told all the same: the Material Editor drops its record whichever manager is
    // closing.
    EXPECT_TRUE(called("panel 6 dropEdited 0"));
}

TEST_F(ProjectWindowsTest, ActivationStepsFollowTheirOrder) {
    struct Case {
        bool refreshViews;
        bool keepWorkspace;
        bool newFile;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> refreshed = {
        "panel 1 update 0",  "panel 0 update 0", "panel 6 update 0",  "panel 10 update 0",
        "panel 11 update 0", "panel 5 update 0", "panel 14 update 0", "panel 15 update 0"};
    // Takes the head by value and appends the eight panel updates to that copy, so the shared tail
    // is left as it is for the next case.
    auto with = [&refreshed](std::vector<std::string> head) {
        head.insert(head.end(), refreshed.begin(), refreshed.end());
        return head;
    };
    // The rows differ in what the flags remove. keepWorkspace drops restoreCurrentLayout alone;
    // refreshViews off drops the view, the layout, the panel reset and all panel updates, but
    // still moves the windows and focuses the document. newFile is passed on to resetPanels as 1
    // or 0.
    const Case cases[] = {
        {true, false, true,
         with({"moveMain 5 6 700 500", "showMaximized", "linkTextBlocks 0", "restoreView",
               "resetSelectionCache", "restoreCurrentLayout", "resetPanels 1", "focusDocument"})},
        {true, true, false,
         with({"moveMain 5 6 700 500", "showMaximized", "linkTextBlocks 0", "restoreView",
               "resetSelectionCache", "resetPanels 0", "focusDocument"})},
        {false,
         false,
         false,
         {"moveMain 5 6 700 500", "showMaximized", "linkTextBlocks 0", "resetSelectionCache",
          "focusDocument"}},
    };
    ASSERT_EQ(newProject(manager, nullptr, true), 0);
    for (const Case& c : cases) {
        // The window state is set again for each case, so a row does not depend on what the
        // previous activation left in the manager.
        manager.windowRectLoaded = true;
        manager.outerWindowRect[0] = 5;
        manager.outerWindowRect[1] = 6;
        manager.outerWindowRect[2] = 700;
        manager.outerWindowRect[3] = 500;
        manager.innerWindowMaximized = 1;
        calls().clear();
        // The activation steps are run through this call, with newFile ahead of the two view
        // flags.
        warnOlderProject(manager, c.newFile, c.refreshViews, c.keepWorkspace);
        EXPECT_EQ(calls(), c.expected) << c.refreshViews << c.keepWorkspace;
    }
    // Without a loaded rectangle or a maximised state the windows stay where they are.
    manager.windowRectLoaded = false;
    manager.innerWindowMaximized = 0;
    calls().clear();
    // With both conditions off, neither the move nor the maximise may be recorded, although
    // outerWindowRect still holds 5 6 700 500 from the loop.
    warnOlderProject(manager, false, false, false);
    EXPECT_FALSE(called("moveMain 5 6 700 500"));
    EXPECT_FALSE(called("showMaximized"));
}

TEST_F(ProjectWindowsTest, NewProjectEndsWithTheDocumentTitleCameraAndViews) {
    // A preference file makes the frame manager read its workspaces.
    savePrefs(manager);
    calls().clear();
    ASSERT_EQ(newProject(manager, nullptr, true), 0);
    EXPECT_TRUE(called("clearWorkspaces"));
    std::vector<std::string> workspaces;
    for (const std::string& call : calls()) {
        // Keeps the workspace entries alone, whatever is recorded between them; the check below
        // then wants kinds 0, 1 and 2 once each and in that order.
        if (call.rfind("loadWorkspaces", 0) == 0) workspaces.push_back(call);
    }
    EXPECT_EQ(workspaces, (std::vector<std::string>{"loadWorkspaces 0", "loadWorkspaces 1",
                                                    "loadWorkspaces 2"}));
    // Comparing the tail from the rename onwards shows that nothing follows the camera and the
    // panel views. The old name is empty because the renaming starts from a scene that had none.
    EXPECT_EQ(
        callsFrom("rename '' 'Untitled'"),
        (std::vector<std::string>{"rename '' 'Untitled'", "cameraView 5", "refreshPanelViews"}));

    // An opened project keeps its camera; the document window takes its stored rectangle; the
    // queue's keepWorkspace leaves the panels' views and the layout alone.
    const std::string file = savedProject("Logo.vlp");
    ASSERT_EQ(newProject(manager, file.c_str(), true, false, nullptr, true, true), 0);
    // The tail has no cameraView and no refreshPanelViews entry, unlike the new project above, and
    // ends with fitFrameWindow.
    EXPECT_EQ(callsFrom("rename '' 'Logo.vlp'"),
              (std::vector<std::string>{"rename '' 'Logo.vlp'", "fitFrameWindow"}));
    // savedProject cleared the list, so this speaks for the opening alone and not for the new
    // project made earlier.
    EXPECT_FALSE(called("restoreCurrentLayout"));
}

// Characters laid out for an earlier project carry their old indices in the file: opening it
// forgets them, in every block.
TEST_F(ProjectWindowsTest, OpeningAProjectForgetsWhereItsCharactersWereLaidOut) {
    ASSERT_EQ(newProject(manager, nullptr, true), 0);
    for (const char* name : {"Title", "Subtitle"}) {
        // Two blocks are used so that a reset stopping after the first one would be noticed. Their
        // characters get the indices 4, 5 and 6.
        auto* block = new TextBlock(manager.scene(), name);
        for (int i = 0; i < 3; ++i)
            block->addChar()->OrigIndex = i + 4;
    }
    const std::string file = path("Laid out.vlp");
    ASSERT_EQ(writeProjectFile(manager, file.c_str(), true), 0);
    // Makes sure an index really reached the file. Without this, the check for -1 after loading
    // could pass with nothing there to forget.
    ASSERT_NE(get(file).find("OrigIndex 6"), std::string::npos);

    savePrefs(manager);
    LumiTextManager texts;
    // The manager holds a pointer to this local, so it is taken back at the end of the test,
    // before texts is destroyed.
    manager.setTextManager(&texts);
    ASSERT_EQ(newProject(manager, file.c_str(), true), 0);
    SceneX* scene = manager.scene();
    int characters = 0;
    for (int k = 0; k < scene->textBlockCount(); ++k) {
        auto* block = dynamic_cast<TextBlock*>(scene->textBlock(k));
        ASSERT_NE(block, nullptr);
        // Both counters advance together: i runs within a block, characters across all of them.
        for (int i = 0; i < block->charCount(); ++i, ++characters)
            EXPECT_EQ(block->charAt(i)->OrigIndex, -1) << block->name() << " " << i;
    }
    // Two blocks of three characters make 6. A file that came back without its text would skip the
    // loops above and be caught here.
    EXPECT_EQ(characters, 6);
    manager.setTextManager(nullptr);
}

// Every activation organises the project in sets: a project without tracks gets the "Objects"
// set's track with its null node; a track already there only takes the set's name.
TEST_F(ProjectWindowsTest, ActivationTurnsSetModeOn) {
    LumiTrackManager tracks;
    // The scene is looked up at each call instead of being stored, so the track manager follows
    // when newProject puts another scene in place.
    tracks.setSceneSource([this] { return manager.scene(); });
    manager.setTrackManager(&tracks);
    // Confirms that the mode is off to begin with, so the true below is the result of creating the
    // project.
    EXPECT_FALSE(tracks.setMode());
    ASSERT_EQ(newProject(manager, nullptr, true), 0);
    EXPECT_TRUE(tracks.setMode());
    ASSERT_EQ(tracks.sceneTracks().size(), 1u);
    AnimTrack* track = tracks.sceneTrackAt(0);
    EXPECT_STREQ(track->name(), "Objects_AnimTrack");
    ASSERT_NE(track->node(), nullptr);
    EXPECT_STREQ(track->node()->name(), "Objects");

    // Read back, the project keeps its one set.
    const std::string file = path("Sets.vlp");
    ASSERT_EQ(writeProjectFile(manager, file.c_str(), true), 0);
    savePrefs(manager);
    ASSERT_EQ(newProject(manager, file.c_str(), true), 0);
    // Still one track after reading back: activation found the saved set and did not add a second
    // "Objects" track.
    ASSERT_EQ(tracks.sceneTracks().size(), 1u);
    EXPECT_STREQ(tracks.sceneTrackAt(0)->name(), "Objects_AnimTrack");
    manager.setTrackManager(nullptr);
}

TEST_F(ProjectWindowsTest, OpenDialogOpensTheChosenProjectOrNothing) {
    const std::string file = savedProject("Chosen.vlp");
    const std::string prefs = prefsFilePath();
    // Removed so that the existence checks below tell whether opening a project wrote the
    // preferences.
    std::filesystem::remove(prefs);
    // Set to true so that the false expected after the dialog shows a real change; it is cleared
    // even when the user cancels.
    manager.offscreenChecked = true;

    // Cancel: nothing opened, no preferences written.
    EXPECT_FALSE(openProjectDialog(manager));
    // The four numbers are the file types in the order they are offered. This being the whole
    // list, a cancelled dialog touches no window or panel.
    EXPECT_EQ(calls(), (std::vector<std::string>{"open 'Select Stridemaker Scene file' 22 20 19 "
                                                 "34 kind 4"}));
    EXPECT_FALSE(manager.offscreenChecked);
    EXPECT_STREQ(manager.scene()->name(), "Untitled");
    EXPECT_FALSE(std::filesystem::exists(prefs));

    windows.chosen = file;
    EXPECT_TRUE(openProjectDialog(manager));
    EXPECT_STREQ(manager.scene()->name(), "Chosen.vlp");
    EXPECT_TRUE(std::filesystem::exists(prefs));
    ASSERT_FALSE(projectPrefs().recentProjects.empty());
    // The opened path must be at the front of the recent projects, in full and not just as a file
    // name.
    EXPECT_EQ(projectPrefs().recentProjects.front(), file);

    // A path that went away: its message, and the default project.
    windows.chosen = path("Gone.vlp");
    // Cleared so that exactly one alert, the one for the missing file, is counted below.
    alerts().clear();
    EXPECT_FALSE(openProjectDialog(manager));
    EXPECT_STREQ(manager.scene()->name(), "Untitled");
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "\rUnable to open:\r" + path("Gone.vlp") + "\r\rno such file");
}

TEST_F(ProjectWindowsTest, SavedFilesCarryTheWindowRectanglesInKeyOrder) {
    ASSERT_EQ(newProject(manager, nullptr, true), 0);
    LumiTrackManager tracks;
    LumiTextManager texts;
    texts.setDialogPosition(70, 80);
    texts.setDialogSize(900, 450);
    texts.setLastFontUsed("DejaVu Sans");
    manager.setTextManager(&texts);
    windows.documentMaximized = true;
    // The x position lies far outside the screen while y and the size are ordinary. Saving keeps
    // the earlier 12 for x but takes 40, 1000 and 700 from the window, so the file gets
    // "OuterWindowPos 12 40": one coordinate can be refused without the other.
    windows.main = WindowRect{-20000, 40, 1000, 700};
    manager.outerWindowRect[0] = 12;

    // Without a timeline the windows are not taken into the file.
    savePrefs(manager);
    std::string saved = get(prefsFilePath());
    EXPECT_EQ(saved.find("OuterWindowPos"), std::string::npos);
    EXPECT_EQ(saved.find("InnerWindowState"), std::string::npos);

    // The same save is repeated with a track manager set, which is the one difference that brings
    // the window lines into the file.
    manager.setTrackManager(&tracks);
    savePrefs(manager);
    saved = get(prefsFilePath());
    const char* order[] = {
        " OuterWindowPos 12 40\n",       " OuterWindowSize 1000 700\n",
        " InnerWindowState MAXIMIZED\n", " TextDialogPos 70 80\n",
        " TextDialogSize 900 450\n",     " TextDialogLastFontUsed \"DejaVu Sans\"\n",
        " GradientEditorPos 0\n"};
    // Each search starts where the previous line was found, so a line that stands too early in the
    // file is not found and the order is checked along with the content.
    size_t at = 0;
    for (const char* line : order) {
        const size_t found = saved.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << saved;
        at = found;
    }
    // Saving marks the rectangle as loaded as well, since the manager now holds values taken from
    // the window.
    EXPECT_TRUE(manager.windowRectLoaded);

    // Read back into a fresh text manager.
    LumiTextManager read;
    LumiSceneManager again;
    again.setTextManager(&read);
    again.setScene(new SceneX("Untitled"));
    // Either 0 or -3 is accepted. The second call runs only when the first did not return 0,
    // because || stops at the first true operand.
    ASSERT_EQ(loadProject(again, prefsFilePath().c_str(), false) == 0 ||
                  loadProject(again, prefsFilePath().c_str(), false) == -3,
              true);
    int x = 0, y = 0, width = 0, height = 0;
    read.dialogPosition(&x, &y);
    read.dialogSize(&width, &height);
    EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({70, 80, 900, 450}));
    EXPECT_EQ(read.lastFontUsed(), "DejaVu Sans");
    // The word MAXIMIZED in the file comes back as 1.
    EXPECT_EQ(again.innerWindowMaximized, 1);
    again.deleteScenes();
    manager.setTrackManager(nullptr);
    manager.setTextManager(nullptr);
}

TEST_F(ProjectWindowsTest, PreferencesDialogAppliesOnlyOnOk) {
    ASSERT_EQ(newProject(manager, nullptr, true), 0);
    // A reference, so the checks further down see the values the dialog has applied; the earlier
    // shadow size is therefore copied into a separate variable.
    const RenderView& view = manager.sceneRenderer().settings().view;
    const int shadowBefore = view.shadowMapSize;
    calls().clear();

    windows.acceptPreferences = false;
    showPreferencesDialog();
    // The preview panel is updated even after a declined dialog, so the list is the same for both
    // outcomes and the values have to tell them apart.
    EXPECT_EQ(calls(), (std::vector<std::string>{"preferences 370x713", "panel 1 update 1"}));
    // The recorder has already written 7 into the object it was given. Finding the default here
    // means that the dialog edits a copy.
    EXPECT_EQ(projectPrefs().numberUndos, ProjectPrefs{}.numberUndos);
    EXPECT_EQ(projectPrefs().saveMode, ProjectPrefs{}.saveMode);
    EXPECT_FALSE(gAsciiSaveMode);
    EXPECT_EQ(view.shadowMapSize, shadowBefore);

    calls().clear();
    windows.acceptPreferences = true;
    showPreferencesDialog();
    EXPECT_EQ(calls(), (std::vector<std::string>{"preferences 370x713", "panel 1 update 1"}));
    EXPECT_EQ(projectPrefs().numberUndos, 7);
    // Accepting also carries values to where they are used: the undo depth to the current scene's
    // history, the shadow size and the floor to the render view, the save mode to the global flag.
    EXPECT_EQ(manager.scene()->undoHistory()->depth(), 7);
    EXPECT_EQ(projectPrefs().shadowQuality, 2048);
    EXPECT_EQ(view.shadowMapSize, 2048);
    EXPECT_EQ(view.showFloor, 0);
    EXPECT_EQ(view.floorHeight, -35.0);
    EXPECT_EQ(projectPrefs().saveMode, 1);
    EXPECT_TRUE(gAsciiSaveMode);
    // A global that the fixture's TearDown does not reset, so it is switched back here to keep
    // later tests from saving in the other mode.
    gAsciiSaveMode = false;
}

TEST_F(ProjectWindowsTest, OffscreenDocumentWindowAsksAndResets) {
    ASSERT_EQ(newProject(manager, nullptr, true), 0);
    LumiTextManager texts;
    manager.setTextManager(&texts);
    struct Case {
        const char* name;
        WindowRect document;
        bool alertOn;
        bool alreadyChecked;
        bool control;
        int answer;
        bool asked;
        bool reset;
    };
    // On a screen 1280 wide, a left edge at 1270 leaves 10 visible, and -900 with a width of 800
    // ends at -100, entirely outside. A position of -12000 is beyond the range considered and
    // raises no question. The last row holds Control: it resets an on-screen window although the
    // alert is off and the check was already made.
    const Case cases[] = {
        {"on screen", {100, 100, 800, 600}, true, false, false, 2, false, false},
        {"past the right edge", {1270, 100, 800, 600}, true, false, false, 2, true, true},
        {"above the top", {100, -21, 800, 600}, true, false, false, 2, true, true},
        {"left of the screen", {-900, 100, 800, 600}, true, false, false, 2, true, true},
        {"below the bottom", {100, 1000, 800, 600}, true, false, false, 2, true, true},
        {"far outside the range looked at",
         {-12000, 100, 800, 600},
         true,
         false,
         false,
         2,
         false,
         false},
        {"continue", {1270, 100, 800, 600}, true, false, false, 1, true, false},
        {"alert turned off", {1270, 100, 800, 600}, false, false, false, 2, false, false},
        {"asked before", {1270, 100, 800, 600}, true, true, false, 2, false, false},
        {"control resets without asking", {100, 100, 800, 600}, false, true, true, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        windows.document = c.document;
        windows.answer = c.answer;
        projectPrefs().alertUsersOfOffscreenWindows = c.alertOn ? 1 : 0;
        manager.offscreenChecked = c.alreadyChecked;
        keys.held = HeldKeys{};
        keys.held.control = c.control;
        // The values a reset fills in are zeroed for each case, so the numbers found afterwards
        // come from this run and not from an earlier row.
        manager.windowRectLoaded = false;
        manager.outerWindowRect[0] = manager.outerWindowRect[1] = 0;
        manager.fragDialogPos[0] = manager.fragDialogPos[1] = 0;
        checkOffscreenWindows(manager);
        EXPECT_EQ(called("ask Offscreen Windows [Continue|Reset|Stop Asking]"), c.asked);
        EXPECT_EQ(called("placeDocument 10 50 950 560"), c.reset);
        EXPECT_EQ(manager.windowRectLoaded, c.reset);
        if (c.reset) {
            // A start of 20, 20 and a size of 1240 by 984 leaves a margin of 20 on each side of
            // 1280 by 1024: 20 + 1240 = 1260 and 20 + 984 = 1004.
            EXPECT_EQ(std::vector<int>(manager.outerWindowRect, manager.outerWindowRect + 4),
                      std::vector<int>({20, 20, 1240, 984}));
            EXPECT_EQ(manager.fragDialogPos[0], 50);
            EXPECT_EQ(manager.fragDialogPos[1], 100);
            int x = 0, y = 0, width = 0, height = 0;
            // The text dialog's place and size are read through the text manager, which is why one
            // was attached before the loop.
            texts.dialogPosition(&x, &y);
            texts.dialogSize(&width, &height);
            EXPECT_EQ(std::vector<int>({x, y, width, height}),
                      std::vector<int>({50, 100, 960, 500}));
        }
        // The check counts as done whatever its outcome, even when the window was on screen, so
        // the user is not asked again for this project.
        if (c.alertOn && !c.alreadyChecked) {
            EXPECT_TRUE(manager.offscreenChecked);
        }
    }
    EXPECT_EQ(windows.question,
              "\rOne or more windows may be offscreen.\r\rWould you like to Continue, Reset the "
              "Window Sizes, or Stop Showing This Alert?");

    // "Stop Asking" turns the alert off and says how to reset later; nothing moves.
    calls().clear();
    alerts().clear();
    keys.held = HeldKeys{};
    projectPrefs().alertUsersOfOffscreenWindows = 1;
    manager.offscreenChecked = false;
    windows.document = WindowRect{1270, 100, 800, 600};
    // The third button, "Stop Asking". The document is past the right edge and the alert is on, so
    // the question does come up.
    windows.answer = 3;
    checkOffscreenWindows(manager);
    EXPECT_EQ(projectPrefs().alertUsersOfOffscreenWindows, 0);
    EXPECT_FALSE(called("placeDocument 10 50 950 560"));
    EXPECT_EQ(alerts(), (std::vector<std::string>{
                            "\rYou can always reset the windows by holding down the Control key "
                            "while a project is loading."}));

    // Without a document window there is nothing to move.
    calls().clear();
    // Control is held, which would force a reset in the cases above, yet without a document window
    // not one call is recorded.
    windows.hasDocument = false;
    keys.held.control = true;
    checkOffscreenWindows(manager);
    EXPECT_TRUE(calls().empty());
    manager.setTextManager(nullptr);
}

}  // namespace project_windows_test
