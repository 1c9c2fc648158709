// The animation in the 3D views of the running program: what the Main Camera view shows while the
// timeline plays, and after each transport button and key, is the picture a click on the time
// ruler shows at the same frame. The bundled project's letters stand scattered over frames 0-29,
// fly in over 30-59 and spell the title over 60-89.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/draw/canvas.h"
#include "tests/support/program_window.h"
#include "tests/support/xvfb_server.h"

namespace playback_program_x11_test {

using namespace program_window;

class PlaybackProgram : public ProgramWindowTest {
  protected:
    // The program on the bundled project with the Animation workspace (its button on the bar at
    // the bottom): the 3D Preview's four views over the timeline.
    // The project plays at 6 frames a second: a sanitizer build draws a frame of the four views
    // in well under the 166 ms of a frame, so the program comes to rest between the frames and
    // its idle marks tell which frame each picture shows.
    void openAnimation() {
        std::string project = get(path("p.vlp"));
        const size_t rate = project.find("   framesPerSecond 30.000000");
        ASSERT_NE(rate, std::string::npos);
        project.replace(rate, 28, "   framesPerSecond 6.000000");
        put(path("p.vlp"), project);
        start();
        ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
        ASSERT_TRUE(still());
        ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(440, height_ - 11) + " click 1"}));
        ASSERT_TRUE(still());
    }
    std::string at(int dx, int dy) const {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    }
    // The frame the program's views showed at its last idle mark.
    int frame() const { return markValue("frame"); }
    // The Main Camera view, the upper right of the four, inside its letterbox bars.
    std::vector<plat::Rgb> mainView() { return capture(x_ + 286, y_ + 134, 262, 146); }
    // A click on the time ruler, then the frame the program shows.
    int clickRuler(int dx) {
        settled({"mousemove " + at(dx, kRulerY) + " click 1"});
        return frame();
    }
    // The Main Camera view after a click on the ruler that makes the frame current. The ruler is
    // measured from two clicks; a click that lands on a frame's edge or on a work-area marker is
    // moved a few pixels until it gives the frame.
    std::vector<plat::Rgb> byRuler(int wanted) {
        if (pixelsPerFrame_ <= 0.0) {
            const int a = clickRuler(kRulerProbeA);
            const int b = clickRuler(kRulerProbeB);
            EXPECT_GT(b, a) << "the ruler's frames do not grow to the right";
            if (b <= a) return {};
            pixelsPerFrame_ = static_cast<double>(kRulerProbeB - kRulerProbeA) / (b - a);
            originFrame_ = a;
        }
        const int centre =
            kRulerProbeA + static_cast<int>((wanted - originFrame_ + 0.5) * pixelsPerFrame_);
        for (const int nudge : {0, 3, -3, 6, -6, 9, -9, 12, -12}) {
            // The idle mark comes once the views are drawn and on the screen.
            if (clickRuler(centre + nudge) == wanted) return mainView();
        }
        ADD_FAILURE() << "no click on the ruler gives frame " << wanted;
        return {};
    }

    // The transport buttons in the timeline's top strip, and the ruler's line under them.
    static constexpr int kButtonsY = 626;
    static constexpr int kFirstX = 223, kPreviousX = 260, kPlayWorkAreaX = 297, kPlayX = 333,
                         kNextX = 368, kLastX = 405, kLoopX = 455, kMotionPathsX = 540;
    static constexpr int kRulerY = 659, kRulerProbeA = 400, kRulerProbeB = 1000;
    double pixelsPerFrame_ = 0.0;
    int originFrame_ = 0;
};

// Played from the fly-in's first frame, the view shows one frame after another as the clock goes,
// each picture the one the ruler shows at that frame.
TEST_F(PlaybackProgram, EachFrameShownWhilePlayingIsTheRulersPictureOfIt) {
    ASSERT_NO_FATAL_FAILURE(openAnimation());
    // While it plays a view leaves out the motion paths and the floor: with the timeline's
    // motion-path switch and the Grids menu's Floor off, a played picture is the stopped one.
    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(kMotionPathsX, kButtonsY) + " click 1",
                                     "mousemove " + at(165, 532) + " click 1",
                                     "mousemove " + at(145, 552) + " click 1"}));
    ASSERT_FALSE(byRuler(30).empty());
    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(kPlayX, kButtonsY) + " click 1"}));
    // A picture counts only when the same frame stood at the idle marks before and after it. A
    // loaded machine shows fewer frames of the pass (each tick shows the frame that is due), so
    // the pass is watched until six fly-in frames were seen, looping if it must.
    std::map<int, std::vector<plat::Rgb>> played;
    const auto flyIn = [&] {
        return std::count_if(played.begin(), played.end(),
                             [](const auto& p) { return p.first >= 30 && p.first < 60; });
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (flyIn() < 6 && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(waitForIdle());
        const int before = frame();
        std::vector<plat::Rgb> picture = mainView();
        ASSERT_TRUE(waitForIdle());
        if (frame() == before && !played.count(before)) played[before] = std::move(picture);
    }
    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(kPlayX, kButtonsY) + " click 1"}));
    ASSERT_GE(flyIn(), 6) << "playback showed too few frames";
    // Every fly-in frame played differs from the one before it and is the ruler's picture.
    const std::vector<plat::Rgb>* previous = nullptr;
    for (const auto& [f, picture] : played) {
        SCOPED_TRACE("frame " + std::to_string(f));
        if (f < 30 || f >= 60) continue;
        if (previous != nullptr) {
            EXPECT_NE(differing(picture, *previous), 0);
        }
        previous = &picture;
        EXPECT_EQ(differing(picture, byRuler(f)), 0);
    }
}

