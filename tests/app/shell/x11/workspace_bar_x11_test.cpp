// The program's panel frame window on a real X server offers the workspaces in its bottom bar,
// and a workspace keeps and gives back the 3D Preview's split layout and cameras.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/app_frame_manager.h"
#include "app/shell/app_parts.h"
#include "app/shell/lumi_frame_manager.h"
#include "app/shell/velloran_app.h"
#include "app/views/lumi_3d_panel.h"
#include "platform/window/native_window.h"
#include "project/project_files.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_workspace_frame_window.h"

namespace workspace_bar_x11_test {

// Starts the whole program on an Xvfb display and checks that the split layout of panel 1 travels
// with a workspace. SetUp opens the display before the app is made, then finds the frame manager
// through the app's part and shows its window. The test stores the layout in a user workspace and
// then in a button's, changes the split after each and applies the workspace to get it back.
XvfbEnvironment* gServer = xvfbEnvironment();

class WorkspaceBarX11Test : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        ASSERT_TRUE(plat::openDisplay(gServer->display().c_str())) << gServer->display();
        ASSERT_NO_FATAL_FAILURE(started_program::start());
        app_ = std::make_unique<VelloranApp>(true);
        app_->setSplashShown(false);
        ASSERT_TRUE(app_->startUp(true));
        newProject(*app_->sceneManager(), nullptr, true);
        // The pointer form of the cast gives null for another kind of part, so the assert below
        // can stop the setup before frames_ is set.
        auto* part = dynamic_cast<AppFrameManagerPart*>(&appFrameManager());
        ASSERT_NE(part, nullptr);
        frames_ = &part->manager();
        frames_->createPanels(false, false);
        ASSERT_TRUE(frames_->showFrameWindow());
        // The X server maps windows asynchronously, so events are pumped until the window is
        // really viewable.
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(frames_->frameWindow()->handle()); }));
    }
    // Runs even when SetUp stopped early, hence the null check. The panels go while the app still
    // exists.
    void TearDown() override {
        if (frames_ != nullptr) {
            frames_->hideFrameWindow();
            frames_->destroyPanels();
        }
        app_.reset();
        pumpFor(20);
        ff_test::TempHomeTest::TearDown();
    }
    // Gives one entry per item in menu order. The string is new on each pass, so no text carries
    // over from the item before.
    std::vector<std::string> menuTexts(vlMenu& menu) {
        std::vector<std::string> texts;
        for (int i = 0; i < menu.itemCount(); ++i) {
            std::string text;
            menu.textAt(i, &text);
            texts.push_back(text);
        }
        return texts;
    }

    std::unique_ptr<VelloranApp> app_;
    LumiFrameManager* frames_ = nullptr;
};

TEST_F(WorkspaceBarX11Test, AWorkspaceKeepsAndGivesBackThePreviewsLayout) {
    auto* bar = dynamic_cast<vlWorkspaceFrameWindow*>(frames_->frameWindow());
    ASSERT_NE(bar, nullptr) << "the frame window has no workspace bar";
    ASSERT_NE(bar->workspaceMenu(), nullptr);
    const std::vector<std::string> before = menuTexts(*bar->workspaceMenu());
    EXPECT_NE(std::find(before.begin(), before.end(), "Save User Workspace..."), before.end());
    auto* preview = dynamic_cast<Lumi3DPanel*>(frames_->panel(1));
    ASSERT_NE(preview, nullptr);

    preview->setSplitLayout(4);
    frames_->saveCurrentLayout("Four", false);
    ASSERT_EQ(frames_->userCount(), 1);
    vlFrameTree* four = frames_->userWorkspace(0);
    EXPECT_EQ(four->threeDViewType, 4);
    // The saved cameras count from 0 and the viewports from 1, so index 1 belongs to viewport 2.
    // The check for an empty name keeps two blanks from passing as a match.
    EXPECT_EQ(four->threeDCameras[1], preview->viewportCameraName(2));
    EXPECT_FALSE(four->threeDCameras[1].empty());
    const std::vector<std::string> after = menuTexts(*bar->workspaceMenu());
    EXPECT_NE(std::find(after.begin(), after.end(), "Four"), after.end())
        << "the menu does not offer the saved workspace";

    // Leaving 4 first means that the 4 read after useWorkspace must come from the workspace.
    preview->setSplitLayout(1);
    ASSERT_EQ(preview->splitLayout(), 1);
    frames_->useWorkspace(four);
    EXPECT_EQ(preview->splitLayout(), 4);

    // A layout assigned to a button (as the bar's "Assign Current Workspace To" hands it over)
    // takes the viewports too, and the button gives them back.
    preview->setSplitLayout(3);
    vlFrameTree* live = frames_->frameWindow()->currentTree();
    ASSERT_NE(live, nullptr);
    ASSERT_NE(live->root(), nullptr);
    auto copy = std::make_unique<vlFrameTree>(*live, 1.0, 1.0, live->root()->currentRect());
    copy->name = "Across";
    frames_->setButtonWorkspace(0, std::move(copy));
    // The move left copy null, so the stored tree is fetched from the manager. Its 3 differs from
    // the 4 of the earlier workspace.
    vlFrameTree* across = frames_->buttonWorkspace(0);
    ASSERT_NE(across, nullptr);
    EXPECT_EQ(across->threeDViewType, 3);
    preview->setSplitLayout(1);
    frames_->useWorkspace(across);
    EXPECT_EQ(preview->splitLayout(), 3);
}

}  // namespace workspace_bar_x11_test
