// The program as a user starts it, with a material library in its home: the Panel menu brings
// the Material Swatches panel to the front with a cell for each swatch of the library.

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

#include "materials/material_x.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "project/libraries/lumi_material_style.h"
#include "tests/project/libraries/swatch_fixture.h"
#include "tests/support/program_window.h"
#include "tests/support/xvfb_server.h"

namespace facetforge_swatch_panels_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

// The inner ring of an unselected swatch cell's frame.
const plat::Rgb kCellRing{214, 214, 254};

using namespace program_window;

// Pixels of the screen in the cell ring's colour.
int ringPixels() {
    plat::Surface shot(0, 0);
    if (!plat::captureScreen(0, 0, 1280, 1024, &shot) || shot.empty()) return -1;
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const plat::Rgb p = shot.pixel(x, y);
            count += p.r == kCellRing.r && p.g == kCellRing.g && p.b == kCellRing.b ? 1 : 0;
        }
    return count;
}

// Waits until the count of ring pixels holds still at a value the check accepts.
template <class Check>
bool waitForRings(Check check, int* last) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int same = 0;
    *last = ringPixels();
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const int now = ringPixels();
        same = now == *last ? same + 1 : 0;
        *last = now;
        if (same >= 4 && check(now)) return true;
    }
    return false;
}

class FacetforgeSwatchPanels : public program_window::ProgramFixture<ff_test::SwatchFixture> {};

TEST_F(FacetforgeSwatchPanels, ThePanelMenuShowsTheMaterialBin) {
    // The library the program reads at start-up: three swatch files and their index.
    LumiMaterialManager& m = *styleManagers().materials;
    for (const char* name : {"Brass", "Chalk", "Ink"}) {
        auto* record = new LumiMaterialStyle(&project(), new MaterialX(&project(), name), 1);
        record->setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
        m.list().place(record, -2, -2);
    }
    ASSERT_EQ(m.writeSwatchIndex(nullptr, false), 0);

    start(path("p.vlp"));
    const std::string window = waitForWindow("^Facetforge$", true);
    ASSERT_FALSE(window.empty()) << "no window titled Facetforge";
    int rings = 0;
    // The 3D Preview is in front: no swatch cell shows.
    ASSERT_TRUE(waitForRings([](int n) { return n >= 0; }, &rings));
    const int before = rings;

    // Keys go to the window under the pointer (an earlier test may have left it anywhere): it
    // rests on the menu bar's empty end.
    const WindowPlace place = windowPlace(window);
    ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(place.x + place.width - 80) + " " +
                           std::to_string(place.y + 10))
                              .c_str()),
              0);
    // Panel > Material Swatches, the tenth item.
    ASSERT_EQ(std::system("xdotool key --delay 80 alt+p Down Down Down Down Down Down Down Down "
                          "Down Return"),
              0)
        << "xdotool (package xdotool) is needed";
    // Each cell's inner ring is some 200 pixels around.
    EXPECT_TRUE(waitForRings([before](int n) { return n >= before + 3 * 150; }, &rings))
        << "ring pixels before " << before << ", after " << rings;
}

}  // namespace facetforge_swatch_panels_x11_test
