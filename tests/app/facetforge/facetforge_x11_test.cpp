// The program as a user starts it: under an X server of the test's own, driven by xdotool.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/read_budget.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/program_window.h"
#include "tests/support/saved_project.h"
#include "tests/support/screen_golden.h"
#include "tests/support/test_files.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb_server.h"

// After our own headers: Xlib defines names (None, Status, Bool) that they may use.
#include <X11/Xlib.h>

namespace {

using namespace program_window;
using saved_project::withoutSelection;

// The ids of the X windows whose name matches the pattern exactly, within the time.
// Asks the window to close as a window manager does: a WM_DELETE_WINDOW client message.
bool askToClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    XCloseDisplay(display);
    return sent;
}

std::vector<std::string> windowsNamed(const std::string& name, int waitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const std::string ids =
            output(std::string(kWindowSearch) + "--name '^" + name + "$' 2>/dev/null");
        std::vector<std::string> found;
        size_t start = 0;
        while (start < ids.size()) {
            size_t end = ids.find('\n', start);
            if (end == std::string::npos) end = ids.size();
            found.push_back(ids.substr(start, end - start));
            start = end + 1;
        }
        if (!found.empty() || std::chrono::steady_clock::now() >= until) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Until no window has the name, for at most the time; false when one is still there.
bool waitUntilGone(const std::string& name, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!windowsNamed(name, 0).empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return windowsNamed(name, 0).empty();
}

// A screen point as xdotool takes it.
std::string at(int x, int y) {
    return std::to_string(x) + " " + std::to_string(y);
}

// The program's golden pictures are made by tools/make_program_picture.sh --goldens, which runs
// this program with FF_WRITE_PROGRAM_GOLDENS naming the folder to write them to.
std::string compareWithGolden(const std::string& name, int x, int y, int width, int height) {
    return screen_golden::compare({"FF_WRITE_PROGRAM_GOLDENS", FF_PROGRAM_GOLDEN_DIR,
                                   "tools/make_program_picture.sh --goldens"},
                                  name, x, y, width, height);
}

class FacetforgeProgram : public program_window::ProgramFixture<> {
  protected:
    std::string mainWindow() {
        const std::vector<std::string> found = windowsNamed("Facetforge", 30000);
        return found.empty() ? std::string() : found.front();
    }
    // The main window's top left on the screen.
    void origin(const std::string& window, int* x, int* y) {
        const WindowPlace place = windowPlace(window);
        *x = place.x;
        *y = place.y;
        x_ = *x;
        y_ = *y;
        width_ = std::max(1, place.width);
        height_ = std::max(1, place.height);
    }
    // Waits until the program has drawn everything and is idle.
    void waitForWindowStill() { ASSERT_TRUE(waitForIdle()) << "the program never became idle"; }
    // Waits until the program is idle again, then tells whether the main window changed.
    bool waitForChange(const std::vector<plat::Rgb>& before) {
        return waitForIdle() && capture(x_, y_, width_, height_) != before;
    }
    void xdotool(const std::string& args) {
        ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0)
            << "xdotool (package xdotool) is needed";
    }
    // Dark letters in the text's part of an "Attention !" notice (a text that is no UTF-8 once
    // left it empty), then Return closes it.
    void expectNoticeTextThenClose(const WindowPlace& place) {
        ASSERT_TRUE(program_window::waitForStill(place.x, place.y, place.width, place.height));
        const std::vector<plat::Rgb> box =
            capture(place.x + 15, place.y + 10, place.width - 30, place.height - 50);
        const int dark = static_cast<int>(std::count_if(
            box.begin(), box.end(), [](const plat::Rgb& p) { return p.r < 100 && p.g < 100; }));
        EXPECT_GT(dark, 1000) << "the notice shows no text";
        ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
        ASSERT_TRUE(waitUntilGone("Attention !", std::chrono::seconds(30)));
    }
    // A press at the point, moved by each step in turn (a fifth of a second apart), and the
    // release. Nothing waits for the program: a drag may open a window with a loop of its own.
    void drag(int x, int y, std::initializer_list<std::pair<int, int>> steps) {
        std::string args = "mousemove " + at(x, y) + " mousedown 1";
        for (const auto& [dx, dy] : steps)
            args += " mousemove_relative " + at(dx, dy) + " sleep 0.2";
        xdotool(args + " mouseup 1");
    }
    void click(int x, int y) {
        xdotool("mousemove " + at(x, y) + " click 1");
        // A click that ends the program leaves no mark to wait for.
        waitForIdle();
    }
    // A key (or keys) typed, then the wait until the program has handled it and is idle.
    void key(const std::string& keys) {
        ASSERT_NO_FATAL_FAILURE(xdotool("key " + keys));
        waitForWindowStill();
    }
    // File > Exit through the menu bar.
    void chooseExit(int x, int y) {
        click(x + 20, y + 10);
        click(x + 37, y + 279);
    }

    // A saved project kept beside the temporary folder under the name, so that a failure names a
    // diff instead of printing two projects; the kept file's path.
    static std::string keptForDiff(const std::string& name, const std::string& text) {
        const std::string kept = (std::filesystem::temp_directory_path() / name).string();
        put(kept, text);
        return kept;
    }
    // A home whose swatch bins the user emptied: a bin's materials live in the project and are
    // saved with it, and the bundled projects were saved with empty bins.
    void emptyTheBins() {
        const std::string libraries = path("home/Documents/Velloran/Facetforge 6");
        std::filesystem::create_directories(libraries + "/Velloran Swatches");
    }
    // The program started on the file (the fixture's copy of the bundled project unless another
    // is given), its menu bar drawn and idle; the main window's top left.
    void startShowingMenuBar(int* x, int* y) { startShowingMenuBar(path("p.vlp"), x, y); }
    void startShowingMenuBar(const std::string& file, int* x, int* y) {
        start(file);
        window_ = mainWindow();
        ASSERT_FALSE(window_.empty()) << "no window titled Facetforge";
        origin(window_, x, y);
        ASSERT_TRUE(waitForMenuBar(*x, *y)) << "the menu bar was never drawn";
        waitForWindowStill();
    }
    // File > Open Scene... with the file's whole path typed into the open dialog's name line
    // and Return; false when the dialog never came or stayed open. The dialog runs a loop of its
    // own, so nothing waits for the program's idle marks until it has gone.
    bool openFromFileMenu(int x, int y, const std::string& file) {
        click(x + 20, y + 10);
        if (std::system(("xdotool mousemove " + at(x + 60, y + 51) + " click 1").c_str()) != 0)
            return false;
        const std::string title = "Select Stridemaker Scene file";
        if (windowsNamed(title, 30000).empty()) return false;
        if (std::system(("xdotool type --delay 20 '" + file + "'").c_str()) != 0) return false;
        if (std::system("xdotool key Return") != 0) return false;
        return waitUntilGone(title, std::chrono::seconds(30)) && waitForIdle();
    }
    // In the Main Camera view (upper right): a click beside the "F" gives the view the keyboard,
    // "o" is Object mode, a click selects the text and a press past the double-click time drags
    // its stem (the once-a-run Tweak warning answered, then dragged again); Control+Z and "c" for
    // Camera mode, in which the project was saved.
    void dragALetterAndUndo(int x, int y) {
        const int fx = x + 633, fy = y + 310;
        click(fx + 100, fy + 100);
        ASSERT_NO_FATAL_FAILURE(key("o"));
        click(fx, fy);
        // Past the double-click time: a press soon after the click would open the text's dialog.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        ASSERT_NO_FATAL_FAILURE(drag(fx, fy, {{20, 0}, {20, 30}}));
        const std::vector<std::string> warning = windowsNamed("Attention !", 10000);
        ASSERT_EQ(warning.size(), 1u) << "the first drag of the run gave no Tweak warning";
        ASSERT_NO_FATAL_FAILURE(key("Return"));
        // Past it again: a quick machine answered the warning so soon after the first drag that
        // its press and the second drag's made a double click, which opened the text's dialog.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        const std::vector<plat::Rgb> before = capture(x_, y_, width_, height_);
        ASSERT_NO_FATAL_FAILURE(drag(fx, fy, {{20, 0}, {20, 30}}));
        ASSERT_TRUE(waitForChange(before)) << "the drag moved nothing";
        ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
        ASSERT_NO_FATAL_FAILURE(key("c"));
    }
    // Control+S with the project's file gone first, so that only the save can bring it back; what
    // the file holds then (empty when nothing was saved or a name was asked for).
    std::string saveWithControlS() {
        std::filesystem::remove(path("title.vlp"));
        if (std::system("xdotool key ctrl+s") != 0) return std::string();
        waitForIdle();
        if (!windowsNamed("Save As", 0).empty()) {
            ADD_FAILURE() << "Control+S asked for a name";
            return std::string();
        }
        return std::filesystem::exists(path("title.vlp")) ? get(path("title.vlp")) : std::string();
    }
    // The bundled title copied to the project's file and reached through File > Open after the
    // start; the main window's top left.
    void openTheBundledTitle(int* x, int* y) {
        put(path("title.vlp"), get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
        ASSERT_NO_FATAL_FAILURE(startShowingMenuBar(x, y));
        ASSERT_TRUE(openFromFileMenu(*x, *y, path("title.vlp"))) << "File > Open Scene... failed";
    }
    // Control+S saves the project to the file it was opened from, and the file holds the bundled
    // title's own bytes. Compared as a whole, without printing two projects on a failure, which
    // says what changed it; the file saved is kept beside the temporary folder for the diff.
    void expectSavedAsTheBundledTitle(const std::string& changed, const std::string& kept) {
        const std::string after = saveWithControlS();
        ASSERT_FALSE(after.empty()) << "Control+S saved nothing to the project's file";
        if (after != get(std::string(FF_EXAMPLES_DIR) + "/title.vlp")) {
            ADD_FAILURE() << changed << ": diff " << FF_EXAMPLES_DIR << "/title.vlp "
                          << keptForDiff(kept, after);
        }
    }

    // A tumble of the main camera in the upper right view is one undo level; then the close,
    // which asks: Escape is Cancel and keeps the program and its scene; asked again, No discards
    // the scene, the program ends and the project's file is as it was.
    template <typename Close>
    void changeThenClose(Close close) {
        int x = 0, y = 0;
        ASSERT_NO_FATAL_FAILURE(startShowingMenuBar(&x, &y));
        const std::vector<plat::Rgb> before = capture(x_, y_, width_, height_);
        ASSERT_NO_FATAL_FAILURE(drag(x + 880, y + 300, {{30, 20}, {30, 20}}));
        ASSERT_TRUE(waitForChange(before)) << "the tumble changed nothing";
        ASSERT_NO_FATAL_FAILURE(close(window_, x, y));
        std::vector<std::string> question = windowsNamed("Velloran", 10000);
        ASSERT_EQ(question.size(), 1u) << "closing a changed scene asked nothing";
        ASSERT_NO_FATAL_FAILURE(xdotool("key Escape"));
        ASSERT_TRUE(waitUntilGone("Velloran", std::chrono::seconds(20)));
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(waitForExit(500), -1) << "Escape at the close question let the scene go";
        EXPECT_EQ(markValue("undo", 0), 1) << "Escape at the close question changed the scene";
        ASSERT_NO_FATAL_FAILURE(close(window_, x, y));
        question = windowsNamed("Velloran", 10000);
        ASSERT_EQ(question.size(), 1u) << "closing the scene again asked nothing";
        ASSERT_TRUE(program_window::pressAlertSecondButton(question[0]));
        EXPECT_EQ(waitForExit(20000), 0);
        EXPECT_EQ(get(path("p.vlp")), get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
    }

    std::string window_;  // the main window's id
    int x_ = 0, y_ = 0, width_ = 1, height_ = 1;
};

TEST_F(FacetforgeProgram, OpensAProjectOfAnyCaseWithTitleAndMenuBarAndExitsWithoutAsking) {
    put(path("P.VLP"), get(path("p.vlp")));
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(startShowingMenuBar(path("P.VLP"), &x, &y));
    // The project opened: neither a notice nor the start-up dialog (also titled Facetforge).
    EXPECT_TRUE(windowsNamed("Attention !", 0).empty());
    EXPECT_EQ(windowsNamed("Facetforge", 0).size(), 1u);
    // The menu bar along the top: light, with the dark letters of "File Edit Object Panel Window"
    // in its left part.
    plat::Surface bar(0, 0);
    ASSERT_TRUE(plat::captureScreen(x, y, 300, 20, &bar));
    int dark = 0;
    for (int px = 0; px < 300; ++px)
        for (int py = 0; py < 20; ++py)
            if (bar.pixel(px, py).r < 100) ++dark;
    EXPECT_GT(dark, 40);
    // Nothing changed, so Exit asks nothing.
    chooseExit(x, y);
    EXPECT_TRUE(windowsNamed("Velloran", 500).empty());
    EXPECT_EQ(waitForExit(20000), 0);
}

// The processor time a process has used so far, in clock ticks (user and system, from
// /proc/PID/stat); -1 when it cannot be read.
long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces: the fields are counted after it.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::vector<std::string> fields;
    size_t start = close + 2;
    while (start < stat.size() && fields.size() < 13) {
        size_t end = stat.find(' ', start);
        if (end == std::string::npos) end = stat.size();
        fields.push_back(stat.substr(start, end - start));
        start = end + 1;
    }
    // From the state (field 3): utime is field 14, stime field 15.
    if (fields.size() < 13) return -1;
    return std::stol(fields[11]) + std::stol(fields[12]);
}

// At rest (nothing playing, nothing held, no timer due) the program sleeps until input: over
// three seconds it uses a small part of one core, the idle marks it writes for the test fifty
// times a second included (a sanitized build; without the marks it uses nothing measurable). A
// loop that turned every millisecond used a fifth to a third of a core. Input still wakes it.
// The rest is measured once the start's own work after the first picture (the movie libraries'
// probe, on a thread of its own) is over: a half second at rest, looked for over ten seconds.
TEST_F(FacetforgeProgram, AtRestItSleepsUntilInputAndStillAnswers) {
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(startShowingMenuBar(&x, &y));
    const long perSecond = sysconf(_SC_CLK_TCK);
    for (int look = 0; look < 20; ++look) {
        const long start = cpuTicks(pid_);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (cpuTicks(pid_) - start <= perSecond * 12 / 100 / 2) break;
    }
    const long before = cpuTicks(pid_);
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long used = cpuTicks(pid_) - before;
    EXPECT_LE(used, 3 * perSecond * 12 / 100)
        << used << " ticks of " << perSecond << " a second used at rest over three seconds";
    chooseExit(x, y);
    EXPECT_EQ(waitForExit(20000), 0);
}

// The main window resized small, as a user drags its corner, and back: the 3D views squeezed to
// nothing have nothing to draw and nothing is told (a notice once said that OpenGL could not draw,
// which spent the one notice a real failure has); at its size again the window shows its views
// as before.
TEST_F(FacetforgeProgram, AWindowResizedSmallAndBackSaysNothingAndShowsItsViewsAgain) {
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(startShowingMenuBar(&x, &y));
    const int width = width_, height = height_;
    ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
    const std::vector<plat::Rgb> before = capture(x_, y_, width_, height_);
    for (const char* size : {"300 200", "60 40"}) {
        SCOPED_TRACE(size);
        ASSERT_NO_FATAL_FAILURE(xdotool("windowsize " + window_ + " " + size));
        waitForWindowStill();
        EXPECT_TRUE(windowsNamed("Attention !", 1000).empty()) << "a notice at " << size;
    }
    ASSERT_NO_FATAL_FAILURE(xdotool("windowsize " + window_ + " " + at(width, height)));
    waitForWindowStill();
    EXPECT_TRUE(windowsNamed("Attention !", 1000).empty()) << "a notice at the window's size";
    ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
    const int changed = differing(capture(x_, y_, width_, height_), before);
    EXPECT_LT(changed, width * height / 100) << "the views are not shown as before";
    chooseExit(x, y);
    EXPECT_EQ(waitForExit(20000), 0);
}

// A screenshot run has no one to answer a notice: a damaged project's notices go to standard
// error and the run still saves the window and ends.
TEST_F(FacetforgeProgram, AScreenshotOfADamagedProjectSaysWhyOnStandardErrorAndEnds) {
    const std::string whole = get(path("p.vlp"));
    put(path("cut.vlp"), whole.substr(0, whole.size() / 3));
    const std::string command = "FACETFORGE_HOME='" + path("home") +
                                "' ASAN_OPTIONS=detect_leaks=0 timeout 120 " + FF_FACETFORGE_PATH +
                                " --screenshot '" + path("cut.png") + "' '" + path("cut.vlp") +
                                "' >/dev/null 2>'" + path("err.txt") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << get(path("err.txt"));
    EXPECT_TRUE(std::filesystem::exists(path("cut.png")));
    EXPECT_NE(get(path("err.txt")).find("at byte"), std::string::npos) << get(path("err.txt"));
}

// A project whose main camera was renamed opens as itself: one line on standard error names the
// file and says that the main camera is a copy; nothing else.
TEST_F(FacetforgeProgram, AProjectWithoutItsMainCameraOpensAndSaysSoOnce) {
    std::string one = get(path("p.vlp"));
    const size_t at = one.find("name \"dflt_cam\"");
    ASSERT_NE(at, std::string::npos);
    one.replace(at, 16, "name \"Hero\"");
    put(path("hero.vlp"), one);
    const std::string command = "FACETFORGE_HOME='" + path("home") +
                                "' ASAN_OPTIONS=detect_leaks=0 timeout 120 " + FF_FACETFORGE_PATH +
                                " --screenshot '" + path("hero.png") + "' '" + path("hero.vlp") +
                                "' >/dev/null 2>'" + path("err.txt") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << get(path("err.txt"));
    const std::string err = get(path("err.txt"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("While reading " + path("hero.vlp")), std::string::npos) << err;
    EXPECT_NE(err.find("a copy of its camera \"Hero\""), std::string::npos) << err;
}

TEST_F(FacetforgeProgram, AnUnknownExtensionIsRefusedWithAMessage) {
    put(path("p.vlpx"), get(path("p.vlp")));
    start(path("p.vlpx"));
    const std::vector<std::string> notice = windowsNamed("Attention !", 30000);
    ASSERT_EQ(notice.size(), 1u) << "no notice for p.vlpx";
}

TEST_F(FacetforgeProgram, ClosingAChangedSceneAsksToSave) {
    ASSERT_NO_FATAL_FAILURE(
        changeThenClose([this](const std::string&, int x, int y) { chooseExit(x, y); }));
}

// The window manager's close (WM_DELETE_WINDOW) asks as File > Exit does.
TEST_F(FacetforgeProgram, TheWindowManagersCloseAsksToSaveAChangedScene) {
    ASSERT_NO_FATAL_FAILURE(changeThenClose([](const std::string& window, int, int) {
        ASSERT_TRUE(askToClose(std::stoul(window))) << "no X display to send the close to";
    }));
}

// Alt with a menu's letter opens that menu in the running program, as the main loop hands the
// keys to the menus first; Escape twice closes it again.
TEST_F(FacetforgeProgram, AltWithTheFileMenusLetterOpensIt) {
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(startShowingMenuBar(&x, &y));
    // Inside the File drop-down's left edge on its second row: the dark panel frame until the
    // menu opens over it.
    const auto menuFace = [&] {
        plat::Surface pixel(0, 0);
        return plat::captureScreen(x + 6, y + 52, 1, 1, &pixel) && !pixel.empty() &&
               pixel.pixel(0, 0) == plat::Rgb{238, 238, 238};
    };
    const auto waitFor = [&](bool open) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (menuFace() != open && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return menuFace() == open;
    };
    ASSERT_TRUE(waitFor(false));
    ASSERT_NO_FATAL_FAILURE(xdotool("key alt+f"));
    EXPECT_TRUE(waitFor(true)) << "Alt+F did not open the File menu";
    ASSERT_NO_FATAL_FAILURE(xdotool("key Escape Escape"));
    EXPECT_TRUE(waitFor(false)) << "Escape did not close the File menu";
}

// A tumble of the main camera is one undo level: a click on Edit and a second on Undo put the
// camera back, and the view shows it again as it was.
TEST_F(FacetforgeProgram, EditUndoByTwoClicksPutsATumbledCameraBack) {
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(startShowingMenuBar(&x, &y));
    // The inside of the Main Camera view (upper right), clear of its focus frame.
    const auto shot = [&] { return capture(x + 650, y + 150, 450, 280); };
    const auto same = [](const std::vector<plat::Rgb>& a, const std::vector<plat::Rgb>& b) {
        return !a.empty() && samePixels(a, b);
    };
    const std::vector<plat::Rgb> before = shot();
    ASSERT_FALSE(before.empty());
    ASSERT_NO_FATAL_FAILURE(drag(x + 640, y + 284, {{20, 10}, {20, 10}}));
    ASSERT_TRUE(waitForIdle());
    ASSERT_FALSE(same(before, shot())) << "the tumble changed nothing";
    click(x + 58, y + 9);   // Edit
    click(x + 85, y + 31);  // Undo
    // The click waited until the program was idle, so the view shows the undone camera.
    EXPECT_TRUE(same(before, shot())) << "Edit > Undo did not put the camera back";
}

// What a user does with the bundled project reached through File > Open after the start: a letter
// dragged in Object mode, Control+Z, Camera mode again, then Control+S. The project is saved to
// the file it was opened from without a question, and the file holds the bundled project's own
// bytes again (the bundled file was saved by the program after such an undone drag).
TEST_F(FacetforgeProgram, ADraggedLetterUndoneSavesTheProjectAsItWas) {
    int x = 0, y = 0;
    emptyTheBins();
    ASSERT_NO_FATAL_FAILURE(openTheBundledTitle(&x, &y));
    ASSERT_NO_FATAL_FAILURE(dragALetterAndUndo(x, y));
    expectSavedAsTheBundledTitle("the undone drag left the project changed",
                                 "undone-drag-title.vlp");
}

// The same with the factory swatch bins a first start fills: the bins bring their materials and
// object styles into every project they open, and a save writes only those the project uses, so
// the file is still the bundled project's own bytes (it had grown by the bins' 18 materials).
TEST_F(FacetforgeProgram, WithTheFactoryBinsAnUndoneDragSavesTheProjectAsItWas) {
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(openTheBundledTitle(&x, &y));
    ASSERT_NO_FATAL_FAILURE(dragALetterAndUndo(x, y));
    expectSavedAsTheBundledTitle("with the factory bins the project changed",
                                 "factory-bins-title.vlp");
}

// The program started on the bundled project and Control+S at once: the same bytes but for which
// letters are selected (opening selects nothing; the file was saved after an undone drag, with
// the text selected). The Object List puts its preview's camera at the three-quarter view as it
// takes the project, where the file holds it: the file once held a new camera's front view, and
// the first save moved the camera.
TEST_F(FacetforgeProgram, TheBundledProjectStartedOnAndSavedAtOnceKeepsItsBytes) {
    const std::string bundled = get(std::string(FF_EXAMPLES_DIR) + "/title.vlp");
    put(path("title.vlp"), bundled);
    emptyTheBins();
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(startShowingMenuBar(path("title.vlp"), &x, &y));
    const std::string after = saveWithControlS();
    ASSERT_FALSE(after.empty()) << "Control+S saved nothing to the project's file";
    if (withoutSelection(after) != withoutSelection(bundled)) {
        ADD_FAILURE() << "the unedited project saved other bytes: diff " << FF_EXAMPLES_DIR
                      << "/title.vlp " << keptForDiff("unedited-title.vlp", after);
    }
}

// Everything selected and deleted, then the deletion undone: the project saves as it was, each
// letter with its own outline under its own name, and its material's size as it was (the letters
// are drawn again while their text is selected).
TEST_F(FacetforgeProgram, ADeletionUndoneSavesTheProjectAsItWas) {
    int x = 0, y = 0;
    emptyTheBins();
    ASSERT_NO_FATAL_FAILURE(openTheBundledTitle(&x, &y));
    click(x + 733, y + 410);
    const std::vector<plat::Rgb> shown = capture(x_, y_, width_, height_);
    ASSERT_NO_FATAL_FAILURE(key("ctrl+a"));
    ASSERT_NO_FATAL_FAILURE(xdotool("key BackSpace"));
    ASSERT_TRUE(waitForChange(shown)) << "the deletion changed nothing";
    ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
    expectSavedAsTheBundledTitle("the undone deletion left the project changed",
                                 "undone-deletion-title.vlp");
}

// A project past the read budget, opened through File > Open, gives one notice and leaves the
// project open before: Control+S still saves it to its own file, the bytes it saved before. The
// swatch record the file gave before the budget tripped does not stay in the bin naming a
// material of the dropped scene (the sanitizer run stops the program at its first use).
TEST_F(FacetforgeProgram, AProjectPastTheReadBudgetLeavesTheOpenProjectAndItsFile) {
    // Text rows are the cheapest records to read.
    std::string big =
        " Version \"Facetforge (Win 32-Bit) v6.0.0\"\n"
        " begin SceneX\n  begin MaterialX\n   name \"Brass\"\n  end MaterialX\n"
        " end SceneX\n"
        " begin LumiMaterialStyle\n  Name \"Brass\"\n end LumiMaterialStyle\n";
    for (int i = 0; i <= ReadLimits{}.records; ++i)
        big += " TextVariableFileBatch \"a\"\n";
    put(path("big.vlp"), big);
    int x = 0, y = 0;
    emptyTheBins();
    ASSERT_NO_FATAL_FAILURE(openTheBundledTitle(&x, &y));
    const std::string before = saveWithControlS();
    ASSERT_FALSE(before.empty()) << "Control+S saved nothing to the project's file";
    click(x + 20, y + 10);
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + at(x + 60, y + 51) + " click 1"));
    const std::string title = "Select Stridemaker Scene file";
    ASSERT_FALSE(windowsNamed(title, 30000).empty()) << "File > Open Scene... showed no dialog";
    ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + path("big.vlp") + "'"));
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_EQ(windowsNamed("Attention !", 60000).size(), 1u) << "the refusal gave no notice";
    ASSERT_NO_FATAL_FAILURE(key("Return"));
    EXPECT_TRUE(windowsNamed("Attention !", 0).empty()) << "a second notice";
    // Saved to its own file without a name asked: the project open before, its title in it.
    const std::string after = saveWithControlS();
    ASSERT_FALSE(after.empty()) << "Control+S saved nothing to the project's file";
    EXPECT_NE(after.find("  name \"title.vlp\"\n"), std::string::npos);
    EXPECT_NE(after.find("   name \"TextBlock\"\n"), std::string::npos);
    EXPECT_TRUE(after == before) << "the kept project saved other bytes: diff "
                                 << keptForDiff("before-refusal-title.vlp", before) << " "
                                 << keptForDiff("after-refusal-title.vlp", after);
    // Opened again, the project closes and its bins let go of every record they hold.
    ASSERT_TRUE(openFromFileMenu(x, y, path("title.vlp"))) << "the second open failed";
    EXPECT_FALSE(saveWithControlS().empty()) << "Control+S saved nothing after the second open";
}

