#include "platform/window/native_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

std::vector<plat::Message> gSeen;

int64_t recordProc(plat::Window w, uint32_t message, uint64_t wParam, int64_t lParam) {
    plat::Message m;
    m.window = w;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    gSeen.push_back(m);
    return plat::defaultWindowProc(w, message, wParam, lParam);
}

// Handles every queued message but the paints, each followed by `after` with it.
template <typename After>
void dispatchQueued(After after) {
    plat::Message m;
    while (plat::queuedMessageCount() > 0 && plat::peekMessage(&m, true)) {
        if (m.message == plat::msg::kPaint) continue;
        plat::dispatchMessage(m);
        after(m);
    }
}

class NativeWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::registerWindowClass("rec", recordProc, true);
        plat::CreateParams p;
        p.className = "rec";
        p.style = plat::ws::kVisible;
        p.x = 100;
        p.y = 50;
        p.width = 200;
        p.height = 100;
        top = plat::createWindow(p);
        p.style = plat::ws::kChild | plat::ws::kVisible;
        p.parent = top;
        p.x = 10;
        p.y = 20;
        p.width = 50;
        p.height = 30;
        child = plat::createWindow(p);
        drain();
        gSeen.clear();
        plat::resetInputState();
    }
    void TearDown() override {
        plat::releaseCapture();
        plat::destroyWindow(top);
        plat::unregisterWindowClass("rec");
        drain();
    }
    static std::vector<plat::Message> drain() {
        std::vector<plat::Message> out;
        plat::Message m;
        while (plat::queuedMessageCount() > 0 && plat::peekMessage(&m, true)) {
            if (m.message == plat::msg::kPaint) continue;
            out.push_back(m);
        }
        return out;
    }
    plat::Window top = nullptr;
    plat::Window child = nullptr;
};

TEST_F(NativeWindowTest, SecondPressSoonAfterIsADoubleClickOnlyNearTheFirst) {
    struct Case {
        int secondX;
        uint32_t expected;
    };
    for (const Case& c : {Case{5, plat::msg::kLeftDoubleClick}, Case{8, plat::msg::kLeftDown}}) {
        plat::resetInputState();
        plat::injectButton(child, 5, 5, 1, true);
        plat::injectButton(child, 5, 5, 1, false);
        plat::injectButton(child, c.secondX, 5, 1, true);
        plat::injectButton(child, c.secondX, 5, 1, false);
        const auto got = drain();
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0].message, plat::msg::kLeftDown);
        EXPECT_EQ(got[2].message, c.expected) << "second press at x " << c.secondX;
    }
}

TEST_F(NativeWindowTest, InputForADisabledWindowIsDroppedAndCaptureRedirects) {
    plat::enableWindow(top, false);
    plat::injectButton(child, 1, 1, 1, true);
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(plat::isWindowEnabled(child));
    plat::enableWindow(top, true);

    // Captured by the child: a move over the top window arrives in the child's coordinates.
    plat::setCapture(child);
    plat::injectMouseMove(top, 15, 25);
    const auto got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, child);
    EXPECT_EQ(plat::pointX(got[0].lParam), 5);
    EXPECT_EQ(plat::pointY(got[0].lParam), 5);
}

// A click read in one batch with the move before it (a busy machine) goes where it would have
// gone had it been read after that move was handled: a capture let go meanwhile (a button's
// hover ending as the pointer left it) no longer takes it, and a release follows its press.
TEST_F(NativeWindowTest, MouseInputFollowsTheCaptureInForceWhenItIsDispatched) {
    plat::CreateParams p;
    p.className = "rec";
    p.style = plat::ws::kChild | plat::ws::kVisible;
    p.parent = top;
    p.x = 100;
    p.y = 20;
    p.width = 50;
    p.height = 30;
    plat::Window other = plat::createWindow(p);
    drain();
    enum class Capture { letGoBeforeThePress, letGoByThePress, kept, takenByTheOther, none };
    struct Case {
        Capture capture;
        plat::Window press;    // where the press arrives
        plat::Window release;  // and its release
    };
    const Case cases[] = {{Capture::letGoBeforeThePress, other, other},
                          {Capture::letGoByThePress, child, child},
                          {Capture::kept, child, child},
                          {Capture::takenByTheOther, other, other},
                          {Capture::none, other, other}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.capture));
        plat::resetInputState();
        plat::releaseCapture();
        if (c.capture != Capture::none) plat::setCapture(child);
        // Move, press and release over `other` (the child's 110, 15), all queued before any is
        // handled.
        plat::injectMouseMove(other, 20, 15);
        plat::injectButton(other, 20, 15, 1, true);
        plat::injectButton(other, 20, 15, 1, false);
        gSeen.clear();
        dispatchQueued([&](const plat::Message& m) {
            if (m.message == plat::msg::kMouseMove) {
                if (c.capture == Capture::letGoBeforeThePress) plat::releaseCapture();
                if (c.capture == Capture::takenByTheOther) plat::setCapture(other);
            }
            // A press that ends the capture itself keeps its release.
            if (m.message == plat::msg::kLeftDown && c.capture == Capture::letGoByThePress)
                plat::releaseCapture();
        });
        std::vector<plat::Message> clicks;
        for (const plat::Message& seen : gSeen) {
            if (seen.message == plat::msg::kLeftDown || seen.message == plat::msg::kLeftUp)
                clicks.push_back(seen);
        }
        ASSERT_EQ(clicks.size(), 2u);
        EXPECT_EQ(clicks[0].message, plat::msg::kLeftDown);
        EXPECT_EQ(clicks[0].window, c.press);
        EXPECT_EQ(clicks[1].window, c.release);
        const int expectedX = c.press == other ? 20 : 110;
        EXPECT_EQ(plat::pointX(clicks[0].lParam), expectedX);
        EXPECT_EQ(plat::pointY(clicks[0].lParam), 15);
    }
    plat::releaseCapture();
    plat::destroyWindow(other);
}

