#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/window/native_window.h"
#include "tests/toolkit/vl_test_support.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_loop.h"

namespace {

XvfbEnvironment* gXvfb = xvfbEnvironment();

std::string xid(const vlWindow& w) {
    return std::to_string(plat::nativeWindowId(w.handle()));
}

class X11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<RecordingWindow>(vlRect(100, 80, 300, 180), nullptr);
        ASSERT_EQ(window->create(), 0);
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(window->handle()); }));
        window->takeFocus(nullptr);
        pumpFor(50);
        window->calls.clear();
    }
    void TearDown() override {
        window.reset();
        pumpFor(20);
    }
    std::vector<std::string> callsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : window->calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    std::unique_ptr<RecordingWindow> window;
};

TEST_F(X11Test, RealWindowShowsItsPictureOnTheServer) {
    window->setBackgroundColor(vlColor(30 * 257, 60 * 257, 90 * 257, vlColor::kModelRGB), false);
    window->requestRedraw();
    window->redrawTree(false);
    int x = 0, y = 0;
    plat::screenPosition(window->handle(), &x, &y);
    const std::string info = toolOutput("xwininfo -id " + xid(*window), [] {});
    EXPECT_NE(info.find("Width: 200"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 100"), std::string::npos) << info;
    plat::Surface shot(1, 1);
    ASSERT_TRUE(plat::captureScreen(x, y, 200, 100, &shot));
    for (auto [px, py] : {std::pair{0, 0}, {199, 99}, {100, 50}}) {
        const plat::Rgb c = shot.pixel(px, py);
        EXPECT_NEAR(c.r, 30, 2);
        EXPECT_NEAR(c.g, 60, 2);
        EXPECT_NEAR(c.b, 90, 2);
    }
}

// A windowless control painted red through its host.
class RedControl : public vlWindow {
  public:
    RedControl(const vlRect& r, vlWindow* parent)
        : vlWindow(r, parent, "red", true, false, false, true, false, false, false) {}
    bool draw(vlEvent&) override {
        vlPaintDevice device(this);
        vlRect r;
        clientRect(&r);
        vlBrush red(65535, 0, 0);
        device.fillRect(r, red);
        return false;
    }
};

TEST_F(X11Test, WindowlessControlsSurviveBeingCoveredAndUncovered) {
    RedControl control(vlRect(20, 10, 60, 40), window.get());
    control.create();
    window->markTreeForRedraw();
    window->redrawTree(false);
    // Another window covers ours and goes again: the server asks for the picture back.
    RecordingWindow cover(vlRect(100, 80, 300, 180), nullptr, false, false, true);
    ASSERT_EQ(cover.create(), 0);
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(cover.handle()); }));
    pumpFor(50);
    cover.hide();
    pumpFor(150);
    int x = 0, y = 0;
    plat::screenPosition(window->handle(), &x, &y);
    plat::Surface shot(1, 1);
    ASSERT_TRUE(plat::captureScreen(x, y, 200, 100, &shot));
    EXPECT_EQ(shot.pixel(30, 20), (plat::Rgb{255, 0, 0}));
    EXPECT_EQ(shot.pixel(59, 39), (plat::Rgb{255, 0, 0}));
    EXPECT_EQ(shot.pixel(60, 20), (plat::Rgb{140, 140, 140}));
    EXPECT_EQ(shot.pixel(5, 5), (plat::Rgb{140, 140, 140}));
}

TEST_F(X11Test, KeysArriveAsToolkitCodes) {
    ASSERT_EQ(runTool("xdotool key Tab ctrl+5 5 ctrl+a KP_Multiply Delete"), 0);
    ASSERT_TRUE(pumpUntil([&] { return callsStartingWith("key").size() >= 5; }));
    pumpFor(50);
    EXPECT_EQ(callsStartingWith("key"), (std::vector<std::string>{"key 1009", "key 1053", "key 53",
                                                                  "key 97", "key 42", "key 1046"}));
}

// A window closed while one of its children held the keyboard leaves the server's focus where
// the next window under the pointer still takes the keys, however the child went first.
TEST_F(X11Test, KeysReachTheNextWindowAfterAFocusedWindowCloses) {
    for (const bool hideChildFirst : {false, true}) {
        SCOPED_TRACE(hideChildFirst ? "child hidden first" : "child closed first");
        auto closing = std::make_unique<RecordingWindow>(vlRect(420, 80, 620, 180), nullptr);
        ASSERT_EQ(closing->create(), 0);
        auto child = std::make_unique<RecordingWindow>(vlRect(10, 10, 110, 60), closing.get());
        ASSERT_EQ(child->create(), 0);
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(child->handle()); }));
        child->takeFocus(nullptr);
        pumpFor(50);
        if (hideChildFirst) {
            child->hide();
            pumpFor(20);
        }
        // Children go before their window, as a window's members do.
        child.reset();
        closing.reset();
        pumpFor(50);
        window->calls.clear();
        ASSERT_EQ(runTool("xdotool mousemove --window " + xid(*window) + " 20 20 key x"), 0);
        EXPECT_TRUE(pumpUntil([&] { return !callsStartingWith("key").empty(); }));
    }
}

