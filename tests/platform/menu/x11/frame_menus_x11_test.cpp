/*
 * Drives the menus through a real X server: xdotool sends pointer and key events, and the tests
 * look at windows, screen pixels, the server's focus and the commands the frame recorded. Events
 * take their way through the server, so an effect is waited for with pumpUntil, which runs the
 * message loop until a condition holds. Where nothing should happen, pumpUntil gets a condition
 * that stays false and simply lets time pass while messages are handled. The fixture makes a
 * TestFrame per test and activates it before the test body runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/draw/canvas.h"
#include "platform/menu/menu_bar.h"
#include "platform/window/native_window.h"
#include "tests/platform/menu/test_frame.h"
#include "tests/support/xvfb_server.h"

namespace {

using namespace plat;

// A namespace-scope initialiser, so the call is made before main and thus before any test starts.
XvfbEnvironment* gServer = xvfbEnvironment();

// The program's loop, with the menus' keys first, until the condition holds or time is up.
bool pumpUntil(const std::function<bool()>& done, int ms = 3000) {
    // The steady clock is not moved by changes to the system time, so the limit holds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        TestFrame::pump();
        if (done()) return true;
        // The short wait keeps the loop from spinning while the server has yet to answer.
        waitMessage(10);
    }
    // Asked once more, so a condition that came true during the last wait still counts.
    return done();
}

// xdotool drives the server as a user would (the package xdotool).
void xdotool(const std::string& args) {
    // std::system returns once xdotool has ended, which does not mean the program has handled the
    // events; callers pump afterwards.
    const std::string command = "xdotool " + args;
    ASSERT_EQ(std::system(command.c_str()), 0) << command << ": is xdotool installed?";
}

// Answers the command's standard output without trailing newlines and blanks, so it can be
// compared with a number's text. If the command cannot be started the answer is empty, which
// equals no window id.
std::string toolOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[128];
        size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

class FrameMenusX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(hasDisplay());
        // X gives the input focus only to a viewable window, so activating has to wait until the
        // server shows the frame.
        ASSERT_TRUE(pumpUntil([&] { return isViewable(menuBarWindow(f.frame)); }));
        activateWindow(f.frame);
        syncDisplay();
        // Leaves 50 ms for events caused by the activation, which the clear below then drops from
        // the records.
        pumpUntil([] { return false; }, 50);
        f.clear();
    }
    // The server's button state outlives the test's windows. A button left down by a test that
    // stopped early would disturb the next one.
    void TearDown() override { xdotool("mouseup 1"); }

    // A bar item's centre on the screen.
    void barItemOnScreen(int position, int* x, int* y) {
        f.barItemCentre(position, x, y);
        // Turns the point from the bar window's coordinates into screen coordinates, in place; the
        // null target stands for the screen.
        mapPoint(menuBarWindow(f.frame), nullptr, x, y);
    }

    void clickAt(int x, int y) {
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

    // googletest makes a new fixture object for each test, so windows, menus and records are not
    // shared between tests.
    TestFrame f;
};

TEST_F(FrameMenusX11Test, TheServerShowsTheBarAndTheOpenMenu) {
    int x = 0, y = 0;
    barItemOnScreen(1, &x, &y);
    // A corner of the item, clear of its text.
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(menuBarItemRect(f.frame, 1, &l, &t, &r, &b));
    int cx = l + 2, cy = 3;
    mapPoint(menuBarWindow(f.frame), nullptr, &cx, &cy);
    Surface shot(1, 1);
    // Takes a new picture of the single pixel on every call, so pumpUntil follows the screen and
    // not an old shot.
    auto corner = [&] { return captureScreen(cx, cy, 1, 1, &shot) ? shot.pixel(0, 0) : Rgb{}; };
    // The plain bar colour must show first; only then does the later change to the highlight prove
    // that the click caused it.
    ASSERT_TRUE(pumpUntil([&] { return corner() == Rgb{238, 238, 238}; }));
    clickAt(x, y);
    ASSERT_TRUE(pumpUntil([] { return openPopupWindow(0) && isViewable(openPopupWindow(0)); }));
    // The open item is highlighted on the screen, and the drop-down lies just below it.
    EXPECT_TRUE(pumpUntil([&] { return corner() == Rgb{51, 153, 255}; }));
    int px = 0, py = 0;
    mapPoint(openPopupWindow(0), nullptr, &px, &py);
    // The point (0, kMenuBarHeight) is the bar's lower edge, which should have the same screen
    // height as the top of the drop-down.
    int bx = 0, by = kMenuBarHeight;
    mapPoint(menuBarWindow(f.frame), nullptr, &bx, &by);
    EXPECT_EQ(py, by);
    EXPECT_TRUE(pumpUntil([&] {
        return captureScreen(px + 4, py + 4, 4, 4, &shot) && shot.pixel(0, 0) == Rgb{238, 238, 238};
    }));
}

TEST_F(FrameMenusX11Test, ClicksChooseAnEnabledItemAndNotAGrayedOne) {
    int x = 0, y = 0;
    barItemOnScreen(1, &x, &y);
    clickAt(x, y);
    ASSERT_TRUE(pumpUntil([] { return openPopupWindow(0) && isViewable(openPopupWindow(0)); }));
    TestFrame::popupItemCentre(0, 0, &x, &y);  // "&Undo", grayed
    mapPoint(openPopupWindow(0), nullptr, &x, &y);
    clickAt(x, y);
    // A missing reaction cannot be waited for, so the click gets 200 ms in which a wrong command
    // or a closing menu would show.
    pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(f.commands.empty());
    EXPECT_TRUE(isMenuOpen());
    TestFrame::popupItemCentre(0, 1, &x, &y);  // "&Redo"
    mapPoint(openPopupWindow(0), nullptr, &x, &y);
    clickAt(x, y);
    EXPECT_TRUE(pumpUntil([&] { return !f.commands.empty(); }));
    // The whole vector is compared, so an earlier command from the grayed item would fail here
    // too.
    EXPECT_EQ(f.commands, std::vector<int>{32});
    EXPECT_FALSE(isMenuOpen());
}

// Escape closes the drop-down and leaves the bar highlighted. The pointer moving along the bar
// then moves only the highlight; a click opens the item under it (it used to close the menus), and
// a second click chooses.
TEST_F(FrameMenusX11Test, AfterEscapeAClickOnTheBarOpensAndASecondChooses) {
    int x = 0, y = 0;
    barItemOnScreen(0, &x, &y);
    clickAt(x, y);
    ASSERT_TRUE(pumpUntil([] { return openPopupWindow(0) && isViewable(openPopupWindow(0)); }));
    xdotool("key Escape");
    ASSERT_TRUE(pumpUntil([] { return openPopupWindow(0) == nullptr; }));
    ASSERT_TRUE(isMenuOpen());
    barItemOnScreen(1, &x, &y);
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    EXPECT_TRUE(pumpUntil([] { return menuBarHotItem() == 1; }));
    // Time for the pointer's move to open a drop-down by mistake, before checking that none is
    // open.
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(openPopupWindow(0), nullptr);
    clickAt(x, y);
    // Compares the menu handle, so another item's drop-down would not pass for the Edit menu.
    ASSERT_TRUE(pumpUntil([&] { return openPopupMenu(0) == f.editMenu; }));
    // Lets the rest of the click arrive: its release must not close the drop-down that was just
    // opened.
    pumpUntil([] { return false; }, 200);
    ASSERT_TRUE(isMenuOpen());
    TestFrame::popupItemCentre(0, 1, &x, &y);  // "&Redo"
    mapPoint(openPopupWindow(0), nullptr, &x, &y);
    clickAt(x, y);
    EXPECT_TRUE(pumpUntil([&] { return !f.commands.empty(); }));
    EXPECT_EQ(f.commands, std::vector<int>{32});
    EXPECT_FALSE(isMenuOpen());
}

TEST_F(FrameMenusX11Test, AltWithAMnemonicTypedOnTheKeyboardChooses) {
    // With --clearmodifiers xdotool lifts modifiers that happen to be held, so the server sees
    // alt+f alone.
    xdotool("key --clearmodifiers alt+f");
    ASSERT_TRUE(pumpUntil([] { return openPopupWindow(0) != nullptr; }));
    EXPECT_EQ(openPopupMenu(0), f.fileMenu);
    // Inside the open File menu the letter alone is enough: n is the mnemonic of "&New", whose id
    // is 11.
    xdotool("key n");
    EXPECT_TRUE(pumpUntil([&] { return !f.commands.empty(); }));
    EXPECT_EQ(f.commands, std::vector<int>{11});
}

TEST_F(FrameMenusX11Test, KeyStateReadsTheServersKeyboardUnlessOverridden) {
    xdotool("keydown shift");
    // No messages are pumped between the key change and the question; syncing with the server has
    // to be enough for keyState to see it.
    syncDisplay();
    EXPECT_TRUE(keyState(key::kShift));
    xdotool("keyup shift");
    syncDisplay();
    EXPECT_FALSE(keyState(key::kShift));
    // While set, the override answers for every key, so Control reads as up whatever the keyboard
    // does.
    setKeyStateOverride([](uint32_t k) { return k == key::kShift; });
    EXPECT_TRUE(keyState(key::kShift));
    EXPECT_FALSE(keyState(key::kControl));
    // An empty function gives the question back to the server. Without this the override would
    // last beyond the test body.
    setKeyStateOverride({});
    EXPECT_FALSE(keyState(key::kShift));
}

TEST_F(FrameMenusX11Test, ActivatingATopLevelWindowGivesItTheServersFocus) {
    CreateParams p;
    // Shares the frame's window class and therefore frameProc, but its commands are not recorded
    // because it is not f.frame.
    p.className = "testFrame";
    p.title = "second";
    p.style = ws::kCaption;
    p.x = 700;
    p.y = 100;
    p.width = 200;
    p.height = 100;
    const Window other = createWindow(p);
    EXPECT_FALSE(activateWindow(other));  // not shown yet
    showWindow(other, true);
    ASSERT_TRUE(pumpUntil([&] { return isViewable(other); }));
    EXPECT_TRUE(activateWindow(other));
    EXPECT_EQ(focusWindow(), other);
    // focusWindow() answers at once, while the server's own focus may follow later, so it is
    // polled. Both sides are compared as decimal window ids.
    EXPECT_TRUE(pumpUntil([&] {
        return toolOutput("xdotool getwindowfocus") == std::to_string(nativeWindowId(other));
    }));
    EXPECT_TRUE(activateWindow(f.frame));
    EXPECT_TRUE(pumpUntil([&] {
        return toolOutput("xdotool getwindowfocus") == std::to_string(nativeWindowId(f.frame));
    }));
    // The fixture knows nothing of this window, so it is destroyed here, before TestFrame's
    // destructor unregisters its class.
    destroyWindow(other);
}

}  // namespace
