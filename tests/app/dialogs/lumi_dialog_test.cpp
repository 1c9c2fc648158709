/*
 * Drives modal dialogs, the about window, the startup splash and a floating notice by injected
 * input and queued messages, with no user present. Tests either put input on the queue and
 * dispatch it themselves, or start a blocking run and answer it from inside: the dialog hook gets
 * the shown window and finishes it or posts a message whose handler does. Hook, message queue and
 * input state are shared by all the tests, so the fixture resets them around each one.
 */
#include "app/dialogs/lumi_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/lumi_about_dialog.h"
#include "app/dialogs/lumi_floating_window.h"
#include "platform/window/native_window.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace lumi_dialog_test {

// Takes messages off the queue without dispatching them, so what one test leaves behind never
// reaches a window of the next.
void drainQueue() {
    plat::Message m;
    while (plat::peekMessage(&m, true)) {
    }
}

// The count is read again on each turn, so messages posted by a handler during dispatch are
// handled too.
void dispatchQueued() {
    plat::Message m;
    while (plat::queuedMessageCount() > 0 && plat::peekMessage(&m, true))
        plat::dispatchMessage(m);
}

void click(plat::Window window, int x, int y) {
    plat::injectButton(window, x, y, 1, true);
    plat::injectButton(window, x, y, 1, false);
}

// Matches by class name, so a second window of the same class would also count. A handle with no
// vlWindow behind it is skipped.
bool isTopLevel(const char* className) {
    for (plat::Window w : plat::topLevelWindows())
        if (vlWindow* v = vlWindow::fromHandle(w); v && v->className() == className) return true;
    return false;
}

// A dialog with OK (1) and Cancel (2) that counts its OK commands, maps Return and Escape, and
// runs a step on the program's own message 7.
class TestDialog : public LumiDialog {
  public:
    // The window is created here rather than by the run, so handle() can be used for posting and
    // for state checks before runModal.
    explicit TestDialog(const char* title) : LumiDialog(vlRect(0, 0, 120, 80), title) { create(); }
    std::function<void()> step;
    int okCommands = 0;
    bool onCommand(vlEvent& event) override {
        if (event.id == 7 && step) step();
        if (event.id == 1) {
            ++okCommands;
            finish(true);
        }
        if (event.id == 2) finish(false);
        return false;
    }
    // The keys come back as commands 1 and 2 through onCommand, which is why okCommands can show
    // that Return took the button's path.
    bool onKeyDown(vlEvent& event) override {
        mapConfirmKeys(event, 1, 2);
        return false;
    }
    // Queued rather than called, so the step runs from the loop that dispatches it, inside the
    // modal run.
    void post() { plat::postMessage(handle(), kMessageAppCommand, 7, 0); }
};

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::resetInputState();
        drainQueue();
    }
    void TearDown() override {
        // Hooks capture a test's locals by reference, so none may stay installed once the test
        // body has returned.
        setDialogHook(nullptr);
        drainQueue();
    }
};

TEST_F(DialogTest, ReturnAndEscapeRunTheButtonsCommands) {
    struct Case {
        uint32_t key;
        const char* text;
        bool done, accepted;
        int okCommands;
    };
    const Case cases[] = {
        {plat::key::kReturn, "\r", true, true, 1},
        {plat::key::kEscape, "\x1b", true, false, 0},
        {plat::key::kLetterA, "a", false, false, 0},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each key, because done, accepted and the count would carry over from
        // the case before.
        TestDialog dialog("keys");
        // The injected keys name no window; the focus decides who gets them.
        dialog.takeFocus(nullptr);
        plat::injectKey(c.key, true, c.text);
        plat::injectKey(c.key, false, "");
        dispatchQueued();
        EXPECT_EQ(dialog.done(), c.done) << c.text;
        EXPECT_EQ(dialog.accepted(), c.accepted) << c.text;
        EXPECT_EQ(dialog.okCommands, c.okCommands) << c.text;
    }
}