// A dialog owned by a window gives the keys back to its owner as it closes, wherever the pointer
// is: where no window manager hands the focus on, the pointer's window would take them.
TEST_F(X11Test, KeysGoBackToTheOwnerWhenItsFocusedDialogCloses) {
    auto dialog = std::make_unique<RecordingWindow>(vlRect(420, 300, 620, 400), window.get(), false,
                                                    false, true);
    ASSERT_EQ(dialog->create(), 0);
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(dialog->handle()); }));
    dialog->takeFocus(nullptr);
    pumpFor(50);
    dialog.reset();
    pumpFor(50);
    window->calls.clear();
    ASSERT_EQ(runTool("xdotool mousemove 5 5 key x"), 0);
    EXPECT_TRUE(pumpUntil([&] { return !callsStartingWith("key").empty(); }));
}

TEST_F(X11Test, ClicksDoubleClicksAndWheelNotches) {
    const std::string id = xid(*window);
    ASSERT_EQ(runTool("xdotool mousemove --window " + id + " 20 30 click --repeat 2 --delay 60 1"),
              0);
    ASSERT_EQ(runTool("xdotool click 4 click 5 click 5"), 0);
    ASSERT_TRUE(pumpUntil([&] { return callsStartingWith("wheel").size() >= 3; }));
    std::vector<std::string> buttons;
    for (const auto& c : window->calls)
        if (c.rfind("move", 0) != 0 && c != "idle") buttons.push_back(c);
    EXPECT_EQ(buttons, (std::vector<std::string>{"down 20,30", "up 20,30", "dbl 20,30", "up 20,30",
                                                 "wheel 0,-1", "wheel 0,1", "wheel 0,1"}));
}

TEST_F(X11Test, ADialogsLoopDropsClicksOnItsDisabledOwner) {
    RecordingWindow dialog(vlRect(400, 300, 600, 400), nullptr, false, false, true);
    ASSERT_EQ(dialog.create(), 0);
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(dialog.handle()); }));
    struct Stepper : RecordingWindow {
        using RecordingWindow::RecordingWindow;
        std::function<void()> step;
        bool onOtherMessage(vlEvent&) override {
            if (step) step();
            return false;
        }
    };
    Stepper inner(vlRect(450, 320, 550, 380), nullptr, false, false, true);
    ASSERT_EQ(inner.create(), 0);
    const auto start = std::chrono::steady_clock::now();
    bool clicked = false;
    inner.step = [&] {
        if (!clicked) {
            clicked = true;
            runTool("xdotool mousemove --window " + xid(dialog) + " 10 10 click 1");
            runTool("xdotool mousemove --window " + xid(*window) + " 10 10 click 1");
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(400))
            endModalLoop();
        else
            plat::postMessage(inner.handle(), plat::msg::kApp, 0, 0);
    };
    plat::postMessage(inner.handle(), plat::msg::kApp, 0, 0);
    runModalLoop(&inner);
    for (const auto& c : dialog.calls)
        EXPECT_EQ(c.rfind("down", 0), std::string::npos) << c;
    for (const auto& c : window->calls)
        EXPECT_EQ(c.rfind("down", 0), std::string::npos) << c;
    EXPECT_TRUE(plat::isWindowEnabled(dialog.handle()));
    EXPECT_TRUE(plat::isWindowEnabled(window->handle()));
}

TEST_F(X11Test, NestedDialogsGiveTheOuterBackAndAQuitReachesTheMainLoop) {
    struct Stepper : RecordingWindow {
        using RecordingWindow::RecordingWindow;
        std::function<void()> step;
        bool onOtherMessage(vlEvent&) override {
            if (step) step();
            return false;
        }
        void post() { plat::postMessage(handle(), plat::msg::kApp, 0, 0); }
    };
    Stepper outer(vlRect(300, 300, 500, 400), nullptr, false, false, true);
    ASSERT_EQ(outer.create(), 0);
    std::vector<std::string> seen;
    bool outerReturned = false;
    outer.step = [&] {
        Stepper inner(vlRect(350, 320, 450, 380), nullptr, false, false, true);
        ASSERT_EQ(inner.create(), 0);
        inner.step = [&] {
            seen.push_back(std::string("inner: owner ") +
                           (plat::isWindowEnabled(outer.handle()) ? "on" : "off"));
            plat::postQuitMessage(9);
        };
        inner.post();
        runModalLoop(&inner);
        seen.push_back(std::string("back: owner ") +
                       (plat::isWindowEnabled(outer.handle()) ? "on" : "off") + ", main " +
                       (plat::isWindowEnabled(window->handle()) ? "on" : "off"));
    };
    window->calls.clear();
    Stepper main(vlRect(0, 0, 100, 100), nullptr, false, false, true);
    ASSERT_EQ(main.create(), 0);
    main.step = [&] {
        outer.post();
        runModalLoop(&outer);
        outerReturned = true;
    };
    main.post();
    EXPECT_EQ(runMainLoop(&main), 9);
    EXPECT_TRUE(outerReturned);
    EXPECT_EQ(seen, (std::vector<std::string>{"inner: owner off", "back: owner on, main off"}));
    EXPECT_TRUE(plat::isWindowEnabled(window->handle()));
}

TEST_F(X11Test, ClipboardTextGoesBothWays) {
    const std::string text =
        "Gr\xc3\xbc\xc3\x9f"
        "e, \"Welt\"";
    plat::setClipboardText(text);
    EXPECT_EQ(toolOutput("xclip -selection clipboard -o", [] { pumpFor(5); }), text);

    ASSERT_EQ(runTool("printf 'from xclip' | xclip -selection clipboard -loops 1 -i"), 0);
    std::string got;
    ASSERT_TRUE(pumpUntil([&] { return plat::clipboardText(&got, 500) && got != text; }));
    EXPECT_EQ(got, "from xclip");
}

}  // namespace
