// The tracks' switches in the running program on the bundled title project: letters the
// animation fades out at the current frame are drawn neither in the Main Camera's view nor in a
// render, and a click where they stand picks none of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/program_window.h"
#include "tests/support/test_files.h"

namespace track_switches_x11_test {

using namespace program_window;

// From the main window's top left: the Main Camera's view, the title's first letter in it, and a
// band about the letter.
constexpr int kMainViewX = 950, kMainViewY = 420;
constexpr int kLetterX = 634, kLetterY = 300;
constexpr int kBandX = 584, kBandY = 250, kBandW = 100, kBandH = 100;
// The eye of the Object List's first row, once the Panel menu brought the list forward.
constexpr int kEyeX = 16, kEyeY = 323;

class TrackSwitches : public ProgramWindowTest {
  protected:
    int selected() const { return markValue("selected"); }
    // Control+R: how many pixels of the render window's picture are of a strong colour (the
    // title's gold), -1 when no window came.
    int renderedColour() {
        const int windows = markValue("windows");
        xdotool("key ctrl+r");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (markValue("windows") == windows && std::chrono::steady_clock::now() < until)
            if (!waitForIdle()) return -1;
        if (markValue("windows") != windows + 1 || !waitForIdle()) return -1;
        const Place p = renderPicture();
        if (p.left < 0 || p.right - p.left < 100) return -1;
        const int w = p.right - p.left + 1;
        const int h = p.bottom - p.top + 1;
        if (!program_window::waitForStill(x_ + p.left, y_ + p.top, w, h)) return -1;
        int n = 0;
        for (const plat::Rgb& c : capture(x_ + p.left, y_ + p.top, w, h))
            n += std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 60;
        return n;
    }
    // The main window as it stands, kept to look at after a failure.
    void keepShot(const std::string& name) {
        plat::Surface shot(0, 0);
        if (plat::captureScreen(x_, y_, width_, height_, &shot))
            shot.writePng(::testing::TempDir() + name);
    }
};

TEST_F(TrackSwitches, ALetterFadedOutIsNotDrawnAndAClickWhereItStandsSelectsNothing) {
    const std::string project = get(path("p.vlp"));
    // The last pose holds the current frame (89); its visibility is the fade the letters take.
    const size_t last = project.rfind("     visType On\n");
    ASSERT_NE(last, std::string::npos);
    struct Row {
        const char* visType;
        bool picked;
    };
    const Row rows[] = {{"On", true}, {"Off", false}};
    std::vector<std::vector<plat::Rgb>> bands;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.visType);
        stopProgram();
        std::string shown = project;
        shown.replace(last, 16, std::string("     visType ") + r.visType + "\n");
        put(path("p.vlp"), shown);
        start();
        ASSERT_TRUE(findWindow()) << "no main window";
        ASSERT_TRUE(still());
        bands.push_back(capture(x_ + kBandX, y_ + kBandY, kBandW, kBandH));
        keepShot(std::string("track_switches_") + r.visType + ".png");
        // Object mode in the view, then a click on the letter.
        ASSERT_NO_FATAL_FAILURE(clickAt(kMainViewX, kMainViewY));
        ASSERT_NO_FATAL_FAILURE(key("o"));
        ASSERT_NO_FATAL_FAILURE(clickAt(kLetterX, kLetterY));
        EXPECT_EQ(selected() > 0, r.picked) << "selected " << selected();
        const int gold = renderedColour();
        keepShot(std::string("track_switches_render_") + r.visType + ".png");
        ASSERT_GE(gold, 0) << "Control+R showed no render window";
        if (r.picked) {
            EXPECT_GT(gold, 5000) << "the render shows no title";
        } else {
            EXPECT_EQ(gold, 0) << "the render shows the faded letters";
        }
    }
    // The faded letters leave the band as the background shows it.
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_GT(differing(bands[0], bands[1]), 1000) << "the faded letters are still drawn";
}

// A loaded project animates its objects as one set, whose track layers the timeline keeps out of
// sight; the road to hiding them is the eye of their row in the Object List. The text's eye
// there hides the title from the Main Camera's view and from a render, a click where it stands
// picks nothing, and the project saves it hidden; the eye again brings it all back.
TEST_F(TrackSwitches, TheObjectListsEyeHidesTheTitleFromTheViewsAndTheRender) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    ASSERT_TRUE(still());
    const std::vector<plat::Rgb> shown = capture(x_ + kBandX, y_ + kBandY, kBandW, kBandH);
    // The text's vis word as the project saves it.
    const auto textVisible = [&] {
        const std::string project = saved();
        const size_t at = project.find("   name \"TextBlock\"\n");
        const size_t vis = project.find("\n   vis ", at);
        return at == std::string::npos || vis == std::string::npos
                   ? -1
                   : std::atoi(project.c_str() + vis + 8);
    };
    ASSERT_EQ(textVisible(), 1);
    const struct {
        const char* step;
        int visible;
    } steps[] = {{"hidden", 0}, {"shown again", 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // Panel > Object List, then the eye of its one row, the text's.
        ASSERT_NO_FATAL_FAILURE(key("--delay 80 alt+p Down Down Return"));
        ASSERT_TRUE(still());
        ASSERT_NO_FATAL_FAILURE(clickAt(kEyeX, kEyeY));
        EXPECT_EQ(textVisible(), s.visible);
        // Panel > 3D Preview: the Main Camera's view, then a click on the first letter.
        ASSERT_NO_FATAL_FAILURE(key("--delay 80 alt+p Down Return"));
        ASSERT_TRUE(still());
        const std::vector<plat::Rgb> band = capture(x_ + kBandX, y_ + kBandY, kBandW, kBandH);
        keepShot(std::string("object_list_eye_") + (s.visible ? "shown" : "hidden") + ".png");
        if (s.visible) {
            EXPECT_LT(differing(band, shown), 100) << "the title did not come back";
        } else {
            EXPECT_GT(differing(band, shown), 1000) << "the hidden title is still drawn";
        }
        ASSERT_NO_FATAL_FAILURE(clickAt(kMainViewX, kMainViewY));
        ASSERT_NO_FATAL_FAILURE(key("o"));
        ASSERT_NO_FATAL_FAILURE(clickAt(kLetterX, kLetterY));
        EXPECT_EQ(selected() > 0, s.visible == 1) << "selected " << selected();
        const int gold = renderedColour();
        ASSERT_GE(gold, 0) << "Control+R showed no render window";
        if (s.visible) {
            EXPECT_GT(gold, 5000) << "the render shows no title";
        } else {
            EXPECT_EQ(gold, 0) << "the render shows the hidden title";
        }
        // The render window closed by the box at its top right: the view shows whole again.
        const Place p = renderPicture();
        ASSERT_NO_FATAL_FAILURE(clickAt(p.right - 9, p.top - 9));
        ASSERT_TRUE(still());
    }
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace track_switches_x11_test
