#pragma once

// The running program under the test's own X server: started on a copy of a bundled project with
// a home folder of its own, its main window found, watched through screen captures and driven
// with xdotool.

#include <fcntl.h>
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
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/background_input.h"
#include "tests/support/shell_output.h"
#include "tests/support/test_files.h"
#include "tests/support/xvfb_server.h"

namespace program_window {

using shell_output::output;

// A rectangle of the screen, row by row; empty when the capture failed.
inline std::vector<plat::Rgb> capture(int x, int y, int width, int height) {
    plat::Surface shot(0, 0);
    if (!plat::captureScreen(x, y, width, height, &shot) || shot.empty()) return {};
    // The tests are built unoptimised: the conversion is the library's, and no call a pixel.
    return shot.rgbPixels();
}

// Empty when the two projects are the same bytes, else the first line that differs.
inline std::string difference(const std::string& a, const std::string& b) {
    if (a == b) return "";
    size_t at = 0, line = 1;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        line += a[at++] == '\n';
    const auto lineAt = [at](const std::string& s) {
        const size_t start = at == 0 ? std::string::npos : s.rfind('\n', at - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        return s.substr(from, s.find('\n', from) - from);
    };
    return "line " + std::to_string(line) + ": \"" + lineAt(a) + "\" against \"" + lineAt(b) + "\"";
}

// Whether two captures hold the same pixels (Rgb is three bytes without padding; compared as
// memory, since the unoptimised tests would call its comparison a pixel at a time).
inline bool samePixels(const std::vector<plat::Rgb>& a, const std::vector<plat::Rgb>& b) {
    static_assert(sizeof(plat::Rgb) == 3);
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(plat::Rgb)) == 0);
}

// Whether two captures of one rectangle hold the same pixels, compared as the screen's words.
inline bool sameShots(plat::Surface& a, plat::Surface& b) {
    if (a.empty() || a.width() != b.width() || a.height() != b.height()) return false;
    const size_t row = static_cast<size_t>(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.data() + static_cast<size_t>(y) * static_cast<size_t>(a.stride()),
                        b.data() + static_cast<size_t>(y) * static_cast<size_t>(b.stride()),
                        row) != 0)
            return false;
    return true;
}

// Until the pixels stay the same over `captures` captures in a row, a quarter second apart; false
// after the time (a minute unless the caller gives more). The captures only meet each other, so
// they stay as the screen gave them, in two surfaces taken in turn: converting each to Rgb and
// allocating it afresh had cost the program tests' own process most of its processor time.
inline bool waitForStill(int x, int y, int width, int height, int captures = 4,
                         std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    plat::Surface shots[2] = {plat::Surface(0, 0), plat::Surface(0, 0)};
    const auto take = [&](plat::Surface& shot) {
        if (!plat::captureScreen(x, y, width, height, &shot)) shot.resize(0, 0);
    };
    int last = 0;
    take(shots[last]);
    int same = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        plat::Surface& now = shots[1 - last];
        take(now);
        same = sameShots(now, shots[last]) ? same + 1 : 0;
        if (same >= captures) return true;
        last = 1 - last;
    }
    return false;
}

// Until the rectangle differs from before and then holds still; false after a minute unchanged.
inline bool waitForChange(const std::vector<plat::Rgb>& before, int x, int y, int width,
                          int height) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (samePixels(capture(x, y, width, height), before)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return waitForStill(x, y, width, height);
}

// The start of a search for windows by name. The program names only its top-level windows,
// which stand at depth 1 (no window manager) or 2 (in a window manager's frame): a search that
// walked the program's two thousand child windows as well took a tenth of a processor-second of
// xdotool and the X server, and the tests poll for windows thousands of times a run.
inline constexpr const char* kWindowSearch = "xdotool search --maxdepth 2 ";

// The id of a window whose name matches the pattern, waiting up to a minute; empty if none came.
inline std::string waitForWindow(const std::string& pattern, bool onlyVisible = false) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string search =
        std::string(kWindowSearch) + (onlyVisible ? "--onlyvisible " : "") + "--name '";
    std::string id;
    while (id.empty() && std::chrono::steady_clock::now() < until) {
        id = output(search + pattern + "' 2>/dev/null | head -1");
        if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return id;
}

// A window's top left on the screen and its size, as xdotool tells them; zeros when it cannot.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

inline WindowPlace windowPlace(const std::string& id) {
    WindowPlace place;
    const std::string where =
        output("xdotool getwindowgeometry " + id + " | sed -n 's/ *Position: //p'");
    const std::string size =
        output("xdotool getwindowgeometry " + id + " | sed -n 's/ *Geometry: //p'");
    place.x = std::atoi(where.c_str());
    place.y = std::atoi(where.c_str() + where.find(',') + 1);
    place.width = std::atoi(size.c_str());
    place.height = std::atoi(size.c_str() + size.find('x') + 1);
    return place;
}