// A new lathe object saved, then opened and saved again, gives the same bytes: the two handles of
// its outline were made fixed, the first reading typed them broken, and the second save differed.
TEST_F(FacetforgeProgram, ANewLatheObjectSavedOpenedAndSavedAgainKeepsTheBytes) {
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(openTheBundledTitle(&x, &y));
    ASSERT_NO_FATAL_FAILURE(key("ctrl+l"));
    // Nothing selected, as in a project just opened.
    ASSERT_NO_FATAL_FAILURE(key("Escape"));
    const std::string made = saveWithControlS();
    ASSERT_NE(made.find("name \"Lathe Object.1-perimProfile\""), std::string::npos)
        << "Control+L saved no lathe object";
    ASSERT_TRUE(openFromFileMenu(x, y, path("title.vlp"))) << "File > Open failed again";
    const std::string again = saveWithControlS();
    if (again != made) {
        ADD_FAILURE() << "the lathe object saved, opened and saved again changed: diff "
                      << keptForDiff("lathe-made.vlp", made) << " "
                      << keptForDiff("lathe-again.vlp", again);
    }
}

// A primitive made by Control+P or by Object > Create 3D Primitive is simply made: no notice, one
// Control+Z gives back the project as it was saved before, and made again the project saved then
// holds one more primitive. Control+P comes first, with nothing selected: it makes the new
// object a track of its own, whose first pose goes on its new row.
TEST_F(FacetforgeProgram, APrimitiveIsCreatedWithoutANoticeAndUndoneInOneStep) {
    int x = 0, y = 0;
    emptyTheBins();
    ASSERT_NO_FATAL_FAILURE(openTheBundledTitle(&x, &y));
    const auto times = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // Over the Object menu's "Create 3D Primitive" row into its submenu, across to the row.
    const auto fromMenu = [&](int row) {
        return [&, row] {
            click(x + 100, y + 10);
            xdotool("mousemove " + at(x + 140, y + 98) + " sleep 0.3 mousemove " +
                    at(x + 410, y + 98) + " sleep 0.3 mousemove " + at(x + 410, y + 98 + row) +
                    " click 1");
        };
    };
    const struct {
        const char* input;
        std::function<void()> create;
    } cases[] = {
        {"Control+P", [&] { xdotool("key ctrl+p"); }},
        {"Object > Create 3D Primitive > Sphere", fromMenu(0)},
        {"Object > Create 3D Primitive > Cube", fromMenu(60)},
    };
    // Saving empties the undo history: each save is taken before the next creation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string before = saveWithControlS();
        ASSERT_FALSE(before.empty()) << "Control+S saved nothing to the project's file";
        ASSERT_NO_FATAL_FAILURE(c.create());
        ASSERT_TRUE(waitForIdle());
        if (!windowsNamed("Attention !", 0).empty()) {
            ADD_FAILURE() << "creating a primitive showed a notice";
            ASSERT_NO_FATAL_FAILURE(key("Return"));
        }
        ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
        const std::string undone = saveWithControlS();
        if (undone != before) {
            // The cases after it would start from a changed project.
            FAIL() << "one undo left the project changed: diff "
                   << keptForDiff("primitive-before.vlp", before) << " "
                   << keptForDiff("primitive-undone.vlp", undone);
        }
        ASSERT_NO_FATAL_FAILURE(c.create());
        ASSERT_TRUE(waitForIdle());
        const std::string made = saveWithControlS();
        EXPECT_EQ(times(made, "name \"Primitive."), times(before, "name \"Primitive.") + 1)
            << "no new primitive saved";
        if (&c == &cases[0]) {
            EXPECT_EQ(times(made, "begin AnimPose\n"), times(before, "begin AnimPose\n") + 1)
                << "the primitive's new track has no first pose";
        }
    }
}

