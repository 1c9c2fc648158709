// The Animation Controls panel in the running program: under an X server of the test's own, the
// Panel menu opens it in Easy mode, a click on "Advanced" shows the Advanced pane, and the mode
// is in the preferences the program writes when it exits; a chosen pose action gives its slider
// the tip the user rests on, and so does the Face Up menu that a spread distribution shows.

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

namespace anim_controls_program_x11_test {

using namespace program_window;

// The white of the Start and End fields.
constexpr plat::Rgb kFieldWhite{255, 255, 255};
// The object pose section titles and kind caption.
constexpr plat::Rgb kObjectPoseTitle{0x60, 0x71, 0x91};
// The timeline's first row, some pixels below the window's top.
constexpr int kFirstRowY = 160;

class AnimControlsProgram : public program_window::ProgramWindowTest {
  protected:
    void TearDown() override {
        stopProgram();
        // The focus left with the program's window; the keyboard goes to the window under the
        // pointer again, as it did before the test.
        (void)std::system(
            "xdotool windowfocus $(xdotool search --maxdepth 0 '' 2>/dev/null | "
            "head -1) 2>/dev/null");
        program_window::ProgramWindowTest::TearDown();
    }
    // The program's window once it shows.
    bool findWindow() { return program_window::ProgramWindowTest::findWindow(true); }
    // The Advanced pane's segment column: the kind caption and the Start and End fields.
    std::vector<plat::Rgb> column() { return capture(x_ + 10, y_ + 70, 90, 200); }
    // Waits for the program to end by itself; false after half a minute.
    bool waitForExit() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The program with the timeline's first pose selected and the panel open over it.
    void openOnFirstPose() {
        start();
        ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
        ASSERT_TRUE(waitForStill(x_, y_, 1180, 900));
        // The timeline's tab (third, after Output and 3D Preview, below the scroller of a tab row
        // wider than the window), then its first pose: the panel shows that pose.
        xdotool("mousemove " + std::to_string(x_ + 232) + " " + std::to_string(y_ + 46) +
                " click 1");
        ASSERT_TRUE(waitForStill(x_, y_, 1180, 900));
        xdotool("mousemove " + std::to_string(x_ + 300) + " " + std::to_string(y_ + kFirstRowY) +
                " click 1");
        // A selected bar's hatch crawls: the window never holds still while the timeline shows.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // Panel > Animation Controls, the fourteenth item.
        xdotool(
            "key --delay 80 alt+p Down Down Down Down Down Down Down Down Down Down Down Down "
            "Down Return");
        ASSERT_TRUE(waitForStill(x_, y_, 1180, 900));
    }
    // A click on the "Advanced" box, right of its label in the panel's top row.
    void clickAdvanced() {
        xdotool("mousemove " + std::to_string(x_ + 159) + " " + std::to_string(y_ + 63) +
                " click 1");
        ASSERT_TRUE(waitForStill(x_, y_, 1180, 900));
    }
    // A click on a menu of the panel, a second later one on its item (points of the window).
    void chooseFromMenu(int menuX, int menuY, int itemX, int itemY) {
        xdotool("mousemove " + std::to_string(x_ + menuX) + " " + std::to_string(y_ + menuY) +
                " click 1");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        xdotool("mousemove " + std::to_string(x_ + itemX) + " " + std::to_string(y_ + itemY) +
                " click 1");
        ASSERT_TRUE(waitForStill(x_, y_, 1180, 900));
    }
};

TEST_F(AnimControlsProgram, OpensEasyAndAdvancedIsKeptInThePreferences) {
    ASSERT_NO_FATAL_FAILURE(openOnFirstPose());
    // Easy mode on fresh preferences: the pose's strip, without the Advanced pane's Start and End
    // fields and without a section title in the pose colour.
    const int easyWhite = count(column(), kFieldWhite);
    EXPECT_LT(count(capture(x_, y_ + 60, 1180, 260), kObjectPoseTitle), 100);
    ASSERT_NO_FATAL_FAILURE(clickAdvanced());
    EXPECT_GT(count(column(), kFieldWhite), easyWhite + 2 * 60)
        << "the Start and End fields do not show";
    // The kind caption and the two section titles of an object pose in their colour.
    EXPECT_GT(count(capture(x_, y_ + 60, 1180, 260), kObjectPoseTitle), 5000);
    // File > Exit writes the preferences.
    xdotool("key --delay 200 alt+f Up Return");
    ASSERT_TRUE(waitForExit()) << "the program did not exit";
    std::string prefs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path("home")))
        if (entry.path().filename().string().find("Prefs") != std::string::npos)
            prefs = get(entry.path().string());
    EXPECT_NE(prefs.find("AnimationWindowIsAdvanced 1\n"), std::string::npos) << prefs;
}

// The pose's Action menu, then "Title Roll Up": the third action slider turns "Rate", and resting
// on it shows the slider's two-line tip on the tooltip's pale yellow.
TEST_F(AnimControlsProgram, ThePoseActionGivesItsSliderItsTip) {
    ASSERT_NO_FATAL_FAILURE(openOnFirstPose());
    ASSERT_NO_FATAL_FAILURE(clickAdvanced());
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(843, 143, 828, 180));
    const int tall = tipHeightAt(800, 276);
    if (const char* shot = std::getenv("FF_SHOT")) {
        plat::Surface screen(1, 1);
        if (plat::captureScreen(0, 0, plat::screenWidth(), plat::screenHeight(), &screen))
            screen.writePng(shot);
    }
    // Two lines of about 13 pixels; one line alone is under 25.
    EXPECT_GT(tall, 2 * 11) << "no tip of two lines on the Rate slider";
}

