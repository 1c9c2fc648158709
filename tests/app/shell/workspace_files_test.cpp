// The three workspace files, the named workspaces and the layouts put on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/anim_panels/anim_controls_panel.h"
#include "app/shell/lumi_frame_manager.h"
#include "core/alert_message.h"
#include "project/panel_registry.h"
#include "tests/app/shell/frame_manager_fakes.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/test_files.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_window.h"

namespace workspace_files_test {

using namespace frame_manager_fakes;

class WorkspaceFilesTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        registerTestMakers(makers);
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
    }
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        TempHomeTest::TearDown();
    }
    std::unique_ptr<LumiFrameManager> make() {
        return std::make_unique<LumiFrameManager>(makers,
                                                  testEnvironment(&screenW, &screenH, &prompts));
    }
    // A frame manager that has read the Button workspaces delivered in support/.
    std::unique_ptr<LumiFrameManager> withDeliveredButtons() {
        const std::filesystem::path support =
            std::filesystem::path(FF_TEST_DATA_DIR).parent_path().parent_path() / "support";
        auto fm = make();
        put(fm->workspacePath(LumiFrameManager::kButton),
            get((support / "Velloran Facetforge 6 Button Workspaces").string()));
        fm->loadWorkspaces(LumiFrameManager::kButton);
        return fm;
    }
    // A one-frame layout of the panels under the name.
    static std::unique_ptr<vlFrameTree> layout(const std::string& name, int type,
                                               std::vector<int32_t> panels = {1, 6}) {
        auto tree = std::make_unique<vlFrameTree>();
        tree->name = name;
        tree->treeType = type;
        tree->rootNode = std::make_unique<vlFrameTreeNode>();
        tree->rootNode->frameRect = vlRect(4, 4, 600, 400);
        tree->rootNode->panelNumbers = std::move(panels);
        return tree;
    }
    static std::vector<std::string> names(LumiFrameManager& fm, int kind) {
        std::vector<std::string> out;
        const int n = kind == LumiFrameManager::kSystem ? fm.systemCount() : fm.userCount();
        for (int i = 0; i < n; ++i)
            out.push_back(kind == LumiFrameManager::kSystem ? fm.systemWorkspace(i)->name
                                                            : fm.userWorkspace(i)->name);
        return out;
    }
    static int countOf(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    PanelMakers makers;
    TestPrompts prompts;
    int32_t screenW = 1280;
    int32_t screenH = 1024;
};

TEST_F(WorkspaceFilesTest, FilesLiveInTheUserFolderUnderVersionedNames) {
    auto fm = make();
    const std::string kinds[] = {"System Workspaces", "User Workspaces", "Button Workspaces"};
    for (int kind = 0; kind < 3; ++kind) {
        const std::string file = fm->workspacePath(kind);
        EXPECT_EQ(file.rfind(dir_, 0), 0u) << file;
        EXPECT_NE(file.find(kinds[kind]), std::string::npos) << file;
    }
    EXPECT_EQ(fm->workspacePath(3), "");
    EXPECT_EQ(fm->workspacePath(-1), "");
}

// Eight Button blocks, the empty slots as empty layouts; read back, the two layouts come back
// in their slots and the other six buttons are unassigned.
TEST_F(WorkspaceFilesTest, ButtonFileKeepsItsSlots) {
    auto fm = make();
    fm->setButtonWorkspace(2, layout("Two", vlFrameTree::treeButton));
    fm->setButtonWorkspace(5, layout("Five", vlFrameTree::treeUser));
    ASSERT_TRUE(fm->saveWorkspace(LumiFrameManager::kButton));
    const std::string text = get(fm->workspacePath(LumiFrameManager::kButton));
    EXPECT_EQ(countOf(text, "begin vlFrameTree\n"), 8);
    EXPECT_EQ(countOf(text, "TreeType \"Button\""), 8);
    EXPECT_EQ(countOf(text, "Name \"\"\n"), 6);

    auto back = make();
    back->loadWorkspaces(LumiFrameManager::kButton);
    back->createPanels(false, false);
    for (int i = 0; i < 8; ++i) {
        const std::string expected = i == 2 ? "Two" : i == 5 ? "Five" : "- unassigned -";
        EXPECT_EQ(back->buttonWorkspace(i) != nullptr, i == 2 || i == 5) << i;
        EXPECT_EQ(back->frameWindow()->layout().buttonLabel(i), expected) << i;
    }
    int slot = -1;
    EXPECT_TRUE(back->findButtonWorkspace("Five", &slot));
    EXPECT_EQ(slot, 5);
    EXPECT_FALSE(back->findButtonWorkspace("Six"));
    EXPECT_TRUE(ff_test::alerts().empty());
}

