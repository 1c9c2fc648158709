/*
 * Runs the dialogs against a real X server and checks what only a server can show: pixels, window
 * properties, clicks, keys and resizes. Most modal runs follow one pattern: a hook is set first,
 * runModal or a prompt function calls it with the dialog, and the hook reads, types and ends the
 * dialog before the call returns. Because events arrive later than the calls that cause them, the
 * tests pump the loop until a condition holds or for a short time before they look. Hooks, alert
 * handlers, preferences and the scene manager are shared by the whole program, so they have to be
 * put back after use.
 */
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
#include "app/dialogs/lumi_lens_dialog.h"
#include "app/dialogs/lumi_prompts.h"
#include "app/dialogs/lumi_startup_dialog.h"
#include "app/dialogs/lumi_text_file_viewer.h"
#include "core/alert_message.h"
#include "platform/temp_file.h"
#include "platform/version.h"
#include "platform/window/native_window.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/swapped_service.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/controls/vl_text_list.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace dialogs_x11_test {

// Initialised at namespace scope, so the call is made before the tests of this file run.
XvfbEnvironment* gXvfb = xvfbEnvironment();

// The server's window id as decimal text, ready to be put into the command lines of xdotool, xprop
// and xwininfo.
std::string xid(plat::Window w) {
    return std::to_string(plat::nativeWindowId(w));
}

// The window's pixels as the X server shows them, kept as a PNG in the test folder for a look.
std::unique_ptr<plat::Surface> screenshot(plat::Window w, const std::string& name) {
    // The capture works in screen coordinates, so the position comes from screenPosition and only
    // the size from windowBounds.
    int x = 0, y = 0, width = 0, height = 0;
    plat::screenPosition(w, &x, &y);
    plat::windowBounds(w, nullptr, nullptr, &width, &height);
    // The starting size of 1 by 1 does not matter: the capture gives the surface the window's
    // size, which the tests compare through width() and height().
    auto shot = std::make_unique<plat::Surface>(1, 1);
    EXPECT_TRUE(plat::captureScreen(x, y, width, height, shot.get())) << name;
    shot->writePng(::testing::TempDir() + name + ".png");
    return shot;
}

// A dialog that runs a step on the program's own message 7.
class StepDialog : public LumiDialog {
  public:
    // The window is created here, so that handle() can be used by post() and by the tools before
    // the dialog runs.
    explicit StepDialog(const char* title) : LumiDialog(vlRect(0, 0, 200, 120), title) { create(); }
    std::function<void()> step;
    bool onCommand(vlEvent& event) override {
        // An empty step is skipped, since calling an empty std::function throws.
        if (event.id == 7 && step) step();
        return false;
    }
    bool onMouseUp(vlEvent&) override {
        // Counts the clicks that reach this dialog; the test expects the outer one to stay at 0
        // while the inner one runs.
        ++clicks;
        return false;
    }
    // Posted rather than called, so the step waits in the queue until a loop picks it up. It can
    // therefore be posted just before runModal and still run inside it.
    void post() { plat::postMessage(handle(), kMessageAppCommand, 7, 0); }
    int clicks = 0;
};

