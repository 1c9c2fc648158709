/*
 * Exercises undo, redo, the refresh that follows them and the in-memory project snapshot, against
 * a new project built for each test in a temporary home folder. Panels and refresh hooks are
 * replaced by recorders that append text to one shared list, so a test clears the list, runs a
 * command and compares the whole sequence. Project state is compared through saved files: two
 * states count as equal when their bytes are equal. A checkpoint has to be taken before the edit
 * it is meant to undo.
 */
#include "project/project_undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_block.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace project_undo_test {

// The list lives as long as the process and is shared by the panels and the hooks, which makes the
// order between them comparable. SetUp empties it because entries would otherwise carry over from
// one test to the next.
std::vector<std::string>& calls() {
    static std::vector<std::string> recorded;
    return recorded;
}

// These names become part of the strings the tests expect, so renaming one means changing the
// expected lists too. A step without a case here is recorded as "?".
const char* stepName(PanelStep step) {
    switch (step) {
        case PanelStep::refresh:
            return "refresh";
        case PanelStep::update:
            return "update";
        case PanelStep::reloadEdited:
            return "reloadEdited";
        case PanelStep::resetView:
            return "resetView";
        case PanelStep::rebuildLayers:
            return "rebuildLayers";
        case PanelStep::showFrame:
            return "showFrame";
        case PanelStep::refitPreview:
            return "refitPreview";
        case PanelStep::setStyle:
            return "setStyle";
        case PanelStep::refreshTools:
            return "refreshTools";
        case PanelStep::reset:
            return "reset";
        case PanelStep::dropEdited:
            return "dropEdited";
        case PanelStep::rebuildBins:
            return "rebuildBins";
        case PanelStep::clearContents:
            return "clearContents";
        case PanelStep::aimLight:
            return "aimLight";
        case PanelStep::holdDrawing:
            return "holdDrawing";
        case PanelStep::refreshStyleSwatch:
            return "refreshStyleSwatch";
    }
    return "?";
}

// A panel that records what it is asked.
class RecordingPanel : public ProjectPanel {
  public:
    explicit RecordingPanel(int number, bool hidden = false) : number_(number), hidden_(hidden) {}
    void run(PanelStep step, int argument) override {
        // Panel 9 asked for refresh with argument 0 is recorded as "panel9.refresh(0)".
        calls().push_back("panel" + std::to_string(number_) + "." + stepName(step) + "(" +
                          std::to_string(argument) + ")");
    }
    // Fixed at construction, so a test can register a hidden panel and see which steps it still
    // receives.
    bool isHidden() const override { return hidden_; }

  private:
    int number_;
    bool hidden_;
};

void record(const std::string& name) {
    calls().push_back(name);
}

