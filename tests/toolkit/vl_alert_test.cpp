/*
 * Opens alert and input dialogs from test code and checks what they show and answer. A hook set
 * with setModalDialogHook receives the vlModalDialog, reads its items and then presses a button or
 * injects keys; the call that opened the dialog then returns the matching answer. Injected keys
 * take effect through dispatchQueued, so a hook that types also dispatches before it returns. The
 * hook, the message handler, the answerer and the clipboard are shared by the whole process, so
 * tests set them before a dialog opens and put them back afterwards. The last part checks the
 * dialogs without a screen, and the pointer shapes chosen by cursor id.
 */
#include "toolkit/vl_alert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "platform/cursor.h"
#include "platform/window/native_window.h"
#include "tests/toolkit/vl_test_support.h"
#include "toolkit/vl_loop.h"

namespace {

class AlertTest : public ::testing::Test {
  protected:
    void SetUp() override { registerToolkitServices(); }
    // The hook goes first: the tests' hooks capture locals by reference, and those locals are gone
    // by now, so a message run by dispatchQueued must not reach one. Draining the queue last keeps
    // leftover messages out of the next test.
    void TearDown() override {
        setModalDialogHook(nullptr);
        setAlertMessageHandler(nullptr);
        dispatchQueued();
    }
};

// Answers count the buttons by place, not by item number: the third button is item 10 but answers
// 3. With no second label item 2 is hidden, yet Escape still answers 2.
TEST_F(AlertTest, ButtonsAnswerByPlaceAndHiddenOnesStillHaveTheirKeys) {
    struct Case {
        const char* what;
        const char* second;
        const char* third;
        std::function<void(vlModalDialog&)> act;
        int answer;
    };
    // Return and Escape go through the input queue rather than through press(), so these cases
    // also cover how the dialog maps keys to buttons.
    const auto escape = [](vlModalDialog&) {
        plat::injectKey(plat::key::kEscape, true, "\x1b");
        dispatchQueued();
    };
    const std::vector<Case> cases = {
        {"first", "No", "Later", [](vlModalDialog& d) { d.press(1); }, 1},
        {"third", "No", "Later", [](vlModalDialog& d) { d.press(10); }, 3},
        {"Escape with one button", nullptr, nullptr, escape, 2},
        // A question that offers Cancel beside Yes and No: Escape is its Cancel, never the No
        // that lets the work go; Cancel in the second place or a third button of another name
        // leaves Escape the second.
        {"Escape with Yes, No, Cancel", "No", "Cancel", escape, 3},
        {"Escape with OK, Cancel", "Cancel", nullptr, escape, 2},
        {"Escape with Continue, Reset, Stop Asking", "Reset", "Stop Asking", escape, 2},
        {"Enter", "No", nullptr,
         [](vlModalDialog&) {
             plat::injectKey(plat::key::kReturn, true, "\r");
             dispatchQueued();
         },
         1},
    };
    for (const Case& c : cases) {
        bool secondShown = false;
        std::string title;
        // The values are copied out while the dialog exists and compared after alertDialog has
        // returned. Item 11 is the message text, which keeps its leading carriage return.
        setModalDialogHook([&](vlModalDialog& d) {
            secondShown = d.isItemVisible(2);
            title = d.title();
            EXPECT_EQ(d.itemText(11), "\rSave the changes?");
            c.act(d);
        });
        EXPECT_EQ(alertDialog(nullptr, "\rSave the changes?", "Yes", c.second, c.third, 0, ""),
                  c.answer)
            << c.what;
        EXPECT_EQ(secondShown, c.second != nullptr) << c.what;
        EXPECT_EQ(title, "Velloran") << c.what;
    }
}

// A notice or question too long for the standard box grows to show all of its text, as far as
// the screen allows; a short one keeps the standard size.
TEST_F(AlertTest, ALongTextMakesTheBoxTallerAndAShortOneDoesNot) {
    // Thirteen lines of text, with an empty one after the heading because the heading ends in a
    // carriage return and the next line starts with one.
    std::string longText = "\rWhile reading a file:\r";
    for (int i = 0; i < 12; ++i)
        longText += "\rLine " + std::to_string(i + 1) + ": a problem the reader met there.";
    struct Seen {
        int height = 0;
    };
    // Shows one dialog and returns its height. The bounds are read before press(1) answers the
    // dialog, and the hook is removed before returning because it refers to the local result.
    const auto seen = [](const std::function<void()>& show) {
        Seen out;
        setModalDialogHook([&](vlModalDialog& d) {
            vlRect bounds;
            d.bounds(&bounds);
            out.height = bounds.height();
            d.press(1);
        });
        show();
        setModalDialogHook(nullptr);
        return out;
    };
    for (const bool question : {false, true}) {
        SCOPED_TRACE(question ? "question" : "notice");
        // Builds the call without making it, so that seen can set its hook first. The inner lambda
        // holds its own copy of the text, which keeps text.c_str() valid whenever it runs.
        const auto showing = [question](const std::string& text) {
            return [question, text] {
                if (question)
                    alertDialog(nullptr, text.c_str(), "Yes", "No", nullptr, 0, "");
                else
                    showAlertMessage(text.c_str(), nullptr);
            };
        };
        const Seen standard = seen(showing("\rA short notice."));
        const Seen grown = seen(showing(longText));
        EXPECT_EQ(standard.height, 190);
        // Taller, up to what the screen leaves room for.
        EXPECT_GT(grown.height, standard.height);
        // The growth stops 40 short of the screen height: on a screen 600 high the limit is
        // max(190, 560) = 560. The max keeps the limit from falling below the standard height.
        EXPECT_LE(grown.height, std::max(standard.height, plat::screenHeight() - 40));
    }
}

// The hook runs while the first alert is still open, so the two calls inside it are nested. Both
// must return without reaching the hook: had they been shown, the count would be 3 instead of 1.
// The outer alert still gets its own answer, and alertOpen is false again once it has returned.
TEST_F(AlertTest, AnAlertWhileAnotherIsOpenIsNotShownAndAnswersCancel) {
    int inner = 0;
    int shown = 0;
    setModalDialogHook([&](vlModalDialog& d) {
        ++shown;
        if (shown == 1) {
            inner = alertDialog(nullptr, "again", "OK", nullptr, nullptr, 0, "T");
            alertMessage("and a message", nullptr);
        }
        d.press(1);
    });
    EXPECT_EQ(alertDialog(nullptr, "first", "OK", nullptr, nullptr, 0, "T"), 1);
    EXPECT_EQ(inner, kAlertCancel);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(alertOpen());
}

TEST_F(AlertTest, AlertMessageInsideAModalLoopBelongsToItsDialog) {
    RecordingWindow dialog(vlRect(0, 0, 50, 50), nullptr, false, false, true);
    ASSERT_EQ(dialog.create(), 0);
    plat::Window owner = nullptr;
    std::string title;
    setModalDialogHook([&](vlModalDialog& d) {
        owner = d.owner();
        title = d.title();
        d.press(1);
    });
    // From inside the dialog's loop, as a handler would.
    plat::postMessage(dialog.handle(), plat::msg::kApp, 0, 0);
    // Raises the alert from a message handler, so it happens while runModalLoop is running for
    // this window. Ending the loop in the same handler is what lets runModalLoop return to the
    // test.
    struct Raiser : RecordingWindow {
        using RecordingWindow::RecordingWindow;
        bool onOtherMessage(vlEvent&) override {
            alertMessage("\rNo room left.", nullptr);
            endModalLoop();
            return false;
        }
    };
    Raiser raiser(vlRect(0, 0, 50, 50), nullptr, false, false, true);
    ASSERT_EQ(raiser.create(), 0);
    // Queued before the loop starts, so the loop finds it waiting; nothing else in this test would
    // call endModalLoop.
    plat::postMessage(raiser.handle(), plat::msg::kApp, 0, 0);
    runModalLoop(&raiser);
    // The alert was given no owner, so it took the window whose modal loop was running.
    EXPECT_EQ(owner, raiser.handle());
    EXPECT_EQ(title, "Attention !");
    dispatchQueued();
}

// A run answers 0 when the input is accepted and kAlertCancel otherwise, and the caller's number
// is written only on success. Reading skips leading spaces and stops at the first character that
// is not part of the number, so " -3 apples" gives -3, while "x12" has no number at its start and
// cancels although button 1 was pressed.
TEST_F(AlertTest, InputDialogAnswersNumbersAndTexts) {
    struct Case {
        const char* typed;
        int pressed;
        int answer;
        int number;
    };
    const std::vector<Case> cases = {
        {"42", 1, 0, 42},
        {"42", 2, kAlertCancel, 7},
        {"x12", 1, kAlertCancel, 7},
        {" -3 apples", 1, 0, -3},
    };
    RecordingWindow owner(vlRect(100, 100, 500, 400), nullptr);
    ASSERT_EQ(owner.create(), 0);
    for (const Case& c : cases) {
        setModalDialogHook([&](vlModalDialog& d) {
            EXPECT_EQ(d.itemText(1003), "7");
            EXPECT_EQ(d.itemText(1004), "Frames:");
            d.setItemText(1003, c.typed);
            d.press(c.pressed);
        });
        // The two numbers after the prompt are the items that receive it and the typed text: 1004
        // shows "Frames:" and 1003 starts with "7", as the hook checks.
        vlInputDialog dialog(1083, &owner, "Frames:", 1004, 1003, "7", "Count");
        // Starts at a value that no accepted case produces, so a cancelled run that wrote to it
        // would be noticed.
        int number = 7;
        EXPECT_EQ(dialog.runForNumber(&number), c.answer) << c.typed;
        EXPECT_EQ(number, c.number) << c.typed;
    }
    // Typing replaces the selected initial text; Backspace takes whole characters.
    setModalDialogHook([](vlModalDialog&) {
        // The line goes from "old" to é, then éa, back to é and finally éb. The first entry is two
        // bytes but one character.
        for (const char* typed : {"\xc3\xa9", "a", "\b", "b"})
            plat::injectKey(0, true, typed);
        plat::injectKey(plat::key::kReturn, true, "\r");
        dispatchQueued();
    });
    vlInputDialog dialog(1083, nullptr, "Name:", 1004, 1003, "old", "Rename");
    std::string text;
    EXPECT_EQ(dialog.runForText(&text), 0);
    EXPECT_EQ(text,
              "\xc3\xa9"
              "b");
    // Dialog number 0 gives kAlertCancel, although the hook is still set and its Return would have
    // confirmed a dialog that was shown.
    vlInputDialog none(0, nullptr, "p", 1, 2, "", "t");
    EXPECT_EQ(none.runForText(&text), kAlertCancel);
}

// The dialog's text line (the file dialog's name) edits with the control keys as the edit fields
// do: none of them types its letter into the name.
TEST_F(AlertTest, ControlKeysEditTheDialogTextLine) {
    // A control key as the keyboard sends it: the control character, the letter's key number.
    auto control = [](char letter) {
        // Control goes down before the letter and up after it, so it is held while the letter
        // arrives.
        plat::injectKey(plat::key::kControl, true, "");
        // Control characters count from 1 for the letter a, so c becomes 3 and x becomes 24. The
        // key number counts from kLetterA instead, which makes c kLetterA + 2.
        const std::string typed(1, static_cast<char>(letter - 'a' + 1));
        plat::injectKey(plat::key::kLetterA + (letter - 'a'), true, typed);
        plat::injectKey(plat::key::kLetterA + (letter - 'a'), false, "");
        plat::injectKey(plat::key::kControl, false, "");
    };
    struct Case {
        const char* what;
        std::string clipboard;
        std::function<void()> keys;
        std::string text;
        std::string clipboardAfter;
    };
    // A new dialog is made for each case, so every case begins with "old" selected. That is why
    // Ctrl+X alone empties the line and puts "old" on the clipboard, and why typing first replaces
    // it. Pasting drops the line break and the tab from "new\nname\t1", giving "newname1", and
    // leaves the clipboard itself as it was.
    const std::vector<Case> cases = {
        {"Ctrl+A selects what was typed, the next key replaces it", "clip",
         [&] {
             plat::injectKey(0, true, "movie");
             control('a');
             plat::injectKey(0, true, "film");
         },
         "film", "clip"},
        {"Ctrl+A then Ctrl+C copies and keeps the name", "clip",
         [&] {
             plat::injectKey(0, true, "take");
             control('a');
             control('c');
         },
         "take", "take"},
        {"Ctrl+X takes the selected initial name out", "clip", [&] { control('x'); }, "", "old"},
        {"Ctrl+V replaces the selection with one line of the clipboard", "new\nname\t1",
         [&] { control('v'); }, "newname1", "new\nname\t1"},
        {"Ctrl+V after typing adds at the end", "_2",
         [&] {
             plat::injectKey(0, true, "shot");
             control('v');
         },
         "shot_2", "_2"},
        {"Ctrl+C without a selection copies nothing", "clip",
         [&] {
             // Typing over the selection leaves nothing selected, so Ctrl+C must not overwrite
             // "clip". Ctrl+B must not add a character to the line either.
             plat::injectKey(0, true, "x");
             control('c');
             control('b');
         },
         "x", "clip"},
    };
    for (const Case& c : cases) {
        // Set anew for each case, because the copy and cut cases change the clipboard.
        plat::setClipboardText(c.clipboard);
        setModalDialogHook([&](vlModalDialog&) {
            c.keys();
            // Return is queued behind the case's keys, so one dispatch edits the line first and
            // then confirms it.
            plat::injectKey(plat::key::kReturn, true, "\r");
            dispatchQueued();
        });
        vlInputDialog dialog(1083, nullptr, "Name:", 1004, 1003, "old", "Save");
        std::string text;
        EXPECT_EQ(dialog.runForText(&text), 0) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        std::string clipboard;
        ASSERT_TRUE(plat::clipboardText(&clipboard));
        EXPECT_EQ(clipboard, c.clipboardAfter) << c.what;
    }
    // Drops the injected key state so that it does not carry over into later tests.
    plat::resetInputState();
}

}  // namespace