class DialogsX11Test : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        // The lines below use path(), which depends on the base class's folder, so the setup stops
        // if that part failed.
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        // The program's folder is named and created before the program is started.
        setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
        std::filesystem::create_directories(path("program"));
        started_program::start();
        setAlertMessageHandler(ff_test::recordAlert);
        // The global manager is replaced by the fixture's own and remembered, so that TearDown can
        // put it back.
        kept_ = sceneManager();
        setSceneManager(&manager_);
        projectPrefs() = ProjectPrefs{};
    }
    void TearDown() override {
        // The hook goes first, because it may refer to locals of the finished test; only then are
        // leftover events pumped.
        setDialogHook(nullptr);
        pumpFor(20);
        // Must happen before the fixture is destroyed, or the global pointer would be left
        // pointing at manager_.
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
    // Runs inside the outer dialog's loop, so the inner dialog is opened as a nested run. The
    // outer one is finished only after the inner run has returned.
    outer.step = [&] {
        inner = std::make_unique<StepDialog>("Inner");
        inner->step = [&] {
            innerViewable = plat::isViewable(inner->handle());
            transient =
                toolOutput("xprop -id " + xid(inner->handle()) + " WM_TRANSIENT_FOR", [] {});
            // A click on the outer dialog while the inner runs reaches nobody.
            runTool("xdotool mousemove --window " + xid(outer.handle()) + " 20 20 click 1");
            // Gives a click that did get through the time to arrive and be counted; without the
            // wait, the inner dialog would end before the loop could deliver it.
            pumpFor(200);
            inner->finish(true);
        };
        inner->post();
        EXPECT_TRUE(inner->runModal());
        outer.finish(false);
    };
    // The step is posted only once the window is on the screen, because the click and the property
    // query need windows the server already shows.
    setDialogHook([](vlWindow& dialog) {
        pumpUntil([&] { return plat::isViewable(dialog.handle()); });
        static_cast<StepDialog&>(dialog).post();
    });
    outer.runModal();
    EXPECT_TRUE(innerViewable);
    char hex[32];
    // xprop prints window ids in hexadecimal, unlike the decimal form used on the command lines,
    // so the id is formatted again for the search.
    std::snprintf(hex, sizeof hex, "0x%llx",
                  static_cast<unsigned long long>(plat::nativeWindowId(outer.handle())));
    EXPECT_NE(transient.find(hex), std::string::npos) << transient;
    EXPECT_EQ(outer.clicks, 0);
    // The outer dialog must take input again once the inner run is over.
    EXPECT_TRUE(plat::isWindowEnabled(outer.handle()));
}

TEST_F(DialogsX11Test, TheStartupDialogAsTheUserSeesItAndADeletedDialogLeavesTheScreen) {
    // The two paths are saved and the preferences in memory are then reset, so when the dialog is
    // built the paths exist only in what savePrefs stored.
    projectPrefs().recentProjects = {"/scenes/Logo.vlp", "/scenes/Title.vlp"};
    savePrefs(manager_);
    projectPrefs() = ProjectPrefs{};
    auto dialog = std::make_unique<LumiStartupDialog>(
        vlRect(0, 0, LumiStartupDialog::kWidth, LumiStartupDialog::kHeight), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(dialog->handle()); }));
    // Being viewable does not mean being painted. The dialog gets time to settle, is redrawn as a
    // whole, and gets time again so that the drawing reaches the server before the capture.
    pumpFor(300);
    dialog->redrawTree(true);
    pumpFor(100);
    const auto taken = screenshot(dialog->handle(), "startup-dialog");
    const plat::Surface& shot = *taken;
    EXPECT_EQ(shot.width(), 294);
    EXPECT_EQ(shot.height(), 286);
    // The divider's grey line at 65..225, 162..163.
    const plat::Rgb line = shot.pixel(140, 162);
    // The tolerance allows a red value from 72 to 132 around 0x66, which is 102.
    EXPECT_NEAR(line.r, 0x66, 30);
    // Typing Control+T ends the dialog with the 3D text choice.
    dialog->takeFocus(nullptr);
    // Lets the focus change take effect before the key is sent.
    pumpFor(50);
    // Kept as text, because the id is still needed after the dialog, and its handle with it, has
    // been deleted.
    const std::string id = xid(dialog->handle());
    ASSERT_EQ(runTool("xdotool key --window " + id + " ctrl+t"), 0);
    ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
    EXPECT_EQ(dialog->choice(), LumiStartupDialog::kText);
    // Deleted without being hidden by its opener: the window leaves the server.
    dialog->show();
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(dialog->handle()); }));
    dialog.reset();
    pumpFor(100);
    // xwininfo exits with an error for a window the server does not know, so a result other than 0
    // means the window is gone.
    EXPECT_NE(std::system(("xwininfo -id " + id + " >/dev/null 2>&1").c_str()), 0);
}