// The bundled project opens in Camera mode; a double-click on the title there, as in Object mode,
// picks the text and opens its "3D Text" window.
TEST_F(FacetforgeProgram, ADoubleClickOnTheTitleInCameraModeOpensItsTextWindow) {
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(startShowingMenuBar(&x, &y));
    ASSERT_TRUE(windowsNamed("3D Text", 0).empty());
    ASSERT_NO_FATAL_FAILURE(
        xdotool("mousemove " + at(x + 633, y + 310) + " click --repeat 2 --delay 80 1"));
    EXPECT_EQ(windowsNamed("3D Text", 20000).size(), 1u) << "the text's window did not open";
}

// A new text in a font that is not installed: its 3D Text window shows, then the notice of the
// font that stands in comes over it and holds the keys until it is answered (a key typed then
// reaches no text); answered, the text takes the keys. The notice came before the window was
// shown, and a machine that showed the window late let the keys meant for the text go to the
// notice.
TEST_F(FacetforgeProgram, TheNoticeOfAMissingFontComesOverTheShownTextWindowAndHoldsTheKeys) {
    std::string project = get(std::string(FF_EXAMPLES_DIR) + "/title.vlp");
    const std::string lastFont = "TextDialogLastFontUsed \"\"";
    const size_t font = project.find(lastFont);
    ASSERT_NE(font, std::string::npos);
    project.replace(font, lastFont.size(), "TextDialogLastFontUsed \"Facetforge Missing Sans\"");
    put(path("title.vlp"), project);
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(startShowingMenuBar(path("title.vlp"), &x, &y));
    ASSERT_NO_FATAL_FAILURE(xdotool("key ctrl+t"));
    const std::string text = textWindowShownFirst();
    ASSERT_FALSE(text.empty()) << "Control+T opened no 3D Text window";
    ASSERT_TRUE(waitForIdle());
    ASSERT_FALSE(shownWindow("Attention !").empty()) << "the missing font was not told of";
    ASSERT_FALSE(shownWindow("3D Text").empty()) << "the notice hid its 3D Text window";
    ASSERT_NO_FATAL_FAILURE(xdotool("type Q"));
    ASSERT_TRUE(waitForIdle());
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_TRUE(noWindowNamed("Attention !"));
    ASSERT_TRUE(waitForIdle());
    ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 40 AB"));
    const WindowPlace place = insidePlace(text);
    ASSERT_NO_FATAL_FAILURE(
        xdotool("mousemove " + at(place.x + place.width - 46, place.y + 13) + " click 1"));
    ASSERT_TRUE(noWindowNamed("3D Text")) << "OK left the 3D Text window open";
    ASSERT_TRUE(waitForIdle());
    const std::string saved = saveWithControlS();
    EXPECT_NE(saved.find(" Char 65\n"), std::string::npos) << "the A typed did not reach the text";
    EXPECT_NE(saved.find(" Char 66\n"), std::string::npos) << "the B typed did not reach the text";
    EXPECT_EQ(saved.find(" Char 81\n"), std::string::npos) << "the Q typed at the notice did";
}