// The delivered Button file: the first four buttons are the factory workspaces, each a layout
// that keeps the tree's rules and holds every panel once (none out of reach); Materials shows the
// Material Swatches in front of a frame of their own beside the 3D Preview's.
TEST_F(WorkspaceFilesTest, TheDeliveredButtonsAreWholeLayoutsOfEveryPanel) {
    auto fm = withDeliveredButtons();
    const char* const names[] = {"Modeling", "Materials", "Animation", "Rendering"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        vlFrameTree* tree = fm->buttonWorkspace(i);
        if (i >= 4) {
            EXPECT_EQ(tree, nullptr);
            continue;
        }
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->name, names[i]);
        std::string why;
        EXPECT_TRUE(tree->isValid(&why)) << why;
        std::vector<int32_t> panels;
        std::vector<int32_t> fronts;
        vlFrameTree::visitPreorder(tree->root(), [&](vlFrameTreeNode& n) {
            panels.insert(panels.end(), n.panelNumbers.begin(), n.panelNumbers.end());
            if (n.isLeaf() && !n.panelNumbers.empty())
                fronts.push_back(n.panelNumbers[static_cast<size_t>(n.selectedPanel)]);
            return true;
        });
        std::sort(panels.begin(), panels.end());
        std::vector<int32_t> every(17);
        for (int32_t k = 0; k < 17; ++k)
            every[static_cast<size_t>(k)] = k;
        EXPECT_EQ(panels, every);
        EXPECT_NE(std::find(fronts.begin(), fronts.end(), 1), fronts.end());
        if (i == 1) {
            EXPECT_NE(std::find(fronts.begin(), fronts.end(), 8), fronts.end());
        }
    }
    EXPECT_TRUE(ff_test::alerts().empty());
}

// The delivered Animation workspace on a window 1920 x 1080: the frame that shows the Animation
// Controls in front is as wide as the panel's content, so no control is cut off at its right.
TEST_F(WorkspaceFilesTest, TheAnimationWorkspaceHoldsTheWholeAnimationControls) {
    auto fm = withDeliveredButtons();
    vlFrameTree* stored = fm->buttonWorkspace(2);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->name, "Animation");
    // The frame window's layout area: its client less the menu bar, the workspace bar and the
    // margins.
    const int32_t m = vlFrameWindowLayout::frameMargin;
    const std::unique_ptr<vlFrameTree> shown =
        vlFrameTree::copyForWindow(*stored, vlRect(m, m, 1920 - m, 1030 - m), 17);
    int32_t contentWidth = -1;
    vlFrameTree::visitPreorder(shown->root(), [&](vlFrameTreeNode& n) {
        if (n.isLeaf() && !n.panelNumbers.empty() &&
            n.panelNumbers[static_cast<size_t>(n.selectedPanel)] == kAnimationControlsPanel)
            contentWidth = n.frameRect.width() - 2 * vlFrame::borderWidth;
        return true;
    });
    ASSERT_GE(contentWidth, 0) << "no frame shows the Animation Controls in front";
    EXPECT_GE(contentWidth, LumiAnimControlPanel::kWidth);
}