TEST_F(DialogsX11Test, TheAboutWindowAndTheNoticeOnTheScreen) {
    {
        // The inner block destroys the about window before the notice is created.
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
        // Little red and much blue: the bounds identify a blue face without fixing its exact
        // shade.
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
    // An override-redirect window is left alone by the window manager, which neither frames nor
    // places it.
    EXPECT_NE(info.find("Override Redirect State: yes"), std::string::npos) << info;
}

// A run nobody watches answers every question at once, as one that could not be shown, and says
// on standard error what was asked; a notice goes there too. Nothing waits for a click.
TEST_F(DialogsX11Test, AnUnwatchedRunAnswersQuestionsOnStandardError) {
    // Each guard is given the service's current value as the replacement, so nothing changes yet.
    // They are here so that what answerDialogsUnattended installs is undone when the test ends,
    // even if it ends early.
    ff_test::SwappedService<ModalDialogAnswerer> keptAnswerer(
        modalDialogAnswerer, setModalDialogAnswerer, modalDialogAnswerer());
    ff_test::SwappedService<AlertPresenter> keptPresenter(alertPresenter, setAlertPresenter,
                                                          alertPresenter());
    // The notices go where the run's answers send them, not to the test's record.
    setAlertMessageHandler(nullptr);
    answerDialogsUnattended();
    ::testing::internal::CaptureStderr();
    const int answer = alertDialog(nullptr,
                                   "\rOne or more windows may be offscreen.\r\rWould you like to "
                                   "Continue, Reset the Window Sizes, or Stop Showing This Alert?",
                                   "Continue", "Reset", "Stop Asking", 0, "Offscreen Windows");
    alertMessage("\rThe scene could not be read.");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, kAlertCancel);
    // The message appears on one line after its title: the leading carriage return is dropped, and
    // each of the two between the sentences becomes a space.
    EXPECT_NE(said.find("Offscreen Windows: One or more windows may be offscreen.  Would you like "
                        "to Continue"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("The scene could not be read."), std::string::npos) << said;
}

// The one-line prompt: its own small layout, the default shown whole, an emptied field or Cancel
// answer false and leave the answer alone, a long answer keeps 255 bytes; the numeric prompts read
// leniently and hand back the value given when nothing was answered.
TEST_F(DialogsX11Test, ThePromptsAskForANameOrANumber) {
    // Filled in by the hook while the prompt is open, since the dialog no longer exists once the
    // prompt function has returned.
    struct Seen {
        std::string title, prompt, shown;
        int width = 0, height = 0;
    } seen;
    std::function<void(vlModalDialog&)> answer;
    // One hook serves all the prompts below; only the answer function changes between them. The
    // shown text is read before the answer runs, because the answer overwrites item 1003.
    setModalDialogHook([&](vlModalDialog& d) {
        seen.title = d.title();
        seen.prompt = d.itemText(1004);
        seen.shown = d.itemText(1003);
        vlRect r;
        d.clientRect(&r);
        seen.width = r.width();
        seen.height = r.height();
        answer(d);
    });
    const auto type = [&](const std::string& text) {
        // The text is captured by value, because this function is called later, when the argument
        // of type() is gone.
        answer = [text](vlModalDialog& d) {
            d.setItemText(1003, text);
            d.press(1);
        };
    };
    const std::string longDefault(255, 'd');
    std::string name = "kept";
    type(longDefault);
    EXPECT_TRUE(askTextInput(nullptr, "View Name", "Enter View Name:", -1, longDefault, name));
    EXPECT_EQ(name, longDefault);
    EXPECT_EQ(seen.title, "View Name");
    EXPECT_EQ(seen.prompt, "Enter View Name:");
    EXPECT_EQ(seen.shown, longDefault);
    // 172 x 63 dialog units.
    EXPECT_EQ(seen.width, 258);
    EXPECT_EQ(seen.height, 102);

    // Set again, because the prompt before it changed the name; otherwise an answer left alone
    // could not be recognised.
    name = "kept";
    type("");
    EXPECT_FALSE(askTextInput(nullptr, "View Name", "Enter View Name:", -1, "x", name));
    EXPECT_EQ(name, "kept");
    answer = [](vlModalDialog& d) { d.press(2); };
    EXPECT_FALSE(askTextInput(nullptr, "View Name", "Enter View Name:", -1, "x", name));
    EXPECT_EQ(name, "kept");
    // 300 bytes typed (the last a two-byte letter across the cut) keep 255 whole characters.
    type(std::string(254, 'n') + "\xC3\xA9" + std::string(44, 'n'));
    // The two-byte letter fills bytes 255 and 256, so a cut after 255 bytes would split it. The
    // whole letter is dropped instead, which leaves 254.
    EXPECT_TRUE(askTextInput(nullptr, "View Name", "Enter View Name:", -1, "x", name));
    EXPECT_EQ(name, std::string(254, 'n'));

    int passes = 4;
    type("12 passes");
    EXPECT_TRUE(askIntInput(nullptr, "Motion Blur Passes",
                            "Set the number of motion blur passes:", 40, 4, passes));
    EXPECT_EQ(passes, 12);
    EXPECT_EQ(seen.shown, "4");
    // Text without a number still counts as an answer: the prompt returns true and gives 0, not
    // the offered 4.
    type("many");
    EXPECT_TRUE(askIntInput(nullptr, "Motion Blur Passes",
                            "Set the number of motion blur passes:", 40, 4, passes));
    EXPECT_EQ(passes, 0);
    // Starts at 0, so the 29.97 found after Cancel was written by the prompt. Unlike the text
    // prompt, this one returns false and still hands back the value it offered.
    double fps = 0;
    answer = [](vlModalDialog& d) { d.press(2); };
    EXPECT_FALSE(askDoubleInput(nullptr, "Enter FPS", "FPS:", 40, 29.97, fps));
    EXPECT_DOUBLE_EQ(fps, 29.97);
    EXPECT_EQ(seen.shown, "29.97");
    // The hook refers to locals of this test, and TearDown clears only the other hook, the one set
    // with setDialogHook.
    setModalDialogHook(nullptr);
}

// The close button of a dialog is its Cancel: the run ends, nothing accepted, the window kept for
// the opener to delete (it was destroyed inside its own run).
TEST_F(DialogsX11Test, TheCloseButtonCancelsADialog) {
    LumiLensRequest request;
    request.focalLength = 85;
    LumiLensDialog lens(vlRect(0, 0, 190, 115), "", &request);
    // The close message is only posted here and takes effect when the dialog's loop reads it. A
    // valid length is typed first, so the refusal cannot come from the field.
    setDialogHook([](vlWindow& d) {
        static_cast<LumiLensDialog&>(d).lengthField()->setText("135");
        plat::postMessage(d.handle(), plat::msg::kClose, 0, 0);
    });
    EXPECT_FALSE(lens.runModal());
    EXPECT_FALSE(request.accepted);
    // The window must survive the close, since the lens object still owns its handle after the
    // run.
    EXPECT_NE(lens.handle(), nullptr);
    bool ended = false;
    setModalDialogHook([&](vlModalDialog& d) {
        plat::postMessage(d.handle(), plat::msg::kClose, 0, 0);
        // Shows that the prompt really opened; a false answer alone could also come from a prompt
        // that never ran.
        ended = true;
    });
    std::string name = "kept";
    EXPECT_FALSE(askTextInput(nullptr, "View Name", "Enter View Name:", -1, "x", name));
    EXPECT_TRUE(ended);
    setModalDialogHook(nullptr);
}

// The lens dialog accepts 2 to 10000 millimetres; any other OK keeps it open without a word, and
// Cancel after a refused OK leaves the camera alone.
TEST_F(DialogsX11Test, TheLensDialogTakesTwoToTenThousandMillimetres) {
    // The cases sit on both sides of each limit, plus a text that is no number at all.
    const struct {
        std::string typed;
        bool accepted;
    } cases[] = {{"1", false}, {"2", true}, {"10000", true}, {"10001", false}, {"mm", false}};
    for (const auto& c : cases) {
        LumiLensRequest request;
        request.focalLength = 50;
        LumiLensDialog lens(vlRect(0, 0, 190, 115), "", &request);
        EXPECT_EQ(lens.lengthField()->getText(), "50");
        bool stillOpen = false;
        setDialogHook([&](vlWindow& d) {
            auto& dialog = static_cast<LumiLensDialog&>(d);
            dialog.lengthField()->setText(c.typed.c_str());
            vlEvent ok;
            ok.kind = kEventCommand;
            ok.id = LumiLensDialog::kOkId;
            dialog.onCommand(ok);
            // Taken right after OK and before Cancel, because Cancel ends the dialog in every
            // refused case.
            stillOpen = !dialog.done();
            // Without this Cancel, a refused OK would leave runModal waiting for good.
            if (stillOpen) {
                vlEvent cancel = ok;
                cancel.id = LumiLensDialog::kCancelId;
                dialog.onCommand(cancel);
            }
        });
        EXPECT_EQ(lens.runModal(), c.accepted) << c.typed;
        EXPECT_EQ(request.accepted, c.accepted) << c.typed;
        EXPECT_EQ(stillOpen, !c.accepted) << c.typed;
        // Besides being the only cases that store a length, the accepted ones are all numbers;
        // std::stoi would throw on "mm".
        if (c.accepted) {
            EXPECT_EQ(request.focalLength, std::stoi(c.typed));
        }
    }
}

// The value dialog: Escape and Control+"." cancel, Return accepts, and the slider's own reports
// end nothing.
TEST_F(DialogsX11Test, TheValueDialogEndsOnlyOnItsKeysAndButtons) {
    const struct {
        const char* name;
        uint32_t key;
        bool control;
        bool accepted;
    } cases[] = {
        {"Return", 13, false, true},
        {"Enter", 3, false, true},
        {"Escape", 27, false, false},
        {"Control+.", '.', true, false},
    };
    for (const auto& c : cases) {
        LumiValueDialog dialog(vlRect(0, 0, 150, 82), nullptr, "Shader Blur", "Blur Amount", 0,
                               100);
        // A value other than the limits 0 and 100, so the check after the run can tell that
        // neither the keys nor the slider's report moved it.
        dialog.slider()->setCurrentValue(30);
        bool endedBySlider = false;
        setDialogHook([&](vlWindow& d) {
            auto& value = static_cast<LumiValueDialog&>(d);
            vlEvent slid;
            slid.kind = kEventCommand;
            slid.id = LumiValueDialog::kSliderId;
            slid.value = 0;
            value.onCommand(slid);
            // Read between the slider's report and the key, since the key ends the dialog in every
            // case.
            endedBySlider = value.done();
            vlEvent key;
            key.kind = kEventKeyDown;
            key.key = c.key;
            key.control = c.control;
            value.onKeyDown(key);
        });
        EXPECT_EQ(dialog.runModal(), c.accepted) << c.name;
        EXPECT_FALSE(endedBySlider) << c.name;
        EXPECT_DOUBLE_EQ(dialog.slider()->currentValue(), 30.0);
    }
    LumiValueDialog dialog(vlRect(0, 0, 150, 82), nullptr, "Shader Blur", "Blur Amount", 0, 100);
    vlRect r;
    dialog.cancelButton()->bounds(&r);
    vlRect ok;
    dialog.okButton()->bounds(&ok);
    // The difference is positive, so Cancel stands to the left of OK.
    EXPECT_EQ(ok.left() - r.left(), 75);
}

// The viewer shows the report wrapped and saves the lines it shows (an empty one as a space);
// the layout follows a resize.
TEST_F(DialogsX11Test, TheTextFileViewerSavesTheLinesItShows) {
    std::string longLine(71, 'b');
    longLine[40] = ' ';
    // CR LF and LF endings are mixed, and the long line has its only space at index 40, so it
    // breaks into 40 letters and then the space with 30 more.
    put(path("report.txt"), "Object Stats\r\n\r\n" + longLine + "\n");
    LumiTextFileViewer viewer(vlRect(0, 0, 600, 400), nullptr, "Object Stats", path("report.txt"));
    EXPECT_EQ(viewer.list()->lines(),
              (std::vector<std::string>{"Object Stats", " ", std::string(40, 'b'),
                                        " " + std::string(30, 'b')}));
    ASSERT_TRUE(viewer.saveTo(path("saved.txt")));
    // Every shown line is written with one LF after it, so the wrapped line stays broken in two
    // and the empty line is saved as a space.
    EXPECT_EQ(get(path("saved.txt")),
              "Object Stats\n \n" + std::string(40, 'b') + "\n " + std::string(30, 'b') + "\n");
    // A folder that does not exist makes the save report failure.
    EXPECT_FALSE(viewer.saveTo(path("no/such/folder/saved.txt")));
    viewer.show();
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(viewer.handle()); }));
    int x = 0, y = 0;
    plat::windowBounds(viewer.handle(), &x, &y, nullptr, nullptr);
    // The position just read is passed back unchanged, so only the size changes.
    plat::moveWindow(viewer.handle(), x, y, 500, 300);
    // The new size and the new layout may not arrive together, so the wait asks for both: a width
    // of 500 and the close button at 500 - 86 = 414.
    ASSERT_TRUE(pumpUntil([&] {
        vlRect c;
        viewer.closeButton()->bounds(&c);
        vlRect w;
        viewer.clientRect(&w);
        return w.width() == 500 && c.left() == 500 - 86;
    }));
    vlRect close, save, list;
    viewer.closeButton()->bounds(&close);
    viewer.saveButton()->bounds(&save);
    viewer.list()->bounds(&list);
    EXPECT_EQ(close.top(), 300 - 46);
    EXPECT_EQ(save.left(), 500 - 166);
    EXPECT_EQ(list.left(), 10);
    // 480 is the width of 500 less a margin of 10 on each side.
    EXPECT_EQ(list.width(), 480);
    // A file that cannot be read gives an empty list, and saving that list still succeeds and
    // writes an empty file.
    LumiTextFileViewer missing(vlRect(0, 0, 600, 400), nullptr, "Layer List Dump",
                               path("missing.txt"));
    EXPECT_TRUE(missing.list()->lines().empty());
    ASSERT_TRUE(missing.saveTo(path("empty.txt")));
    EXPECT_EQ(get(path("empty.txt")), "");
}