// A project opened through File > Open and saved with no edit, then opened and saved again, gives
// the same bytes both times; the Material Editor keeps the project's current material on open
// rather than naming a new one in the file.
TEST_F(FacetforgeProgram, OpeningAndSavingWithoutEditsKeepsTheBytes) {
    put(path("title.vlp"), get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(startShowingMenuBar(&x, &y));
    std::vector<std::string> saved;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(openFromFileMenu(x, y, path("title.vlp"))) << "File > Open failed " << round;
        saved.push_back(saveWithControlS());
        ASSERT_FALSE(saved.back().empty()) << "Control+S saved nothing " << round;
    }
    EXPECT_NE(saved[0].find("CurrentMaterial \"New Material.1\""), std::string::npos)
        << "the bundled project's current material was not kept";
    if (saved[0] != saved[1]) {
        ADD_FAILURE() << "opened and saved again unedited, the project changed: diff "
                      << keptForDiff("opened-once.vlp", saved[0]) << " "
                      << keptForDiff("opened-twice.vlp", saved[1]);
    }
}

// Under a window manager, which frames the windows: opening the bundled project, opening and
// closing its 3D Text window and saving, three times over, keeps the main window and the text
// window where the project put them. Each place is its frame's corner, where the window manager
// puts the window back; taken as the window's pixels inside the frame, every round moved both
// by the frame's border and title bar until they left the screen.
TEST_F(FacetforgeProgram, UnderAWindowManagerOpenAndSaveKeepTheWindowsWhereTheyWere) {
    window_manager::Openbox openbox;
    ASSERT_TRUE(openbox.start(xvfbEnvironment()->display())) << "openbox: run tools/deps.sh";
    const std::string bundled = get(std::string(FF_EXAMPLES_DIR) + "/title.vlp");
    put(path("title.vlp"), bundled);
    emptyTheBins();
    // A "Key x y" line of the project, or "" when it has none.
    const auto line = [](const std::string& text, const std::string& key) {
        const size_t at = text.find("\n " + key + " ");
        return at == std::string::npos ? std::string()
                                       : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    };
    // Where the window's pixels are, as the X server tells (xdotool adds the frame twice).
    const auto pixelsAt = [](const std::string& window) {
        const std::string info = output("xwininfo -id " + window + " 2>/dev/null");
        const auto number = [&](const char* label) {
            const size_t at = info.find(label);
            return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(label));
        };
        return std::make_pair(number("Absolute upper-left X:"), number("Absolute upper-left Y:"));
    };
    std::pair<int, int> shown{-1, -1};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        start(path("title.vlp"));
        window_ = mainWindow();
        ASSERT_FALSE(window_.empty()) << "no window titled Facetforge";
        // The window manager frames the window once it is shown: its place is read after that,
        // when the menu bar is drawn there.
        std::pair<int, int> pixels{-1, -1};
        for (int tries = 0; tries < 60; ++tries) {
            waitForIdle();
            pixels = pixelsAt(window_);
            if (pixels.first >= 0 && waitForMenuBar(pixels.first, pixels.second)) break;
        }
        waitForWindowStill();
        ASSERT_EQ(pixels, pixelsAt(window_));
        if (round == 0)
            shown = pixels;
        else
            EXPECT_EQ(pixels, shown) << "the main window moved";
        // A double-click on the title in the Main Camera view opens its text window; Escape
        // closes it.
        ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + at(pixels.first + 633, pixels.second + 310) +
                                        " click --repeat 2 --delay 80 1"));
        const std::vector<std::string> text = windowsNamed("3D Text", 20000);
        ASSERT_EQ(text.size(), 1u) << "the text's window did not open";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_NO_FATAL_FAILURE(xdotool("key Escape"));
        ASSERT_TRUE(waitUntilGone("3D Text", std::chrono::seconds(20)));
        waitForWindowStill();
        const std::string saved = saveWithControlS();
        ASSERT_FALSE(saved.empty()) << "Control+S saved nothing";
        EXPECT_EQ(line(saved, "OuterWindowPos"), line(bundled, "OuterWindowPos"));
        EXPECT_EQ(line(saved, "OuterWindowSize"), line(bundled, "OuterWindowSize"));
        EXPECT_EQ(line(saved, "TextDialogPos"), line(bundled, "TextDialogPos"));
        stopProgram();
    }
}

