#include "app/shell/frame_manager_services.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/lumi_frame_manager.h"
#include "core/alert_message.h"
#include "core/read_budget.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/app/shell/frame_manager_fakes.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "toolkit/vl_frame_window.h"
#include "toolkit/vl_panel.h"

namespace frame_manager_services_test {

using namespace frame_manager_fakes;

// Project and "Prefs" files written and read by the project code with the frame manager's
// block owner registered, as the start-up unit registers it.
class FrameManagerServicesTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        started_program::start();
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
        projectPrefs() = ProjectPrefs{};
        registerTestMakers(makers);
        scenes.setScene(buildDefaultScene("Untitled", true));
        scenes.setLightBinScene(new SceneX(kLightBinSceneName));
        scenes.fixUpProjectScene();
    }
    void TearDown() override {
        registerProjectBlockOwner("LumiFrameManager", nullptr);
        scenes.deleteScenes();
        setAlertMessageHandler(nullptr);
        projectPrefs() = ProjectPrefs{};
        TempHomeTest::TearDown();
    }
    std::unique_ptr<LumiFrameManager> make() {
        return std::make_unique<LumiFrameManager>(makers, testEnvironment(&screenW, &screenH));
    }
    std::string saved(LumiFrameManager& fm, const char* name) {
        FrameManagerBlocks blocks(fm);
        registerProjectBlockOwner("LumiFrameManager", &blocks);
        const std::string file = path(name);
        EXPECT_EQ(writePrefsFile(scenes, file.c_str()), 0);
        registerProjectBlockOwner("LumiFrameManager", nullptr);
        return get(file);
    }

    PanelMakers makers;
    int32_t screenW = 1280;
    int32_t screenH = 1024;
    LumiSceneManager scenes;
};

// A save holds what is on screen whatever the order of save and sync, and after the panels
// went the last recorded state is saved again instead of being lost.
TEST_F(FrameManagerServicesTest, SavesCarryTheLiveStateAndKeepItAfterTeardown) {
    auto fm = make();
    fm->createPanels(false, false);
    fm->frameWindow()->moveTo(70, 80);
    fm->holder(6, false)->setLayoutValues(0.5, 0, 1, 0.5);
    const std::string first = saved(*fm, "Prefs1");
    EXPECT_NE(first.find("WindowLocation 70 80 "), std::string::npos) << first;
    EXPECT_NE(first.find("PanelLocation 6  0.5 0 1 0.5\n"), std::string::npos);
    EXPECT_NE(first.find("begin vlFrameTree\n"), std::string::npos);
    fm->destroyPanels();
    fm->syncFrameLayout();
    EXPECT_EQ(saved(*fm, "Prefs2"), first);

    // Read back through the project reader into a new manager.
    auto back = make();
    FrameManagerServices services(*back, nullptr);
    EXPECT_EQ(projectWindows(), &services.windows());
    const std::string file = path("Prefs1");
    const int r = loadProject(scenes, file.c_str(), false);
    EXPECT_TRUE(r == 0 || r == -3) << r;
    EXPECT_EQ(back->windowLeft, 70);
    EXPECT_EQ(back->panelLocations[6], (std::array<double, 4>{0.5, 0, 1, 0.5}));
    ASSERT_NE(back->currentLayout(), nullptr);
    back->createPanels(false, false);
    EXPECT_TRUE(back->isPanelShown(6));
    EXPECT_TRUE(ff_test::alerts().empty()) << ff_test::alerts().front();
}

TEST_F(FrameManagerServicesTest, ServicesComeAndGoWithTheirScope) {
    auto fm = make();
    ProjectWindows* before = projectWindows();
    {
        FrameManagerServices services(*fm, before);
        EXPECT_EQ(projectWindows(), &services.windows());
        EXPECT_NE(projectBlockOwner("LumiFrameManager"), nullptr);
    }
    EXPECT_EQ(projectWindows(), before);
    EXPECT_EQ(projectBlockOwner("LumiFrameManager"), nullptr);
}

// The project commands' frame-manager and document-window questions, answered from the frame
// manager; the others go to the application's answers.
class RestWindows : public ProjectWindows {
  public:
    bool screenSize(int& w, int& h) const override {
        w = 111;
        h = 222;
        return true;
    }
    void renameDocumentWindows(const std::string& o, const std::string& n) override {
        renamed = o + ">" + n;
    }
    std::string renamed;
};

