// The program's report windows as a user opens them, on the bundled title project with a sphere
// made from the Object menu and selected: Control+Shift+P shows the object statistics in the text
// viewer, Window > Help... the help page, and the Object Controls panel's "Stats" button the
// "Object Stats" window. Each closes as the user closes it and the program goes on.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/program_window.h"
#include "tests/support/xvfb_server.h"

namespace facetforge_report_windows_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

using namespace program_window;

constexpr int kWidth = 440;
constexpr int kHeight = 700;

class FacetforgeReportWindows : public ProgramWindowTest {
  protected:
    void TearDown() override {
        std::system("xdotool mousemove 640 512");
        ProgramWindowTest::TearDown();
    }
    // A point of the main window as xdotool takes it.
    std::string at(int dx, int dy) const {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    }
    // The id of a shown window whose name matches, waiting at most the time; empty if none.
    static std::string waitForWindowFor(const std::string& pattern, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        std::string id;
        while (id.empty() && std::chrono::steady_clock::now() < until) {
            id = output(std::string(kWindowSearch) + "--onlyvisible --name '" + pattern +
                        "' 2>/dev/null | head -1");
            if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return id;
    }
    // Until the window no longer shows, for at most a minute.
    static bool waitUntilGone(const std::string& id) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            if (output(std::string(kWindowSearch) +
                       "--onlyvisible --name '.' 2>/dev/null | grep -x " + id)
                    .empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
};

TEST_F(FacetforgeReportWindows, HelpStatisticsAndStatsOpenTheirWindowsAndClose) {
    start(path("p.vlp"));
    ASSERT_TRUE(findWindow(true)) << "no window titled Facetforge";
    still();
    // Object > Create 3D Primitive > Sphere: the object whose mesh the statistics describe.
    click(105, 9);
    still();
    click(150, 98);
    still();
    click(410, 98);
    still();
    // A notice that may follow the creation is answered with its OK.
    const std::string notice = waitForWindowFor("^Attention !$", std::chrono::seconds(5));
    if (!notice.empty()) {
        const WindowPlace place = windowPlace(notice);
        xdotool("mousemove " + std::to_string(place.x + place.width - 62) + " " +
                std::to_string(place.y + place.height - 33) + " click 1");
        ASSERT_TRUE(waitUntilGone(notice));
        still();
    }

    const struct {
        const char* what;
        std::function<void()> open;
        const char* title;
        int width;  // the window's size; 0 height: as tall as the screen lets it be
        int height;
        int closeX;  // where a click closes it, from the window's top left (negative: from the
        int closeY;  // bottom)
    } inputs[] = {
        // The keys reach the main window once a click on the 3D Preview's tool strip gave it
        // the focus.
        {"Control+Shift+P",
         [&] {
             click(1050, 80);
             still();
             xdotool("key ctrl+shift+p");
         },
         "Object Stats", 600, 0, 600 - 86 + 30, -36},
        {"Window > Help...",
         [&] {
             click(212, 9);
             still();
             click(240, 31 + 20);
         },
         "Facetforge Help", 795, 720, 300, 400},
        // Panel > Object Controls in a window 440 x 700, the Info pane opened by its twirl and
        // its "Stats"; Cancel of the narrow window of an object that is not extruded.
        {"Stats",
         [&] {
             xdotool("windowsize " + window_ + " " + std::to_string(kWidth) + " " +
                     std::to_string(kHeight));
             width_ = kWidth;
             height_ = kHeight;
             still();
             click(155, 9);
             still();
             click(200, 31 + 20 * 3);
             still();
             click(28, 137);
             still();
             click(74, 158);
         },
         "Object Stats", 252, 217, 21 + 70 + 31, 195},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        input.open();
        const std::string id = waitForWindow("^" + std::string(input.title) + "$", true);
        if (id.empty()) {
            plat::Surface screen(0, 0);
            if (plat::captureScreen(0, 0, 1280, 1024, &screen))
                screen.writePng(::testing::TempDir() + "report-windows-missing.png");
        }
        ASSERT_FALSE(id.empty()) << "no window " << input.title;
        const WindowPlace place = windowPlace(id);
        EXPECT_EQ(place.width, input.width);
        if (input.height > 0) {
            EXPECT_EQ(place.height, input.height);
        }
        ASSERT_TRUE(program_window::waitForStill(place.x, place.y, place.width, place.height));
        plat::Surface shot(0, 0);
        ASSERT_TRUE(plat::captureScreen(place.x, place.y, place.width, place.height, &shot));
        shot.writePng(::testing::TempDir() + "report-window-" + std::to_string(&input - inputs) +
                      ".png");
        const int closeY = input.closeY < 0 ? place.height + input.closeY : input.closeY;
        xdotool("mousemove " + std::to_string(place.x + input.closeX) + " " +
                std::to_string(place.y + closeY) + " click 1");
        ASSERT_TRUE(waitUntilGone(id)) << input.title << " stayed open";
        ASSERT_TRUE(waitForIdle()) << "the program did not go on";
    }
}

}  // namespace facetforge_report_windows_x11_test