// The program as it looks on the bundled project: the main window, the File menu open, and the
// 3D Preview's four viewports, against the golden pictures (see compareWithGolden).
TEST_F(FacetforgeProgram, LooksAsItsGoldenPictures) {
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(startShowingMenuBar(&x, &y));
    // The pointer away from the window, so that nothing shows it is hovered.
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove 1279 1023"));
    waitForWindowStill();
    EXPECT_EQ(compareWithGolden("program-title.png", x_, y_, width_, height_), "");
    EXPECT_EQ(compareWithGolden("program-four-views.png", x + 7, y + 84, 1166, 790), "");
    click(x + 20, y + 10);
    EXPECT_EQ(compareWithGolden("program-file-menu.png", x, y, 300, 320), "");
}

TEST_F(FacetforgeProgram, WithoutAProjectTheStartUpDialogCanQuit) {
    start("");
    // The main frame and the start-up dialog both carry the program's name.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (windowsNamed("Facetforge", 0).size() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(windowsNamed("Facetforge", 0).size(), 2u) << "no start-up dialog";
    waitForWindowStill();
    // Control+Q chooses nothing, which quits before any panel is built.
    ASSERT_NO_FATAL_FAILURE(xdotool("key ctrl+q"));
    EXPECT_EQ(waitForExit(20000), 0);
}

