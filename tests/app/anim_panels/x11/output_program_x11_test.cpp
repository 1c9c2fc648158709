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
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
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

// The number fields take a typed value as the user enters it: a triple click selects the width
// shown, so that 1280 typed replaces it; Tab takes it and moves on to the height, whose text the
// focus selects; Return takes that. Tab in the DPI field takes it and moves on along the tab
// order, to the batch number, and from there to the width. The saved project holds them all.
TEST_F(OutputProgram, ATripleClickedSizeIsReplacedAndTabAndReturnTakeIt) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(panelMenuItem(kFirstItemY));
    ASSERT_NE(saved().find("RenderSize 640 360"), std::string::npos);
    // A triple click at a point of the panel, then the keys and texts in turn.
    const auto entered = [&](int dx, int dy, std::initializer_list<const char*> steps) {
        settled({"mousemove " + std::to_string(x_ + kPanelX + dx) + " " +
                 std::to_string(y_ + kPanelY + dy) + " click --repeat 3 --delay 80 1"});
        for (const char* step : steps) {
            // The round trip apart: "type" would take it as text.
            ASSERT_NO_FATAL_FAILURE(xdotool(step));
            ASSERT_NO_FATAL_FAILURE(xdotool("getmouselocation >/dev/null"));
            ASSERT_TRUE(waitForIdle()) << step;
        }
    };
    // The width field (block arrangement: 66, 47, 50 x 17), then the DPI field (215, 49).
    ASSERT_NO_FATAL_FAILURE(entered(91, 55, {"type 1280", "key Tab", "type 720", "key Return"}));
    ASSERT_NO_FATAL_FAILURE(
        entered(240, 57, {"type 96", "key Tab", "key Tab", "type 800", "key Return"}));
    EXPECT_TRUE(output(std::string(kWindowSearch) + "--onlyvisible --name '^Velloran$'").empty())
        << "a value was refused";
    const std::string project = saved();
    EXPECT_NE(project.find("RenderSize 800 720"), std::string::npos)
        << project.substr(project.find("RenderSize"), 30);
    EXPECT_NE(project.find("RenderDPI 96"), std::string::npos)
        << project.substr(project.find("RenderDPI"), 30);
}

// The queue file of the program's home holds the bundled project, made small (32 x 18, frames 0
// and 1), queued for stills: "Render Projects" renders it, marks it RenderedOK in the file, and
// the row's status picture turns from the Q to the check mark.
TEST_F(OutputProgram, RenderProjectsRendersTheQueuedBundledProject) {
    std::string project = get(path("p.vlp"));
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"RenderSize 640 360", "RenderSize 32 18"},
          {"workFrameEnd 89.000000", "workFrameEnd 1.000000"}}) {
        const size_t at = project.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        project.replace(at, from.size(), to);
    }
    put(path("small.vlp"), project);
    const std::string queue = path("home/config/Velloran/Velloran Facetforge " +
                                   std::to_string(FF_VERSION_MAJOR) + " Batch Render List");
    put(queue,
        " begin RenderItemUnit\n  Selected 0\n  RenderStatus NotRendered\n"
        "  CompletedRenderStatus NotQueued\n  ProjectPath \"" +
            path("small.vlp") + "\"\n  OutputPath \"" + path("still") +
            "\"\n  OutputType PNG\n  OutputChunk 0\n\n  VariableIndex -1\n"
            " end RenderItemUnit\n");
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(panelMenuItem(kBatchItemY));
    // The row's status picture: 12 pixels at the left end of the first row, below the button.
    const int statusX = kPanelX + 1;
    const int statusY = kPanelY + 40;
    const std::vector<plat::Rgb> queued = capture(x_ + statusX, y_ + statusY, 10, 16);
    click(width_ / 2, kPanelY + 17);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::string filed;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        filed = get(queue);
        if (filed.find("RenderStatus RenderedOK") != std::string::npos) break;
    }
    EXPECT_NE(filed.find("RenderStatus RenderedOK"), std::string::npos) << filed;
    EXPECT_TRUE(std::filesystem::exists(path("still_0000.png")));
    EXPECT_TRUE(std::filesystem::exists(path("still_0001.png")));
    EXPECT_FALSE(std::filesystem::exists(path("still_0002.png")));
    ASSERT_TRUE(still());
    EXPECT_GT(differing(queued, capture(x_ + statusX, y_ + statusY, 10, 16)), 0)
        << "the row's status picture did not change";
}

// Resting on a queued row's status picture shows its tooltip with every line: the title, the
// rule and the five lines of its second part, on the tooltip's pale yellow.
TEST_F(OutputProgram, TheStatusTooltipShowsEveryLine) {
    const std::string queue = path("home/config/Velloran/Velloran Facetforge " +
                                   std::to_string(FF_VERSION_MAJOR) + " Batch Render List");
    put(queue,
        " begin RenderItemUnit\n  Selected 0\n  RenderStatus NotRendered\n"
        "  CompletedRenderStatus NotQueued\n  ProjectPath \"" +
            path("p.vlp") + "\"\n  OutputPath \"" + path("still") +
            "\"\n  OutputType PNG\n  OutputChunk 0\n\n  VariableIndex -1\n"
            " end RenderItemUnit\n");
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(panelMenuItem(kBatchItemY));
    // The tooltip opens below and right of the pointer after half a second.
    const int tall = tipHeightAt(kPanelX + 5, kPanelY + 48);
    if (const char* shot = std::getenv("FF_SHOT")) {
        plat::Surface screen(1, 1);
        if (plat::captureScreen(0, 0, plat::screenWidth(), plat::screenHeight(), &screen))
            screen.writePng(shot);
    }
    // Eight lines of about 13 pixels; one line alone is under 25.
    EXPECT_GT(tall, 8 * 11) << "the tooltip shows only part of its lines";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace output_program_x11_test
