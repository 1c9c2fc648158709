#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/window/native_window.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_timeline.h"

namespace {

XvfbEnvironment* gRulerXvfb = xvfbEnvironment();

// A scrub dragged by the X server's pointer past the ruler's right edge: the ruler keeps the
// pointer while it is outside, the view follows the current frame, and the release ends the
// scrub.
TEST(TimelineX11Test, ScrubPastTheEdgeWithTheRealPointer) {
    ReportingParent parent(vlRect(100, 80, 600, 200));
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(parent.handle()); }));
    // Strip from x 5 to 305 of the ruler, three pixels a frame over the view [0, 100].
    vlTimeline ruler("", vlRect(20, 20, 332, 50), &parent, 10016, 0, 0, 300, 0, 300, 0, 100, false,
                     30, true);
    ruler.setScrollLimitFrame(300);
    pumpFor(50);
    const std::string id = std::to_string(plat::nativeWindowId(ruler.handle()));
    ASSERT_EQ(runTool("xdotool mousemove --window " + id +
                      " 5 10 mousedown 1 sleep 0.05 mousemove_relative -- 150 0 sleep 0.05"),
              0);
    ASSERT_TRUE(pumpUntil([&] { return ruler.currentFrame() == 50; })) << ruler.currentFrame();
    EXPECT_TRUE(timeRulerScrubbing());
    EXPECT_EQ(ruler.viewStartFrame(), 0);

    // 150 pixels further, past the strip's end: the view moves along with the current frame.
    ASSERT_EQ(runTool("xdotool mousemove_relative -- 150 0 sleep 0.05"), 0);
    ASSERT_TRUE(pumpUntil([&] { return ruler.currentFrame() == 100; })) << ruler.currentFrame();
    EXPECT_EQ(ruler.viewStartFrame(), 0);
    ASSERT_EQ(runTool("xdotool mousemove_relative -- 60 0 sleep 0.05"), 0);
    ASSERT_TRUE(pumpUntil([&] { return ruler.viewStartFrame() > 0; }));
    EXPECT_GE(ruler.currentFrame(), ruler.viewStartFrame());
    EXPECT_LE(ruler.currentFrame(), ruler.viewEndFrame());
    EXPECT_NE(std::find(parent.reports.begin(), parent.reports.end(), "10016=1"),
              parent.reports.end());

    ASSERT_EQ(runTool("xdotool mouseup 1"), 0);
    ASSERT_TRUE(pumpUntil([] { return !timeRulerScrubbing(); }));
    EXPECT_EQ(ruler.activePart(), 0);
}

}  // namespace