// A report handed to the viewer is shown from a file of its own, which is gone after "Close".
TEST_F(DialogsX11Test, AReportIsShownFromAFileRemovedAfterwards) {
    std::vector<std::string> shown;
    std::string title;
    // Title and lines are copied out while the viewer is open, and the close command then ends its
    // run.
    setDialogHook([&](vlWindow& d) {
        auto& viewer = static_cast<LumiTextFileViewer&>(d);
        title = viewer.name();
        shown = viewer.list()->lines();
        viewer.sendCommand(LumiTextFileViewer::kCloseId, 0, 22);
    });
    // Temporary files are sent to a new, empty folder, so anything the viewer leaves behind shows
    // up in the check at the end.
    std::filesystem::create_directories(path("tmp"));
    setEnv("TMPDIR", path("tmp"));
    showTextInViewer("Object Stats", "Object: Ball\r\r  Verts: 10\r");
    setDialogHook(nullptr);
    EXPECT_EQ(title, "Object Stats");
    // Each CR ends a line, the last one adds no empty line after it, and leading spaces are kept.
    EXPECT_EQ(shown, (std::vector<std::string>{"Object: Ball", " ", "  Verts: 10"}));
    EXPECT_TRUE(std::filesystem::is_empty(path("tmp")));
}

// The help window: the page under its two buttons; a click on the page closes it like "Close".
TEST_F(DialogsX11Test, TheHelpWindowClosesOnAClickOnItsPage) {
    LumiHelpDialog help(vlRect(0, 0, LumiHelpDialog::kWidth, LumiHelpDialog::kHeight),
                        "Facetforge Help", LumiHelpDialog::kHelpPage);
    vlRect close;
    help.closeButton()->bounds(&close);
    EXPECT_EQ(close.left(), LumiHelpDialog::kWidth - 90);
    // The click is sent only after the page has been drawn, and the hook then pumps until the
    // dialog reports that it is done.
    setDialogHook([&](vlWindow& d) {
        pumpUntil([&] { return plat::isViewable(d.handle()); });
        d.redrawTree(true);
        pumpFor(100);
        screenshot(d.handle(), "help");
        runTool("xdotool mousemove --window " + xid(d.handle()) + " 300 400 click 1");
        pumpUntil([&] { return static_cast<LumiDialog&>(d).done(); });
    });
    help.runModal();
    EXPECT_TRUE(help.done());
    LumiLensRequest request;
    LumiLensDialog lens(vlRect(0, 0, 190, 115), "", &request);
    lens.show();
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(lens.handle()); }));
    lens.redrawTree(true);
    pumpFor(100);
    const auto shot = screenshot(lens.handle(), "lens");
    // The capture has the width the dialog was built with, so the window was shown without being
    // resized.
    EXPECT_EQ(shot->width(), 190);
}