// File > Preferences... opens "User Preferences" over the program, as its golden picture shows it
// (made by tools/make_program_picture.sh --goldens); typed values are held to their
// limits, the draft shaders box greys its shadows box at once, a slider shows the count it keeps,
// OK closes the window, and the preferences file written at exit holds what was stored.
TEST_F(FacetforgeProgram, PreferencesHoldTypedValuesToTheirLimitsAndAreSavedAtExit) {
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(startShowingMenuBar(&x, &y));
    click(x + 20, y + 10);
    click(x + 65, y + 259);
    const std::vector<std::string> found = windowsNamed("User Preferences", 30000);
    ASSERT_EQ(found.size(), 1u) << "no User Preferences window";
    const std::string geometry = output("xdotool getwindowgeometry " + found[0]);
    EXPECT_NE(geometry.find("Geometry: 370x713"), std::string::npos) << geometry;
    const std::string position = geometry.substr(geometry.find("Position: ") + 10);
    const int px = std::atoi(position.c_str());
    const int py = std::atoi(position.c_str() + position.find(',') + 1);
    // The window as it opens on the bundled project's preferences.
    waitForWindowStill();
    EXPECT_EQ(compareWithGolden("program-preferences.png", px, py, 370, 713), "");
    // A field's text replaced by typing, then the next field clicked, which enters it.
    const auto typeInto = [&](int fx, int fy, const std::string& text) {
        click(px + fx, py + fy);
        ASSERT_NO_FATAL_FAILURE(xdotool("key ctrl+a type --delay 20 '" + text + "'"));
    };
    ASSERT_NO_FATAL_FAILURE(typeInto(162, 252, "250"));  // Number of Undos
    ASSERT_NO_FATAL_FAILURE(typeInto(162, 202, "4"));    // Shader Texture Width
    click(px + 162, py + 337);                           // Ground Y Offset
    // "Show Shadows" under "Use GL Shaders in Draft Mode" greys as the box is cleared.
    const std::vector<plat::Rgb> shadows = capture(px + 45, py + 415, 100, 15);
    click(px + 31, py + 407);
    EXPECT_NE(capture(px + 45, py + 415, 100, 15), shadows) << "Show Shadows did not grey";
    // The Ray Trace Max Ray Bounces slider dragged to a point between two counts: its label and
    // thumb, the pointer off them (no tooltip over them), show the count the window shows when
    // opened again, the one kept (the label once said 4 where 5 was kept).
    drag(px + 57, py + 57, {{27, 0}, {20, 0}});
    const auto bounces = [&] {
        xdotool("mousemove " + at(px + 300, py + 690));
        waitForWindowStill();
        return capture(px + 15, py + 40, 188, 24);
    };
    const std::vector<plat::Rgb> dragged = bounces();
    click(px + 189, py + 650);  // OK
    EXPECT_TRUE(waitUntilGone("User Preferences", std::chrono::seconds(30)))
        << "OK did not close the window";
    click(x + 20, y + 10);
    click(x + 65, y + 259);
    ASSERT_EQ(windowsNamed("User Preferences", 30000).size(), 1u) << "no User Preferences again";
    EXPECT_TRUE(samePixels(bounces(), dragged)) << "the slider shows another count than it kept";
    click(px + 189, py + 650);
    EXPECT_TRUE(waitUntilGone("User Preferences", std::chrono::seconds(30)));
    chooseExit(x, y);
    EXPECT_EQ(waitForExit(20000), 0);
    const std::string prefs = get(path("home/config/Velloran/Velloran Facetforge 6 Prefs"));
    for (const char* line :
         {"\n NumberUndos 100\n", "\n ShaderTextureWidth 8\n", "\n DraftGLShaders 0\n"})
        EXPECT_NE(prefs.find(line), std::string::npos) << line << " not in\n" << prefs;
}