// More Button layouts than buttons: the first eight keep their slots, the rest go.
TEST_F(WorkspaceFilesTest, AtMostEightButtonLayouts) {
    std::string text;
    for (int i = 0; i < 11; ++i)
        text += "begin vlFrameTree\n Name \"B" + std::to_string(i) +
                "\"\n TreeType \"Button\"\n begin vlFrameTreeNode\n  SplitDirection 0\n"
                "  FrameRect 4 4 600 400\n  SplitAmount 0\n  Panel 1\n  SelectedPanel 0\n"
                " end vlFrameTreeNode\nend vlFrameTree\n";
    auto fm = make();
    put(fm->workspacePath(LumiFrameManager::kButton), text);
    fm->loadWorkspaces(LumiFrameManager::kButton);
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(fm->buttonWorkspace(i), nullptr) << i;
        EXPECT_EQ(fm->buttonWorkspace(i)->name, "B" + std::to_string(i));
    }
    EXPECT_EQ(fm->buttonWorkspace(8), nullptr);
    ASSERT_TRUE(fm->saveWorkspace(LumiFrameManager::kButton));
    EXPECT_EQ(countOf(get(fm->workspacePath(LumiFrameManager::kButton)), "begin vlFrameTree\n"), 8);
}

// A layout joins the list of its own type, whatever file it stands in; missing files leave the
// lists empty without a word.
TEST_F(WorkspaceFilesTest, LayoutsJoinTheirOwnTypesList) {
    auto fm = make();
    fm->appendSystemWorkspace(layout("Sys", vlFrameTree::treeSystem));
    fm->appendSystemWorkspace(layout("Stray", vlFrameTree::treeUser));
    ASSERT_TRUE(fm->saveWorkspace(LumiFrameManager::kSystem));

    auto back = make();
    back->loadWorkspaces(LumiFrameManager::kSystem);
    EXPECT_EQ(names(*back, LumiFrameManager::kSystem), (std::vector<std::string>{"Sys"}));
    EXPECT_EQ(names(*back, LumiFrameManager::kUser), (std::vector<std::string>{"Stray"}));
    // Reading a list again replaces it.
    back->loadWorkspaces(LumiFrameManager::kSystem);
    EXPECT_EQ(back->systemCount(), 1);

    auto empty = make();
    for (int kind = 0; kind < 3; ++kind) {
        std::filesystem::remove(empty->workspacePath(kind));
        empty->loadWorkspaces(kind);
    }
    EXPECT_EQ(empty->systemCount(), 0);
    EXPECT_EQ(empty->userCount(), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(empty->buttonWorkspace(i), nullptr);
    EXPECT_TRUE(ff_test::alerts().empty());
}

// Damage is reported as it comes; the layouts read before it are kept.
TEST_F(WorkspaceFilesTest, DamagedFileKeepsWhatCameBefore) {
    auto fm = make();
    put(fm->workspacePath(LumiFrameManager::kUser),
        "begin vlFrameTree\n Name \"Good\"\n TreeType \"User\"\nend vlFrameTree\n"
        "begin SomethingElse\n"
        "begin vlFrameTree\n Name \"Cut");
    fm->loadWorkspaces(LumiFrameManager::kUser);
    EXPECT_EQ(names(*fm, LumiFrameManager::kUser), (std::vector<std::string>{"Good"}));
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    // The notice names the file and the line of the class it does not know.
    const std::string& told = ff_test::alerts()[0];
    EXPECT_NE(told.find(fm->workspacePath(LumiFrameManager::kUser)), std::string::npos) << told;
    EXPECT_NE(told.find("Line 5: "), std::string::npos) << told;
}

// Saving under the name of a System workspace moves the layout to the User list at the old
// one's place, and both files follow.
TEST_F(WorkspaceFilesTest, SavingUnderASystemNameTakesItsPlaceInTheUserList) {
    auto fm = make();
    fm->createPanels(false, false);
    fm->appendSystemWorkspace(layout("S0", vlFrameTree::treeSystem));
    fm->appendSystemWorkspace(layout("Shared", vlFrameTree::treeSystem));
    fm->appendUserWorkspace(layout("U0", vlFrameTree::treeUser));
    fm->appendUserWorkspace(layout("U1", vlFrameTree::treeUser));
    fm->appendUserWorkspace(layout("U2", vlFrameTree::treeUser));
    fm->saveNamedWorkspace("Shared", false);
    EXPECT_EQ(names(*fm, LumiFrameManager::kSystem), (std::vector<std::string>{"S0"}));
    EXPECT_EQ(names(*fm, LumiFrameManager::kUser),
              (std::vector<std::string>{"U0", "Shared", "U1", "U2"}));
    EXPECT_EQ(fm->userWorkspace(1)->treeType, vlFrameTree::treeUser);

    auto back = make();
    back->loadWorkspaces(LumiFrameManager::kSystem);
    back->loadWorkspaces(LumiFrameManager::kUser);
    EXPECT_EQ(names(*back, LumiFrameManager::kSystem), (std::vector<std::string>{"S0"}));
    EXPECT_EQ(names(*back, LumiFrameManager::kUser),
              (std::vector<std::string>{"U0", "Shared", "U1", "U2"}));

    // The same name again replaces the layout where it stands.
    fm->saveNamedWorkspace("U1", false);
    EXPECT_EQ(names(*fm, LumiFrameManager::kUser),
              (std::vector<std::string>{"U0", "Shared", "U1", "U2"}));
    int position = -1;
    EXPECT_TRUE(fm->findUserWorkspace("U2", &position));
    EXPECT_EQ(position, 3);
    EXPECT_TRUE(fm->findSystemWorkspace("S0"));
    EXPECT_FALSE(fm->findSystemWorkspace("s0")) << "names match case-sensitively";
}

// A saved workspace takes the 3D Preview's view type and cameras, with its split fractions at
// 0.5; using it later gives the panel that view type and those fractions, not its cameras.
TEST_F(WorkspaceFilesTest, WorkspacesCarryThePreviewsViews) {
    auto fm = make();
    fm->createPanels(false, false);
    TestPanel& preview = asTest(*fm->panel(1));
    preview.view.viewType = 4;
    preview.view.horizSplit = 0.3;
    preview.view.vertSplit = 0.7;
    preview.view.cameras[0] = "|CamTop";
    preview.view.cameras[3] = "|CamRight";
    fm->saveNamedWorkspace("Four", false);
    vlFrameTree* saved = fm->userWorkspace(0);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->threeDViewType, 4);
    EXPECT_EQ(saved->threeDHorizSplit, 0.5);
    EXPECT_EQ(saved->threeDCameras[0], "|CamTop");
    EXPECT_EQ(saved->threeDCameras[3], "|CamRight");

    preview.view.viewType = 1;
    preview.view.cameras[0] = "dflt_cam";
    const int refreshes = preview.refreshes;
    fm->useUserWorkspace(0);
    EXPECT_EQ(preview.view.viewType, 4);
    EXPECT_EQ(preview.view.horizSplit, 0.5);
    EXPECT_EQ(preview.view.vertSplit, 0.5);
    EXPECT_EQ(preview.view.cameras[0], "dflt_cam");
    EXPECT_EQ(preview.refreshes, refreshes + 1);

    // An unknown view type reads as 0, writes as "Undefined" and leaves the viewports alone.
    put(fm->workspacePath(LumiFrameManager::kSystem),
        "begin vlFrameTree\n Name \"Odd\"\n TreeType \"System\"\n"
        " ThreeDPanelViewType \"Sixteen\"\nend vlFrameTree\n");
    fm->loadWorkspaces(LumiFrameManager::kSystem);
    ASSERT_EQ(fm->systemCount(), 1);
    EXPECT_EQ(fm->systemWorkspace(0)->threeDViewType, 0);
    const int applies = preview.viewApplies;
    fm->useSystemWorkspace(0);
    EXPECT_EQ(preview.viewApplies, applies);
    ASSERT_TRUE(fm->saveWorkspace(LumiFrameManager::kSystem));
    EXPECT_NE(
        get(fm->workspacePath(LumiFrameManager::kSystem)).find("ThreeDPanelViewType \"Undefined\""),
        std::string::npos);
    // Positions outside the lists do nothing.
    fm->useSystemWorkspace(1);
    fm->useUserWorkspace(-1);
}

