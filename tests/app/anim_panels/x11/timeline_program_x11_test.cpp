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
#include <utility>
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
    // Starts the program and brings the timeline's tab forward (clicked again while the program
    // is still coming up) until the first row shows its bars; line is that row's middle line.
    // The tab is the third in the frame's tab row, after Output and 3D Preview.
    void openTimeline(std::vector<plat::Rgb>* line) {
        start();
        ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
        ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
        line->clear();
        for (int attempt = 0; attempt < 10 && count(*line, kPoseFill) <= 500; ++attempt) {
            xdotool("mousemove " + at(232, 37) + " click 1");
            ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
            locateRow();
            *line = rowLine();
        }
        // Two poses and the transition between them, each hundreds of pixels long.
        ASSERT_GT(count(*line, kPoseFill), 500) << "no pose bars in the timeline's first row";
    }
    // Runs the xdotool commands so and waits until the first row's band changes.
    bool rowChangesAfter(const std::vector<std::string>& commands) {
        const std::vector<plat::Rgb> before = rowBand();
        settled(commands);
        return !::testing::Test::HasFatalFailure() &&
               waitForChange(before, x_, y_ + rowY_ - 12, width_, 24);
    }
    // A drag by the mouse through the points (x, y pairs), each move once the program has taken
    // the one before.
    void drag(const std::vector<std::pair<int, int>>& points) {
        std::vector<std::string> commands;
        for (size_t i = 0; i < points.size(); ++i) {
            std::string move = "mousemove " + at(points[i].first, points[i].second);
            if (i == 0) move += " mousedown 1";
            if (i + 1 == points.size()) move += " mouseup 1";
            commands.push_back(move);
        }
        settled(commands);
    }
    // A point of the window as xdotool's mousemove takes it.
    std::string at(int dx, int dy) const {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    }
    // Where the first pixel of the colour lies along the line (its last index when none does).
    static int firstOf(const std::vector<plat::Rgb>& line, plat::Rgb colour) {
        int i = 0;
        while (i + 1 < static_cast<int>(line.size()) && !(line[static_cast<size_t>(i)] == colour))
            ++i;
        return i;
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
    std::vector<plat::Rgb> line;
    ASSERT_NO_FATAL_FAILURE(openTimeline(&line));
    ASSERT_GT(count(line, kTransitionFill), 200) << "no transition bar in the first row";
    // The middle of the last pose: the last run of pose pixels.
    int last = static_cast<int>(line.size()) - 1;
    while (last > 0 && !(line[static_cast<size_t>(last)] == kPoseFill))
        --last;
    int first = last;
    while (first > 0 && line[static_cast<size_t>(first - 1)] == kPoseFill)
        --first;
    ASSERT_GT(last - first, 100);
    const int barX = (first + last) / 2;
    std::vector<std::pair<int, int>> points;
    for (int dx = 0; dx <= 60; dx += 10)
        points.emplace_back(barX - dx, rowY_);
    const std::vector<plat::Rgb> before = rowBand();
    ASSERT_NO_FATAL_FAILURE(drag(points));
    ASSERT_TRUE(waitForChange(before, x_, y_ + rowY_ - 12, width_, 24)) << "the drag drew nothing";
    const std::vector<plat::Rgb> dragged = rowLine();
    // The pose moved left into the transition, leaving the row's grey after it.
    EXPECT_LT(count(dragged, kTransitionFill), count(line, kTransitionFill) - 40);
    EXPECT_GT(count(dragged, kRowGrey), count(line, kRowGrey) + 40);
    ASSERT_TRUE(rowChangesAfter({"key ctrl+z"})) << "Ctrl+Z did not redraw the timeline";
    EXPECT_EQ(rowLine(), line);
}

TEST_F(TimelineProgram, TrackCommandsSelectAndFlipTheBarsAndUndoPutsThemBack) {
    std::vector<plat::Rgb> line;
    ASSERT_NO_FATAL_FAILURE(openTimeline(&line));
    // The menu sits at the panel's top left; its popup opens below it, the Select All Segments
    // submenu to its right.
    ASSERT_TRUE(
        rowChangesAfter({"mousemove " + at(75, 100) + " click 1", "mousemove " + at(87, 252),
                         "mousemove " + at(222, 252), "mousemove " + at(222, 278), "click 1"}))
        << "All Tracks selected nothing";
    const std::vector<plat::Rgb> selected = rowBand();
    ASSERT_TRUE(rowChangesAfter(
        {"mousemove " + at(75, 100) + " click 1", "mousemove " + at(90, 270), "click 1"}))
        << "Flip Selected Segments changed nothing";
    // The first and last poses swapped places: the same bars, their labels exchanged.
    EXPECT_EQ(count(rowLine(), kPoseFill), count(line, kPoseFill));
    ASSERT_TRUE(rowChangesAfter({"key ctrl+z"})) << "Ctrl+Z did not redraw the timeline";
    EXPECT_EQ(rowBand(), selected);
}