// Mouse input read in one batch while the window it went to moves (a window drawn along by its
// own title bar moves as each move is handled) arrives where the pointer was on the screen, in
// the window's place at that time: it once kept the point in the window's old place, and the
// window ran on past the pointer by every step it had taken meanwhile.
TEST_F(NativeWindowTest, MouseInputIsPlacedWhereItsWindowStandsWhenItIsDispatched) {
    for (const bool captured : {false, true}) {
        SCOPED_TRACE(captured ? "captured" : "under the pointer");
        plat::resetInputState();
        plat::moveWindow(child, 10, 20, 50, 30);
        plat::releaseCapture();
        if (captured) plat::setCapture(child);
        // Three moves and a release 10 pixels apart on the screen, all queued before any is
        // handled; the child follows each move handled by 10 pixels.
        plat::injectMouseMove(child, 5, 5);
        plat::injectMouseMove(child, 15, 5);
        plat::injectMouseMove(child, 25, 5);
        plat::injectButton(child, 25, 5, 1, false);
        gSeen.clear();
        dispatchQueued([&](const plat::Message& m) {
            if (m.message != plat::msg::kMouseMove) return;
            int x = 0, y = 0;
            plat::windowBounds(child, &x, &y, nullptr, nullptr);
            plat::moveWindow(child, x + 10, y, 50, 30);
        });
        std::vector<int> xs;
        for (const plat::Message& seen : gSeen) {
            if (seen.window != child) continue;
            if (seen.message != plat::msg::kMouseMove && seen.message != plat::msg::kLeftUp)
                continue;
            xs.push_back(plat::pointX(seen.lParam));
            EXPECT_EQ(plat::pointY(seen.lParam), 5);
        }
        EXPECT_EQ(xs, (std::vector<int>{5, 5, 5, -5}));
    }
    plat::releaseCapture();
}

TEST_F(NativeWindowTest, KeysTypeCharactersAsTheKeyboardWould) {
    plat::setFocus(child);
    drain();
    struct Case {
        const char* what;
        bool control;
        uint32_t key;
        std::string text;
        std::vector<uint32_t> chars;
    };
    const std::vector<Case> cases = {
        {"Tab", false, plat::key::kTab, "\t", {9}},
        {"Control+A", true, plat::key::kLetterA, "\x01", {1}},
        {"Control+5", true, plat::key::kDigit0 + 5, "\x1d", {}},
        {"Control+comma", true, 0, ",", {','}},
        {"Control+period", true, 0, ".", {}},
        {"Delete", false, plat::key::kDelete, "\x7f", {}},
        {"e acute", false, 0, "\xc3\xa9", {0xE9}},
    };
    for (const Case& c : cases) {
        if (c.control) plat::injectKey(plat::key::kControl, true, "");
        plat::injectKey(c.key, true, c.text);
        plat::injectKey(c.key, false, "");
        if (c.control) plat::injectKey(plat::key::kControl, false, "");
        std::vector<uint32_t> chars;
        bool sawKeyDown = false;
        for (const plat::Message& m : drain()) {
            if (m.message == plat::msg::kChar) chars.push_back(static_cast<uint32_t>(m.wParam));
            if (m.message == plat::msg::kKeyDown && m.wParam == c.key) {
                sawKeyDown = true;
                EXPECT_EQ((m.modifiers & plat::mod::kControl) != 0, c.control) << c.what;
            }
        }
        EXPECT_EQ(chars, c.chars) << c.what;
        EXPECT_EQ(sawKeyDown, c.key != 0) << c.what;
    }
}

// Start-up asks which keys are held; without a display the input read so far answers, and a
// test can answer in its place.
TEST_F(NativeWindowTest, KeyStateFollowsTheInputAndAnOverrideAnswersInstead) {
    plat::setFocus(top);
    EXPECT_FALSE(plat::keyState(plat::key::kShift));
    plat::injectKey(plat::key::kShift, true, "");
    EXPECT_TRUE(plat::keyState(plat::key::kShift));
    plat::setKeyStateOverride([](uint32_t k) { return k == plat::key::kControl; });
    EXPECT_FALSE(plat::keyState(plat::key::kShift));
    EXPECT_TRUE(plat::keyState(plat::key::kControl));
    plat::setKeyStateOverride({});
    plat::injectKey(plat::key::kShift, false, "");
    EXPECT_FALSE(plat::keyState(plat::key::kShift));
    EXPECT_FALSE(plat::keyState(plat::key::kCount + 5));
    // Activation needs a shown window; without a display it is our own focus.
    EXPECT_TRUE(plat::activateWindow(child));
    EXPECT_EQ(plat::focusWindow(), top);
    drain();
}

