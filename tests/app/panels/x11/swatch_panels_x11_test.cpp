// The swatch bin panels as the program makes them, on an X server of the test's own: each opens
// in the panel frame with a bin of the library's swatches read from disk, and real clicks select
// a material swatch and, doubled, hand it to the Material Editor.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/panels/lumi_light_style_panel.h"
#include "app/panels/lumi_lighting_style_panel.h"
#include "app/panels/lumi_material_style_panel.h"
#include "app/panels/swatch_panels.h"
#include "app/shell/lumi_frame_manager.h"
#include "app/shell/panel_makers.h"
#include "materials/material_x.h"
#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/lumi_material_style.h"
#include "scene/light_x.h"
#include "tests/project/libraries/swatch_fixture.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/vl_frame_window.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_panel.h"

namespace swatch_panels_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

class SwatchPanelsX11Test : public ff_test::SwatchFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwatchFixture::SetUp());
        ASSERT_TRUE(plat::openDisplay(gServer->display().c_str())) << gServer->display();
        // The program's own makers of the three panels, as the start-up unit registered them.
        for (const int number : swatch_panels::kNumbers) {
            const PanelMaker* maker = panelMakers().maker(number);
            ASSERT_NE(maker, nullptr) << "panel " << number << " is not registered";
            makers_.registerMaker(number, *maker);
        }
    }
    void TearDown() override {
        setDocumentWindows({});
        fm_.reset();
        pumpFor(50);
        SwatchFixture::TearDown();
    }

    // A material library of the names on disk, read back into the bin as the program does.
    void materialLibrary(std::initializer_list<const char*> names) {
        LumiMaterialManager& m = *styleManagers().materials;
        for (const char* name : names) {
            auto* record = new LumiMaterialStyle(&project(), new MaterialX(&project(), name), 1);
            record->setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
            m.list().place(record, -2, -2);
        }
        ASSERT_EQ(m.writeSwatchIndex(nullptr, false), 0);
        m.list().deleteAll();
        int count = 0;
        ASSERT_EQ(loadMaterialSwatches(&count, true, false), 0);
        ASSERT_EQ(m.list().count(), static_cast<int>(names.size()));
    }
    void openFrame() {
        fm_ = std::make_unique<LumiFrameManager>(makers_, FrameManagerEnvironment{});
        fm_->createPanels(false, false);
        ASSERT_TRUE(fm_->showFrameWindow());
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(fm_->frameWindow()->handle()); }));
        // The redraw pass of the program's loop, whose window the panel frame is.
        setDocumentWindows({fm_->frameWindow()});
    }
    // Opens the panel as its Panel menu item does and waits until it shows.
    LumiSwatchPanel* open(int number) {
        if (!fm_->isPanelShown(number) || !plat::isViewable(fm_->holder(number, true)->handle()))
            fm_->showPanel(number);
        EXPECT_TRUE(pumpUntil([&] {
            return plat::isViewable(fm_->holder(number, true)->handle());
        })) << number;
        pumpFor(200);
        return dynamic_cast<LumiSwatchPanel*>(fm_->panel(number));
    }
    std::string xdotool(const std::string& args) {
        return "DISPLAY=" + gServer->display() + " xdotool " + args;
    }

    PanelMakers makers_;
    std::unique_ptr<LumiFrameManager> fm_;
};

TEST_F(SwatchPanelsX11Test, EachPanelOpensWithABinOfItsLibrary) {
    ASSERT_NO_FATAL_FAILURE(materialLibrary({"Brass", "Chalk", "Ink"}));
    // The lighting styles' bin is laid out only while its panel shows.
    for (const char* name : {"Dawn", "Dusk"}) {
        SceneX lit("Lit");
        new LightX(&lit, "Key");
        auto* style = new LumiLightingStyle(&project(), &lit);
        ASSERT_TRUE(style->rename(name));
        styleManagers().lightingStyles->list().place(style, -2, -2);
    }
    ASSERT_NO_FATAL_FAILURE(openFrame());
    struct Case {
        int number;
        const char* className;
        size_t cells;
    };
    const Case cases[] = {
        {5, "LumiObjectStylePanel", 0},
        {8, "LumiMaterialStylePanel", 3},
        {10, "LumiLightStylePanel", 0},
        {11, "LumiLightingStylePanel", 2},
    };
    for (const Case& c : cases) {
        LumiSwatchPanel* panel = open(c.number);
        ASSERT_NE(panel, nullptr) << c.number;
        EXPECT_EQ(panel->className(), c.className);
        EXPECT_EQ(panel->swatches().size(), c.cells) << c.number;
        EXPECT_TRUE(plat::isViewable(panel->handle())) << c.number;
    }
}

TEST_F(SwatchPanelsX11Test, ClicksOnACellSelectAndADoubleClickLoadsTheEditor) {
    ASSERT_NO_FATAL_FAILURE(materialLibrary({"Brass", "Chalk"}));
    ASSERT_NO_FATAL_FAILURE(openFrame());
    LumiSwatchPanel* panel = open(8);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->swatches().size(), 2u);
    LumiSwatchControl& cell = *panel->swatches()[1];
    LumiStyle* chalk = cell.record();
    ASSERT_STREQ(chalk->name(), "Chalk");
    int x = 0;
    int y = 0;
    plat::screenPosition(cell.drawingHandle(), &x, &y);
    vlRect inHost;
    cell.boundsInHost(&inHost, false);
    if (cell.handle() == nullptr) {
        x += inHost.left();
        y += inHost.top();
    }
    const std::string at = std::to_string(x + 30) + " " + std::to_string(y + 30);
    ASSERT_EQ(runTool(xdotool("mousemove " + at + " click 1")), 0);
    EXPECT_TRUE(pumpUntil([&] { return chalk->selection() == LumiStyle::kPrimary; }));
    // The cell's outer frame rings turn red on the screen.
    pumpFor(300);
    plat::Surface shot(0, 0);
    ASSERT_TRUE(plat::captureScreen(x + 1, y + 30, 1, 1, &shot));
    const plat::Rgb ring = shot.pixel(0, 0);
    EXPECT_GT(ring.r, 200);
    EXPECT_LT(ring.g, 60);

    LumiMaterialManager& m = *styleManagers().materials;
    m.editorRecord = nullptr;
    ASSERT_EQ(runTool(xdotool("mousemove " + at + " click --repeat 2 --delay 80 1")), 0);
    EXPECT_TRUE(pumpUntil([&] { return m.editorRecord == chalk; }));
    m.editorRecord = nullptr;
}

}  // namespace swatch_panels_x11_test