// The zoom buttons under the rows and the frame-rate menu at the panel's top right: zoom in shows
// the last half of the bars, zoom out widens the view again, zoom to fit shows all the bars;
// a frame rate chosen in the menu, down to one frame a second, keeps the poses and the transition
// between them, and Ctrl+Z undoes each step.
TEST_F(TimelineProgram, ZoomButtonsAndTheFrameRateMenuChangeTheViewAndUndoPutsItBack) {
    std::vector<plat::Rgb> line;
    ASSERT_NO_FATAL_FAILURE(openTimeline(&line));
    ASSERT_GT(count(line, kTransitionFill), 200) << "no transition bar in the first row";
    // The first bar's first pixels: the first pose while the whole animation shows.
    const int firstBar = firstOf(line, kPoseFill);
    const size_t probe = static_cast<size_t>(firstBar + 20);
    // The zoom buttons stand under the rows, 25 pixels apart: out, in, to fit; the pointer then
    // rests on the menu bar's empty end, where the keys reach the main window.
    const int zoomY = height_ - 34;
    const auto press = [&](int dx, int dy) {
        return rowChangesAfter(
            {"mousemove " + at(dx, dy) + " click 1", "mousemove " + at(width_ - 40, 10)});
    };
    // A click on the menu bar's empty end first: the keys reach the main window even when the
    // window that had the focus (a question) has gone.
    // The ruler's labels too: two rates may lay the bars out alike.
    const auto undo = [&] {
        const std::vector<plat::Rgb> before = capture(x_, y_ + rowY_ - 40, width_, 52);
        settled({"mousemove " + at(width_ - 40, 10) + " click 1", "key ctrl+z"});
        return waitForChange(before, x_, y_ + rowY_ - 40, width_, 52);
    };

    ASSERT_TRUE(press(245, zoomY)) << "zoom in changed nothing";
    const std::vector<plat::Rgb> half = rowLine();
    // Half the span about the current frame at the end: the view starts inside the transition.
    EXPECT_TRUE(half[probe] == kTransitionFill);
    EXPECT_GT(count(half, kPoseFill), 300);
    ASSERT_TRUE(undo()) << "Ctrl+Z did not undo the zoom";
    EXPECT_EQ(rowLine(), line);
    // In twice, out once: the half view again (the whole range is as far out as it goes).
    ASSERT_TRUE(press(245, zoomY)) << "zoom in changed nothing";
    ASSERT_TRUE(press(245, zoomY)) << "a second zoom in changed nothing";
    EXPECT_GT(count(rowLine(), kPoseFill), 600) << "a quarter of the span is not the last pose";
    ASSERT_TRUE(press(220, zoomY)) << "zoom out changed nothing";
    // About the half view again: the transition's end shows before the last pose.
    EXPECT_GT(count(rowLine(), kTransitionFill), 100);
    EXPECT_NEAR(count(rowLine(), kPoseFill), count(half, kPoseFill), 40);
    ASSERT_TRUE(press(270, zoomY)) << "zoom to fit changed nothing";
    // All the bars again, to a pixel or so (the fit ends a frame after the last segment).
    const std::vector<plat::Rgb> fitted = rowLine();
    for (const plat::Rgb fill : {kPoseFill, kTransitionFill})
        EXPECT_NEAR(count(fitted, fill), count(line, fill), 20);

    // The frame-rate menu's caption at the panel's top right, its items in a list below it.
    const std::vector<plat::Rgb> caption = capture(x_ + 1045, y_ + 90, 120, 16);
    settled({"mousemove " + at(1100, 98) + " click 1", "mousemove " + at(1080, 159), "click 1",
             "mousemove " + at(width_ - 40, 10)});
    ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
    EXPECT_NE(capture(x_ + 1045, y_ + 90, 120, 16), caption) << "15 FPS is not shown";
    std::vector<plat::Rgb> now = rowLine();
    // The same seconds: every bar about where it was.
    EXPECT_GT(count(now, kPoseFill), 500);
    EXPECT_GT(count(now, kTransitionFill), 200);
    // "Custom..." and one frame a second typed into its question: three frames, each bar kept.
    std::vector<plat::Rgb> whole = capture(x_, y_, width_, height_);
    settled({"mousemove " + at(1100, 98) + " click 1", "mousemove " + at(1080, 249),
             "click 1 mousemove " + at(width_ - 40, 10)});
    ASSERT_TRUE(waitForChange(whole, x_, y_, width_, height_)) << "Custom... asked nothing";
    whole = capture(x_, y_, width_, height_);
    // The question starts from the present rate: it is erased first.
    ASSERT_TRUE(waitForIdle());
    xdotool("key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    xdotool("type 1");
    xdotool("key Return");
    ASSERT_TRUE(waitForChange(whole, x_, y_, width_, height_)) << "the question stayed";
    now = rowLine();
    // Frames 0, 1 and 2-3 in a view of three frames: a third of the row each.
    EXPECT_GT(count(now, kPoseFill), 500) << "a pose is gone at one frame a second";
    EXPECT_GT(count(now, kTransitionFill), 250) << "the transition vanished at one frame a second";
    ASSERT_TRUE(undo()) << "Ctrl+Z did not undo one frame a second";
    ASSERT_TRUE(undo()) << "Ctrl+Z did not undo 15 frames a second";
    EXPECT_EQ(rowLine(), fitted);
    EXPECT_EQ(capture(x_ + 1045, y_ + 90, 120, 16), caption);
}

// The layer column beside the rows is the track layers' list: its own grey beside the bars
// (a loaded project animates its objects as one set, and the list then keeps its track layers out
// of sight) and, in the band over it, the pictures of its visibility, solo and lock columns.
TEST_F(TimelineProgram, TheLayerColumnStandsBesideTheRowsUnderItsColumnPictures) {
    std::vector<plat::Rgb> line;
    ASSERT_NO_FATAL_FAILURE(openTimeline(&line));
    // The first bar starts one pixel into the rows, which start 200 pixels into the track area.
    const int firstBar = firstOf(line, kPoseFill);
    const int areaLeft = firstBar - 201;
    ASSERT_GE(areaLeft, 0);
    const plat::Rgb listGrey{0x7E, 0x7E, 0x7E};
    for (int x = areaLeft + 6; x < areaLeft + 199; ++x)
        ASSERT_EQ(line[static_cast<size_t>(x)], listGrey) << "at x " << x;
    // The band's pictures stand 3 pixels below its top, 29 pixels above the first row's top.
    const int bandTop = rowY_ - 10 - 29;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::vector<plat::Rgb> picture =
            capture(x_ + areaLeft + 5 + 20 * k, y_ + bandTop + 3, 20, 20);
        ASSERT_EQ(picture.size(), 400u);
        // Each is drawn in dark ink on the band's grey.
        int dark = 0;
        int band = 0;
        for (const plat::Rgb& p : picture) {
            dark += p.r < 64 && p.g < 64 && p.b < 64;
            band += p == plat::Rgb{0x8C, 0x8C, 0x8C};
        }
        EXPECT_GT(dark, 4);
        EXPECT_GT(band, 100);
    }
}

