// The timeline's preset menus in the running program: under an X server of the test's own, an
// object preset chosen from the "Object Animations" menu replaces the bundled project's track,
// and one Ctrl+Z puts the track back; on a title in pieces, an applied preset brings its own
// fragmentation and an appended one keeps the track's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/program_window.h"
#include "tests/support/xvfb_server.h"

namespace timeline_presets_program_x11_test {

using namespace program_window;

constexpr plat::Rgb kPoseFill{96, 113, 145};
constexpr plat::Rgb kTransitionFill{159, 169, 194};

// Two poses of ten frames with a transition between them.
constexpr char kPreset[] =
    " animVersion \"5.0\"\n lensType \"3\"\n lens 35\nend CameraX\n\nend AnimGlobals\n\n name "
    "\"T\"\n begin AnimPose\n  frameStart 0.0\n  frameEnd 9.0\n end AnimPose\n begin "
    "AnimTransition\n  frameStart 10.0\n  frameEnd 19.0\n end AnimTransition\n begin AnimPose\n "
    " frameStart 20.0\n  frameEnd 29.0\n end AnimPose\nend AnimTrack\n\n";

class TimelinePresetsProgram : public ProgramWindowTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramWindowTest::SetUp());
        put(path("home") + "/Documents/Velloran/Libraries/Animator Presets/Object Animations/Drop",
            kPreset);
    }
    std::vector<plat::Rgb> rowLine() { return capture(x_, y_ + rowY_, width_, 1); }
    // The middle of the first run of pose pixels down a column through the first bar.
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
    int rowY_ = 160;
};

TEST_F(TimelinePresetsProgram, AnAppliedPresetReplacesTheTrackAndOneUndoPutsItBack) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    std::vector<plat::Rgb> line;
    for (int attempt = 0; attempt < 10 && count(line, kPoseFill) <= 500; ++attempt) {
        click(232, 37);
        ASSERT_TRUE(still());
        locateRow();
        line = rowLine();
    }
    ASSERT_GT(count(line, kPoseFill), 500) << "no pose bars in the timeline's first row";
    // The menu at the panel's top; its popup lists the fixed items, a separator, then "Drop".
    const auto at = [this](int dx, int dy) {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    };
    const std::vector<plat::Rgb> before = capture(x_, y_ + rowY_ - 12, width_, 24);
    settled({"mousemove " + at(284, 71) + " click 1", "mousemove " + at(245, 236)});
    click(245, 236);
    ASSERT_TRUE(waitForChange(before, x_, y_ + rowY_ - 12, width_, 24)) << "nothing was applied";
    // The apply plays the new work area: its button stops it before the window is watched.
    stopPlaying(295, 101);
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(still());
    const std::vector<plat::Rgb> applied = rowLine();
    // The preset's thirty frames are a quarter of the project's: much less of the row is bars.
    EXPECT_LT(count(applied, kPoseFill), count(line, kPoseFill) / 2);
    EXPECT_GT(count(applied, kTransitionFill), 50);
    const std::vector<plat::Rgb> band = capture(x_, y_ + rowY_ - 12, width_, 24);
    xdotool("key ctrl+z");
    ASSERT_TRUE(waitForChange(band, x_, y_ + rowY_ - 12, width_, 24))
        << "Ctrl+Z did not redraw the timeline";
    EXPECT_EQ(count(rowLine(), kPoseFill), count(line, kPoseFill));

    // "Save Preset Into..." > "New Preset Category...": one name asked, a folder of that name
    // made, and no preset saved (no second name, no word about the track).
    settled({"mousemove " + at(284, 71) + " click 1", "mousemove " + at(271, 155),
             "mousemove " + at(380, 156), "mousemove " + at(447, 156), "click 1"});
    ASSERT_FALSE(waitForWindow("^New Preset Category$", true).empty()) << "no name was asked";
    ASSERT_TRUE(waitForIdle());
    xdotool("key ctrl+a type Fun");
    xdotool("key Return");
    ASSERT_TRUE(still());
    const std::string folder =
        path("home") + "/Documents/Velloran/Libraries/Animator Presets/Object Animations/";
    EXPECT_TRUE(std::filesystem::is_directory(folder + "Fun"));
    EXPECT_EQ(output(std::string(kWindowSearch) +
                     "--onlyvisible --name 'Save Preset|Attention' 2>/dev/null"),
              "");
    EXPECT_FALSE(std::filesystem::exists(folder + "Fun/Object Preset"));
}