// Each transport button and key shows the frame it goes to, as the ruler shows it.
TEST_F(PlaybackProgram, TransportButtonsAndKeysShowTheFrameTheyGoTo) {
    ASSERT_NO_FATAL_FAILURE(openAnimation());
    // The fly-in's frames all differ; the steps start from frame 40. The two clicks are
    // statements of their own: as arguments of one call either may come last (GCC and Clang
    // take them in opposite orders), and the last one leaves its frame current.
    const std::vector<plat::Rgb> at41 = byRuler(41);
    const std::vector<plat::Rgb> at40 = byRuler(40);
    ASSERT_NE(differing(at41, at40), 0) << "frames 40 and 41 look alike";
    ASSERT_EQ(frame(), 40) << "the steps start from another frame";
    // The keys of the main window (the menu bar's empty end takes the click) and of the
    // timeline (a click in its empty rows).
    const std::string mainWindow = "mousemove " + at(width_ - 40, 10) + " click 1";
    const std::string timeline = "mousemove " + at(700, 850) + " click 1";
    const auto button = [&](int x) { return "mousemove " + at(x, kButtonsY) + " click 1"; };
    struct Step {
        std::vector<std::string> input;
        int frame;
    };
    const Step steps[] = {
        {{button(kNextX)}, 41},
        {{button(kPreviousX)}, 40},
        {{mainWindow, "key ctrl+Down"}, 41},
        {{mainWindow, "key ctrl+Up"}, 40},
        {{mainWindow, "key ctrl+shift+Down"}, 50},
        {{button(kLastX)}, 89},
        {{button(kFirstX)}, 0},
        {{button(kNextX), button(kNextX), button(kNextX)}, 3},
        {{mainWindow, "key ctrl+shift+Down", "key ctrl+shift+Down", "key ctrl+shift+Down",
          "key ctrl+shift+Down", "key alt+Home"},
         0},
        {{timeline, "key ctrl+shift+Down", "key ctrl+shift+Down", "key ctrl+shift+Down",
          "key ctrl+shift+Down", "key ctrl+Down"},
         41},
        {{timeline, "key Home"}, 0},
    };
    for (const Step& s : steps) {
        const std::string name = s.input.back() + " to frame " + std::to_string(s.frame);
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(settled(s.input));
        ASSERT_EQ(frame(), s.frame);
        const std::vector<plat::Rgb> shown = mainView();
        // The ruler's click leaves the frame where the step put it, for the next step.
        EXPECT_EQ(differing(shown, byRuler(s.frame)), 0);
    }
    // Play Work Area from the fly-in's first frame moves the view; its stop shows the frame it
    // stopped at.
    const std::vector<plat::Rgb> first = byRuler(30);
    ASSERT_NO_FATAL_FAILURE(settled({button(kPlayWorkAreaX)}));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(waitForIdle());
        if (frame() >= 33 && frame() < 60) break;
    }
    ASSERT_NO_FATAL_FAILURE(settled({button(kPlayWorkAreaX)}));
    const int stopped = frame();
    ASSERT_GT(stopped, 30) << "Play Work Area did not play";
    const std::vector<plat::Rgb> shown = mainView();
    EXPECT_NE(differing(shown, first), 0);
    EXPECT_EQ(differing(shown, byRuler(stopped)), 0) << "stopped at frame " << stopped;
}

