// The delivered animation presets in the running program from a first start: an empty home
// receives them, the timeline's Object Animations menu lists them, and "Fly In" chosen there
// gives a new title its animation as one undo level: at its first frame the letters are off the
// Front view, at its last they stand as typed; one Ctrl+Z takes the animation back.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "tests/support/program_window.h"
#include "tests/support/xvfb_server.h"

namespace factory_presets_program_x11_test {

using namespace program_window;

constexpr plat::Rgb kTransitionFill{159, 169, 194};

class FactoryPresetsProgram : public ProgramWindowTest {
  protected:
    std::string at(int dx, int dy) const {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    }
    // A notice the program shows on the way (a font put in another's place) is answered.
    void answerNotices() {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(waitForIdle());
            if (output(std::string(kWindowSearch) +
                       "--onlyvisible --name '^Attention !$' 2>/dev/null")
                    .empty())
                return;
            xdotool("key Return");
        }
    }
    // The Front view of the 3D Preview, the lower left of the four, with nothing selected.
    std::vector<plat::Rgb> frontView() {
        click(120, 37);
        xdotool("key Escape");
        EXPECT_TRUE(still());
        return capture(x_ + 10, y_ + 520, 560, 300);
    }
    int undoLevels() const { return markValue("undo", 0); }
    // How many pixels of the title's row are a transition's.
    int transitionPixels() { return count(capture(x_, y_ + 130, width_, 50), kTransitionFill); }
    // The timeline, the ruler and rows aside: a selected bar's border runs round it.
    bool timelineStill() { return waitForStill(x_ + 240, y_ + 180, width_ - 260, height_ - 240); }
};

TEST_F(FactoryPresetsProgram, FlyInFromTheMenuAnimatesANewTitleAsOneUndoLevel) {
    start("");
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    const std::string presets =
        path("home") + "/Documents/Velloran/Libraries/Animator Presets/Object Animations/";
    ASSERT_TRUE(std::filesystem::exists(presets + "Fly In")) << "the first start seeded nothing";

    // The start-up dialog's "Create 3D Text", the title typed, Control+Return.
    click(585, 218);
    ASSERT_NO_FATAL_FAILURE(answerNotices());
    xdotool("type 'HELLO 2027'");
    xdotool("key ctrl+Return");
    ASSERT_NO_FATAL_FAILURE(answerNotices());
    const std::vector<plat::Rgb> title = frontView();
    const int titlePixels = differing(title, std::vector<plat::Rgb>(title.size(), title.front()));
    ASSERT_GT(titlePixels, 5000) << "no title in the Front view";

    // The timeline's tab, its Object Animations menu, "Fly In" (the third preset).
    click(232, 37);
    ASSERT_TRUE(timelineStill());
    const int levels = undoLevels();
    settled({"mousemove " + at(284, 64) + " click 1", "mousemove " + at(240, 265), "click 1"});
    // The apply plays the new work area: its button stops it.
    settled({"mousemove " + at(295, 94) + " click 1"});
    ASSERT_TRUE(timelineStill());
    EXPECT_EQ(undoLevels(), levels + 1) << "not one undo level";
    EXPECT_GT(transitionPixels(), 500) << "no transition in the title's row";

    // First frame: the letters far to the left, out of the view, so most of the title's pixels
    // show the background again (as many as the title has when none of it is left in view).
    click(209, 93);
    const std::vector<plat::Rgb> first = frontView();
    EXPECT_GT(differing(first, title), titlePixels * 3 / 4)
        << "the letters stand as typed at the first frame";
    click(232, 37);
    ASSERT_TRUE(timelineStill());
    click(402, 93);
    const std::vector<plat::Rgb> last = frontView();
    EXPECT_LT(differing(last, title), 100) << "the last frame is not the title as typed";

    click(232, 37);
    ASSERT_TRUE(timelineStill());
    const int applied = undoLevels();
    xdotool("key ctrl+z");
    ASSERT_TRUE(timelineStill());
    EXPECT_EQ(undoLevels(), applied - 1);
    EXPECT_EQ(transitionPixels(), 0) << "Ctrl+Z left the animation";
}

// An object preset leaves the view the user framed: a three-line title framed with "F" (frame
// all) in the Main Camera view, then "Fly In" from the menu, shows at the animation's last frame as
// it was framed, its bottom line whole. (The delivered presets carry a new project's camera, which
// the main camera took, throwing the framing away and cutting the bottom line.)
TEST_F(FactoryPresetsProgram, AnObjectPresetKeepsTheFramedView) {
    start("");
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    click(585, 218);
    ASSERT_NO_FATAL_FAILURE(answerNotices());
    for (const char* line : {"ONE", "TWO"}) {
        xdotool(std::string("type '") + line + "'");
        xdotool("key Return");
    }
    xdotool("type 'THREE'");
    xdotool("key ctrl+Return");
    ASSERT_NO_FATAL_FAILURE(answerNotices());
    // The Main Camera view (upper right): a click in it gives it the keyboard, "F" frames
    // everything, Escape leaves nothing selected.
    const auto mainView = [this] {
        click(650, 200);
        xdotool("key Escape");
        EXPECT_TRUE(still());
        return capture(x_ + 680, y_ + 175, 440, 300);
    };
    const std::vector<plat::Rgb> before = mainView();
    xdotool("key F");
    const std::vector<plat::Rgb> framed = mainView();
    ASSERT_GT(differing(framed, before), 2000) << "F did not frame the title";

    click(232, 37);
    ASSERT_TRUE(timelineStill());
    settled({"mousemove " + at(284, 64) + " click 1", "mousemove " + at(240, 265), "click 1"});
    settled({"mousemove " + at(295, 94) + " click 1"});
    ASSERT_TRUE(timelineStill());
    ASSERT_GT(transitionPixels(), 500) << "no transition in the title's row";
    click(402, 93);
    click(120, 37);
    ASSERT_TRUE(still());
    EXPECT_LT(differing(mainView(), framed), 300)
        << "the preset moved the main camera from the framed view";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace factory_presets_program_x11_test
