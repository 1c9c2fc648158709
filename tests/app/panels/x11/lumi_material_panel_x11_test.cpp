// The Material Editor in the program as a user runs it: the bundled project opened, a letter
// selected, the editor's tab chosen and a slider dragged or a value typed with xdotool under an X
// server of the test's own. A whole drag, or a typed value, is one undo level: Edit > Undo once
// shows the editor as before it.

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

namespace lumi_material_panel_x11_test {

using namespace program_window;

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<plat::Rgb> pixels;
    bool operator==(const Shot& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

Shot capture(int x, int y, int width, int height) {
    Shot out;
    plat::Surface shot(0, 0);
    if (!plat::captureScreen(x, y, width, height, &shot) || shot.empty()) return out;
    out.width = shot.width();
    out.height = shot.height();
    out.pixels = shot.rgbPixels();
    return out;
}

// The screen part as a binary PPM, for a person to look at when the test fails.
void savePpm(const Shot& shot, const std::string& path) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", shot.width, shot.height);
        for (const plat::Rgb& p : shot.pixels) {
            const unsigned char rgb[3] = {p.r, p.g, p.b};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }
}

class MaterialEditorProgram : public program_window::ProgramFixture<> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(program_window::ProgramFixture<>::SetUp());
        ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0)
            << "xdotool (package xdotool) is needed";
    }
    // The main window's top left and size, once it is mapped and drawn.
    bool findWindow() {
        const std::string id = waitForWindow("^Facetforge$");
        if (id.empty()) return false;
        const WindowPlace place = windowPlace(id);
        x_ = place.x;
        y_ = place.y;
        width_ = place.width;
        height_ = place.height;
        return width_ > 0 && height_ > 0 && waitForStill(x_, y_, width_, height_);
    }
    void run(const std::string& xdotool) {
        ASSERT_EQ(std::system(("xdotool " + xdotool).c_str()), 0) << xdotool;
        ASSERT_TRUE(waitForStill(x_, y_, width_, height_)) << "the window never stopped changing";
    }
    // Window coordinates as xdotool's "x y".
    std::string at(int x, int y) const {
        return std::to_string(x_ + x) + " " + std::to_string(y_ + y);
    }
    // The editor's controls and rows, without the mouse over them (no tooltip, no hover).
    Shot editor() {
        std::system(("xdotool mousemove " + at(900, 800)).c_str());
        waitForStill(x_, y_, width_, height_);
        return capture(x_ + 5, y_ + 45, 400, 550);
    }

    // The undo levels the program's idle mark tells, after a move of the pointer it handles.
    int undoLevels() {
        nudge_ = !nudge_;
        std::system(
            ("xdotool mousemove " + at(900, nudge_ ? 790 : 800) + " getmouselocation >/dev/null")
                .c_str());
        return waitForIdle() ? markValue("undo") : -1;
    }

    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    bool nudge_ = false;
};

TEST_F(MaterialEditorProgram, ASliderDragOrATypedValueIsOneUndoLevel) {
    start();
    ASSERT_TRUE(findWindow()) << "no drawn window titled Facetforge";
    // Object mode over the Main Camera view, then a click on the "F" selects that letter.
    ASSERT_NO_FATAL_FAILURE(run("mousemove " + at(690, 370) + " key o"));
    ASSERT_NO_FATAL_FAILURE(run("mousemove " + at(640, 284) + " click 1"));
    // The Material Editor's tab, seventh in the tab row (Output, 3D Preview, Animation Timeline,
    // Animation Controls, Object Controls, Object Style Swatches), below the row's scroller.
    ASSERT_NO_FATAL_FAILURE(run("mousemove " + at(737, 45) + " click 1"));
    struct Case {
        const char* what;
        const char* name;  // of the pictures kept
        std::string input;
        const char* end;  // keys that end the input
    };
    // Window places: made once the window is found.
    const Case cases[] = {
        // The Transparency slider's thumb, dragged right in three steps.
        {"a drag", "drag",
         "mousemove " + at(173, 324) +
             " mousedown 1 mousemove_relative 20 0 sleep 0.2 "
             "mousemove_relative 20 0 sleep 0.2 mousemove_relative 20 0 "
             "sleep 0.2 mouseup 1",
         nullptr},
        // The Highlight Sharpness field's number, replaced by a typed one taken with Enter.
        {"a typed value", "typed", "mousemove " + at(291, 217) + " click --repeat 2 1 type 40",
         "Return"},
    };
    for (const Case& c : cases) {
        const std::string name = c.name;
        const Shot before = editor();
        ASSERT_FALSE(before.pixels.empty());
        savePpm(before, path(name + "-before.ppm"));
        const int levels = undoLevels();

        ASSERT_NO_FATAL_FAILURE(run(c.input));
        if (c.end != nullptr) {
            ASSERT_NO_FATAL_FAILURE(run(std::string("key ") + c.end));
        }
        const Shot changed = editor();
        savePpm(changed, path(name + "-changed.ppm"));
        ASSERT_FALSE(changed == before)
            << c.what << " changed nothing: see " << path(name + "-before.ppm");
        EXPECT_EQ(undoLevels(), levels + 1) << c.what;

        // Edit > Undo, once.
        ASSERT_NO_FATAL_FAILURE(run("mousemove " + at(58, 9) + " click 1"));
        ASSERT_NO_FATAL_FAILURE(run("mousemove " + at(85, 31) + " click 1"));
        const Shot undone = editor();
        savePpm(undone, path(name + "-undone.ppm"));
        EXPECT_TRUE(undone == before)
            << "one Undo did not take " << c.what << " back: compare " << path(name + "-before.ppm")
            << " and " << path(name + "-undone.ppm");
    }
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace lumi_material_panel_x11_test
