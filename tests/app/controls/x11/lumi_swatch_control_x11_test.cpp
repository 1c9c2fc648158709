// Swatch cells in real windows on an X server of their own: what the screen shows of an empty
// cell and of a selected one, and a light swatch dragged with the mouse onto a material cell.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controls/lumi_swatch_control.h"
#include "materials/material_x.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/lumi_material_style.h"
#include "scene/light_x.h"
#include "tests/project/libraries/swatch_fixture.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "tests/toolkit/x11/xvfb_fixture.h"

namespace lumi_swatch_control_x11_test {

// SetUp takes the name of the display to open from this environment.
XvfbEnvironment* gServer = xvfbEnvironment();

using Rings = std::vector<std::string>;

// Turns a colour into text such as "252,0,0", so that a failed comparison prints the channels.
std::string rgb(plat::Rgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Puts swatch cells in a row on one parent window and reads them back from the screen. The styles
// come from the base fixture, and the cells only point at them, so the cells have to go first.
class SwatchCellsX11Test : public ff_test::SwatchFixture {
  protected:
    void SetUp() override {
        // The display is opened before the base fixture and the parent window are set up. A fatal
        // failure in a called function only leaves that function, so the base SetUp is wrapped to
        // stop this one too.
        ASSERT_TRUE(plat::openDisplay(gServer->display().c_str())) << gServer->display();
        ASSERT_NO_FATAL_FAILURE(SwatchFixture::SetUp());
        plat::resetInputState();
        parent_ = std::make_unique<ReportingParent>(vlRect(100, 100, 400, 200));
        // Screen pixels can only be read once the server shows the window.
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(parent_->handle()); }));
    }
    void TearDown() override {
        // Cells are freed before the parent they were made on, then the events left over are
        // handled, and only then does the base fixture take down its project.
        cells_.clear();
        parent_.reset();
        pumpFor(50);
        SwatchFixture::TearDown();
    }
    // Cells are 60 pixels wide and start every 70: column 0 spans x 10 to 70, column 2 spans 150
    // to 210. The pointer returned stays valid until TearDown, even when the vector grows, because
    // the vector holds pointers and not the controls.
    LumiSwatchControl* cell(int kind, int column, LumiStyle* record) {
        cells_.push_back(std::make_unique<LumiSwatchControl>(
            parent_.get(), vlRect(10 + 70 * column, 10, 70 + 70 * column, 70), 100 + column, kind,
            true, false, true, true));
        LumiSwatchControl* c = cells_.back().get();
        c->setBinPosition(0, column);
        c->setRecord(record, true);
        return c;
    }
    LumiStyle* material(const char* name, int column) {
        auto* m = new MaterialX(&project(), name);
        auto* record = new LumiMaterialStyle(&project(), m, 1);
        auto picture = std::make_unique<ImageThumbnail>(50, 50);
        for (int i = 0; i < 50 * 50; ++i) {
            // Four bytes for each pixel, of which the first three are set; the screen then shows
            // "40,160,90".
            uint8_t* p = picture->pixels() + static_cast<size_t>(i) * 4;
            p[0] = 40;
            p[1] = 160;
            p[2] = 90;
        }
        record->setThumbnail(std::move(picture));
        // Answers what the list gives back for the place; the tests compare against that pointer.
        return styleManagers().materials->list().place(record, 0, column);
    }
    // Shows the windows and answers the screen's pixels of the parent window.
    std::unique_ptr<plat::Surface> screenshot(const std::string& name) {
        // Forces a full repaint and gives the server time to show it, since the capture reads the
        // screen and not the control's own surface.
        parent_->markTreeForRedraw();
        parent_->redrawTree(true);
        pumpFor(150);
        int x = 0, y = 0, w = 0, h = 0;
        plat::screenPosition(parent_->handle(), &x, &y);
        plat::windowBounds(parent_->handle(), nullptr, nullptr, &w, &h);
        auto shot = std::make_unique<plat::Surface>(1, 1);
        EXPECT_TRUE(plat::captureScreen(x, y, w, h, shot.get())) << name;
        shot->writePng(::testing::TempDir() + "swatch-" + name + ".png");
        return shot;
    }
    // The rings of the cell in a column, outside in, along its left edge.
    static Rings ringsAt(const plat::Surface& shot, int column) {
        Rings out;
        // Reads five pixels inward at y 40, half way down the cell, where no corner gets in the
        // way. For column 1 these are x 80 to 84.
        for (int i = 0; i < 5; ++i)
            out.push_back(rgb(shot.pixel(10 + 70 * column + i, 40)));
        return out;
    }

    std::unique_ptr<ReportingParent> parent_;
    std::vector<std::unique_ptr<LumiSwatchControl>> cells_;
};

