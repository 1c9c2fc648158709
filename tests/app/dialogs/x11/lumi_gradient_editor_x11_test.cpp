// The Gradient Editor on a real X server: its picture is checked and kept as a PNG to look at,
// and its stop control is driven with xdotool as a user would: a click adds a stop, a drag off
// the row and back keeps it, a drag off and a release deletes it, Control+Z brings it back and
// Return accepts the edited gradient.

#include <gtest/gtest.h>

#include <string>

#include "app/dialogs/lumi_gradient_editor.h"
#include "platform/window/native_window.h"
#include "tests/support/background_input.h"
#include "tests/support/shown_window.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/x11/xvfb_fixture.h"

namespace gradient_editor_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

std::string xid(const vlWindow& w) {
    return std::to_string(plat::nativeWindowId(w.handle()));
}

TEST(GradientEditorX11, StopsAreAddedDraggedOffDeletedAndRestoredWithTheMouse) {
    started_program::start();
    GradientUnit unit("Gradient");
    Gradient& g = unit.gradient();
    g.clearStops();
    ColorStop black, white;
    black.setRGB(0, 0, 0);
    white.setRGB(0xFFFF, 0xFFFF, 0xFFFF);
    white.position = 1;
    g.addStop(false, black);
    g.addStop(false, white);
    ColorStop opaque(true);
    opaque.setRGB(0xFFFF, 0xFFFF, 0xFFFF);
    g.addStop(true, opaque);
    GradientUndoHistory history;

    bool opened = false;
    setDialogHook([&](vlWindow& shown) {
        auto& editor = static_cast<LumiGradientEditor&>(shown);
        opened = true;
        shown_window::Shot shot;
        ASSERT_NO_FATAL_FAILURE(shown_window::capture(shown, "ff_gradient_editor.png", &shot));
        EXPECT_EQ(shot.width, 544);
        EXPECT_EQ(shot.height, 687);
        EXPECT_EQ(shot.x, 300);
        EXPECT_EQ(shot.y, 100);
        // The bar of the stop control (at 3, 194) runs from black at x 15 to white at x 519,
        // and the markers of the two stops stand above its ends: the black stop's swatch, the
        // white stop's outline.
        EXPECT_EQ(shot.picture.pixel(3 + 12, 194 + 40), (plat::Rgb{0, 0, 0}));
        EXPECT_EQ(shot.picture.pixel(3 + 516, 194 + 40), (plat::Rgb{255, 255, 255}));
        EXPECT_EQ(shot.picture.pixel(3 + 12, 194 + 18), (plat::Rgb{0, 0, 0})) << "first swatch";
        EXPECT_EQ(shot.picture.pixel(3 + 516, 194 + 18), (plat::Rgb{255, 255, 255}))
            << "last swatch";
        EXPECT_EQ(shot.picture.pixel(3 + 516 - 5, 194 + 20), (plat::Rgb{0, 0, 0}))
            << "last outline";
        EXPECT_EQ(shot.picture.pixel(3 + 516 + 10, 194 + 20).r, 0x8C) << "beside the marker";

        // Each step waits for the editor to settle after the one before; a window still open
        // after 20 s is cancelled, so that the test fails rather than waits. The press that
        // starts the drag waits out the double click's half second: a second press on the new
        // stop within it would be its double click, which drags nothing.
        const std::string c = xid(*editor.gradientControl());
        const std::string steps =
            "idle; xdotool mousemove --window " + c + " 264 20 click 1; sleep 0.6; " +
            "xdotool mousemove --window " + c + " 264 20 mousedown 1; idle; " +
            "xdotool mousemove --window " + c + " 264 9; idle; " + "xdotool mousemove --window " +
            c + " 300 20; idle; xdotool mouseup 1; " + "idle; xdotool mousemove --window " + c +
            " 300 20 mousedown 1; idle; " + "xdotool mousemove --window " + c +
            " 300 9; idle; xdotool mouseup 1; " +
            "idle; xdotool key ctrl+z; idle; xdotool key Return";
        background_input::start(steps, "xdotool key --window " + xid(shown) + " Escape");
    });
    const EditorResult result = runGradientEditor(unit, history);
    background_input::stopAll();
    setDialogHook(nullptr);
    ASSERT_TRUE(opened);
    EXPECT_EQ(result, EditorResult::accepted);
    // Added at 0.5, dragged off and back to x 300, deleted there and restored by Control+Z.
    ASSERT_EQ(g.colorStops.size(), 3u);
    EXPECT_NEAR(g.colorStops[1].position, (300 - 12) / 505.0, 0.003);
    EXPECT_EQ(g.colorStops[1].midPoint, 0.5);
    EXPECT_NEAR(g.colorStops[1].color().rgbRed(), 0x8000, 0x300);

    // Opened again, the window comes back where it was closed, with the stops' history.
    int x = 0, y = 0;
    setDialogHook([&](vlWindow& shown) {
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(shown.handle()); }));
        pumpFor(200);
        plat::screenPosition(shown.handle(), &x, &y);
        auto& editor = static_cast<LumiGradientEditor&>(shown);
        editor.undo();
        static_cast<LumiDialog&>(shown).finish(true);
    });
    EXPECT_EQ(runGradientEditor(unit, history), EditorResult::accepted);
    setDialogHook(nullptr);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 100);
    // One undo further back than the first opening went: before the drag off and back.
    ASSERT_EQ(g.colorStops.size(), 3u);
    EXPECT_NEAR(g.colorStops[1].position, 0.5, 0.003);
}

}  // namespace gradient_editor_x11_test