namespace {

// Runs outside the fixture, so it registers the services and clears the handler itself. With
// neither a screen nor a hook the question is answered with kAlertCancel instead of waiting.
TEST(AlertWithoutScreen, AnswersCancelAndWritesTheMessageToStandardError) {
    registerToolkitServices();
    setModalDialogHook(nullptr);
    ASSERT_FALSE(plat::hasDisplay());
    EXPECT_EQ(alertDialog(nullptr, "\rQuit?", "Quit", "Cancel", nullptr, 0, ""), kAlertCancel);
    ::testing::internal::CaptureStderr();
    // The capture starts after the question, so it holds this message alone. On standard error the
    // carriage return becomes a newline and another newline ends the message.
    alertMessage("\rDisk full.", nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\nDisk full.\n");
    EXPECT_FALSE(alertOpen());
    setAlertMessageHandler(nullptr);
}

}  // namespace

namespace {

// Presses a button of every dialog it is shown, and keeps the messages.
class PressingAnswerer : public ModalDialogAnswerer {
  public:
    explicit PressingAnswerer(int button) : button_(button) {}
    void dialogShown(vlModalDialog& dialog) override {
        // The text is read before the press, because the press answers the dialog.
        messages.push_back(dialog.itemText(11));
        dialog.press(button_);
    }
    std::vector<std::string> messages;

