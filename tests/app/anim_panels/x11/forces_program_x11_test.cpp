// Forces in the running program: under an X server of the test's own, the panel is opened from
// the last item of the Panel menu with xdotool; its boxes are drawn inside the main window, a
// direction preset turns the direction control and "Right", the start-up direction, turns it back,
// while the direction menu keeps its caption.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/draw/canvas.h"
#include "tests/support/program_window.h"
#include "tests/support/test_files.h"
#include "tests/support/xvfb_server.h"

namespace forces_program_x11_test {

using namespace program_window;

// The program started with its idle marks: each click waits until the program has handled it and
// the window holds still.
class ForcesProgram : public program_window::ProgramWindowTest {
  protected:
    // Panel > the item at that height of the menu.
    void panelMenuItem(int itemY) {
        click(kPanelMenuX, kMenuBarY);
        ASSERT_TRUE(still());
        click(kPanelMenuX + 50, itemY);
        ASSERT_TRUE(still());
    }

    // Places in the main window: the Panel menu's title and its sixteenth item ("Forces"), 20
    // pixels a row; the panels' client origin below the tab row.
    static constexpr int kMenuBarY = 9;
    static constexpr int kPanelMenuX = 156;
    static constexpr int kForcesItemY = 31 + 15 * 20;
    static constexpr int kPanelX = 8;
    static constexpr int kPanelY = 54;
};

TEST_F(ForcesProgram, DirectionPresetsTurnTheControlUnderAFixedCaption) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(panelMenuItem(kForcesItemY));

    // The wind, direction and gravity boxes in their 40 percent grey, inside the main window.
    const plat::Rgb grey{102, 102, 102};
    for (auto [bx, by] : {std::pair{17, 22}, std::pair{17, 278}, std::pair{17, 348}}) {
        const std::vector<plat::Rgb> p = capture(x_ + kPanelX + bx, y_ + kPanelY + by, 1, 1);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_TRUE(p[0] == grey) << "no box at " << bx << ", " << by;
    }

    const int dialX = x_ + kPanelX + 70;
    const int dialY = y_ + kPanelY + 145;
    const int menuX = x_ + kPanelX + 27;
    const int menuY = y_ + kPanelY + 125;
    const std::vector<plat::Rgb> right = capture(dialX, dialY, 45, 45);
    const std::vector<plat::Rgb> caption = capture(menuX, menuY, 135, 16);
    ASSERT_FALSE(right.empty());
    // The direction menu's items, 18 pixels a row below it: "Forward" third, "Right" second.
    auto choose = [&](int item) {
        click(kPanelX + 95, kPanelY + 133);
        ASSERT_TRUE(still());
        click(kPanelX + 70, kPanelY + 149 + (item - 1) * 18);
        ASSERT_TRUE(still());
    };
    ASSERT_NO_FATAL_FAILURE(choose(3));
    EXPECT_NE(capture(dialX, dialY, 45, 45), right) << "Forward did not turn the control";
    EXPECT_EQ(capture(menuX, menuY, 135, 16), caption) << "the caption changed after Forward";
    ASSERT_NO_FATAL_FAILURE(choose(2));
    EXPECT_EQ(capture(dialX, dialY, 45, 45), right) << "Right is not the start-up direction";
    EXPECT_EQ(capture(menuX, menuY, 135, 16), caption);
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace forces_program_x11_test
