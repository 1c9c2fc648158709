// The program as a user starts it: with the title project's objects selected, the Panel menu
// brings the Material Docks panel to the front with the six docks of a text object in one row;
// when the selection goes, the docks go too.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/program_window.h"
#include "tests/support/test_files.h"
#include "tests/support/xvfb_server.h"

namespace facetforge_material_docks_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

// The dock number discs' green.
constexpr plat::Rgb kDiscGreen{32, 160, 32};

using namespace program_window;

// The screen's disc pixels: how many, and the rows they span.
struct Discs {
    int pixels = -1;
    int top = 1 << 20;
    int bottom = -1;
};

Discs discs() {
    Discs out;
    plat::Surface shot(0, 0);
    if (!plat::captureScreen(0, 0, 1280, 1024, &shot) || shot.empty()) return out;
    out.pixels = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const plat::Rgb p = shot.pixel(x, y);
            if (p.r != kDiscGreen.r || p.g != kDiscGreen.g || p.b != kDiscGreen.b) continue;
            ++out.pixels;
            out.top = std::min(out.top, y);
            out.bottom = std::max(out.bottom, y);
        }
    return out;
}

// Waits until the disc pixels hold still at a count the check accepts.
template <class Check>
bool waitForDiscs(Check check, Discs* last) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int same = 0;
    *last = discs();
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const Discs now = discs();
        same = now.pixels == last->pixels ? same + 1 : 0;
        *last = now;
        if (same >= 4 && check(now.pixels)) return true;
    }
    return false;
}

class FacetforgeMaterialDocks : public program_window::ProgramFixture<> {};

TEST_F(FacetforgeMaterialDocks, ThePanelMenuShowsTheDocksOfTheSelection) {
    start(path("p.vlp"));
    const std::string window = waitForWindow("^Facetforge$", true);
    ASSERT_FALSE(window.empty()) << "no window titled Facetforge";
    Discs seen;
    ASSERT_TRUE(waitForDiscs([](int n) { return n >= 0; }, &seen));
    const int before = seen.pixels;

    // Select All, then Panel > Material Docks, the eighth item.
    ASSERT_EQ(std::system("xdotool key --delay 80 ctrl+a alt+p Down Down Down Down Down Down Down "
                          "Return"),
              0)
        << "xdotool (package xdotool) is needed";
    // A text object shows six docks, each disc some 100 pixels, in one row across the wide panel.
    EXPECT_TRUE(waitForDiscs([before](int n) { return n >= before + 6 * 70; }, &seen))
        << "disc pixels before " << before << ", after " << seen.pixels;
    EXPECT_LE(seen.pixels, before + 6 * 170);
    EXPECT_LE(seen.bottom - seen.top, 14) << "the docks should lie in one row";

    // Escape drops the selection: no primary object, no docks.
    ASSERT_EQ(std::system("xdotool key --delay 80 Escape"), 0);
    EXPECT_TRUE(waitForDiscs([before](int n) { return n <= before; }, &seen))
        << "disc pixels left " << seen.pixels;
}

}  // namespace facetforge_material_docks_x11_test