// The timeline's own keys once a press in its rows gave it the keyboard: Home goes to the first
// frame, Control+Up there stays on it (no wrap to the end), Control+Shift+Down steps ten frames
// and Control+Down one; the frame is the one the project saves. Then, with the keyboard back on
// the main window, Alt+Home goes to the first frame again.
TEST_F(TimelineProgram, TheTimelinesKeysMoveTheFrameTheProjectSaves) {
    std::vector<plat::Rgb> line;
    ASSERT_NO_FATAL_FAILURE(openTimeline(&line));
    const auto savedFrame = [&]() -> std::string {
        std::filesystem::remove(path("p.vlp"));
        xdotool("key ctrl+s");
        EXPECT_TRUE(waitForIdle());
        const std::string saved =
            std::filesystem::exists(path("p.vlp")) ? get(path("p.vlp")) : std::string();
        const size_t at = saved.find("currFrame ");
        if (at == std::string::npos) return "not saved";
        return saved.substr(at + 10, saved.find('\n', at) - at - 10);
    };
    // A press on the row's last pose gives the timeline the keyboard.
    xdotool("mousemove " + at(width_ - 60, rowY_) + " click 1");
    ASSERT_TRUE(waitForIdle());
    xdotool("key --delay 100 Home ctrl+Up ctrl+shift+Down ctrl+shift+Down ctrl+Down");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(savedFrame(), "21.000000");
    // The menu bar's empty end: the keys reach the main window.
    settled({"mousemove " + at(width_ - 40, 10) + " click 1", "key alt+Home"});
    EXPECT_EQ(savedFrame(), "0.000000");
}

