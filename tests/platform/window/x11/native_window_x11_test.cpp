// The program's top-level windows as the desktop sees them: an X server and a window manager of
// the test's own (openbox, then fluxbox), the properties read back with xprop (x11-utils), the
// screen read from the server.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb_server.h"

namespace native_window_x11_test {

using namespace plat;

XvfbEnvironment* gServer = xvfbEnvironment();

bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        Message m;
        while (peekMessage(&m, true))
            dispatchMessage(m);
        if (done()) return true;
        waitMessage(10);
    }
    return done();
}

// Never paints: what shows is what the X server puts there.
int64_t unpaintedProc(Window window, uint32_t message, uint64_t wParam, int64_t lParam) {
    return defaultWindowProc(window, message, wParam, lParam);
}

class NativeWindowX11Test : public ::testing::TestWithParam<const char*> {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(openDisplay(gServer->display().c_str())) << gServer->display();
        registerWindowClass("desk", unpaintedProc, false);
    }
    static void TearDownTestSuite() {
        unregisterWindowClass("desk");
        manager_.reset();
    }
    // The suite's window manager, started for its first test.
    void SetUp() override {
        if (manager_ != nullptr && manager_->name() == GetParam()) return;
        manager_ = std::make_unique<window_manager::WindowManager>(GetParam());
        ASSERT_TRUE(manager_->start(gServer->display()))
            << GetParam() << " did not take the screen: run tools/deps.sh";
        // The window manager may still be starting when it names itself: a window mapped then
        // can go unmanaged. A probe shown until it is managed makes sure of it.
        CreateParams p;
        p.className = "desk";
        p.style = ws::kPopup | ws::kCaption;
        p.width = p.height = 50;
        Window probe = createWindow(p);
        bool taken = false;
        for (int attempt = 0; attempt < 10 && !taken; ++attempt) {
            showWindow(probe, true);
            taken = managed(probe, 3000);
            if (!taken) showWindow(probe, false);
        }
        destroyWindow(probe);
        ASSERT_TRUE(taken) << GetParam() << " took no window on";
    }
    void TearDown() override {
        for (Window w : made_)
            destroyWindow(w);
        pumpUntil([] { return false; }, 50);
    }

    Window make(const std::string& title, uint32_t style, Window owner, int width, int height) {
        CreateParams p;
        p.className = "desk";
        p.title = title;
        p.style = style;
        p.parent = owner;
        p.x = 120;
        p.y = 100;
        p.width = width;
        p.height = height;
        p.background = 0x30A050;
        Window w = createWindow(p);
        if (w != nullptr) made_.push_back(w);
        return w;
    }
    // One property as xprop prints it.
    static std::string property(Window w, const char* name) {
        syncDisplay();
        std::string out =
            ff_test::runCommand("DISPLAY=" + gServer->display() + " xprop -id " +
                                std::to_string(nativeWindowId(w)) + " " + name + " 2>&1");
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    static bool has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // Until the window manager has taken the window on (it lists what the window allows); a
    // busy machine may take seconds.
    static bool managed(Window w, int ms = 20000) {
        return pumpUntil(
            [&] { return has(property(w, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_CLOSE"); },
            ms);
    }

    static std::unique_ptr<window_manager::WindowManager> manager_;
    std::vector<Window> made_;
};

std::unique_ptr<window_manager::WindowManager> NativeWindowX11Test::manager_;

TEST_P(NativeWindowX11Test, EachKindOfWindowTellsTheDesktopWhatItIs) {
    Window main = make("Main", ws::kPopup | ws::kCaption | ws::kResizable, nullptr, 400, 300);
    ASSERT_NE(main, nullptr);
    showWindow(main, true);
    ASSERT_TRUE(managed(main)) << property(main, "");

    const struct {
        const char* title;
        uint32_t style;
        bool modal;
        const char* type;
    } cases[] = {
        {"Window", ws::kPopup | ws::kCaption | ws::kResizable, false, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {"Settings", ws::kPopup | ws::kCaption | ws::kDialog, false, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"Question", ws::kPopup | ws::kCaption | ws::kDialog, true, "_NET_WM_WINDOW_TYPE_DIALOG"},
    };
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Window w = make(c.title, c.style, main, 240, 160);
        ASSERT_NE(w, nullptr);
        setWindowModal(w, c.modal);
        showWindow(w, true);
        ASSERT_TRUE(managed(w));

        EXPECT_EQ(property(w, "_NET_WM_PID"),
                  "_NET_WM_PID(CARDINAL) = " + std::to_string(getpid()));
        EXPECT_EQ(property(w, "WM_CLIENT_MACHINE"),
                  std::string("WM_CLIENT_MACHINE(STRING) = \"") + host + "\"");
        EXPECT_EQ(property(w, "WM_CLASS"), "WM_CLASS(STRING) = \"facetforge\", \"Facetforge\"");
        EXPECT_EQ(property(w, "WM_NAME"), std::string("WM_NAME(STRING) = \"") + c.title + "\"");
        EXPECT_TRUE(has(property(w, "_NET_WM_WINDOW_TYPE"), c.type));
        EXPECT_TRUE(has(property(w, "WM_TRANSIENT_FOR"), "window id # 0x"));
        EXPECT_EQ(has(property(w, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL"), c.modal);
        // A dialog goes with its owner's taskbar entry (fluxbox lists a transient window as an
        // entry of its own unless told).
        const bool dialog = (c.style & ws::kDialog) != 0;
        EXPECT_EQ(has(property(w, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"), dialog);

        // A dialog of one size offers neither resizing nor maximising; a resizable window
        // offers both.
        const std::string actions = property(w, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_EQ(has(actions, "_NET_WM_ACTION_MAXIMIZE"), !dialog) << actions;
        EXPECT_EQ(has(actions, "_NET_WM_ACTION_RESIZE"), !dialog) << actions;
    }
}

TEST_P(NativeWindowX11Test, ModalStateAndSizeHintsFollowChangesWhileShown) {
    Window main = make("Main", ws::kPopup | ws::kCaption | ws::kResizable, nullptr, 400, 300);
    Window dialog = make("Fixed", ws::kPopup | ws::kCaption | ws::kDialog, main, 200, 120);
    ASSERT_NE(dialog, nullptr);
    showWindow(main, true);
    showWindow(dialog, true);
    ASSERT_TRUE(managed(dialog));

    // The window manager holds a shown window's state: it is asked, and it answers. fluxbox
    // (1.3) answers no request about a dialog's modal state, and lists it only as the dialog
    // was first mapped, so what follows is the program's to check under openbox only.
    if (std::string(GetParam()) == "fluxbox") return;
    setWindowModal(dialog, true);
    EXPECT_TRUE(pumpUntil([&] { return has(property(dialog, "_NET_WM_STATE"), "MODAL"); }));
    setWindowModal(dialog, false);
    EXPECT_TRUE(pumpUntil([&] { return !has(property(dialog, "_NET_WM_STATE"), "MODAL"); }));
    // Shown again once the window manager has let it go, a modal window says so from its first
    // moment.
    showWindow(dialog, false);
    ASSERT_TRUE(pumpUntil([&] { return !has(property(dialog, "WM_STATE"), "Normal"); }));
    setWindowModal(dialog, true);
    showWindow(dialog, true);
    EXPECT_TRUE(pumpUntil([&] { return has(property(dialog, "_NET_WM_STATE"), "MODAL"); }));

    // A dialog that sizes itself after it was made keeps one size: the new one.
    moveWindow(dialog, 150, 150, 320, 180);
    const std::string hints = property(dialog, "WM_NORMAL_HINTS");
    EXPECT_TRUE(has(hints, "program specified minimum size: 320 by 180")) << hints;
    EXPECT_TRUE(has(hints, "program specified maximum size: 320 by 180")) << hints;
    int x = 0, y = 0, width = 0, height = 0;
    EXPECT_TRUE(pumpUntil([&] {
        windowBounds(dialog, &x, &y, &width, &height);
        return width == 320 && height == 180;
    })) << width
        << " x " << height;
    // Made resizable, it offers resizing again.
    setWindowStyle(dialog, windowStyle(dialog) | ws::kResizable);
    EXPECT_FALSE(has(property(dialog, "WM_NORMAL_HINTS"), "maximum size"));
}

TEST_P(NativeWindowX11Test, TheProgramIconReachesWindowsMadeBeforeAndAfter) {
    Window before = make("Before", ws::kPopup | ws::kCaption, nullptr, 100, 100);
    IconPicture picture;
    picture.width = 2;
    picture.height = 2;
    picture.argb = {0xFF102030, 0xFF405060, 0x80FFFFFF, 0x00000000};
    IconPicture wrong = picture;
    wrong.height = 3;
    EXPECT_FALSE(setProgramIcon({picture, wrong}));
    EXPECT_FALSE(has(property(before, "_NET_WM_ICON"), "Icon ("));

    ASSERT_TRUE(setProgramIcon({picture}));
    Window after = make("After", ws::kPopup | ws::kCaption, nullptr, 100, 100);
    for (Window w : {before, after}) {
        const std::string icon = property(w, "_NET_WM_ICON");
        EXPECT_TRUE(has(icon, "Icon (2 x 2)")) << icon;
    }
    EXPECT_TRUE(setProgramIcon({}));
    EXPECT_FALSE(has(property(before, "_NET_WM_ICON"), "Icon ("));
}

// Until the program first paints (seconds on a busy machine), the server fills the window with
// its colour instead of leaving what lay beneath on the screen.
TEST_P(NativeWindowX11Test, AWindowShowsItsColourBeforeItIsPainted) {
    Window w = make("Slow", ws::kPopup | ws::kCaption | ws::kResizable, nullptr, 300, 200);
    ASSERT_NE(w, nullptr);
    showWindow(w, true);
    ASSERT_TRUE(managed(w));
    ASSERT_TRUE(pumpUntil([&] { return isViewable(w); }));
    int x = 0, y = 0;
    Rgb centre{};
    EXPECT_TRUE(pumpUntil([&] {
        screenPosition(w, &x, &y);
        Surface shot(0, 0);
        if (!captureScreen(x + 100, y + 60, 100, 80, &shot) || shot.empty()) return false;
        centre = shot.pixel(50, 40);
        return centre == Rgb{0x30, 0xA0, 0x50};
    })) << int(centre.r)
        << " " << int(centre.g) << " " << int(centre.b);
}

// Paints its whole window in the colour its id names: 1 red, 2 blue.
int64_t colourProc(Window window, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message != msg::kPaint) return defaultWindowProc(window, message, wParam, lParam);
    Canvas* canvas = beginPaint(window);
    const Rgb colour = windowId(window) == 1 ? Rgb{0xD0, 0x20, 0x20} : Rgb{0x20, 0x20, 0xD0};
    if (canvas != nullptr) canvas->fillRect(0, 0, 1000, 1000, colour);
    endPaint(window);
    return 0;
}

// A parent's pixels under a shown child window are not copied to the server, which would never
// show them; they show once the child is hidden, and the child's own once it is shown again.
TEST_P(NativeWindowX11Test, AParentShowsWhereAChildWasHidden) {
    registerWindowClass("colour", colourProc, false);
    CreateParams p;
    p.className = "colour";
    p.style = ws::kPopup | ws::kCaption;
    p.x = 120;
    p.y = 100;
    p.width = 300;
    p.height = 200;
    p.id = 1;
    Window parent = createWindow(p);
    ASSERT_NE(parent, nullptr);
    made_.push_back(parent);
    CreateParams k;
    k.className = "colour";
    k.parent = parent;
    k.style = ws::kChild | ws::kVisible;
    k.x = k.y = 20;
    k.width = 100;
    k.height = 80;
    k.id = 2;
    Window child = createWindow(k);
    ASSERT_NE(child, nullptr);
    showWindow(parent, true);
    ASSERT_TRUE(managed(parent));
    const Rgb red{0xD0, 0x20, 0x20};
    const Rgb blue{0x20, 0x20, 0xD0};
    // The colour at the child's place, and the parent's beside it.
    Rgb atChild{}, beside{};
    auto shows = [&](Rgb wanted) {
        return pumpUntil([&] {
            int x = 0, y = 0;
            screenPosition(parent, &x, &y);
            Surface shot(0, 0);
            if (!captureScreen(x, y, 300, 200, &shot) || shot.empty()) return false;
            atChild = shot.pixel(70, 60);
            beside = shot.pixel(200, 150);
            return atChild == wanted && beside == red;
        });
    };
    for (const bool childShown : {true, false, true}) {
        showWindow(child, childShown);
        EXPECT_TRUE(shows(childShown ? blue : red))
            << (childShown ? "shown: " : "hidden: ") << int(atChild.r) << "," << int(atChild.g)
            << "," << int(atChild.b) << " beside " << int(beside.r) << "," << int(beside.g) << ","
            << int(beside.b);
    }
    destroyWindow(parent);
    made_.pop_back();
    unregisterWindowClass("colour");
}

// Paints its whole window with a pattern that differs at every pixel and between windows (by
// id): a part copied from the wrong place or left from another window's copy shows.
int64_t patternProc(Window window, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message != msg::kPaint) return defaultWindowProc(window, message, wParam, lParam);
    Surface* pixels = windowSurface(window);
    if (uint8_t* data = pixels != nullptr ? pixels->data() : nullptr) {
        const int id = windowId(window);
        for (int y = 0; y < pixels->height(); ++y)
            for (int x = 0; x < pixels->width(); ++x) {
                const uint32_t v = (uint32_t((x * 3 + id * 70) & 0xFF) << 16) |
                                   (uint32_t((y * 5 + id * 20) & 0xFF) << 8) |
                                   uint32_t((x + y + id * 90) & 0xFF);
                std::memcpy(data + static_cast<size_t>(y) * pixels->stride() + x * 4, &v, 4);
            }
        pixels->markDirty();
    }
    beginPaint(window);
    endPaint(window);
    return 0;
}

// Windows of different sizes, one of them split into parts around a child, shown one after
// another: the server shows each window's own pixels, every one of them, whatever went to it
// before through the same memory.
TEST_P(NativeWindowX11Test, EachWindowShowsExactlyItsOwnPixels) {
    registerWindowClass("pattern", patternProc, false);
    struct Made {
        Window window;
        int x, y, width, height;
    };
    const auto open = [&](int id, Window parent, int x, int y, int width, int height) {
        CreateParams p;
        p.className = "pattern";
        p.parent = parent;
        p.style = parent != nullptr ? ws::kChild | ws::kVisible : ws::kPopup | ws::kCaption;
        p.x = x;
        p.y = y;
        p.width = width;
        p.height = height;
        p.id = id;
        Window w = createWindow(p);
        if (parent == nullptr && w != nullptr) made_.push_back(w);
        return Made{w, x, y, width, height};
    };
    // The small one first: the big one then needs more memory than was kept.
    const Made small = open(1, nullptr, 40, 60, 160, 90);
    const Made big = open(2, nullptr, 260, 60, 420, 330);
    ASSERT_NE(small.window, nullptr);
    ASSERT_NE(big.window, nullptr);
    const Made child = open(3, big.window, 60, 50, 120, 100);
    ASSERT_NE(child.window, nullptr);
    // Pixels on the screen unlike the window's, outside a child's place; -1 when unreadable.
    const auto wrong = [](const Made& m, const Made* hole) {
        int x = 0, y = 0;
        screenPosition(m.window, &x, &y);
        const Surface* pixels = windowSurface(m.window);
        Surface shot(0, 0);
        if (pixels == nullptr || pixels->width() != m.width ||
            !captureScreen(x, y, m.width, m.height, &shot) || shot.width() != m.width)
            return -1;
        int count = 0;
        for (int py = 0; py < m.height; ++py)
            for (int px = 0; px < m.width; ++px) {
                const bool inHole = hole != nullptr && px >= hole->x &&
                                    px < hole->x + hole->width && py >= hole->y &&
                                    py < hole->y + hole->height;
                if (!inHole && shot.pixel(px, py) != pixels->pixel(px, py)) ++count;
            }
        return count;
    };
    for (const Made* m : {&small, &big}) {
        showWindow(m->window, true);
        ASSERT_TRUE(managed(m->window));
        ASSERT_TRUE(pumpUntil([&] { return isViewable(m->window) && !needsPaint(m->window); }));
    }
    int inSmall = -1, inBig = -1, inChild = -1;
    EXPECT_TRUE(pumpUntil([&] {
        inSmall = wrong(small, nullptr);
        inBig = wrong(big, &child);
        inChild = wrong(child, nullptr);
        return inSmall == 0 && inBig == 0 && inChild == 0;
    })) << inSmall
        << " " << inBig << " " << inChild;
    unregisterWindowClass("pattern");
}

// Within a shared reading the keyboard is asked once: a key pressed on the server shows only
// once a key event is read or the reading ends, and never sticks after it.
TEST_P(NativeWindowX11Test, ASharedKeyboardReadingAsksOnceAndAKeyEventRenewsIt) {
    const std::string xdotool = "DISPLAY=" + gServer->display() + " xdotool ";
    ff_test::runCommand(xdotool + "keyup shift");
    {
        const SharedKeyboardReading reading;
        EXPECT_FALSE(isKeyDown(key::kShift, true));
        ff_test::runCommand(xdotool + "keydown shift");
        EXPECT_FALSE(isKeyDown(key::kShift, true)) << "the keyboard was asked again";
        injectKey(key::kShift, true, "");
        EXPECT_TRUE(isKeyDown(key::kShift, true)) << "a key event kept the old reading";
        ff_test::runCommand(xdotool + "keyup shift");
        EXPECT_TRUE(isKeyDown(key::kShift, true));
    }
    EXPECT_FALSE(isKeyDown(key::kShift, true)) << "the reading outlived its scope";
    injectKey(key::kShift, false, "");
    resetInputState();
}

// One suite per window manager, each started once.
INSTANTIATE_TEST_SUITE_P(Openbox, NativeWindowX11Test, ::testing::Values("openbox"));
INSTANTIATE_TEST_SUITE_P(Fluxbox, NativeWindowX11Test, ::testing::Values("fluxbox"));

}  // namespace native_window_x11_test