class UndoTest : public ff_test::TempHomeTest {
  protected:
    // A fatal failure in the base setup returns here at once. The program folder is put in the
    // environment before the program is started, and the current hooks are kept so that TearDown
    // can put them back.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
        started_program::start();
        kept_ = registeredUndoRefreshHooks();
        calls().clear();
        projectPrefs() = ProjectPrefs{};
        newProject(manager, nullptr, true, true);
    }
    // The hooks go back first, since recording_ belongs to this fixture and ends with it. The
    // panel slots are emptied because the registered panels are locals of a test body and no
    // longer exist by now.
    void TearDown() override {
        setUndoRefreshHooks(kept_);
        for (int n = 0; n < 20; ++n)
            registerProjectPanel(n, nullptr);
        projectPrefs() = ProjectPrefs{};
        TempHomeTest::TearDown();
    }
    // Writes the current project into the test folder and returns the file's content. A failed
    // write is reported but does not stop the test. Callers pass a different name for each state,
    // which leaves the files side by side.
    std::string savedBytes(const char* name) {
        EXPECT_EQ(writeProjectFile(manager, path(name).c_str(), true), 0);
        return get(path(name));
    }
    // Every step of both managers is recorded.
    class RecordingRefresh : public UndoRefreshHooks {
      public:
        void deselectAll() override { record("deselectAll"); }
        void removeOrphanObjects() override { record("removeOrphanObjects"); }
        void relayoutTextBlocks() override { record("relayoutTextBlocks"); }
        void rebuildTextObjects(int f) override {
            record("rebuildTextObjects(" + std::to_string(f) + ")");
        }
        void selectionChanged(int f) override {
            record("selectionChanged(" + std::to_string(f) + ")");
        }
        // Answering true opens the track and timeline steps, which the expected lists below
        // contain.
        bool hasTrackManager() const override { return true; }
        void refreshKeepingSelection(int f) override {
            record("refreshKeepingSelection(" + std::to_string(f) + ")");
        }
        void rebuildTimeline() override { record("rebuildTimeline"); }
        void evaluate(bool force) override { record(force ? "evaluate(forced)" : "evaluate"); }
        void removeOrphanTracks(int f) override {
            record("removeOrphanTracks(" + std::to_string(f) + ")");
        }
        // The argument is dropped, so the expected entry carries no number, unlike the hooks that
        // record theirs.
        void syncTimelineRange(int) override { record("syncTimelineRange"); }
        void refreshTimelineRows() override { record("refreshTimelineRows"); }
        void ensureTracksForObjects() override { record("ensureTracksForObjects"); }
    };
    // Called by the tests that compare refresh steps; the others run with the hooks that were
    // already registered.
    void hookEverything() { setUndoRefreshHooks(&recording_); }

    UndoRefreshHooks* kept_ = nullptr;
    RecordingRefresh recording_;

    LumiSceneManager manager;
};

TEST_F(UndoTest, NothingToStepChangesNothing) {
    hookEverything();
    const std::string before = savedBytes("a.vlp");
    // No checkpoint has been taken, so both directions return -1, no refresh is recorded and the
    // saved bytes stay the same.
    EXPECT_EQ(undoProject(manager), -1);
    EXPECT_EQ(redoProject(manager), -1);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(savedBytes("b.vlp"), before);
}