// The value of the first line of the saved project that starts with the keyword.
double savedValue(const std::string& project, const std::string& keyword) {
    const size_t at = project.find("   " + keyword + " ");
    return at == std::string::npos ? -1.0 : std::atof(project.c_str() + at + keyword.size() + 4);
}

// Where the pixels of the colour lie along a strip: their mean x, -1 when none does.
int meanXOf(const std::vector<plat::Rgb>& strip, int width, plat::Rgb colour) {
    long sum = 0;
    long n = 0;
    for (size_t i = 0; i < strip.size(); ++i)
        if (strip[i] == colour) {
            sum += static_cast<long>(i % static_cast<size_t>(width));
            ++n;
        }
    return n == 0 ? -1 : static_cast<int>(sum / n);
}

// A project saved with the work area a new scene has (0 to 0): the ruler shows the animation's
// range as its work area, so a click on the ruler moves the current frame there; the red flag
// dragged left is the scene's work area end, saved with the project, and Ctrl+Z puts it back.
TEST_F(TimelineProgram, TheRulerTakesClicksAndItsWorkAreaIsTheScenesWithOneUndo) {
    std::string project = get(path("p.vlp"));
    const size_t end = project.find("   workFrameEnd 89.000000");
    ASSERT_NE(end, std::string::npos);
    project.replace(end, 25, "   workFrameEnd 0.000000");
    // The current frame at the start: its marker would hide the red flag at the end.
    const size_t current = project.find("   currFrame 89.000000");
    ASSERT_NE(current, std::string::npos);
    project.replace(current, 22, "   currFrame 0.000000");
    put(path("p.vlp"), project);
    std::vector<plat::Rgb> line;
    ASSERT_NO_FATAL_FAILURE(openTimeline(&line));
    const int areaLeft = firstOf(line, kPoseFill) - 201;
    ASSERT_GE(areaLeft, 0);
    // The ruler's band: 29 pixels above the rows' top, 24 high.
    const int bandTop = rowY_ - 10 - 29;
    const auto band = [&] { return capture(x_, y_ + bandTop, width_, 24); };
    const plat::Rgb red{255, 0, 0};
    const plat::Rgb yellow{255, 255, 0};
    const int redX = meanXOf(band(), width_, red);
    ASSERT_GT(redX, areaLeft + 600) << "the work area does not end with the animation";
    ASSERT_LT(meanXOf(band(), width_, yellow), areaLeft + 220) << "the frame is not the first";
    const auto save = [&] {
        std::filesystem::remove(path("p.vlp"));
        settled({"mousemove " + at(width_ - 40, 10) + " click 1", "key ctrl+s"});
        return std::filesystem::exists(path("p.vlp")) ? get(path("p.vlp")) : std::string();
    };

    // A click halfway along the ruler: the current frame is there.
    const int middle = (areaLeft + 200 + redX) / 2;
    std::vector<plat::Rgb> before = band();
    xdotool("mousemove " + at(middle, bandTop + 14) + " click 1");
    ASSERT_TRUE(waitForChange(before, x_, y_ + bandTop, width_, 24)) << "the click moved nothing";
    EXPECT_NEAR(meanXOf(band(), width_, yellow), middle, 6);
    const double frame = savedValue(save(), "currFrame");
    EXPECT_GT(frame, 30.0);
    EXPECT_LT(frame, 60.0);

    // The red flag dragged to a quarter of the ruler: the scene's work area ends there. One
    // Ctrl+Z puts the flag back (a save ends the undo history: it comes after).
    const int quarter = (areaLeft + 200 + middle) / 2;
    const auto dragRedFlag = [&] {
        const std::vector<plat::Rgb> shown = band();
        std::vector<std::pair<int, int>> points;
        for (int x = redX; x > quarter; x -= 40)
            points.emplace_back(x, bandTop + 6);
        points.emplace_back(quarter, bandTop + 6);
        drag(points);
        return !::testing::Test::HasFatalFailure() &&
               waitForChange(shown, x_, y_ + bandTop, width_, 24);
    };
    ASSERT_TRUE(dragRedFlag()) << "the drag moved nothing";
    EXPECT_NEAR(meanXOf(band(), width_, red), quarter, 8);
    before = band();
    settled({"mousemove " + at(width_ - 40, 10) + " click 1", "key ctrl+z"});
    ASSERT_TRUE(waitForChange(before, x_, y_ + bandTop, width_, 24)) << "Ctrl+Z moved nothing";
    EXPECT_NEAR(meanXOf(band(), width_, red), redX, 2);
    EXPECT_EQ(savedValue(save(), "workFrameEnd"), 0.0);
    ASSERT_TRUE(dragRedFlag()) << "the second drag moved nothing";
    const double workEnd = savedValue(save(), "workFrameEnd");
    EXPECT_GT(workEnd, 10.0);
    EXPECT_LT(workEnd, 35.0);
}