// A window's inside on the screen as the X server places it; zeros when it cannot tell. Under a
// window manager xdotool's geometry counts the frame's title bar twice.
inline WindowPlace insidePlace(const std::string& id) {
    const std::string info = output("xwininfo -id " + id + " 2>/dev/null");
    const auto value = [&info](const std::string& label) {
        const size_t at = info.find(label);
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + label.size());
    };
    return {value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"),
            value("Height:")};
}

// Clicks the second button of an alert (the close question's "No": Escape is its Cancel). The
// buttons stand in a row along the bottom of the alert's inside, the second at the middle.
inline bool pressAlertSecondButton(const std::string& id) {
    const WindowPlace inside = insidePlace(id);
    if (inside.width == 0 || !waitForStill(inside.x, inside.y, inside.width, inside.height))
        return false;
    return std::system(("xdotool mousemove " + std::to_string(inside.x + 175) + " " +
                        std::to_string(inside.y + inside.height - 33) + " click 1")
                           .c_str()) == 0;
}

// The id of a shown window of exactly that name, waiting up to the time; empty when none came.
inline std::string shownWindow(const std::string& name, int waitMs = 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const std::string id = output(std::string(kWindowSearch) + "--onlyvisible --name '^" +
                                      name + "$' 2>/dev/null | head -1");
        if (!id.empty() || std::chrono::steady_clock::now() >= until) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
// Until no shown window has the name; false when one still has after half a minute.
inline bool noWindowNamed(const std::string& name) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!shownWindow(name).empty()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The 3D Text window the input just given opens, once it is shown; empty when none came within a
// minute. A font of its text that is not installed is told of in a notice that must come over the
// shown window, as its text loads: a notice seen while the window is not yet shown fails the test
// (it had taken the keys meant for the text on a machine that showed the window late).
inline std::string textWindowShownFirst() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        // Looked for first: a notice seen before the window shows came before it.
        const bool notice = !shownWindow("Attention !").empty();
        const std::string window = shownWindow("3D Text");
        if (notice && window.empty()) {
            ADD_FAILURE() << "the font notice came before its 3D Text window";
            return window;
        }
        if (!window.empty() || std::chrono::steady_clock::now() >= until) return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Until the main window at (x, y) has drawn its menu bar (after the splash): the bar's right end
// is light. False after a minute (a sanitizer build on a busy machine starts slowly).
inline bool waitForMenuBar(int x, int y) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        plat::Surface bar(0, 0);
        if (plat::captureScreen(x, y, 300, 20, &bar) && !bar.empty() && bar.pixel(295, 2).r > 200)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// The program's shown top-level windows.
inline std::vector<std::string> programWindows() {
    const std::string ids =
        output(std::string(kWindowSearch) + "--onlyvisible --classname facetforge 2>/dev/null");
    std::vector<std::string> found;
    for (size_t start = 0; start < ids.size();) {
        size_t end = ids.find('\n', start);
        if (end == std::string::npos) end = ids.size();
        found.push_back(ids.substr(start, end - start));
        start = end + 1;
    }
    return found;
}
// A shown window of the program that was not among those, within half a minute.
inline std::string newWindow(const std::vector<std::string>& before) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        for (const std::string& id : programWindows())
            if (std::find(before.begin(), before.end(), id) == before.end()) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}
// Until the window is no longer shown; false after half a minute.
inline bool windowClosed(const std::string& id) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const std::vector<std::string> shown = programWindows();
        if (std::find(shown.begin(), shown.end(), id) == shown.end()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// How many pixels of two captures of one rectangle differ.
inline int differing(const std::vector<plat::Rgb>& a, const std::vector<plat::Rgb>& b) {
    if (a.size() != b.size()) return 0;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] == b[i] ? 0 : 1;
    return n;
}

// How many pixels of a capture have exactly that colour.
inline int count(const std::vector<plat::Rgb>& pixels, plat::Rgb colour) {
    int n = 0;
    for (const plat::Rgb& p : pixels)
        n += p == colour;
    return n;
}

