// The program as a user starts it on the bundled title project: the Panel menu brings the Object
// List to the front with the text block's row; a click selects the row and the strip's "Group
// Selected" button puts it into a new group, whose row then stands above it.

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

namespace facetforge_object_list_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

const plat::Rgb kListBack{0x7E, 0x8C, 0x8C};
const plat::Rgb kStrip{0xBF, 0xBF, 0xBF};
const plat::Rgb kBlack{0, 0, 0};
// Name-area colours: plain, selected, current object.
const plat::Rgb kNames[] = {{0xEE, 0xEE, 0xEE}, {0x55, 0x95, 0x6E}, {0x99, 0x20, 0x1F}};

using namespace program_window;

// Where the list stands on the screen and the colours of its shown rows, top down.
struct ListView {
    int left = -1;
    int right = -1;
    int top = -1;
    int stripTop = -1;
    std::vector<plat::Rgb> rows;
};

ListView look() {
    ListView v;
    plat::Surface shot(0, 0);
    if (!plat::captureScreen(0, 0, 1280, 1024, &shot) || shot.empty()) return v;
    int bottom = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (!(shot.pixel(x, y) == kListBack)) continue;
            if (v.left < 0 || x < v.left) v.left = x;
            if (x > v.right) v.right = x;
            if (y > bottom) bottom = y;
        }
    if (v.left < 0) return v;
    int y = bottom;
    while (y > 0 && !(shot.pixel(v.left, y) == kStrip))
        --y;
    while (y > 0 && shot.pixel(v.left, y) == kStrip)
        --y;
    v.stripTop = y + 1;
    while (y > 0 && !(shot.pixel(v.left, y) == kBlack))
        --y;
    v.top = y + 1;
    const int cx = v.left + 300;
    int run = 0;
    for (int yy = v.top; yy < v.stripTop; ++yy) {
        const plat::Rgb p = shot.pixel(cx, yy);
        bool name = false;
        for (const plat::Rgb& c : kNames)
            name = name || p == c;
        run = name ? run + 1 : 0;
        if (run == 12) v.rows.push_back(p);
    }
    return v;
}

// Waits until the list shows the count of rows (or the time is up); the last look.
ListView waitForRows(size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ListView v = look();
    while (v.rows.size() != count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        v = look();
    }
    return v;
}

class FacetforgeObjectList : public program_window::ProgramWindowTest {};

TEST_F(FacetforgeObjectList, TheGroupButtonPutsTheSelectedRowIntoANewGroup) {
    start(path("p.vlp"));
    const std::string window = waitForWindow("^Facetforge$", true);
    ASSERT_FALSE(window.empty()) << "no window titled Facetforge";
    std::this_thread::sleep_for(std::chrono::seconds(2));

    // Panel > Object List, the third item.
    xdotool("key --delay 80 alt+p Down Down Return");
    // The project's one set holds the text block, shown closed: one row.
    ListView v = waitForRows(1);
    ASSERT_EQ(v.rows.size(), 1u) << "list at " << v.left << "," << v.top;
    EXPECT_TRUE(v.rows[0] == kNames[0]);

    // A click on the row's name selects it: the current object's dark red.
    const int rowY = v.top + 10;
    xdotool("mousemove " + std::to_string(v.left + 300) + " " + std::to_string(rowY) + " click 1");
    ASSERT_TRUE(waitForIdle());
    v = waitForRows(1);
    ASSERT_EQ(v.rows.size(), 1u);
    EXPECT_TRUE(v.rows[0] == kNames[2]);

    // "Group Selected", the third button from the right of the strip.
    const int width = v.right - v.left + 1;
    const int groupX = v.left + width - 40 - 2 * 24 + 12;
    xdotool("mousemove " + std::to_string(groupX) + " " + std::to_string(v.stripTop + 11) +
            " click 1");
    // The new group's row stands above the text block's, open, both selected.
    v = waitForRows(2);
    ASSERT_EQ(v.rows.size(), 2u);
    for (const plat::Rgb& c : v.rows)
        EXPECT_FALSE(c == kNames[0]);
}

}  // namespace facetforge_object_list_x11_test
