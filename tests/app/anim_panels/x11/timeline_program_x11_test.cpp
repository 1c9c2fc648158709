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
#include "tests/support/program_window.h"
#include "tests/support/test_files.h"
#include "tests/support/xvfb_server.h"

namespace timeline_program_x11_test {

using namespace program_window;

constexpr plat::Rgb kPoseFill{96, 113, 145};
constexpr plat::Rgb kTransitionFill{159, 169, 194};
constexpr plat::Rgb kRowGrey{0xCC, 0xCC, 0xCC};

class TimelineProgram : public program_window::ProgramWindowTest {
  protected:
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