TEST_F(FrameManagerServicesTest, WindowsAdapterAnswersFromTheFrameManager) {
    auto fm = make();
    RestWindows rest;
    FrameManagerWindows windows(*fm, &rest);
    WindowRect rect;
    bool maximized = true;
    EXPECT_FALSE(windows.hasDocumentWindow());
    EXPECT_FALSE(windows.documentWindowRect(rect));
    EXPECT_FALSE(windows.documentWindowMaximized(maximized));
    windows.placeDocumentWindow(WindowRect{1, 2, 300, 400});
    windows.fitFrameWindow();
    windows.restoreCurrentLayout();
    windows.syncFrameLayout();

    fm->createPanels(false, false);
    EXPECT_TRUE(windows.hasDocumentWindow());
    windows.placeDocumentWindow(WindowRect{10, 50, 950, 560});
    ASSERT_TRUE(windows.documentWindowRect(rect));
    EXPECT_EQ((std::vector<int>{rect.x, rect.y, rect.width, rect.height}),
              (std::vector<int>{10, 50, 950, 560}));
    EXPECT_EQ(fm->windowWidth, 950);
    EXPECT_TRUE(windows.documentWindowMaximized(maximized));
    EXPECT_FALSE(maximized);

    int w = 0, h = 0;
    EXPECT_TRUE(windows.screenSize(w, h));
    EXPECT_EQ(w, 111);
    windows.renameDocumentWindows("", "Logo.vlp");
    EXPECT_EQ(rest.renamed, ">Logo.vlp");

    // Workspaces cleared and loaded; the layout restored from the recorded one.
    fm->appendUserWorkspace(std::make_unique<vlFrameTree>());
    windows.clearWorkspaces();
    EXPECT_EQ(fm->userCount(), 0);
    windows.loadWorkspaces(1);
    EXPECT_EQ(fm->userCount(), 0);
    fm->showPanel(6);
    windows.syncFrameLayout();
    const bool shown = fm->isPanelShown(6);
    fm->showPanel(6);
    fm->showPanel(6);
    windows.restoreCurrentLayout();
    EXPECT_EQ(fm->isPanelShown(6), shown);
    windows.resetPanels(true);
    EXPECT_EQ(asTest(*fm->panel(5)).resets, 1);
    EXPECT_EQ(asTest(*fm->panel(5)).applies, 1);
    windows.refreshPanelViews();
    EXPECT_EQ(asTest(*fm->panel(0)).refreshes, 2);
}

// An opened project's Material Editor takes its record before the panels refresh: an editor
// refreshed with nothing to edit would make a new material in the project. A new project's
// editor is refreshed first and given the cleared record after.
TEST_F(FrameManagerServicesTest, AnOpenedProjectsMaterialEditorTakesItsRecordBeforeTheRefresh) {
    PanelMakers own;
    std::vector<int> others;
    for (int n = 0; n < 17; ++n) {
        if (n != 6) others.push_back(n);
    }
    registerTestMakers(own, others);
    PanelMaker editor = *makers.maker(6);
    int appliesAtRefresh = -1;
    editor.refresh = [&appliesAtRefresh](vlPanelChild& p) {
        ++asTest(p).refreshes;
        appliesAtRefresh = asTest(p).applies;
    };
    ASSERT_TRUE(own.registerMaker(6, editor));
    LumiFrameManager fm(own, testEnvironment(&screenW, &screenH));
    RestWindows rest;
    FrameManagerWindows windows(fm, &rest);
    fm.createPanels(false, false);
    TestPanel& panel = asTest(*fm.panel(6));
    for (const bool newFile : {false, true}) {
        SCOPED_TRACE(newFile);
        panel.applies = 0;
        static_cast<TestState*>(fm.uiState(6))->value = 7;
        windows.resetPanels(newFile);
        EXPECT_EQ(appliesAtRefresh, newFile ? 0 : 1);
        EXPECT_EQ(panel.value, newFile ? 0 : 7);
        EXPECT_EQ(panel.refreshes, newFile ? 2 : 1);
    }
}

// A project refused past the read budget leaves the layout records as the open project had
// them: the window place, a panel's place and a panel's record that the refused file's block gave
// before its scene are not kept, and the user workspace that the read emptied comes back.
TEST_F(FrameManagerServicesTest, AProjectPastTheReadBudgetLeavesTheLayoutRecordsAndWorkspaces) {
    auto fm = make();
    FrameManagerServices services(*fm, nullptr);
    fm->createPanels(false, false);
    fm->saveNamedWorkspace("Mine", false);
    ASSERT_EQ(fm->userWorkspaces().size(), 1u);
    fm->syncFrameLayout();
    fm->windowLeft = 33;
    fm->panelLocations[5] = {0.125, 0.25, 0.5, 0.75};
    auto* record = dynamic_cast<TestState*>(fm->uiState(15));
    ASSERT_NE(record, nullptr);
    record->value = 7;
    std::string nulls;
    for (int i = 0; i < 8; ++i)
        nulls +=
            "  begin ObjectP\n   name \"N\"\n   begin MaterialStack 0\n"
            "   end MaterialStack\n  end ObjectP\n";
    const std::string file = path("big.vlp");
    put(file,
        " Version \"Facetforge (Win 32-Bit) v6.0.0\"\n"
        " begin LumiFrameManager\n  WindowLocation 1 2 301 402\n  PanelLocation 5  0 0 1 1\n"
        "  begin LumiObjectListPanelUIState\n   Value 99\n  end LumiObjectListPanelUIState\n"
        " end LumiFrameManager\n"
        " begin SceneX\n  begin CameraX\n   name \"dflt_cam\"\n  end CameraX\n" +
            nulls + " end SceneX\n");
    ReadLimits limits;
    limits.records = 8;
    setDefaultReadLimits(limits);
    bool opened = true;
    const int status = newProject(scenes, file.c_str(), true, false, &opened);
    setDefaultReadLimits(ReadLimits{});
    ASSERT_EQ(status, kProjectKept);
    EXPECT_EQ(fm->windowLeft, 33);
    EXPECT_EQ(fm->panelLocations[5], (std::array<double, 4>{0.125, 0.25, 0.5, 0.75}));
    record = dynamic_cast<TestState*>(fm->uiState(15));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->value, 7);
    ASSERT_EQ(fm->userWorkspaces().size(), 1u);
    EXPECT_EQ(fm->userWorkspaces()[0]->name, "Mine");
    ASSERT_NE(fm->currentLayout(), nullptr);
}

}  // namespace frame_manager_services_test
