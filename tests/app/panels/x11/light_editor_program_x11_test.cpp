// The Light Editor in the running program, under the tests' X server, driven by xdotool.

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

namespace light_editor_program_x11_test {

using namespace program_window;

int xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments).c_str());
}

class LightEditorProgram : public program_window::ProgramFixture<> {
  protected:
    // The main window's place and size, once it is shown and its menu bar drawn.
    bool findMainWindow() {
        const std::string id = waitForWindow("^Facetforge$");
        if (id.empty()) return false;
        const WindowPlace place = windowPlace(id);
        x_ = place.x;
        y_ = place.y;
        width_ = std::max(1, place.width);
        height_ = std::max(1, place.height);
        return waitForMenuBar(x_, y_) && waitForStill(x_, y_, width_, height_);
    }
    void clickAt(int dx, int dy) {
        ASSERT_EQ(xdotool("mousemove " + std::to_string(x_ + dx) + " " + std::to_string(y_ + dy) +
                          " click 1"),
                  0)
            << "xdotool (package xdotool) is needed";
        ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
    }
    // The pointer rests on the panel's empty part, where no tooltip opens over the viewer.
    void restPointer() {
        ASSERT_EQ(xdotool("mousemove " + std::to_string(x_ + 600) + " " + std::to_string(y_ + 700)),
                  0);
        ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
    }
    std::vector<plat::Rgb> viewer() {
        return capture(x_ + kViewerX, y_ + kViewerY, kViewerWidth, kViewerHeight);
    }

    // The lighting viewer on the screen, from the main window's top left: the panel's content
    // starts at (7, 45) below the menu bar and the tabs, the viewer at (29, 137) in it.
    static constexpr int kViewerX = 7 + 29;
    static constexpr int kViewerY = 45 + 137;
    static constexpr int kViewerWidth = 118;
    static constexpr int kViewerHeight = 120;

    int x_ = 0, y_ = 0, width_ = 1, height_ = 1;
};

// Panel > Light Editor brings the panel forward; a drag over the sphere turns light 1, whose
// arrow and shading move, and Control+Z puts the light back as it was.
TEST_F(LightEditorProgram, ADragInTheViewerTurnsTheLightAndOneUndoPutsItBack) {
    start();
    ASSERT_TRUE(findMainWindow()) << "no main window drawn";
    clickAt(155, 9);    // Panel
    clickAt(190, 231);  // Light Editor
    restPointer();
    // The viewer's frame: its second ring from the outside is (141, 141, 169).
    const std::vector<plat::Rgb> ring = capture(x_ + kViewerX - 4, y_ + kViewerY + 60, 1, 1);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0], (plat::Rgb{141, 141, 169})) << "the Light Editor is not in front";
    const std::vector<plat::Rgb> before = viewer();
    ASSERT_FALSE(before.empty());
    // A lit sphere on black: the viewer shows the preview, not the panel's grey.
    int bright = 0;
    for (const plat::Rgb& p : before)
        if (p.r > 120 && p.g > 120) ++bright;
    EXPECT_GT(bright, 300) << "the viewer shows no lit sphere";

    const std::string from =
        std::to_string(x_ + kViewerX + 34) + " " + std::to_string(y_ + kViewerY + 48);
    ASSERT_EQ(xdotool("mousemove " + from +
                      " mousedown 1 mousemove_relative 20 10 sleep 0.2 mousemove_relative 20 10 "
                      "sleep 0.2 mouseup 1"),
              0);
    restPointer();
    const std::vector<plat::Rgb> turned = viewer();
    EXPECT_NE(turned, before) << "the drag did not turn the light";

    ASSERT_EQ(xdotool("key ctrl+z"), 0);
    restPointer();
    EXPECT_EQ(viewer(), before) << "one undo did not put the light back";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace light_editor_program_x11_test