// The program started on a copy of the bundled title project with the test's home folder; it is
// killed when the test ends. Home is the fixture that makes the temporary home.
template <class Home = ff_test::TempHomeTest>
class ProgramFixture : public Home {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Home::SetUp());
        ASSERT_FALSE(xvfbEnvironment()->display().empty());
        ASSERT_TRUE(std::filesystem::exists(FF_FACETFORGE_PATH))
            << "the program " << FF_FACETFORGE_PATH << " is not built";
        const std::string example = std::string(FF_EXAMPLES_DIR) + "/title.vlp";
        ASSERT_TRUE(std::filesystem::exists(example)) << example << " is missing";
        Home::put(this->path("p.vlp"), Home::get(example));
        std::filesystem::create_directories(this->path("home"));
    }
    void TearDown() override {
        stopProgram();
        if (idle_ >= 0) close(idle_);
        idle_ = -1;
        Home::TearDown();
    }
    // Kills the program if it still runs. Background input aimed at it is stopped first: a
    // program started again may be given the same window ids.
    void stopProgram() {
        background_input::stopAll();
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    // The program on the copy of the project, or on another file.
    void start() { start(this->path("p.vlp")); }
    // The program writes its drawn-and-idle marks into a pipe (FACETFORGE_IDLE_FD) that
    // waitForIdle reads.
    void start(const std::string& file) {
        int marks[2];
        ASSERT_EQ(pipe(marks), 0);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            close(marks[0]);
            setenv("FACETFORGE_IDLE_FD", std::to_string(marks[1]).c_str(), 1);
            setenv("FACETFORGE_HOME", this->path("home").c_str(), 1);
            // The GL driver's threads and Cairo's display caches are not ours to count here.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            // What the program writes on its error output, where the test asks for it.
            if (!errorFile_.empty()) {
                const int err = open(errorFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
                if (err >= 0) dup2(err, 2);
            }
            // No file: the program starts with its start-up dialog.
            if (file.empty())
                execl(FF_FACETFORGE_PATH, FF_FACETFORGE_PATH, static_cast<char*>(nullptr));
            else
                execl(FF_FACETFORGE_PATH, FF_FACETFORGE_PATH, file.c_str(),
                      static_cast<char*>(nullptr));
            _exit(127);
        }
        close(marks[1]);
        if (idle_ >= 0) close(idle_);
        idle_ = marks[0];
        marks_.clear();
    }
    // The program's exit status, or -1 when it still runs after the time.
    int waitForExit(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }
    // Waits for an idle mark taken after this call: the program has handled and drawn every
    // input the X server had taken by then (xdotool's, which has returned). False when the
    // program has ended or no mark came within a minute.
    bool waitForIdle() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t since = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (idle_ >= 0 && std::chrono::steady_clock::now() < until) {
            pollfd ready{idle_, POLLIN, 0};
            if (poll(&ready, 1, 200) <= 0) continue;
            char buf[512];
            const ssize_t n = read(idle_, buf, sizeof buf);
            if (n <= 0) return false;
            marks_.append(buf, static_cast<size_t>(n));
            for (size_t end; (end = marks_.find('\n')) != std::string::npos;) {
                char* rest = nullptr;
                const int64_t stamp = std::strtoll(marks_.c_str() + 5, &rest, 10);
                const size_t detail = static_cast<size_t>(rest - marks_.c_str());
                lastDetail_ = detail < end ? marks_.substr(detail + 1, end - detail - 1) : "";
                marks_.erase(0, end + 1);
                if (stamp > since) return true;
            }
        }
        return false;
    }

    // What the last idle mark read tells after its time ("undo 2 0 selected 3"), and one of its
    // numbers: the word's value, -1 when the mark has no such word.
    int markValue(const std::string& word, int index = 0) const {
        const size_t at = (" " + lastDetail_ + " ").find(" " + word + " ");
        if (at == std::string::npos) return -1;
        const char* p = lastDetail_.c_str() + at + word.size();
        for (int i = 0;; ++i) {
            char* end = nullptr;
            const long value = std::strtol(p, &end, 10);
            if (end == p) return -1;
            if (i == index) return static_cast<int>(value);
            p = end;
        }
    }

    pid_t pid_ = -1;
    int idle_ = -1;
    std::string errorFile_;  // empty: the program's error output is the test's
    std::string lastDetail_;
    std::string marks_;  // what was read of the idle marks past the last whole line
};

