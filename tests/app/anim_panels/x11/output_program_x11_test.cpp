// The Output and Batch Project Rendering panels in the running program: under an X server of
// the test's own, both are opened from the Panel menu with xdotool; a width past 4096 is refused
// with a notice, "Render Frame" shows the rendering in a window of its own, and "Render Projects"
// on an empty queue says there is nothing to render.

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

namespace output_program_x11_test {

using namespace program_window;

class OutputProgram : public program_window::ProgramWindowTest {
  protected:
    // Panel > the item at that height of the menu.
    void panelMenuItem(int itemY) {
        click(kPanelMenuX, kMenuBarY);
        ASSERT_TRUE(still());
        click(kPanelMenuX + 50, itemY);
        ASSERT_TRUE(still());
    }

    // Places in the main window: the Panel menu's title, its first item ("Output Settings") and
    // its fifteenth ("Batch Project Rendering"), 20 pixels a row; the panels' client origin below
    // the tab row.
    static constexpr int kMenuBarY = 9;
    static constexpr int kPanelMenuX = 156;
    static constexpr int kFirstItemY = 31;
    static constexpr int kBatchItemY = kFirstItemY + 14 * 20;
    static constexpr int kPanelX = 8;
    static constexpr int kPanelY = 54;
};

TEST_F(OutputProgram, ThePanelMenuOpensTheOutputAndBatchPanels) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(panelMenuItem(kFirstItemY));

    // The width field (block arrangement: 66, 47, 50 x 17) refuses 5000 with a notice.
    click(kPanelX + 91, kPanelY + 55);
    xdotool("key ctrl+a");
    xdotool("type 5000");
    xdotool("key Return");
    const std::string notice = waitForWindow("^Velloran$");
    ASSERT_FALSE(notice.empty()) << "no notice for a width of 5000";
    xdotool("key Return");
    ASSERT_TRUE(still());

    // Render Frame (5, 12, 140 x 25) opens a render window of the output size (640 x 360) over
    // the document area, which the Output panel's empty grey filled before.
    const std::vector<plat::Rgb> before = capture(x_, y_, width_, height_);
    click(kPanelX + 75, kPanelY + 24);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    int changed = 0;
    while (changed < 150000 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        changed = differing(before, capture(x_, y_, width_, height_));
    }
    EXPECT_GE(changed, 150000) << "Render Frame showed no rendering";
    ASSERT_TRUE(still());

    // Batch Project Rendering: its centred button with an empty queue has nothing to render.
    ASSERT_NO_FATAL_FAILURE(panelMenuItem(kBatchItemY));
    click(width_ / 2, kPanelY + 17);
    ASSERT_FALSE(waitForWindow("^Attention !$").empty())
        << "Render Projects on an empty queue said nothing";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace output_program_x11_test
