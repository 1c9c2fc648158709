// The Animation Timeline in the running program: under an X server of the test's own, the
// bundled animated project's bars are dragged, selected and flipped with xdotool, and one Ctrl+Z
// puts them back.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/test_files.h"
#include "tests/support/xvfb_server.h"

namespace timeline_program_x11_test {

std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::vector<plat::Rgb> capture(int x, int y, int width, int height) {
    std::vector<plat::Rgb> pixels;
    plat::Surface shot(0, 0);
    if (!plat::captureScreen(x, y, width, height, &shot) || shot.empty()) return pixels;
    for (int py = 0; py < shot.height(); ++py)
        for (int px = 0; px < shot.width(); ++px)
            pixels.push_back(shot.pixel(px, py));
    return pixels;
}

// Until the pixels stay the same over four captures in a row; false after a minute.
bool waitForStill(int x, int y, int width, int height) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<plat::Rgb> last = capture(x, y, width, height);
    int same = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        std::vector<plat::Rgb> now = capture(x, y, width, height);
        same = !now.empty() && now == last ? same + 1 : 0;
        if (same >= 4) return true;
        last = std::move(now);
    }
    return false;
}

bool waitForChange(const std::vector<plat::Rgb>& before, int x, int y, int width, int height) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (capture(x, y, width, height) == before) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return waitForStill(x, y, width, height);
}

constexpr plat::Rgb kPoseFill{96, 113, 145};
constexpr plat::Rgb kTransitionFill{159, 169, 194};
constexpr plat::Rgb kRowGrey{0xCC, 0xCC, 0xCC};