  private:
    // An item number as press() takes it, not a place: a third button would be 10.
    int button_;
};

// Without a screen a registered answerer still answers (so a run nobody watches never waits and
// never takes a dialog it could not show for an answer); the toolkit's notices go through it as
// dialogs. A test's hook answers ahead of it.
TEST_F(AlertTest, ARegisteredAnswererAnswersWithoutAScreenAndATestHookComesFirst) {
    ASSERT_FALSE(plat::hasDisplay());
    PressingAnswerer second(2);
    // The fixture does not restore the answerer, so the test keeps the earlier one and sets it
    // again before its own local answerer is destroyed.
    ModalDialogAnswerer* kept = modalDialogAnswerer();
    setModalDialogAnswerer(&second);
    EXPECT_EQ(alertDialog(nullptr, "\rQuit?", "Quit", "Stay", nullptr, 0, ""), 2);
    alertMessage("\rDisk full.", nullptr);
    EXPECT_EQ(second.messages, (std::vector<std::string>{"\rQuit?", "\rDisk full."}));

    setModalDialogHook([](vlModalDialog& d) { d.press(1); });
    EXPECT_EQ(alertDialog(nullptr, "\rQuit?", "Quit", "Stay", nullptr, 0, ""), 1);
    // Still two messages: the hook answered this dialog and the answerer was not shown it.
    EXPECT_EQ(second.messages.size(), 2u);
    setModalDialogHook(nullptr);
    setModalDialogAnswerer(kept);
    // With the hook cleared and the earlier answerer back, the same question is cancelled again.
    EXPECT_EQ(alertDialog(nullptr, "\rQuit?", "Quit", "Stay", nullptr, 0, ""), kAlertCancel);
}

}  // namespace

namespace {

// An id without a mapping falls back to the arrow instead of keeping the last shape: 170 sets the
// wait shape first, and -1 must then replace it. 171 shows that a mapping covers just its own id.
TEST(CursorTest, CursorIdsShowTheirShapesAndTheArrowOtherwise) {
    registerToolkitServices();
    setCursorShapeForId(170, plat::pointer::kWait);
    struct Case {
        int id;
        int shape;
    };
    for (const Case& c : {Case{170, plat::pointer::kWait}, Case{-1, plat::pointer::kArrow},
                          Case{171, plat::pointer::kArrow}}) {
        plat::setCurrentCursor(c.id);
        EXPECT_EQ(plat::pointerShape(), c.shape) << c.id;
    }
    setAlertMessageHandler(nullptr);
}

}  // namespace