// Layouts from files are checked before they are shown: a panel number that is reserved,
// outside 0 to 16, without a panel, or given twice, or a tree that breaks the layout rules,
// gives the default layout instead.
TEST_F(WorkspaceFilesTest, BrokenLayoutsGiveTheDefaultLayout) {
    struct Case {
        const char* what;
        std::vector<int32_t> panels;
        int32_t direction;
        bool usable;
    };
    const Case cases[] = {
        {"good", {1, 6}, 0, true},     {"reserved", {1, 3}, 0, false},
        {"beyond", {1, 17}, 0, false}, {"negative", {-1}, 0, false},
        {"twice", {6, 6}, 0, false},   {"direction 3", {1}, 3, false},
    };
    PanelMakers some;
    registerTestMakers(some, {0, 1, 2, 6});
    LumiFrameManager fm(some, testEnvironment(&screenW, &screenH, &prompts));
    fm.createPanels(false, false);
    for (const Case& c : cases) {
        auto tree = layout("L", vlFrameTree::treeUser, c.panels);
        tree->rootNode->splitDirection = c.direction;
        EXPECT_EQ(fm.layoutIsUsable(*tree), c.usable) << c.what;
        fm.useWorkspace(tree.get());
        vlFrameTreeNode* root = fm.frameWindow()->currentTree()->root();
        ASSERT_NE(root, nullptr) << c.what;
        ASSERT_TRUE(root->frame) << c.what;
        EXPECT_EQ(root->frame->panelCount(), c.usable ? 2 : 4) << c.what;
    }
    auto unmade = layout("L", vlFrameTree::treeUser, {1, 9});
    EXPECT_FALSE(fm.layoutIsUsable(*unmade)) << "panel 9 was not made";
}

