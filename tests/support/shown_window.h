#pragma once

// A window of the test's own process as the X server shows it: waited for and captured, for the
// window tests that run a dialog from its hook.

#include <gtest/gtest.h>

#include <string>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_window.h"

namespace shown_window {

// The window's place on the screen, its size and what it showed.
struct Shot {
    int x = 0, y = 0, width = 0, height = 0;
    plat::Surface picture{1, 1};
};

// A dialog's hook runs before the dialog's own loop, whose idle pass repaints the controls marked
// for it (marked) or, forced, every control (all): that pass is made here when asked.
enum class Repaint { none, marked, all };

// Waits until the window is on the screen and its first messages are handled for settleMs,
// repaints it as asked, then captures it; the picture is kept as TempDir()/name, to look at after
// a failure.
inline void capture(vlWindow& shown, const std::string& name, Shot* shot, int settleMs = 300,
                    Repaint repaint = Repaint::none) {
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(shown.handle()); }));
    pumpFor(settleMs);
    if (repaint != Repaint::none) {
        shown.redrawTree(repaint == Repaint::all);
        pumpFor(100);
    }
    plat::screenPosition(shown.handle(), &shot->x, &shot->y);
    plat::windowBounds(shown.handle(), nullptr, nullptr, &shot->width, &shot->height);
    ASSERT_TRUE(plat::captureScreen(shot->x, shot->y, shot->width, shot->height, &shot->picture));
    shot->picture.writePng(::testing::TempDir() + name);
}

}  // namespace shown_window