TEST_F(DialogTest, ADialogOpenedFromADialogEndsOnlyItsOwnRun) {
    TestDialog main("main");
    TestDialog outer("outer");
    std::vector<std::string> seen;
    // A capital letter means enabled: "mO" is main disabled and outer enabled.
    auto state = [&](const char* when) {
        seen.push_back(std::string(when) + (plat::isWindowEnabled(main.handle()) ? " M" : " m") +
                       (plat::isWindowEnabled(outer.handle()) ? "O" : "o"));
    };
    // Declared outside the step so that the dialog outlives the handler that opens it.
    std::unique_ptr<TestDialog> inner;
    outer.step = [&] {
        inner = std::make_unique<TestDialog>("inner");
        inner->step = [&] {
            state("inner");
            // Not the running dialog: the inner run goes on.
            outer.endRun();
            state("still inner");
            inner->finish(true);
        };
        inner->post();
        EXPECT_TRUE(inner->runModal());
        state("back");
        EXPECT_EQ(modalDepth(), 1);
        outer.finish(false);
    };
    // The hook answers dialogs from inside their runs, as a user would.
    setDialogHook([](vlWindow& dialog) { static_cast<TestDialog&>(dialog).post(); });
    // False comes from outer's own finish(false); the inner run's true result must not leak into
    // it.
    EXPECT_FALSE(outer.runModal());
    state("done");
    // Both windows are disabled while inner runs. Its end gives back outer alone, as main stays
    // blocked until outer's run ends too.
    EXPECT_EQ(seen, (std::vector<std::string>{"inner mo", "still inner mo", "back mO", "done MO"}));
    EXPECT_EQ(modalDepth(), 0);
    // An ending outside any run quits nothing.
    outer.endRun();
    plat::Message m;
    EXPECT_FALSE(plat::peekMessage(&m, false, plat::msg::kQuit, plat::msg::kQuit));
}

// The desktop is told what the window is: a dialog, modal while it runs.
TEST_F(DialogTest, ADialogTellsTheDesktopItIsAModalDialog) {
    TestDialog dialog("question");
    EXPECT_TRUE(plat::windowStyle(dialog.handle()) & plat::ws::kDialog);
    EXPECT_FALSE(plat::isWindowModal(dialog.handle()));
    // Recorded inside the hook, since the modal state lasts only as long as the run and could not
    // be read after it.
    bool modalWhileShown = false;
    setDialogHook([&](vlWindow& shown) {
        modalWhileShown =
            plat::isWindowModal(shown.handle()) && plat::isWindowVisible(shown.handle());
        static_cast<TestDialog&>(shown).finish(true);
    });
    EXPECT_TRUE(dialog.runModal());
    EXPECT_TRUE(modalWhileShown);
}

TEST_F(DialogTest, WithoutADisplayOrAHookNobodyCouldAnswer) {
    // With a display the run would wait for a real user, so the test stops here instead of
    // hanging.
    ASSERT_FALSE(plat::hasDisplay());
    TestDialog dialog("alone");
    EXPECT_FALSE(dialog.runModal());
    EXPECT_TRUE(dialog.done());
    EXPECT_EQ(modalDepth(), 0);
}

TEST_F(DialogTest, TheAboutWindowClosesOnAClickOutsideItsList) {
    LumiAboutDialog about(vlRect(0, 0, 600, 300), "", false);
    ASSERT_NE(about.control(0), nullptr);
    EXPECT_EQ(about.control(0)->className(), "vlTextList");
    int w = 0, h = 0;
    plat::windowBounds(about.handle(), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 300);
    // A click on the list goes to the list's own window and must leave the dialog open.
    click(about.control(0)->handle(), 20, 20);
    dispatchQueued();
    EXPECT_FALSE(about.done());
    click(about.handle(), 300, 40);
    dispatchQueued();
    EXPECT_TRUE(about.done());
    EXPECT_FALSE(about.accepted());
}