// Both lists have the same black outer and inner ring; selection changes the three between them.
const Rings kNormal{"0,0,0", "141,141,169", "199,199,199", "214,214,254", "0,0,0"};
const Rings kPrimary{"0,0,0", "252,0,0", "252,0,0", "252,0,0", "0,0,0"};

TEST_F(SwatchCellsX11Test, ScreenShowsEmptyAndSelectedCells) {
    cell(LumiSwatchControl::kMaterial, 0, nullptr);
    LumiStyle* gold = material("Gold", 1);
    // Selecting the style is enough for red rings; the cell itself is never told.
    gold->select();
    cell(LumiSwatchControl::kMaterial, 1, gold);
    const std::unique_ptr<plat::Surface> shot = screenshot("cells");
    EXPECT_EQ(ringsAt(*shot, 0), kNormal);
    // The middle of the empty cell and the first pixel inside its five rings have one grey, so no
    // picture is drawn there.
    EXPECT_EQ(rgb(shot->pixel(40, 40)), "109,109,109");
    EXPECT_EQ(rgb(shot->pixel(15, 15)), "109,109,109");
    EXPECT_EQ(ringsAt(*shot, 1), kPrimary);
    // x 110 is the middle of column 1, where the style's thumbnail shows.
    EXPECT_EQ(rgb(shot->pixel(110, 40)), "40,160,90");
}

TEST_F(SwatchCellsX11Test, LightDroppedOnAMaterialCellIsRefused) {
    LumiStyle* gold = material("Gold", 0);
    LumiSwatchControl* target = cell(LumiSwatchControl::kMaterial, 0, gold);
    auto* light = new LightX(&lightBin(), "Key");
    LumiStyle* key = styleManagers().lights->addLightSwatch(light, 0, 0);
    ASSERT_NE(key, nullptr);
    key->setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
    // Column 1 stays empty, so the drag crosses bare window between the two cells.
    LumiSwatchControl* source = cell(LumiSwatchControl::kLight, 2, key);
    const std::unique_ptr<plat::Surface> before = screenshot("before-drop");

    int x = 0, y = 0;
    plat::screenPosition(parent_->handle(), &x, &y);
    // The tool is given screen positions, so the window's own place is added to each point.
    const auto at = [&](int cx, int cy) {
        return std::to_string(x + cx) + " " + std::to_string(y + cy);
    };
    // Press on the light cell, move in steps over the material cell, rest, release there.
    ASSERT_EQ(runTool("xdotool mousemove --sync " + at(180, 40) + " mousedown 1 mousemove --sync " +
                      at(160, 40) + " mousemove --sync " + at(110, 40) + " mousemove --sync " +
                      at(45, 40) + " sleep 0.2 mousemove --sync " + at(40, 42) + " sleep 0.2"),
              0);
    // The tool has only sent the mouse events; the program handles them while it is pumped here.
    pumpFor(200);
    // The drag is under way and rests over the material cell, which refused it.
    EXPECT_TRUE(source->isDragging());
    // The refusing cell is still recorded as the target under the pointer. Refusal shows in the
    // missing highlight and split marker, and in the unchanged rings.
    EXPECT_EQ(source->dropTarget(), target);
    EXPECT_FALSE(target->dragHighlight());
    EXPECT_FALSE(target->splitMarker());
    const std::unique_ptr<plat::Surface> during = screenshot("during-drop");
    EXPECT_EQ(ringsAt(*during, 0), kNormal);
    // The button is released by a second command so that the state during the drag could be
    // checked first.
    ASSERT_EQ(runTool("xdotool mouseup 1"), 0);
    pumpFor(200);

    const std::unique_ptr<plat::Surface> after = screenshot("after-drop");
    EXPECT_EQ(ringsAt(*after, 0), kNormal);
    // Samples eight pixels from x 15 to 64, which is the cell's inside between the rings of both
    // edges.
    for (int p = 15; p < 65; p += 7)
        EXPECT_EQ(rgb(after->pixel(p, 40)), rgb(before->pixel(p, 40))) << p;
    EXPECT_EQ(target->record(), gold);
    ASSERT_EQ(styleManagers().materials->list().count(), 1);
    EXPECT_EQ(styleManagers().materials->list().at(0), gold);
    // With neither number negative, the sum is 0 only when row and column are both 0, so the style
    // has kept its place.
    EXPECT_EQ(gold->row() * 10 + gold->column(), 0);
    // The light style must also still be in its own list: a refused drop moves nothing out of the
    // source.
    ASSERT_EQ(styleManagers().lights->list().count(), 1);
    EXPECT_EQ(styleManagers().lights->list().at(0)->name(), std::string("Key"));
}

}  // namespace lumi_swatch_control_x11_test
