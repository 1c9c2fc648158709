// The panel frame window on a real X server: its place on the screen, panels coming and going
// from the Panel menu, and the place the user gives it recorded for the next start.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell/lumi_frame_manager.h"
#include "platform/window/native_window.h"
#include "tests/app/shell/frame_manager_fakes.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_frame_window.h"
#include "toolkit/vl_panel.h"

namespace frame_manager_x11_test {

using namespace frame_manager_fakes;

XvfbEnvironment* gServer = xvfbEnvironment();

class FrameManagerX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(plat::openDisplay(gServer->display().c_str())) << gServer->display();
        registerTestMakers(makers);
        // The platform's screen: the server's 1280 x 1024.
        fm = std::make_unique<LumiFrameManager>(makers, FrameManagerEnvironment{});
    }
    void TearDown() override {
        fm.reset();
        pumpFor(50);
    }
    bool viewable(int number) { return plat::isViewable(fm->holder(number, true)->handle()); }

    PanelMakers makers;
    std::unique_ptr<LumiFrameManager> fm;
};

TEST_F(FrameManagerX11Test, FrameWindowShowsItsPanelsAndTheMenuToggles) {
    fm->createPanels(false, false);
    vlFrameWindow* window = fm->frameWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(fm->showFrameWindow());
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(window->handle()); }));
    pumpFor(100);
    // The default place on this screen.
    vlRect r;
    window->bounds(&r);
    EXPECT_EQ(r.width(), 1280 - 175);
    EXPECT_EQ(r.height(), 1024 - 200);
    // The default layout: every panel in one frame, the 3D Preview in front.
    EXPECT_TRUE(viewable(1));
    EXPECT_FALSE(viewable(0));
    EXPECT_FALSE(viewable(6));

    fm->showPanel(6);  // behind: comes to the front
    EXPECT_TRUE(pumpUntil([&] { return viewable(6); }));
    EXPECT_TRUE(pumpUntil([&] { return !viewable(1); }));
    fm->showPanel(6);  // in front: leaves the layout
    EXPECT_TRUE(pumpUntil([&] { return !viewable(6); }));
    EXPECT_FALSE(fm->isPanelShown(6));
    fm->showPanel(6);  // missing: back at its place
    EXPECT_TRUE(pumpUntil([&] { return fm->isPanelShown(6); }));

    fm->hideFrameWindow();
    EXPECT_TRUE(pumpUntil([&] { return !plat::isViewable(window->handle()); }));
}

// A panel measures its tab's name as it is made, before it has a size of its own: the tab shows
// the whole name, not a sliver of it.
TEST_F(FrameManagerX11Test, PanelsMeasureTheirTabNamesBeforeTheyHaveASize) {
    vlPanel sized(vlRect(0, 0, 300, 200), nullptr, "3D Preview", 1);
    vlPanel empty(vlRect(0, 0, 0, 0), nullptr, "3D Preview", 1);
    EXPECT_GT(sized.titleWidth(), 40);
    EXPECT_EQ(empty.titleWidth(), sized.titleWidth());
}

// The window the user moved to a new place is recorded by the sync before a save, and a new manager
// that reads the record puts its window there.
TEST_F(FrameManagerX11Test, TheWindowsPlaceIsRecordedAndRestored) {
    fm->createPanels(false, false);
    ASSERT_TRUE(fm->showFrameWindow());
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(fm->frameWindow()->handle()); }));
    // Moved and sized on the server, as a user's window manager would.
    const std::string id = std::to_string(plat::nativeWindowId(fm->frameWindow()->handle()));
    ASSERT_EQ(runTool("DISPLAY=" + gServer->display() + " xdotool windowmove " + id +
                      " 120 90 windowsize " + id + " 700 500"),
              0);
    ASSERT_TRUE(pumpUntil([&] {
        FrameLocation now;
        return fm->frameWindowPlace(now) && now.left == 120 && now.width == 700;
    })) << "the window did not follow the server's move";
    fm->syncFrameLayout();
    EXPECT_EQ(
        (std::vector<int32_t>{fm->windowLeft, fm->windowTop, fm->windowWidth, fm->windowHeight}),
        (std::vector<int32_t>{120, 90, 700, 500}));
    fm->destroyPanels();

    LumiFrameManager next(makers, FrameManagerEnvironment{});
    const FrameLocation location{fm->windowLeft, fm->windowTop, fm->windowWidth, fm->windowHeight};
    next.captureWindowLocation(&location);
    next.createPanels(false, false);
    ASSERT_TRUE(next.showFrameWindow());
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(next.frameWindow()->handle()); }));
    // Where the server has it.
    const std::string nextId = std::to_string(plat::nativeWindowId(next.frameWindow()->handle()));
    const std::string geometry =
        toolOutput("DISPLAY=" + gServer->display() + " xdotool getwindowgeometry " + nextId,
                   [] { pumpFor(10); });
    EXPECT_NE(geometry.find("Position: 120,90"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 700x500"), std::string::npos) << geometry;
}

}  // namespace frame_manager_x11_test
