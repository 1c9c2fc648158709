#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/dialogs/lumi_about_dialog.h"
#include "app/dialogs/lumi_dialog.h"
#include "app/dialogs/lumi_floating_window.h"
#include "app/dialogs/lumi_startup_dialog.h"
#include "app/dialogs/unattended_answers.h"
#include "core/alert_message.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace dialogs_x11_test {

XvfbEnvironment* gXvfb = xvfbEnvironment();

std::string xid(plat::Window w) {
    return std::to_string(plat::nativeWindowId(w));
}

// The window's pixels as the X server shows them, kept as a PNG in the test folder for a look.
std::unique_ptr<plat::Surface> screenshot(plat::Window w, const std::string& name) {
    int x = 0, y = 0, width = 0, height = 0;
    plat::screenPosition(w, &x, &y);
    plat::windowBounds(w, nullptr, nullptr, &width, &height);
    auto shot = std::make_unique<plat::Surface>(1, 1);
    EXPECT_TRUE(plat::captureScreen(x, y, width, height, shot.get())) << name;
    shot->writePng(::testing::TempDir() + name + ".png");
    return shot;
}

// A dialog that runs a step on the program's own message 7.
class StepDialog : public LumiDialog {
  public:
    explicit StepDialog(const char* title) : LumiDialog(vlRect(0, 0, 200, 120), title) { create(); }
    std::function<void()> step;
    bool onCommand(vlEvent& event) override {
        if (event.id == 7 && step) step();
        return false;
    }
    bool onMouseUp(vlEvent&) override {
        ++clicks;
        return false;
    }
    void post() { plat::postMessage(handle(), kMessageAppCommand, 7, 0); }
    int clicks = 0;
};

class DialogsX11Test : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
        std::filesystem::create_directories(path("program"));
        started_program::start();
        setAlertMessageHandler(ff_test::recordAlert);
        kept_ = sceneManager();
        setSceneManager(&manager_);
        projectPrefs() = ProjectPrefs{};
    }
    void TearDown() override {
        setDialogHook(nullptr);
        pumpFor(20);
        setSceneManager(kept_);
        setAlertMessageHandler(nullptr);
        projectPrefs() = ProjectPrefs{};
        TempHomeTest::TearDown();
    }
    LumiSceneManager manager_;
    LumiSceneManager* kept_ = nullptr;
};

TEST_F(DialogsX11Test, AnInnerDialogIsTransientForTheOuterWhichTakesNoClicksMeanwhile) {
    StepDialog outer("Outer");
    std::unique_ptr<StepDialog> inner;
    std::string transient;
    bool innerViewable = false;
    outer.step = [&] {
        inner = std::make_unique<StepDialog>("Inner");
        inner->step = [&] {
            innerViewable = plat::isViewable(inner->handle());
            transient =
                toolOutput("xprop -id " + xid(inner->handle()) + " WM_TRANSIENT_FOR", [] {});
            // A click on the outer dialog while the inner runs reaches nobody.
            runTool("xdotool mousemove --window " + xid(outer.handle()) + " 20 20 click 1");
            pumpFor(200);
            inner->finish(true);
        };
        inner->post();
        EXPECT_TRUE(inner->runModal());
        outer.finish(false);
    };
    setDialogHook([](vlWindow& dialog) {
        pumpUntil([&] { return plat::isViewable(dialog.handle()); });
        static_cast<StepDialog&>(dialog).post();
    });
    outer.runModal();
    EXPECT_TRUE(innerViewable);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx",
                  static_cast<unsigned long long>(plat::nativeWindowId(outer.handle())));
    EXPECT_NE(transient.find(hex), std::string::npos) << transient;
    EXPECT_EQ(outer.clicks, 0);
    EXPECT_TRUE(plat::isWindowEnabled(outer.handle()));
}

TEST_F(DialogsX11Test, TheStartupDialogAsTheUserSeesItAndADeletedDialogLeavesTheScreen) {
    projectPrefs().recentProjects = {"/scenes/Logo.vlp", "/scenes/Title.vlp"};
    savePrefs(manager_);
    projectPrefs() = ProjectPrefs{};
    auto dialog = std::make_unique<LumiStartupDialog>(
        vlRect(0, 0, LumiStartupDialog::kWidth, LumiStartupDialog::kHeight), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(dialog->handle()); }));
    pumpFor(300);
    dialog->redrawTree(true);
    pumpFor(100);
    const auto taken = screenshot(dialog->handle(), "startup-dialog");
    const plat::Surface& shot = *taken;
    EXPECT_EQ(shot.width(), 294);
    EXPECT_EQ(shot.height(), 286);
    // The divider's grey line at 65..225, 162..163.
    const plat::Rgb line = shot.pixel(140, 162);
    EXPECT_NEAR(line.r, 0x66, 30);
    // Typing Control+T ends the dialog with the 3D text choice.
    dialog->takeFocus(nullptr);
    pumpFor(50);
    const std::string id = xid(dialog->handle());
    ASSERT_EQ(runTool("xdotool key --window " + id + " ctrl+t"), 0);
    ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
    EXPECT_EQ(dialog->choice(), LumiStartupDialog::kText);
    // Deleted without being hidden by its opener: the window leaves the server.
    dialog->show();
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(dialog->handle()); }));
    dialog.reset();
    pumpFor(100);
    EXPECT_NE(std::system(("xwininfo -id " + id + " >/dev/null 2>&1").c_str()), 0);
}

TEST_F(DialogsX11Test, TheAboutWindowAndTheNoticeOnTheScreen) {
    {
        LumiAboutDialog about(vlRect(0, 0, 600, 300), "", false);
        about.show();
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(about.handle()); }));
        pumpFor(300);
        about.redrawTree(true);
        pumpFor(100);
        const auto shot = screenshot(about.handle(), "about");
        EXPECT_EQ(shot->width(), 600);
        // The emblem's front face.
        const plat::Rgb face = shot->pixel(42, 100);
        EXPECT_LT(face.r, 90);
        EXPECT_GT(face.b, 130);
    }
    LumiFloatingWindow notice(vlRect(100, 100, 300, 120), "Preparing Font List...", 20643);
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(notice.handle()); }));
    notice.showNow();
    pumpFor(200);
    notice.showNow();
    screenshot(notice.handle(), "notice");
    const std::string info = toolOutput("xwininfo -id " + xid(notice.handle()), [] {});
    EXPECT_NE(info.find("Override Redirect State: yes"), std::string::npos) << info;
}

// A run nobody watches answers every question at once, as one that could not be shown, and says
// on standard error what was asked; a notice goes there too. Nothing waits for a click.
TEST_F(DialogsX11Test, AnUnwatchedRunAnswersQuestionsOnStandardError) {
    answerDialogsOnStandardError();
    ::testing::internal::CaptureStderr();
    const int answer = alertDialog(nullptr,
                                   "\rOne or more windows may be offscreen.\r\rWould you like to "
                                   "Continue, Reset the Window Sizes, or Stop Showing This Alert?",
                                   "Continue", "Reset", "Stop Asking", 0, "Offscreen Windows");
    alertMessage("\rThe scene could not be read.");
    const std::string said = ::testing::internal::GetCapturedStderr();
    setModalDialogHook(nullptr);
    EXPECT_EQ(answer, kAlertCancel);
    EXPECT_NE(said.find("Offscreen Windows: One or more windows may be offscreen.  Would you like "
                        "to Continue"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("The scene could not be read."), std::string::npos) << said;
}

}  // namespace dialogs_x11_test
