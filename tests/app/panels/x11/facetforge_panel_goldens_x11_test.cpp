// The object, material and light panels as a user sees them in the program on the bundled title
// project, its text selected, each brought to the front through the Panel menu in a window 440 x
// 700, against their golden pictures.
//
// The golden pictures are made by tools/make_panel_pictures.sh --goldens, which runs this test
// with FF_WRITE_PANEL_GOLDENS naming the folder to write them to. Two pictures agree when they
// have the same size and at most 1 % of their pixels differ by more than 24 in a channel: the
// drawing is the same, while the software rasteriser's rounding and the fonts' hinting may move an
// edge by a pixel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/program_window.h"
#include "tests/support/screen_golden.h"
#include "tests/support/xvfb_server.h"

namespace facetforge_panel_goldens_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

using namespace program_window;

constexpr int kWidth = 440;
constexpr int kHeight = 700;

// Why the screen's rectangle does not agree with the golden picture of that name; empty when it
// does (or was written as the golden).
std::string compareWithGolden(const std::string& name, int x, int y, int width, int height) {
    return screen_golden::compare(
        {"FF_WRITE_PANEL_GOLDENS", FF_PANEL_GOLDEN_DIR, "tools/make_panel_pictures.sh --goldens"},
        name, x, y, width, height);
}

class FacetforgePanels : public ProgramWindowTest {
  protected:
    // The pointer back in the middle of the screen, where the next program's window will be:
    // keys go to the window under it.
    void TearDown() override {
        std::system("xdotool mousemove 640 512");
        ProgramWindowTest::TearDown();
    }
    // Panel menu item: the panel comes to the front and its tab into view; the pointer then
    // leaves the window, so that nothing shows it is hovered.
    void openPanel(int item) {
        click(155, 9);
        still();
        click(200, 31 + 20 * (item - 4001));
        xdotool("mousemove 1279 1023");
        still();
    }
};

TEST_F(FacetforgePanels, EachPanelLooksAsItsGoldenPicture) {
    start(path("p.vlp"));
    ASSERT_TRUE(findWindow(true)) << "no window titled Facetforge";
    ASSERT_TRUE(waitForMenuBar(x_, y_)) << "the menu bar was never drawn";
    still();
    // The Main Camera view in Object mode; a click on the "F" selects the title's text.
    xdotool("mousemove " + std::to_string(x_ + 690) + " " + std::to_string(y_ + 370) + " key o");
    still();
    click(640, 284);
    still();
    xdotool("windowsize " + window_ + " " + std::to_string(kWidth) + " " + std::to_string(kHeight));
    width_ = kWidth;
    height_ = kHeight;
    still();
    const struct {
        int item;
        const char* golden;
    } panels[] = {
        {4003, "panel-object-list.png"},       {4004, "panel-object-controls.png"},
        {4005, "panel-object-drawing.png"},    {4006, "panel-object-styles.png"},
        {4007, "panel-material-editor.png"},   {4008, "panel-material-docks.png"},
        {4010, "panel-material-swatches.png"}, {4011, "panel-light-editor.png"},
        {4012, "panel-light-swatches.png"},    {4013, "panel-lighting-styles.png"},
    };
    for (const auto& p : panels) {
        openPanel(p.item);
        EXPECT_EQ(compareWithGolden(p.golden, x_, y_, kWidth, kHeight), "") << p.item;
    }
}

}  // namespace facetforge_panel_goldens_x11_test
