// "Fragmentation Options" and "Movie Options" on a real X server: their pictures are kept as PNGs
// to look at, and a user types into them and presses their buttons through the server.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/lumi_fracture_dialog.h"
#include "app/dialogs/lumi_texture_options_dialog.h"
#include "materials/images/image_map.h"
#include "platform/window/native_window.h"
#include "tests/support/background_input.h"
#include "tests/support/shown_window.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_menu.h"

namespace fracture_dialog_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

std::string xid(const vlWindow& w) {
    return std::to_string(plat::nativeWindowId(w.handle()));
}

TEST(FractureDialogX11, TypedDirectionShowsItsNameApplyRebuildsAndCancelRestores) {
    started_program::start();
    FragmentationParams params;
    const double startZ = params.levels[0].Direction.z;
    // The first level's Z angle each time the panel is asked to rebuild.
    std::vector<double> rebuiltWithZ;
    FractureDialogLinks links;
    links.sendToPanel = [&](int32_t id, int32_t value) {
        if (id == LumiFractureDialog::kRebuildCommand && value == 1)
            rebuiltWithZ.push_back(params.levels[0].Direction.z);
    };
    LumiFractureDialog dialog(vlRect(0, 0, LumiFractureDialog::kWidth, LumiFractureDialog::kHeight),
                              "Fragmentation Options", &params, links);
    bool ran = false;
    setDialogHook([&](vlWindow& shown) {
        ran = true;
        shown_window::Shot shot;
        ASSERT_NO_FATAL_FAILURE(shown_window::capture(shown, "ff_fracture_dialog.png", &shot, 300,
                                                      shown_window::Repaint::all));
        EXPECT_EQ(shot.width, 720);
        EXPECT_EQ(shot.height, 451);
        // The dividers between the columns are 102 grey; beside them the dialog's face.
        for (int divider : {232, 472}) {
            EXPECT_EQ(shot.picture.pixel(divider, 200).r, 102) << divider;
            EXPECT_NE(shot.picture.pixel(divider + 5, 200).r, 102) << divider;
        }
        // Column 1's Z field, 90 and Return; Apply; Cancel. Escape after 20 s ends a window that
        // missed a click, and the time taken fails the test.
        const std::string id = xid(shown);
        background_input::start("idle; xdotool mousemove --window " + id +
                                    " 180 171 click 1; xdotool key ctrl+a; xdotool type --delay "
                                    "20 90; xdotool key Return; idle; xdotool mousemove "
                                    "--window " +
                                    id + " 440 432 click 1; idle; xdotool mousemove --window " +
                                    id + " 550 432 click 1",
                                "xdotool key --window " + id + " Escape");
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(dialog.runModal());
    background_input::stopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    setDialogHook(nullptr);
    EXPECT_TRUE(ran);
    EXPECT_EQ(dialog.directionMenu(0)->shownText(), "Horizontal Slice");
    EXPECT_EQ(rebuiltWithZ, (std::vector<double>{90.0, startZ}));
    EXPECT_EQ(params.levels[0].Direction.z, startZ);
    EXPECT_FALSE(params.Enabled);
    EXPECT_FALSE(dialog.needsApply());
}

TEST(MovieOptionsX11, TypedFramesAndALoopClickAreStoredByReturn) {
    started_program::start();
    ImageMap map(nullptr, "movie");
    map.setStartTime(0);
    map.setHoldFirstFrame(false);
    map.setHoldLastFrame(false);
    map.setLoop(false);
    bool ran = false;
    setDialogHook([&](vlWindow& shown) {
        ran = true;
        shown_window::Shot shot;
        ASSERT_NO_FATAL_FAILURE(shown_window::capture(shown, "ff_movie_options.png", &shot));
        EXPECT_EQ(shot.width, 180);
        EXPECT_EQ(shot.height, 150);
        // The start field's white face right of its selected text; the dialog's face above it.
        EXPECT_EQ(shot.picture.pixel(135, 19).r, 255);
        EXPECT_NE(shot.picture.pixel(100, 5).r, 255);
        // 90 frames typed into the focused field, a click on "Loop", Return for OK.
        const std::string id = xid(shown);
        background_input::start("idle; xdotool key --window " + id +
                                    " ctrl+a; xdotool type --delay 20 90; xdotool mousemove "
                                    "--window " +
                                    id + " 16 92 click 1; idle; xdotool key --window " + id +
                                    " Return",
                                "xdotool key --window " + id + " Escape");
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runMovieOptionsDialog(map, 30.0), EditorResult::accepted);
    background_input::stopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    setDialogHook(nullptr);
    EXPECT_TRUE(ran);
    EXPECT_DOUBLE_EQ(map.startTime(), 3.0);
    EXPECT_TRUE(map.loop());
    EXPECT_FALSE(map.holdFirstFrame());
}

}  // namespace fracture_dialog_x11_test