TEST_F(NativeWindowTest, WheelNotchesAndQuit) {
    plat::injectWheel(child, 3, 4, 1);
    plat::injectWheel(child, 3, 4, -2);
    auto got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(static_cast<int16_t>((got[0].wParam >> 16) & 0xFFFF), 120);
    EXPECT_EQ(static_cast<int16_t>((got[1].wParam >> 16) & 0xFFFF), -240);

    plat::postMessage(child, plat::msg::kApp, 1, 2);
    plat::postQuitMessage(7);
    plat::Message m;
    EXPECT_TRUE(plat::getMessage(&m));
    EXPECT_EQ(m.message, plat::msg::kApp);
    EXPECT_FALSE(plat::getMessage(&m));
    EXPECT_EQ(m.wParam, 7u);
}

TEST_F(NativeWindowTest, ClassesCountTheirRegistrations) {
    plat::registerWindowClass("twice", recordProc, false);
    plat::registerWindowClass("twice", recordProc, false);
    plat::unregisterWindowClass("twice");
    EXPECT_TRUE(plat::isWindowClassRegistered("twice"));
    plat::unregisterWindowClass("twice");
    EXPECT_FALSE(plat::isWindowClassRegistered("twice"));
}

TEST_F(NativeWindowTest, DestroyingAParentDestroysChildrenAndTheirQueuedMessages) {
    plat::postMessage(child, plat::msg::kApp, 0, 0);
    plat::CreateParams p;
    p.className = "rec";
    p.style = plat::ws::kVisible;
    p.width = p.height = 10;
    plat::Window other = plat::createWindow(p);
    plat::destroyWindow(other);
    EXPECT_FALSE(plat::isWindow(other));
    EXPECT_EQ(plat::queuedMessageCount(), 1u);
    EXPECT_EQ(plat::childWindowAt(top, 15, 25), child);
    EXPECT_EQ(plat::childWindowAt(top, 150, 25), top);
}

// The window the next paint goes to once every window shown is painted and the change made;
// null when no paint comes.
plat::Window paintAfter(const std::function<void()>& change) {
    plat::Message m;
    for (int guard = 0;
         guard < 100 && plat::peekMessage(&m, true, plat::msg::kPaint, plat::msg::kPaint); ++guard)
        plat::dispatchMessage(m);
    // A look that finds nothing to paint, then the change.
    if (plat::peekMessage(&m, false, plat::msg::kPaint, plat::msg::kPaint)) return nullptr;
    change();
    return plat::peekMessage(&m, false, plat::msg::kPaint, plat::msg::kPaint) ? m.window : nullptr;
}

TEST_F(NativeWindowTest, WhatGivesAShownWindowAPictureToPaintBringsAPaintAfterAQuietLook) {
    // Hidden windows stay dirty: a hidden child of the top window, a shown child inside a hidden
    // one, and a shown child without a size.
    plat::CreateParams p;
    p.className = "rec";
    p.style = plat::ws::kChild;
    p.parent = top;
    p.width = p.height = 20;
    plat::Window hidden = plat::createWindow(p);
    plat::Window box = plat::createWindow(p);
    p.parent = box;
    p.style = plat::ws::kChild | plat::ws::kVisible;
    plat::Window inner = plat::createWindow(p);
    p.parent = top;
    p.width = p.height = 0;
    plat::Window empty = plat::createWindow(p);
    ASSERT_TRUE(hidden && box && inner && empty);
    struct Case {
        const char* what;
        std::function<void()> change;
        plat::Window painted;
    };
    const Case cases[] = {
        {"invalidated", [&] { plat::invalidateWindow(child); }, child},
        {"shown", [&] { plat::showWindow(hidden, true); }, hidden},
        {"resized", [&] { plat::moveWindow(child, 10, 20, 60, 30); }, child},
        {"given a size", [&] { plat::moveWindow(empty, 0, 0, 5, 5); }, empty},
        {"moved out of a hidden parent", [&] { plat::setParentWindow(inner, top); }, inner},
        {"made a shown top-level window",
         [&] {
             plat::setParentWindow(box, nullptr);
             plat::setWindowStyle(box, plat::ws::kVisible);
             plat::showWindow(box, true);
         },
         box},
        {"left alone", [] {}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paintAfter(c.change), c.painted) << c.what;
    plat::destroyWindow(box);
}

TEST(FontResolution, ArialResolvesToAMetricCompatibleFace) {
    const std::string family = plat::resolvedFontFamily("Arial");
    ASSERT_FALSE(family.empty());
    EXPECT_EQ(family, "Liberation Sans") << "fonts-liberation2 provides the face Arial maps to";
}

}  // namespace