class TimelineProgram : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        ASSERT_FALSE(xvfbEnvironment()->display().empty());
        ASSERT_TRUE(std::filesystem::exists(FF_FACETFORGE_PATH))
            << "the program " << FF_FACETFORGE_PATH << " is not built";
        const std::string example = std::string(FF_EXAMPLES_DIR) + "/title.vlp";
        ASSERT_TRUE(std::filesystem::exists(example)) << example << " is missing";
        put(path("p.vlp"), get(example));
        std::filesystem::create_directories(path("home"));
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        ff_test::TempHomeTest::TearDown();
    }
    void start() {
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            setenv("FACETFORGE_HOME", path("home").c_str(), 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            execl(FF_FACETFORGE_PATH, FF_FACETFORGE_PATH, path("p.vlp").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // The main window's place and size; false when it never appears.
    bool findWindow() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string id;
        while (id.empty() && std::chrono::steady_clock::now() < until) {
            id = output("xdotool search --name '^Facetforge$' 2>/dev/null | head -1");
            if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (id.empty()) return false;
        const std::string where =
            output("xdotool getwindowgeometry " + id + " | sed -n 's/ *Position: //p'");
        const std::string size =
            output("xdotool getwindowgeometry " + id + " | sed -n 's/ *Geometry: //p'");
        x_ = std::atoi(where.c_str());
        y_ = std::atoi(where.c_str() + where.find(',') + 1);
        width_ = std::max(1, std::atoi(size.c_str()));
        height_ = std::max(1, std::atoi(size.c_str() + size.find('x') + 1));
        return true;
    }
    void xdotool(const std::string& args) {
        ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << "xdotool (package xdotool)";
    }
    // The first track row's middle line across the window.
    std::vector<plat::Rgb> rowLine() { return capture(x_, y_ + rowY_, width_, 1); }
    std::vector<plat::Rgb> rowBand() { return capture(x_, y_ + rowY_ - 12, width_, 24); }
    // The middle of the first run of pose pixels down a column through the first bar: where the
    // workspace puts the timeline decides it.
    void locateRow() {
        const std::vector<plat::Rgb> column = capture(x_ + 300, y_ + 60, 1, 240);
        int first = -1;
        int last = -1;
        for (int i = 0; i < static_cast<int>(column.size()); ++i) {
            if (!(column[static_cast<size_t>(i)] == kPoseFill)) {
                if (first >= 0) break;
                continue;
            }
            if (first < 0) first = i;
            last = i;
        }
        if (first >= 0) rowY_ = 60 + (first + last) / 2;
    }
    static int count(const std::vector<plat::Rgb>& line, plat::Rgb colour) {
        int n = 0;
        for (const plat::Rgb& p : line)
            n += p == colour;
        return n;
    }

    // The first row's middle lies some 160 pixels below the window's top (the scroller of a tab row
    // wider than the window, tabs, the panel's top strip of 68 pixels, the ruler band of 29 and
    // half a row), a few more when the workspace splits the window; locateRow finds it once the
    // bars show.
    static constexpr int kRowY = 160;
    int rowY_ = kRowY;
    pid_t pid_ = -1;
    int x_ = 0, y_ = 0, width_ = 1, height_ = 1;
};

TEST_F(TimelineProgram, ABarDraggedInTheTimelineComesBackWithOneUndo) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
    // The panel's tab, third in the frame's tab row after Output and 3D Preview (clicked again
    // while the program is still coming up).
    std::vector<plat::Rgb> line;
    for (int attempt = 0; attempt < 10 && count(line, kPoseFill) <= 500; ++attempt) {
        xdotool("mousemove " + std::to_string(x_ + 232) + " " + std::to_string(y_ + 37) +
                " click 1");
        ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
        locateRow();
        line = rowLine();
    }
    // Two poses and the transition between them, each hundreds of pixels long.
    ASSERT_GT(count(line, kPoseFill), 500) << "no pose bars in the timeline's first row";
    ASSERT_GT(count(line, kTransitionFill), 200) << "no transition bar in the first row";
    // The middle of the last pose: the last run of pose pixels.
    int last = static_cast<int>(line.size()) - 1;
    while (last > 0 && !(line[static_cast<size_t>(last)] == kPoseFill))
        --last;
    int first = last;
    while (first > 0 && line[static_cast<size_t>(first - 1)] == kPoseFill)
        --first;
    ASSERT_GT(last - first, 100);
    const int barX = x_ + (first + last) / 2;
    const int barY = y_ + rowY_;
    const std::vector<plat::Rgb> before = rowBand();
    std::string moves =
        "mousemove " + std::to_string(barX) + " " + std::to_string(barY) + " mousedown 1 sleep 0.2";
    for (int dx = 10; dx <= 60; dx += 10)
        moves +=
            " mousemove " + std::to_string(barX - dx) + " " + std::to_string(barY) + " sleep 0.1";
    moves += " mouseup 1";
    xdotool(moves);
    ASSERT_TRUE(waitForChange(before, x_, y_ + rowY_ - 12, width_, 24)) << "the drag drew nothing";
    const std::vector<plat::Rgb> dragged = rowLine();
    // The pose moved left into the transition, leaving the row's grey after it.
    EXPECT_LT(count(dragged, kTransitionFill), count(line, kTransitionFill) - 40);
    EXPECT_GT(count(dragged, kRowGrey), count(line, kRowGrey) + 40);
    const std::vector<plat::Rgb> afterDrag = rowBand();
    xdotool("key ctrl+z");
    ASSERT_TRUE(waitForChange(afterDrag, x_, y_ + rowY_ - 12, width_, 24))
        << "Ctrl+Z did not redraw the timeline";
    EXPECT_EQ(rowLine(), line);
}

TEST_F(TimelineProgram, TrackCommandsSelectAndFlipTheBarsAndUndoPutsThemBack) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
    std::vector<plat::Rgb> line;
    for (int attempt = 0; attempt < 10 && count(line, kPoseFill) <= 500; ++attempt) {
        xdotool("mousemove " + std::to_string(x_ + 232) + " " + std::to_string(y_ + 37) +
                " click 1");
        ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
        locateRow();
        line = rowLine();
    }
    ASSERT_GT(count(line, kPoseFill), 500) << "no pose bars in the timeline's first row";
    // The menu sits at the panel's top left; its popup opens below it, the Select All Segments
    // submenu to its right.
    const auto at = [this](int dx, int dy) {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    };
    const std::vector<plat::Rgb> unselected = rowBand();
    xdotool("mousemove " + at(75, 100) + " click 1 sleep 1 mousemove " + at(87, 252) +
            " sleep 0.5 mousemove " + at(222, 252) + " sleep 0.3 mousemove " + at(222, 278) +
            " sleep 0.5 click 1");
    ASSERT_TRUE(waitForChange(unselected, x_, y_ + rowY_ - 12, width_, 24))
        << "All Tracks selected nothing";
    const std::vector<plat::Rgb> selected = rowBand();
    xdotool("mousemove " + at(75, 100) + " click 1 sleep 1 mousemove " + at(90, 270) +
            " sleep 0.5 click 1");
    ASSERT_TRUE(waitForChange(selected, x_, y_ + rowY_ - 12, width_, 24))
        << "Flip Selected Segments changed nothing";
    // The first and last poses swapped places: the same bars, their labels exchanged.
    EXPECT_EQ(count(rowLine(), kPoseFill), count(line, kPoseFill));
    const std::vector<plat::Rgb> flipped = rowBand();
    xdotool("key ctrl+z");
    ASSERT_TRUE(waitForChange(flipped, x_, y_ + rowY_ - 12, width_, 24))
        << "Ctrl+Z did not redraw the timeline";
    EXPECT_EQ(rowBand(), selected);
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace timeline_program_x11_test