TEST_F(DialogTest, TheAboutCommandRunsUntilAClickAndLeavesNoWindow) {
    bool shown = false;
    // The loop drops clicks queued before it starts: the click comes from inside the run, through
    // a message to a helper window.
    TestDialog helper("helper");
    plat::Window about = nullptr;
    // Reads the handle when the step runs: it is still null here and is filled in by the hook
    // before the message is posted.
    helper.step = [&] { click(about, 10, 10); };
    setDialogHook([&](vlWindow& dialog) {
        shown = plat::isWindowVisible(dialog.handle()) && dialog.className() == "LumiAboutDialog";
        about = dialog.handle();
        helper.post();
    });
    // The main frame has the keyboard focus back afterwards.
    TestDialog frame("frame");
    setAppWindows(frame.handle(), nullptr);
    // Focus starts on the helper, so finding it on the frame at the end shows that the about
    // command moved it.
    helper.takeFocus(nullptr);
    showAboutWindow();
    // Cleared before the frame goes out of scope, so no later test sees its handle.
    setAppWindows(nullptr, nullptr);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(isTopLevel("LumiAboutDialog"));
    EXPECT_EQ(plat::focusWindow(), frame.handle());
}

// The splash's clock: a second passes every fourth reading; at the second reading a click lands
// on the splash and a quit is posted for the main loop.
int gReadings = 0;
// Readings 1 to 3 give 1000, 4 to 7 give 1001, and the eighth gives 1002.
int64_t steppedSeconds() {
    ++gReadings;
    if (gReadings == 2) {
        for (plat::Window w : plat::topLevelWindows())
            if (vlWindow* v = vlWindow::fromHandle(w); v && v->className() == "LumiAboutDialog")
                click(w, 300, 150);
        plat::postQuitMessage(4);
    }
    return 1000 + gReadings / 4;
}

TEST_F(DialogTest, TheSplashIgnoresClicksAndGoesAfterItsTime) {
    gReadings = 0;
    showStartupSplash(steppedSeconds);
    // Shown until the clock had gone up by two whole seconds.
    EXPECT_EQ(1000 + gReadings / 4, 1002);
    EXPECT_FALSE(isTopLevel("LumiAboutDialog"));
    plat::Message m;
    // The quit posted during the splash must still be queued for the main loop, with its exit code
    // 4 intact.
    ASSERT_TRUE(plat::peekMessage(&m, true, plat::msg::kQuit, plat::msg::kQuit));
    EXPECT_EQ(m.wParam, 4u);
}

TEST_F(DialogTest, TheSplashLastsOneToTwoSecondsOfTheSteadyClock) {
    const auto start = std::chrono::steady_clock::now();
    showStartupSplash();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    // Counting whole seconds makes the length depend on the start: begun at 0.9 of a second, two
    // steps take about 1.1 s; begun at 0.0, a full 2 s. The upper bound leaves half a second for a
    // slow machine.
    EXPECT_GE(ms, 1000);
    EXPECT_LE(ms, 2500);
}

TEST_F(DialogTest, TheNoticeShowsItsTextAboveEverythingAtOnce) {
    auto notice = std::make_unique<LumiFloatingWindow>(vlRect(100, 100, 300, 120),
                                                       "Preparing Font List...", 20643);
    EXPECT_EQ(notice->className(), "LumiFloatingWindow");
    EXPECT_TRUE(plat::isWindowVisible(notice->handle()));
    EXPECT_EQ(plat::focusWindow(), notice->handle());
    int w = 0, h = 0;
    plat::windowBounds(notice->handle(), nullptr, nullptr, &w, &h);
    // The size is 6 more each way than the differences of the coordinates passed in: 300 - 100 + 6
    // and 120 - 100 + 6.
    EXPECT_EQ(w, 206);
    EXPECT_EQ(h, 26);
    // No message is dispatched in this test, so the pixels read below cannot depend on a paint
    // from the loop.
    notice->showNow();
    const plat::Surface* shot = plat::windowSurface(notice->handle());
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->width(), 206);
    // Counts dark pixels in a 120 by 14 area and asks for a modest number, so the check does not
    // hang on exact glyph shapes.
    int dark = 0;
    for (int y = 6; y < 20; ++y)
        for (int x = 40; x < 160; ++x)
            dark += shot->pixel(x, y).r < 100 ? 1 : 0;
    EXPECT_GT(dark, 50) << "the notice's text";
    EXPECT_LT(shot->pixel(0, 0).r, 100) << "its edge";
    EXPECT_GT(shot->pixel(3, 3).b, 180) << "its pale card";
    notice->hide();
    notice.reset();
    EXPECT_FALSE(isTopLevel("LumiFloatingWindow"));
}

}  // namespace lumi_dialog_test
