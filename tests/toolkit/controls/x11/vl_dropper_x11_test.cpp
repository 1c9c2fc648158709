/*
 * Sends real pointer and key input through an X server with xdotool and checks a colour dropper
 * and a width marker from the outside. Input arrives asynchronously, so each test pumps events
 * until the control reaches the expected state before it sends more or checks results. The dropper
 * reads and writes its colour through two callbacks into the fixture, which is where the tests
 * look for the outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/native_window.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_width_marker.h"

namespace {

XvfbEnvironment* gDropperXvfb = xvfbEnvironment();

std::string screenPoint(vlWindow* w, int x, int y) {
    // Maps the point from the window to the screen in place; x and y are local copies, so the
    // caller's numbers stay as they were.
    plat::mapPoint(w->handle(), nullptr, &x, &y);
    return std::to_string(x) + " " + std::to_string(y);
}

class DropperX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        // 51400, 12850 and 2570 are 200, 50 and 10 times 257, so the top bytes checked later are
        // 200, 50 and 10.
        parent.setBackgroundColor(vlColor(51400, 12850, 2570, vlColor::kModelRGB), false);
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(parent.handle()); }));
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(dropper.handle()); }));
        parent.markTreeForRedraw();
        pumpFor(100);
    }
    ReportingParent parent{vlRect(200, 200, 500, 400)};
    // Must stay declared before the dropper, whose callbacks use it.
    vlColor colour{1000, 2000, 3000, vlColor::kModelRGB};
    vlDropper dropper{
        vlRect(10, 10, 26, 26), &parent, 60,
        vlDropper::Target{[this](const vlColor& c) { colour = c; }, [this] { return colour; }}};
};

// The pick runs on events under a pointer grab: the interface answers while the user looks for
// a colour, the held button picks the screen's pixel, the release ends the pick.
TEST_F(DropperX11Test, PicksTheScreenColourUnderTheHeldButton) {
    ASSERT_EQ(runTool("xdotool mousemove " + screenPoint(&dropper, 8, 8) + " click 1"), 0);
    // The next press must not be sent until the pick has begun, or it would be an ordinary click
    // on the parent.
    ASSERT_TRUE(pumpUntil([&] { return dropper.isPicking(); }));
    parent.reports.clear();
    ASSERT_EQ(runTool("xdotool mousemove " + screenPoint(&parent, 200, 150) +
                      " mousedown 1 mousemove " + screenPoint(&parent, 220, 160) + " mouseup 1"),
              0);
    ASSERT_TRUE(pumpUntil([&] { return !dropper.isPicking(); }));
    EXPECT_EQ(colour.rgbRed() >> 8, 200);
    EXPECT_EQ(colour.rgbGreen() >> 8, 50);
    EXPECT_EQ(colour.rgbBlue() >> 8, 10);
    EXPECT_EQ(parent.reports, std::vector<std::string>{"60=0"});
}

TEST_F(DropperX11Test, EscapeEndsThePickWithTheColourItHadBefore) {
    ASSERT_EQ(runTool("xdotool mousemove " + screenPoint(&dropper, 8, 8) + " click 1"), 0);
    ASSERT_TRUE(pumpUntil([&] { return dropper.isPicking(); }));
    ASSERT_EQ(runTool("xdotool mousemove " + screenPoint(&parent, 200, 150) + " mousedown 1"), 0);
    // Seeing the screen's colour arrive proves that the pick had already changed the value, so
    // Escape has something to undo.
    ASSERT_TRUE(pumpUntil([&] { return colour.rgbRed() >> 8 == 200; }));
    ASSERT_EQ(runTool("xdotool key Escape mouseup 1"), 0);
    ASSERT_TRUE(pumpUntil([&] { return !dropper.isPicking(); }));
    pumpFor(50);
    EXPECT_EQ(colour.rgbRed(), 1000);
    EXPECT_EQ(colour.rgbBlue(), 3000);
    EXPECT_FALSE(dropper.mouseCaptured());
}

// A width marker dragged through the server follows the pointer within its range.
TEST(WidthMarkerX11Test, DraggedThroughTheServer) {
    ReportingParent parent(vlRect(200, 450, 500, 500));
    vlWidthMarker marker(vlRect(0, 10, 300, 22), &parent, 9, 0, 200, 50);
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(marker.handle()); }));
    ASSERT_EQ(runTool("xdotool mousemove " + screenPoint(&marker, 50, 5) + " mousedown 1 " +
                      "mousemove " + screenPoint(&marker, 120, 5) + " mousemove " +
                      screenPoint(&marker, 260, 5) + " mouseup 1"),
              0);
    // Not dragging is also true before the press arrives, so the wait asks for a report as well.
    ASSERT_TRUE(pumpUntil([&] { return !parent.reports.empty() && !marker.isDragging(); }));
    pumpFor(50);
    // The pointer ends at x 260, beyond the range, and the value stops at the maximum of 200.
    EXPECT_DOUBLE_EQ(marker.value(), 200);
    // Reports carry 1 during the drag and 0 for the final one.
    EXPECT_EQ(parent.reports.front(), "9=1");
    EXPECT_EQ(parent.reports.back(), "9=0");
}

}  // namespace