// A work area that ends past the frame range (a preset laid on a track whose segments run
// past it): Play Work Area plays up to the last frame the ruler shows and ends there. The ruler
// keeps its frame to the range, and the play once took that for the user moving the frame back
// at every tick, so that it never ended and the program never came to rest.
TEST_F(PlaybackProgram, AWorkAreaPastTheRangeEndsItsPlay) {
    std::string project = get(path("p.vlp"));
    for (const auto& [from, to] : {std::pair<std::string, std::string>{
                                       "   workFrameStart 0.000000", "   workFrameStart 80.000000"},
                                   {"   workFrameEnd 89.000000", "   workFrameEnd 95.000000"}}) {
        const size_t at = project.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        project.replace(at, from.size(), to);
    }
    put(path("p.vlp"), project);
    ASSERT_NO_FATAL_FAILURE(openAnimation());
    // The Loop switch, on in a new program, off: the play is to end.
    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(kLoopX, kButtonsY) + " click 1",
                                     "mousemove " + at(kPlayWorkAreaX, kButtonsY) + " click 1"}));
    ASSERT_EQ(markValue("playing"), 1) << "Play Work Area did not play";
    // Fifteen frames at six a second, and the sanitizers' slower frames.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (markValue("playing") == 1 && std::chrono::steady_clock::now() < until)
        ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(markValue("playing"), 0) << "the play never ended, at frame " << frame();
    EXPECT_EQ(frame(), 89);
    // The project kept the work area as it was read: the play had it to play.
    EXPECT_NE(saved().find("   workFrameEnd 95.000000"), std::string::npos);
}

// Play Work Area at the project's own 30 frames a second with the Loop switch on, as a preset's
// apply starts it: a sanitizer build may draw a frame in longer than a frame's time, so that the
// program does not rest while it plays, yet the play answers its button at once.
TEST_F(PlaybackProgram, ALoopingPlayAnswersItsButton) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(440, height_ - 11) + " click 1"}));
    const std::string button = "mousemove " + at(kPlayWorkAreaX, kButtonsY) + " click 1";
    ASSERT_NO_FATAL_FAILURE(xdotool(button));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_NO_FATAL_FAILURE(xdotool(button));
    ASSERT_TRUE(waitForIdle()) << "the program did not rest after the play's button";
    EXPECT_EQ(markValue("playing"), 0) << "the play went on";
}

// A text edited while the timeline plays (a double-click on a letter of the title, which stands
// still over frames 60-89): the 3D Text window stops the playback while it is open, and once it
// has closed the playback goes on, the frame moving again.
TEST_F(PlaybackProgram, PlayingGoesOnAfterATextIsEdited) {
    ASSERT_NO_FATAL_FAILURE(openAnimation());
    // A point of the Main Camera view well inside a letter at frame 62.
    const std::vector<plat::Rgb> standing = byRuler(62);
    ASSERT_FALSE(standing.empty());
    constexpr int kViewX = 286, kViewY = 134, kViewWidth = 262, kViewHeight = 146;
    const auto letter = [&](int px, int py) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = px + dx, y = py + dy;
                if (x < 0 || y < 0 || x >= kViewWidth || y >= kViewHeight) return false;
                const plat::Rgb& p = standing[static_cast<size_t>(y * kViewWidth + x)];
                if (p.r < p.b + 60) return false;
            }
        return true;
    };
    // The rows a little off the middle: an axis line crosses the letters there.
    int hitX = -1, hitY = -1;
    for (const int row : {-8, 8, -12, 12, -4, 4, -16, 16}) {
        for (int r = 0; r < kViewWidth / 2 && hitX < 0; ++r)
            for (const int px : {kViewWidth / 2 - r, kViewWidth / 2 + r})
                if (hitX < 0 && letter(px, kViewHeight / 2 + row)) {
                    hitX = px;
                    hitY = kViewHeight / 2 + row;
                }
    }
    ASSERT_GE(hitX, 0) << "no letter across the middle of the Main Camera view";

    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(kPlayX, kButtonsY) + " click 1"}));
    ASSERT_EQ(markValue("playing"), 1);
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + at(kViewX + hitX, kViewY + hitY) +
                                    " click --repeat 2 --delay 80 1"));
    // The notice of a missing font, which may come over the window, answered.
    const std::string text = openedTextWindow();
    ASSERT_FALSE(text.empty()) << "the double-click opened no 3D Text window";
    EXPECT_EQ(markValue("playing"), 0) << "the playback went on under the 3D Text window";
    // OK, at the window's top right.
    const WindowPlace place = windowPlace(text);
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(place.x + place.width - 46) +
                                    " " + std::to_string(place.y + 13) + " click 1"));
    ASSERT_TRUE(windowClosed(text)) << "OK left the 3D Text window open";
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(markValue("playing"), 1) << "the playback stayed stopped after the text";
    const int first = frame();
    bool moved = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!moved && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(waitForIdle());
        moved = frame() != first;
    }
    EXPECT_TRUE(moved) << "the frame stood at " << first;
    EXPECT_EQ(markValue("playing"), 1);
    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(kPlayX, kButtonsY) + " click 1"}));
    EXPECT_EQ(markValue("playing"), 0);
}

}  // namespace playback_program_x11_test