// Cut into pieces on its first pose; the pieces fly out over a transition to a pose that
// scatters them.
constexpr char kShatter[] =
    " animVersion \"5.0\"\n lensType \"3\"\n lens 35\nend CameraX\n\nend AnimGlobals\n\n name "
    "\"S\"\n begin AnimPose\n  frameStart 0.0\n  frameEnd 9.0\n  begin FragmentationParams\n   "
    "Enabled 1\n  end FragmentationParams\n end AnimPose\n begin AnimTransition\n  frameStart "
    "10.0\n  frameEnd 19.0\n end AnimTransition\n begin AnimPose\n  frameStart 20.0\n  frameEnd "
    "20.0\n  begin AnimPoseSettings\n   randomizeSeed 2027\n   randomizeDistance 600\n  end "
    "AnimPoseSettings\n end AnimPose\nend AnimTrack\n\n";

// An applied preset brings its own fragmentation, an appended one keeps the track's: "Shatter"
// applied from the menu cuts the title into pieces; appended after it from "Append Preset", it
// cuts them again, and past the appended animation, beyond the work area, the pieces stay
// scattered by its last pose instead of standing on the title again. "Drop", which cuts nothing,
// applied then leaves the letters whole, and one Ctrl+Z gives the pieces back.
TEST_F(TimelinePresetsProgram, AppliedPresetsBringTheirFragmentationAppendedOnesKeepTheTracks) {
    put(path("home") + "/Documents/Velloran/Libraries/Animator Presets/Object Animations/Shatter",
        kShatter);
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    click(232, 37);
    ASSERT_TRUE(still());
    locateRow();
    const int whole = markValue("objects");
    const auto at = [this](int dx, int dy) {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    };
    // The menu's presets: "Drop", then "Shatter".
    settled({"mousemove " + at(284, 71) + " click 1", "mousemove " + at(245, 254)});
    click(245, 254);
    stopPlaying(295, 101);
    ASSERT_TRUE(waitForIdle());
    const int pieces = markValue("objects");
    ASSERT_GT(pieces, whole) << "the applied preset did not cut the title";
    // "Append Preset" > "Shatter": after the track's last frame, 20.
    settled({"mousemove " + at(284, 71) + " click 1", "mousemove " + at(263, 210),
             "mousemove " + at(300, 210), "mousemove " + at(420, 211),
             "mousemove " + at(420, 228)});
    click(420, 228);
    stopPlaying(295, 101);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(markValue("objects"), pieces) << "the append did not keep the track's pieces";

    // A frame on the ruler (frame 0 at x 211, 10.6 pixels a frame; the timeline never holds
    // still while a bar's hatch crawls), then how many pixels of the Front view, with nothing
    // selected, show the letters' gold.
    const auto goldAt = [&](int frame) {
        clickAt(232, 37);
        clickAt(211 + frame * 106 / 10, rowY_ - 26);
        click(120, 37);
        xdotool("key Escape");
        EXPECT_TRUE(still());
        if (const char* shot = std::getenv("FF_SHOT")) {
            plat::Surface screen(1, 1);
            if (plat::captureScreen(0, 0, plat::screenWidth(), plat::screenHeight(), &screen))
                screen.writePng((shot + std::to_string(frame) + ".png").c_str());
        }
        int gold = 0;
        for (const plat::Rgb& p : capture(x_ + 10, y_ + 520, 560, 300))
            gold += p.r > 120 && p.r > p.b + 60 ? 1 : 0;
        return gold;
    };
    const int onTitle = goldAt(5);
    ASSERT_GT(onTitle, 5000) << "no title in the Front view";
    EXPECT_LT(goldAt(70), onTitle / 2) << "the pieces stand on the title again";

    // "Drop", whose poses cut nothing, applied: the track takes its fragmentation, so the
    // letters are whole again; one Ctrl+Z gives the pieces back. (The menu lists "Shatter", the
    // last applied, and a separator above the presets.)
    clickAt(232, 37);
    settled({"mousemove " + at(284, 71) + " click 1", "mousemove " + at(245, 261)});
    click(245, 261);
    stopPlaying(295, 101);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(markValue("objects"), whole) << "the letters are not whole";
    ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
    EXPECT_EQ(markValue("objects"), pieces) << "Ctrl+Z did not give the pieces back";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace timeline_presets_program_x11_test