// Distribute "Spread On Ground" shows the Face Up menu; resting on it shows its tip: the title,
// a rule and the help below, three lines on the tooltip's pale yellow.
TEST_F(AnimControlsProgram, TheFaceUpMenuTellsWhatItDoes) {
    ASSERT_NO_FATAL_FAILURE(openOnFirstPose());
    ASSERT_NO_FATAL_FAILURE(clickAdvanced());
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(324, 128, 331, 350));
    EXPECT_GT(tipHeightAt(300, 157), 3 * 11) << "no tip of three lines on the Face Up menu";
}

// The pose's fragmentation tab, then its on box: the track's letters split into pieces, as one
// undo level, and the program goes on (the timeline's rows are made again by the split, and the
// panel then finds the edited track's new row). Undo takes the pieces away and the saved project
// is the one of before; Redo splits again.
TEST_F(AnimControlsProgram, FragmentationTurnedOnSplitsTheTrackAndTheProgramGoesOn) {
    ASSERT_NO_FATAL_FAILURE(openOnFirstPose());
    ASSERT_NO_FATAL_FAILURE(clickAdvanced());
    ASSERT_TRUE(waitForIdle());
    const int objects = markValue("objects");
    const int levels = markValue("undo");
    // The third tab of the Pose Actions, left of and above its menu.
    xdotool("mousemove " + std::to_string(x_ + 785) + " " + std::to_string(y_ + 113) + " click 1");
    ASSERT_TRUE(waitForStill(x_, y_, 1180, 900));
    // The on box, left of the Options button under the Fragmentation Presets menu.
    ASSERT_NO_FATAL_FAILURE(clickAt(761, 165));
    const int pieces = markValue("objects");
    EXPECT_GT(pieces, objects) << "no pieces were made";
    EXPECT_EQ(markValue("undo"), levels + 1);
    ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended";
    // Off again: the split moved the time marker to the pose's start, where the project saved
    // before the next split is compared with the one after its Undo (saving ends the history).
    ASSERT_NO_FATAL_FAILURE(clickAt(761, 165));
    EXPECT_EQ(markValue("objects"), objects) << "the box turned off left the pieces";
    const std::string before = saved();
    ASSERT_FALSE(before.empty()) << "Control+S saved nothing";
    ASSERT_NO_FATAL_FAILURE(clickAt(761, 165));
    EXPECT_EQ(markValue("objects"), pieces);
    ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
    EXPECT_EQ(markValue("objects"), objects) << "Undo left the pieces";
    EXPECT_EQ(markValue("undo"), 0);
    EXPECT_EQ(markValue("undo", 1), 1);
    ASSERT_NO_FATAL_FAILURE(key("ctrl+shift+z"));
    EXPECT_EQ(markValue("objects"), pieces) << "Redo did not split again";
    ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
    EXPECT_TRUE(saved() == before) << "the project after Undo is not the one of before";
}

// Escape held while the pieces are being cut stops the cutting: no piece is left, the box is off
// again and the project is the one of the box turned on and off; the program goes on.
TEST_F(AnimControlsProgram, EscapeWhileTheFragmentsAreCutLeavesNoPieceAndTheBoxOff) {
    ASSERT_NO_FATAL_FAILURE(openOnFirstPose());
    ASSERT_NO_FATAL_FAILURE(clickAdvanced());
    ASSERT_TRUE(waitForIdle());
    const int objects = markValue("objects");
    xdotool("mousemove " + std::to_string(x_ + 785) + " " + std::to_string(y_ + 113) + " click 1");
    ASSERT_TRUE(waitForStill(x_, y_, 1180, 900));
    ASSERT_NO_FATAL_FAILURE(clickAt(761, 165));
    const int pieces = markValue("objects");
    ASSERT_GT(pieces, objects) << "no pieces were made";
    ASSERT_NO_FATAL_FAILURE(clickAt(761, 165));
    ASSERT_EQ(markValue("objects"), objects);
    const std::string off = saved();
    ASSERT_FALSE(off.empty()) << "Control+S saved nothing";
    const int levels = markValue("undo");

    // The key is down before the click and up once the program is idle again, so the cutting
    // sees it whatever the machine's speed.
    ASSERT_NO_FATAL_FAILURE(xdotool("keydown Escape"));
    ASSERT_NO_FATAL_FAILURE(click(761, 165));
    const bool idle = waitForIdle();
    ASSERT_NO_FATAL_FAILURE(xdotool("keyup Escape"));
    ASSERT_TRUE(idle && waitForIdle());
    ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended";
    EXPECT_EQ(markValue("objects"), objects) << "the stopped cutting left pieces";
    // The click was taken: the cutting had begun, with its undo level.
    EXPECT_EQ(markValue("undo"), levels + 1);
    EXPECT_TRUE(saved() == off) << "the stopped cutting left the project changed";
    // The box was left off: the next click turns it on and cuts the whole pose.
    ASSERT_NO_FATAL_FAILURE(clickAt(761, 165));
    EXPECT_EQ(markValue("objects"), pieces) << "the box stayed on";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace anim_controls_program_x11_test
