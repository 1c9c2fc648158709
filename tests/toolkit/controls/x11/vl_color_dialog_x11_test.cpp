#include <gtest/gtest.h>

#include <string>

#include "platform/window/native_window.h"
#include "tests/support/background_input.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_color_dialog.h"
#include "toolkit/controls/vl_scrollbar.h"

namespace {

XvfbEnvironment* gDialogXvfb = xvfbEnvironment();

// A click on a swatch through the X server opens the modal colour dialog; Enter accepts it and
// the swatch reports once.
TEST(ColorDialogX11Test, SwatchClickOpensTheDialogAndEnterAccepts) {
    registerControlServices();
    ReportingParent parent(vlRect(100, 80, 400, 200));
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(parent.handle()); }));
    vlColorControl swatch(vlRect(20, 20, 50, 42), &parent, "", 7,
                          vlColor(0x1212, 0x3434, 0x5656, vlColor::kModelRGB));
    pumpFor(50);
    const std::string id = std::to_string(plat::nativeWindowId(swatch.handle()));
    // The key comes while the dialog's own loop runs.
    background_input::start("idle; xdotool key Return");
    ASSERT_EQ(runTool("xdotool mousemove --window " + id + " 10 10 click 1"), 0);
    ASSERT_TRUE(pumpUntil([&] { return !parent.reports.empty(); }, 5000));
    background_input::stopAll();
    EXPECT_EQ(parent.reports, (std::vector<std::string>{"7=0"}));
    EXPECT_EQ(swatch.color().red(), 0x1212);
    EXPECT_EQ(swatch.color().blue(), 0x5656);
}

}  // namespace