// The Batch Project Rendering row of the open project follows its saved file: the work area's end
// dragged on the ruler and the project saved with the panel in front, the row shows the frames
// it renders now at once.
TEST_F(TimelineProgram, AQueuedProjectsRowShowsTheFramesOfItsSavedFile) {
    std::string project = get(path("p.vlp"));
    // The current frame at the start: its marker would hide the red flag at the end.
    const size_t current = project.find("   currFrame 89.000000");
    ASSERT_NE(current, std::string::npos);
    project.replace(current, 22, "   currFrame 0.000000");
    put(path("p.vlp"), project);
    put(path("home/config/Velloran/Velloran Facetforge " + std::to_string(FF_VERSION_MAJOR) +
             " Batch Render List"),
        " begin RenderItemUnit\n  Selected 0\n  RenderStatus NotRendered\n"
        "  CompletedRenderStatus NotQueued\n  ProjectPath \"" +
            path("p.vlp") + "\"\n  OutputPath \"" + path("still") +
            "\"\n  OutputType PNG\n  OutputChunk 0\n\n  VariableIndex -1\n"
            " end RenderItemUnit\n");
    std::vector<plat::Rgb> line;
    ASSERT_NO_FATAL_FAILURE(openTimeline(&line));
    // The queue's first row, with its label, below the Batch Project Rendering panel's button.
    const auto batchRow = [&] {
        EXPECT_TRUE(still());
        return capture(x_, y_ + 54 + 33, width_ / 2, 18);
    };
    // The red flag at the work area's end dragged 200 pixels left, then Control+S.
    const int bandTop = rowY_ - 10 - 29;
    const int redX = meanXOf(capture(x_, y_ + bandTop, width_, 24), width_, {255, 0, 0});
    ASSERT_GT(redX, 400) << "no red flag on the ruler";
    std::vector<std::string> drag;
    for (int x = redX; x >= redX - 200; x -= 40)
        drag.push_back("mousemove " + at(x, bandTop + 6) + (x == redX ? " mousedown 1" : ""));
    drag.push_back("mouseup 1");
    settled(drag);
    // Panel > Batch Project Rendering (the fifteenth item, 20 pixels a row). Not saved yet: the
    // row shows the frames the file holds. The panel stays in front while the project is saved.
    settled({"mousemove " + at(156, 9) + " click 1", "mousemove " + at(206, 311) + " click 1"});
    const std::vector<plat::Rgb> before = batchRow();
    std::filesystem::remove(path("p.vlp"));
    settled({"mousemove " + at(width_ - 40, 10) + " click 1", "key ctrl+s"});
    const double workEnd = savedValue(get(path("p.vlp")), "workFrameEnd");
    ASSERT_GT(workEnd, 5.0);
    ASSERT_LT(workEnd, 80.0) << "the drag left the work area";
    const std::vector<plat::Rgb> saved = batchRow();
    EXPECT_GT(differing(before, saved), 0) << "the row still shows the frames before the save";
    // A fresh row reads the saved file: the program started again on the same queue and project
    // (whose layout keeps the panel in front) shows the row as the save left it.
    stopProgram();
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
    settled({"mousemove " + at(width_ - 40, 10) + " click 1"});
    EXPECT_EQ(differing(batchRow(), saved), 0) << "the row does not show the saved frames";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace timeline_program_x11_test