// The zoom toggle: the frame alone, then the layout from before.
TEST_F(WorkspaceFilesTest, ZoomToggle) {
    auto fm = make();
    fm->createPanels(false, false);
    auto two = std::make_unique<vlFrameTree>();
    two->rootNode = std::make_unique<vlFrameTreeNode>(1, vlRect(4, 4, 804, 604), 400,
                                                      std::make_unique<vlFrameTreeNode>(),
                                                      std::make_unique<vlFrameTreeNode>());
    two->rootNode->firstChild->frameRect = vlRect(4, 4, 404, 604);
    two->rootNode->firstChild->panelNumbers = {1};
    two->rootNode->secondChild->frameRect = vlRect(404, 4, 804, 604);
    two->rootNode->secondChild->panelNumbers = {6, 15};
    fm->useWorkspace(two.get());
    vlFrameTreeNode* root = fm->frameWindow()->currentTree()->root();
    ASSERT_EQ(root->splitDirection, 1);
    fm->toggleZoomedFrame(root->secondChild.get());
    ASSERT_NE(fm->savedLayout(), nullptr);
    root = fm->frameWindow()->currentTree()->root();
    EXPECT_EQ(root->splitDirection, 0);
    ASSERT_TRUE(root->frame);
    EXPECT_EQ(root->frame->panelCount(), 2);
    fm->toggleZoomedFrame(nullptr);
    EXPECT_EQ(fm->savedLayout(), nullptr);
    EXPECT_EQ(fm->frameWindow()->currentTree()->root()->splitDirection, 1);
}

// Deleting asks first; No keeps the layout.
TEST_F(WorkspaceFilesTest, DeletingAUserWorkspaceAsks) {
    auto fm = make();
    fm->appendUserWorkspace(layout("A", vlFrameTree::treeUser));
    fm->appendUserWorkspace(layout("B", vlFrameTree::treeUser));
    prompts.yes = false;
    fm->deleteUserWorkspace(0);
    EXPECT_EQ(fm->userCount(), 2);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0], "\rAre you sure you want to delete 'A'?");
    prompts.yes = true;
    fm->deleteUserWorkspace(0);
    fm->deleteUserWorkspace(5);
    EXPECT_EQ(names(*fm, LumiFrameManager::kUser), (std::vector<std::string>{"B"}));
    fm->deleteAllWorkspaces();
    EXPECT_EQ(fm->userCount(), 0);
}

// A file that cannot be written says so, and the lists stay as they are.
TEST_F(WorkspaceFilesTest, UnwritableFileIsReported) {
    auto fm = make();
    fm->appendUserWorkspace(layout("A", vlFrameTree::treeUser));
    const std::string file = fm->workspacePath(LumiFrameManager::kUser);
    std::filesystem::create_directories(file);  // a folder where the file should be
    EXPECT_FALSE(fm->saveWorkspace(LumiFrameManager::kUser));
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts()[0], "\rUnable to open '" + file +
                                        "' file for writing.\r\rSettings may not be saved "
                                        "properly.");
    EXPECT_EQ(fm->userCount(), 1);
}

}  // namespace workspace_files_test
