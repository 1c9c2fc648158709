#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_material_channel.h"
#include "app/controls/lumi_shader_block.h"
#include "app/controls/vl_control_gallery.h"
#include "platform/window/native_window.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/vl_event.h"

namespace channel_rows_x11_test {

XvfbEnvironment* gXvfb = xvfbEnvironment();

const std::string kGoldenDir = std::string(FF_TEST_DATA_DIR) + "/../app/controls/golden";

// A top-level window in the window grey, as the gallery draws the controls on, that keeps the
// reports of its row.
class Host : public vlWindow {
  public:
    Host(int width, int height)
        : vlWindow(vlRect(0, 0, width, height), nullptr, "rows", true, false, false, false, false,
                   false, false) {
        setCenterOnCreate(false);
        create();
        setBackgroundColor(defaultWindowColor(), false);
    }
    bool onCommand(vlEvent& e) override {
        reports.push_back(e.value);
        return true;
    }
    std::vector<int> reports;
};

// The window's pixels as the X server shows them, kept as a PNG in the test folder for a look.
std::unique_ptr<plat::Surface> screenshot(plat::Window w, const std::string& name) {
    int x = 0, y = 0, width = 0, height = 0;
    plat::screenPosition(w, &x, &y);
    plat::windowBounds(w, nullptr, nullptr, &width, &height);
    auto shot = std::make_unique<plat::Surface>(1, 1);
    EXPECT_TRUE(plat::captureScreen(x, y, width, height, shot.get())) << name;
    shot->writePng(::testing::TempDir() + name + ".png");
    return shot;
}

void showAndPaint(Host& host) {
    host.show();
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host.handle()); }));
    pumpFor(100);
    host.markTreeForRedraw();
    host.redrawTree(true);
    pumpFor(100);
}

TEST(ChannelRowsX11, EachKindOnTheScreenLooksAsItsGolden) {
    started_program::start();
    int rows = 0;
    for (const vlGalleryEntry& e : controlGalleryEntries()) {
        const std::string name = e.name;
        if (name.rfind("channel-", 0) != 0) continue;
        ++rows;
        Host host(e.width + 8, e.height + 8);
        std::unique_ptr<vlControl> row = e.make(&host, vlRect(4, 4, 4 + e.width, 4 + e.height));
        ASSERT_NO_FATAL_FAILURE(showAndPaint(host));
        const auto shot = screenshot(host.handle(), name);
        plat::Surface golden(1, 1);
        ASSERT_TRUE(golden.readPng(kGoldenDir + "/" + name + "-normal.png")) << name;
        int off = 0;
        EXPECT_TRUE(picturesAgree(*shot, golden, 40, 0.01, &off))
            << name << ": " << off << " pixels differ; the screen's picture is in "
            << ::testing::TempDir() << name << ".png";
    }
    EXPECT_EQ(rows, 6);
}

TEST(ChannelRowsX11, ClicksOnTheScreenAddALayerAndTurnTheChannelOn) {
    started_program::start();
    Host host(348, 220);
    LumiMaterialChannel row(vlRect(4, 4, 344, 49), &host, 100, 45, false);
    // A pane is made hidden; its panel shows it.
    row.show();
    ASSERT_NO_FATAL_FAILURE(showAndPaint(host));
    const std::string id = std::to_string(plat::nativeWindowId(host.handle()));
    // The add button's middle: the row at (4, 4), its contents one pixel in, the button at the
    // contents' right edge less 22, 15 pixels square.
    ASSERT_EQ(runTool("xdotool mousemove --window " + id + " 337 17 click 1"), 0);
    ASSERT_TRUE(pumpUntil([&] { return row.blockCount() == 1; }));
    EXPECT_TRUE(row.isChannelOn());
    EXPECT_TRUE(row.isOpen());
    ASSERT_FALSE(host.reports.empty());
    EXPECT_EQ(host.reports.front(), -12345);
    EXPECT_EQ(host.reports.back(), 1);
    // The channel box: off again with one press, announced first.
    host.reports.clear();
    ASSERT_EQ(runTool("xdotool mousemove --window " + id + " 62 12 click 1"), 0);
    ASSERT_TRUE(pumpUntil([&] { return !row.isChannelOn(); }));
    EXPECT_EQ(host.reports, (std::vector<int>{-12345, -12345, 2}));
}

}  // namespace channel_rows_x11_test