TEST_F(UndoTest, RefreshFollowsTheRestoredKind) {
    hookEverything();
    // Just four panels are registered and the timeline reports itself hidden, so the lists show
    // both how absent panels are passed over and how a hidden one is treated.
    RecordingPanel preview(kPreviewPanel), timeline(kTimelinePanel, true), light(kLightEditorPanel),
        material(kMaterialEditorPanel);
    registerProjectPanel(kPreviewPanel, &preview);
    registerProjectPanel(kTimelinePanel, &timeline);
    registerProjectPanel(kLightEditorPanel, &light);
    registerProjectPanel(kMaterialEditorPanel, &material);
    struct Case {
        int code;
        std::vector<std::string> calls;
    };
    // Each code is paired with its complete sequence, so an extra, missing or reordered step
    // fails. Code 3 is what undoing a light edit returns further down, and -1 is the result when
    // there is nothing to undo; -1, 0 and 7 must refresh nothing.
    const std::vector<Case> cases = {
        {3,
         {"panel9.reloadEdited(0)", "panel9.refresh(0)", "refreshKeepingSelection(0)",
          "rebuildTimeline", "evaluate", "panel1.refresh(1)"}},
        {11,
         {"syncTimelineRange", "panel2.refresh(0)", "panel2.showFrame(0)", "refreshTimelineRows",
          "panel1.refresh(1)"}},
        {7, {}},
        {-1, {}},
        {0, {}},
        // Objects: the hidden timeline only shows its frame; absent panels are skipped.
        {8,
         {"deselectAll", "panel6.reloadEdited(0)", "removeOrphanObjects",
          "refreshKeepingSelection(0)", "rebuildTimeline", "evaluate", "relayoutTextBlocks",
          "rebuildTextObjects(0)", "removeOrphanTracks(1)", "panel2.showFrame(1)",
          "evaluate(forced)", "selectionChanged(1)", "panel1.refresh(1)"}},
        {15,
         {"refreshKeepingSelection(0)", "relayoutTextBlocks", "rebuildTextObjects(1)",
          "rebuildTimeline", "ensureTracksForObjects", "removeOrphanTracks(1)",
          "selectionChanged(0)", "evaluate", "panel2.showFrame(0)", "panel1.refresh(1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        calls().clear();
        refreshAfterUndo(c.code);
        EXPECT_EQ(calls(), c.calls);
    }
    // Without a track manager the animation globals refresh nothing.
    setUndoRefreshHooks(nullptr);
    // The four panels are still registered, so an empty list for code 11 shows that their steps
    // are skipped as well, not just those of the hooks.
    calls().clear();
    refreshAfterUndo(11);
    EXPECT_TRUE(calls().empty());
}

TEST_F(UndoTest, UndoAndRedoRestoreTheSavedBytes) {
    SceneX* scene = manager.scene();
    const std::string before = savedBytes("before.vlp");
    ASSERT_GT(scene->lightCount(), 0);
    Light* light = scene->light(0);
    // The checkpoint stores the light as it is now, so it has to come before setIntensity; taken
    // afterwards, undo would restore the edited value.
    ASSERT_EQ(checkpointMember(light, true), 0);
    // An intensity of 1.0 becomes 0.75. The formula leaves exactly 0.5 unchanged, and the
    // ASSERT_NE below stops the test if the edit made no difference to the file.
    light->setIntensity(light->intensity() * 0.5 + 0.25);
    const std::string edited = savedBytes("edited.vlp");
    ASSERT_NE(edited, before);

    // Undo and redo both return the kind that was restored, 3 for a light, which is the code
    // refreshAfterUndo takes.
    EXPECT_EQ(undoProject(manager), 3);
    EXPECT_EQ(savedBytes("undone.vlp"), before);
    EXPECT_EQ(redoProject(manager), 3);
    EXPECT_EQ(savedBytes("redone.vlp"), edited);

    // A rename is one level too.
    Camera* camera = scene->findCamera("dflt_cam");
    ASSERT_NE(camera, nullptr);
    const std::string beforeRename = savedBytes("r0.vlp");
    // The rename checkpoint is given the old and the new name and is taken while the camera still
    // has the old one. A single undo must then bring back the earlier bytes.
    ASSERT_EQ(checkpointRename(scene, "dflt_cam", "Main"), 0);
    camera->setName("Main");
    EXPECT_NE(savedBytes("r1.vlp"), beforeRename);
    EXPECT_NE(undoProject(manager), -1);
    EXPECT_EQ(savedBytes("r2.vlp"), beforeRename);
}

TEST_F(UndoTest, SnapshotGrowsAndReadsBackTheSameProject) {
    manager.viewerTool = 6;
    // The 3000-character value makes the project far larger than the 16 bytes allocated below, so
    // the snapshot has to enlarge the block to succeed.
    manager.textVariableRows = {{std::string(3000, 'w'), "x"}};
    const std::string before = savedBytes("before.vlp");
    plat::MemoryBlock block;
    ASSERT_TRUE(block.allocate(16));
    size_t size = 0;
    ASSERT_EQ(sceneSnapshot(manager, block, 0, size, true, true), 0);
    EXPECT_GT(size, 3000u);

    LumiSceneManager other;
    // A second manager reads the block. Writing its project to a file and comparing bytes covers
    // everything that is saved, beyond the one field checked directly.
    ASSERT_EQ(loadProjectStream(other, block, true), 0);
    EXPECT_EQ(other.viewerTool, 6);
    EXPECT_EQ(writeProjectFile(other, path("after.vlp").c_str(), true), 0);
    EXPECT_EQ(get(path("after.vlp")), before);
}

}  // namespace project_undo_test