// A damaged preferences file is told once at the start, in a notice tall enough for its whole
// text, whose letters show; the start-up dialog follows, its Create an Empty Scene tells nothing
// more, the damaged file is kept beside a sound one written at once, and Exit ends the program as
// it should. Damaged so: its forces block's end line doubled and a line of bytes that are no
// UTF-8 (the notice holds the path, two problems and where the file is kept); an undo depth far
// past the preferences' range, which was once taken as it stood: it is held to 100 and told.
TEST_F(FacetforgeProgram, ADamagedPreferenceFileIsToldOnceKeptAndWrittenAgain) {
    const std::string shipped = get(std::string(FF_SUPPORT_DIR) + "/Velloran Facetforge 6 Prefs");
    const std::string end = " end LumiForcesManager\n";
    const std::string undos = "\n NumberUndos 50\n";
    ASSERT_NE(shipped.find(end), std::string::npos);
    ASSERT_NE(shipped.find(undos), std::string::npos);
    struct Row {
        const char* name;
        std::string damaged;
        int tallerThan;             // the notice's least height
        std::string rewrittenLine;  // a line the file written again holds
    };
    std::string doubled = shipped;
    doubled.insert(doubled.find(end), end);
    doubled.insert(doubled.find('\n') + 1, " \xff\xfe 1\n");
    std::string deep = shipped;
    deep.replace(deep.find(undos), undos.size(), "\n NumberUndos 100000\n");
    // Taller than the standard notice (190 pixels) where the path, two problems and where the
    // damaged file is kept do not fit in it.
    const Row rows[] = {
        {"a doubled end line and bytes that are no UTF-8", doubled, 190, end},
        {"an undo depth past the range", deep, 0, "\n NumberUndos 100\n"},
    };
    const std::string prefs = path("home/config/Velloran/Velloran Facetforge 6 Prefs");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        stopProgram();
        std::filesystem::remove(prefs + " (damaged)");
        std::filesystem::create_directories(path("home/config/Velloran"));
        put(prefs, row.damaged);
        start("");
        const std::vector<std::string> notice = windowsNamed("Attention !", 60000);
        ASSERT_EQ(notice.size(), 1u) << "the damaged file was not told";
        const WindowPlace place = windowPlace(notice[0]);
        EXPECT_GT(place.height, row.tallerThan);
        ASSERT_NO_FATAL_FAILURE(expectNoticeTextThenClose(place));
        // The start-up dialog (294 x 286) beside the main window, then its Create an Empty
        // Scene.
        WindowPlace dialog;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (dialog.width != 294 && std::chrono::steady_clock::now() < until) {
            for (const std::string& id : windowsNamed("Facetforge", 0))
                if (windowPlace(id).width == 294) dialog = windowPlace(id);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ASSERT_EQ(dialog.width, 294) << "no start-up dialog";
        EXPECT_EQ(get(prefs + " (damaged)"), row.damaged);
        const std::string rewritten = get(prefs);
        EXPECT_NE(rewritten, row.damaged);
        EXPECT_EQ(rewritten.find(end + end), std::string::npos) << rewritten;
        EXPECT_NE(rewritten.find(row.rewrittenLine), std::string::npos) << rewritten;
        ASSERT_TRUE(program_window::waitForStill(dialog.x, dialog.y, 294, 286));
        ASSERT_NO_FATAL_FAILURE(
            xdotool("mousemove " + at(dialog.x + 147, dialog.y + 184) + " click 1"));
        EXPECT_TRUE(windowsNamed("Attention !", 5000).empty()) << "the damage was told again";
        const std::vector<std::string> main = windowsNamed("Facetforge", 30000);
        ASSERT_EQ(main.size(), 1u);
        int x = 0, y = 0;
        origin(main[0], &x, &y);
        ASSERT_TRUE(waitForMenuBar(x, y));
        waitForWindowStill();
        chooseExit(x, y);
        EXPECT_EQ(waitForExit(20000), 0);
        EXPECT_EQ(get(prefs).find(end + end), std::string::npos);
        EXPECT_NE(get(prefs).find(row.rewrittenLine), std::string::npos);
        EXPECT_EQ(get(prefs + " (damaged)"), row.damaged);
    }
}

// A project whose light's class name holds a byte that is no UTF-8 (a Windows-1252 quote) opens
// with a notice that shows its text: such a byte once left the whole box empty.
TEST_F(FacetforgeProgram, ANoticeQuotingAByteThatIsNoUtf8ShowsItsText) {
    std::string project = get(path("p.vlp"));
    const size_t light = project.find("begin LightX\n");
    ASSERT_NE(light, std::string::npos);
    project[light + 11] = '\x93';
    put(path("p.vlp"), project);
    start();
    const std::vector<std::string> notice = windowsNamed("Attention !", 60000);
    ASSERT_EQ(notice.size(), 1u) << "the damaged light was not told";
    ASSERT_NO_FATAL_FAILURE(expectNoticeTextThenClose(windowPlace(notice[0])));
}

// Every test of the program shares one X server.
[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace
