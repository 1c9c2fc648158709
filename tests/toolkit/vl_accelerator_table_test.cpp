#include "toolkit/vl_accelerator_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/menu/menu_bar.h"
#include "platform/window/native_window.h"
#include "tests/toolkit/vl_test_support.h"
#include "toolkit/vl_loop.h"

namespace vl_accelerator_table_test {

using plat::key::kLetterA;

uint32_t letter(char c) {
    return kLetterA + static_cast<uint32_t>(c - 'A');
}

const vlAcceleratorTable& table() {
    static const vlAcceleratorTable t({{letter('R'), true, false, false, 1014},
                                       {letter('Z'), true, false, false, 2001},
                                       {letter('P'), true, false, false, 3005}});
    return t;
}

TEST(VlAcceleratorTableTest, OnlyTheExactModifiersMatch) {
    namespace mod = plat::mod;
    const struct {
        char key;
        uint32_t modifiers;
        int32_t command;
    } cases[] = {{'R', mod::kControl, 1014},
                 {'P', mod::kControl, 3005},
                 {'R', mod::kControl | mod::kShift, -1},
                 {'R', mod::kControl | mod::kAlt, -1},
                 {'R', 0, -1},
                 {'X', mod::kControl, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(table().commandFor(letter(c.key), c.modifiers), c.command) << c.key;
}

// Keys typed into a focused window while the main loop runs: shortcuts arrive at the frame as its
// commands and nowhere else; other keys, Control+Shift+C and Control+X among them, reach the
// focused window as they always do.
TEST(VlAcceleratorTableTest, TheMainLoopSendsShortcutsToTheFrame) {
    RecordingWindow frame(vlRect(0, 0, 300, 200), nullptr);
    ASSERT_EQ(frame.create(), 0);
    RecordingWindow focused(vlRect(0, 0, 100, 100), nullptr);
    ASSERT_EQ(focused.create(), 0);
    focused.takeFocus(nullptr);
    setAppWindows(frame.handle(), nullptr, &table());
    const struct {
        char key;
        bool control, shift;
        const char* text;
    } typed[] = {{'R', true, false, "\x12"},
                 {'C', true, true, "\x03"},
                 {'X', true, false, "\x18"},
                 {'R', false, false, "r"},
                 {'Z', true, false, "\x1a"}};
    for (const auto& t : typed) {
        if (t.control) plat::injectKey(plat::key::kControl, true, "");
        if (t.shift) plat::injectKey(plat::key::kShift, true, "");
        plat::injectKey(letter(t.key), true, t.text);
        plat::injectKey(letter(t.key), false, "");
        if (t.shift) plat::injectKey(plat::key::kShift, false, "");
        if (t.control) plat::injectKey(plat::key::kControl, false, "");
    }
    plat::postQuitMessage(0);
    runMainLoop(&frame);
    setAppWindows(nullptr, nullptr, nullptr);
    std::vector<std::string> commands, keys;
    for (const auto& c : frame.calls)
        if (c.rfind("cmd", 0) == 0 || c.rfind("key", 0) == 0) commands.push_back(c);
    for (const auto& c : focused.calls)
        if (c.rfind("key", 0) == 0 || c.rfind("cmd", 0) == 0) keys.push_back(c);
    // A shortcut's command carries no value: the event keeps its unset value.
    EXPECT_EQ(commands, (std::vector<std::string>{"cmd 1014=-10000", "cmd 2001=-10000"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"key 99", "key 120", "key 114"}));
}

// The frame's menu bar takes its keys before the shortcuts and the focused window: Alt with a
// mnemonic opens a menu, the keys then move in it, and the chosen item reaches the frame.
TEST(VlAcceleratorTableTest, TheMainLoopGivesMenuKeysToTheMenusFirst) {
    RecordingWindow frame(vlRect(0, 0, 300, 200), nullptr);
    ASSERT_EQ(frame.create(), 0);
    plat::Menu bar = plat::createMenu();
    plat::Menu file = plat::createPopupMenu();
    plat::appendMenu(file, 0, 1001, "&New Scene\tCtrl+N");
    plat::appendMenu(file, 0, 1014, "Render &Frame\tCtrl+R");
    plat::appendMenu(bar, plat::mf::kPopup, 0, "&File", file);
    ASSERT_TRUE(plat::setWindowMenu(frame.handle(), bar));
    frame.takeFocus(nullptr);
    setAppWindows(frame.handle(), nullptr, &table());
    auto type = [](uint32_t key, const char* text, bool alt) {
        if (alt) plat::injectKey(plat::key::kAlt, true, "");
        plat::injectKey(key, true, text);
        plat::injectKey(key, false, "");
        if (alt) plat::injectKey(plat::key::kAlt, false, "");
    };
    type(letter('F'), "f", true);
    type(plat::key::kDown, "", false);
    type(plat::key::kReturn, "\r", false);  // Render Frame
    plat::postQuitMessage(0);
    runMainLoop(&frame);
    // The chosen item's command was posted behind the quit.
    plat::Message m;
    while (plat::peekMessage(&m, true))
        plat::dispatchMessage(m);
    type(letter('R'), "r", false);  // the menu is closed: a plain key again
    while (plat::peekMessage(&m, true))
        plat::dispatchMessage(m);
    setAppWindows(nullptr, nullptr, nullptr);
    plat::setWindowMenu(frame.handle(), nullptr);
    plat::destroyMenu(bar);
    std::vector<std::string> commands;
    for (const auto& c : frame.calls)
        if (c.rfind("cmd", 0) == 0 || c.rfind("key", 0) == 0) commands.push_back(c);
    // A menu's command carries the value 0; the Return that chose it types nothing.
    EXPECT_EQ(commands, (std::vector<std::string>{"cmd 1014=0", "key 114"}));
}

// A shortcut whose command opens a dialog: the dialog's own loop runs while the rest of the key
// press (its typed control code, its release) is still queued. Those must not reach the focused
// window as a key of their own, or the shortcut runs a second time once the dialog closes.
TEST(VlAcceleratorTableTest, AShortcutThatOpensADialogRunsOnce) {
    class DialogFrame : public RecordingWindow {
      public:
        using RecordingWindow::RecordingWindow;
        RecordingWindow* dialog = nullptr;
        bool onCommand(vlEvent& e) override {
            RecordingWindow::onCommand(e);
            plat::postMessage(dialog->handle(), kMessageAppCommand, 1, 0);
            runModalLoop(dialog);
            // The main loop ends once the dialog is closed: a quit queued before the dialog's
            // command would end the dialog's loop instead, and the dialog's end would then quit
            // a loop of a later test.
            plat::postQuitMessage(0);
            return false;
        }
    };
    class EndingDialog : public RecordingWindow {
      public:
        using RecordingWindow::RecordingWindow;
        bool onCommand(vlEvent& e) override {
            RecordingWindow::onCommand(e);
            endModalLoop();
            return false;
        }
    };
    DialogFrame frame(vlRect(0, 0, 300, 200), nullptr);
    ASSERT_EQ(frame.create(), 0);
    EndingDialog dialog(vlRect(0, 0, 100, 100), nullptr, false, false, true);
    ASSERT_EQ(dialog.create(), 0);
    frame.dialog = &dialog;
    RecordingWindow focused(vlRect(0, 0, 100, 100), nullptr);
    ASSERT_EQ(focused.create(), 0);
    focused.takeFocus(nullptr);
    setAppWindows(frame.handle(), nullptr, &table());
    plat::injectKey(plat::key::kControl, true, "");
    plat::injectKey(letter('R'), true, "\x12");
    plat::injectKey(letter('R'), false, "");
    plat::injectKey(plat::key::kControl, false, "");
    runMainLoop(&frame);
    setAppWindows(nullptr, nullptr, nullptr);
    EXPECT_EQ(plat::queuedMessageCount(), 0u);
    // The dialog's loop was ended by the dialog itself.
    EXPECT_NE(std::find(dialog.calls.begin(), dialog.calls.end(), "cmd 1=0"), dialog.calls.end());
    std::vector<std::string> commands, keys;
    for (const auto& c : frame.calls)
        if (c.rfind("cmd", 0) == 0 || c.rfind("key", 0) == 0) commands.push_back(c);
    for (RecordingWindow* w :
         {static_cast<RecordingWindow*>(&focused), static_cast<RecordingWindow*>(&dialog)})
        for (const auto& c : w->calls)
            if (c.rfind("key", 0) == 0) keys.push_back(c);
    EXPECT_EQ(commands, (std::vector<std::string>{"cmd 1014=-10000"}));
    EXPECT_EQ(keys, std::vector<std::string>{});
}

}  // namespace vl_accelerator_table_test