// The started program's main window: found, watched as a whole and clicked in.
template <class Home = ff_test::TempHomeTest>
class ProgramWindowFixture : public ProgramFixture<Home> {
  protected:
    // The main window's id, place and size; false when it never appears.
    bool findWindow(bool onlyVisible = false) {
        window_ = waitForWindow("^Facetforge$", onlyVisible);
        if (window_.empty()) return false;
        const WindowPlace place = windowPlace(window_);
        x_ = place.x;
        y_ = place.y;
        width_ = std::max(1, place.width);
        height_ = std::max(1, place.height);
        // A loaded machine may show the window long before the program is ready for input:
        // clicks wait for the menu bar (drawn after the splash) and the first idle mark.
        return waitForMenuBar(x_, y_) && this->waitForIdle();
    }
    void xdotool(const std::string& args) {
        ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << "xdotool (package xdotool)";
    }
    // xdotool's own round trip after its input: once it returns, the server has taken the input,
    // so an idle mark stamped after that moment comes after the program saw it. Without it a
    // loaded server could answer the program's round trip first and the mark come too early.
    // ("type" would take the word as text.) The round trip asks of the root window alone: asking
    // for the window under the pointer (getmouselocation) fails with BadWindow, and xdotool exits
    // with 1, when the click has just destroyed that window (a workspace or a panel replaced).
    static constexpr const char* kTaken = " getdisplaygeometry >/dev/null";
    // A click at a point of the main window.
    void click(int dx, int dy) {
        xdotool("mousemove " + std::to_string(x_ + dx) + " " + std::to_string(y_ + dy) +
                " click 1" + kTaken);
    }
    // Keys typed, then the wait until the program has handled them.
    void key(const std::string& keys) {
        ASSERT_NO_FATAL_FAILURE(xdotool("key " + keys + kTaken));
        ASSERT_TRUE(this->waitForIdle()) << keys;
    }
    // The xdotool commands one after the other, each once the program has handled the one before
    // (an opened menu drawn, a pressed button held), and the last handled too. ("type" would
    // take the round trip's word as text: give it alone, then wait.)
    void settled(const std::vector<std::string>& commands) {
        for (const std::string& command : commands) {
            ASSERT_NO_FATAL_FAILURE(xdotool(command + kTaken));
            ASSERT_TRUE(this->waitForIdle()) << command;
        }
    }
    // A click at a point of the main window, then the wait until the program has handled it.
    // The pointer rested at a point of the window: the height of the tooltip that opens below and
    // right of it after half a second (its pale yellow down one column), within ten seconds.
    int tipHeightAt(int dx, int dy) {
        const int px = x_ + dx, py = y_ + dy;
        xdotool("mousemove " + std::to_string(px) + " " + std::to_string(py));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        xdotool("mousemove " + std::to_string(px + 1) + " " + std::to_string(py));
        const plat::Rgb tip{255, 255, 225};
        int tall = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until && tall == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            tall = count(capture(px + 16, py, 1, 300), tip);
        }
        return tall;
    }
    void clickAt(int dx, int dy) {
        ASSERT_NO_FATAL_FAILURE(click(dx, dy));
        ASSERT_TRUE(this->waitForIdle());
    }
    // The main window found and held still with the pointer at its middle: without a window
    // manager the keys go to the window under the pointer.
    void pointerInside() {
        ASSERT_TRUE(findWindow()) << "no main window";
        ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(x_ + width_ / 2) + " " +
                                        std::to_string(y_ + height_ / 2)));
        ASSERT_TRUE(still()) << "the window never held still";
    }
    // The frame keys from the first frame, each checked on the frame the program stands at then:
    // ten frames on, one on, one back, and Home to the first frame again.
    void frameKeysStepFromTheFirstFrame() {
        const struct {
            const char* key;
            int frame;
        } steps[] = {{"ctrl+shift+Down", 10}, {"ctrl+Down", 11}, {"ctrl+Up", 10}, {"alt+Home", 0}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.key);
            ASSERT_NO_FATAL_FAILURE(key(step.key));
            ASSERT_EQ(this->markValue("frame"), step.frame);
        }
    }
    // A command that set the timeline playing (an applied preset plays its work area, over and
    // over while Loop is on) is stopped by the Play Work Area button at (dx, dy); true when it
    // played. The button stops a play of the work area and turns a play of the range into one,
    // which its next click stops. While the play's frames take longer than their time (a loaded
    // machine) the program never rests: the button is clicked without waiting for a rest, and
    // again should that click have started a play.
    bool stopPlaying(int dx, int dy) {
        bool rested = this->waitForIdle();
        if (rested && this->markValue("playing") != 1) return false;
        for (int click = 0; click < 3 && (!rested || this->markValue("playing") == 1); ++click) {
            xdotool("mousemove " + std::to_string(x_ + dx) + " " + std::to_string(y_ + dy) +
                    " click 1");
            rested = this->waitForIdle();
        }
        return true;
    }
    // Control+S, then the bytes of the project the program was started on; empty when nothing
    // was saved.
    std::string saved() {
        const std::string project = this->path("p.vlp");
        std::filesystem::remove(project);
        if (std::system((std::string("xdotool key ctrl+s") + kTaken).c_str()) != 0 ||
            !this->waitForIdle())
            return "";
        if (!std::filesystem::exists(project)) return "";
        return Home::get(project);
    }
    // The 3D Text window the input just given opens, once it is shown and the program rests:
    // the notice of a missing font, which comes over the shown window as its text loads (once a
    // run), is up then, and is answered. Empty when no window came within a minute.
    std::string openedTextWindow() {
        const std::string window = textWindowShownFirst();
        if (window.empty()) return window;
        EXPECT_TRUE(this->waitForIdle());
        if (!shownWindow("Attention !").empty()) {
            xdotool("key Return");
            EXPECT_TRUE(noWindowNamed("Attention !"));
            EXPECT_TRUE(this->waitForIdle());
        }
        return window;
    }
    // The 3D Text window the input just given opens (openedTextWindow): the text typed into it
    // (none when empty), on the given keyboard layout when one is named (the US layout back
    // after it), then OK or Cancel clicked, and the program idle once the window has gone.
    void textWindowSession(const std::string& typed, bool ok, const char* layout = nullptr) {
        const std::string window = openedTextWindow();
        ASSERT_FALSE(window.empty()) << "no 3D Text window";
        if (layout != nullptr) {
            ASSERT_EQ(std::system((std::string("setxkbmap ") + layout).c_str()), 0);
            ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 40 '" + typed + "'"));
            ASSERT_TRUE(this->waitForIdle());
            ASSERT_EQ(std::system("setxkbmap us"), 0);
        } else if (!typed.empty()) {
            ASSERT_NO_FATAL_FAILURE(xdotool("type " + typed));
        }
        // OK and Cancel from the window's top right.
        const WindowPlace place = insidePlace(window);
        ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(place.x + place.width - 46) +
                                        " " + std::to_string(place.y + (ok ? 13 : 38)) +
                                        " click 1"));
        ASSERT_TRUE(noWindowNamed("3D Text"));
        ASSERT_TRUE(this->waitForIdle());
    }
    // Object > Convert Text To Outlines (the menu's last item), and Yes to its question; false
    // when no question came (nothing to convert brings a notice instead, left to the caller).
    bool convertTextToOutlines() {
        xdotool("key alt+o Up Return" + std::string(kTaken));
        if (!this->waitForIdle() || shownWindow("Velloran", 5000).empty()) return false;
        xdotool("key Return" + std::string(kTaken));
        EXPECT_TRUE(noWindowNamed("Velloran"));
        return this->waitForIdle();
    }
    // Until the program is idle and the rectangle holds still: a capture alone can find a
    // still picture before the program has taken the input that will change it.
    bool waitForStill(int x, int y, int width, int height, int captures = 4) {
        return this->waitForIdle() && program_window::waitForStill(x, y, width, height, captures);
    }
    // Until the whole main window holds still.
    bool still() { return waitForStill(x_, y_, width_, height_); }

    // Where the render window's picture lies in the main window: the rows most of whose pixels
    // are the render's black background, and the columns black in most of those rows.
    struct Place {
        int left = -1, top = -1, right = -1, bottom = -1;
    };
    Place renderPicture() {
        const std::vector<plat::Rgb> shot = capture(x_, y_, width_, height_);
        const plat::Rgb black{0, 0, 0};
        const auto at = [&](int x, int y) {
            return shot[static_cast<size_t>(y) * static_cast<size_t>(width_) +
                        static_cast<size_t>(x)];
        };
        Place p;
        if (shot.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) return p;
        // The longest run of such rows: the views may hold a dark row or two elsewhere.
        for (int y = 0, runTop = -1; y < height_; ++y) {
            int n = 0;
            for (int x = 0; x < width_; ++x)
                n += at(x, y) == black;
            if (n < width_ / 3) {
                runTop = -1;
                continue;
            }
            if (runTop < 0) runTop = y;
            if (p.top < 0 || y - runTop > p.bottom - p.top) {
                p.top = runTop;
                p.bottom = y;
            }
        }
        // A picture, not a dark line of the views.
        if (p.bottom - p.top < 50) return Place{};
        for (int x = 0; x < width_; ++x) {
            int n = 0;
            for (int y = p.top; y <= p.bottom; ++y)
                n += at(x, y) == black;
            if (2 * n < p.bottom - p.top) continue;
            if (p.left < 0) p.left = x;
            p.right = x;
        }
        return p;
    }

    std::string window_;
    int x_ = 0, y_ = 0, width_ = 1, height_ = 1;
};

using ProgramWindowTest = ProgramWindowFixture<>;

}  // namespace program_window