// "Online Docs" hands the product's documentation address, as one argument, to the xdg-open
// found first on PATH (here one that logs what it is given); the help window stays open.
TEST_F(DialogsX11Test, OnlineDocsAsksTheDesktopForTheProductsPage) {
    const std::string log = path("xdg-open.log");
    // The script writes the number of its arguments and then each one on its own line. It writes
    // to a second file and renames that at the end, so a log that exists is already complete.
    put(path("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + log +
                                  ".tmp'\n/bin/mv '" + log + ".tmp' '" + log + "'\n");
    // The file needs the execute permission, or it could not be started as a program.
    std::filesystem::permissions(path("bin/xdg-open"), std::filesystem::perms::owner_all);
    const char* searched = std::getenv("PATH");
    // The test's folder goes in front, so its xdg-open is found before an installed one. An unset
    // PATH is replaced by an empty text, because a std::string must not be built from a null
    // pointer.
    setEnv("PATH", path("bin") + ":" + (searched != nullptr ? searched : ""));
    LumiHelpDialog help(vlRect(0, 0, LumiHelpDialog::kWidth, LumiHelpDialog::kHeight),
                        "Facetforge Help", LumiHelpDialog::kHelpPage);
    help.sendCommand(LumiHelpDialog::kDocsId, 0, 22);
    // The launch does not wait for the browser.
    EXPECT_TRUE(pumpUntil([&] { return std::filesystem::exists(log); }, 10000));
    const std::string logged = get(log);
    const auto version = plat::programVersion();
    const std::string tail =
        "/" + std::to_string(version.major) + "." + std::to_string(version.minor) + "\n";
    // The first logged line is the argument count, so a leading 1 shows that the address arrived
    // as a single argument.
    EXPECT_EQ(logged.rfind("1\nhttps://", 0), 0u) << logged;
    // The address has to end in the product's name and the running program's major and minor
    // version; the line feed in the tail proves that nothing follows.
    EXPECT_NE(logged.find("Facetforge" + tail), std::string::npos) << logged;
    EXPECT_EQ(logged.find(' '), std::string::npos) << logged;
    EXPECT_FALSE(help.done());
}

}  // namespace dialogs_x11_test
