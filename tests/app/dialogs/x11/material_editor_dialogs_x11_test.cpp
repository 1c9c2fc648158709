// The Material Editor's own routes to the style options and to a noise shader's editor, on a real
// X server: the panel in a shown window, its controls clicked with xdotool as a user clicks them,
// the dialog that opens driven the same way. OK writes the material in one undo level; Cancel
// leaves it as it was.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controls/lumi_material_channel.h"
#include "app/controls/lumi_shader_block.h"
#include "app/dialogs/lumi_material_options_dialog.h"
#include "app/dialogs/lumi_shader_dialog.h"
#include "app/panels/lumi_material_panel.h"
#include "materials/material_channel_color.h"
#include "materials/material_x.h"
#include "materials/noise/shader_noise_perlin.h"
#include "materials/shaders/shader_block.h"
#include "platform/window/native_window.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/swatch_edit_saver.h"
#include "scene/camera_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/project/libraries/swatch_fixture.h"
#include "tests/support/background_input.h"
#include "tests/support/shown_window.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_picture_button.h"

namespace material_editor_dialogs_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

std::string xid(const vlWindow& w) {
    return std::to_string(plat::nativeWindowId(w.handle()));
}

// Waits until the dialog shows, repaints it as its loop's idle pass would, saves its picture.
void shoot(vlWindow& shown, const std::string& name) {
    shown_window::Shot shot;
    shown_window::capture(shown, name, &shot, 200, shown_window::Repaint::marked);
}

// In the background, after the dialog's loop has started: a click at a client point of the
// window, its text selected and replaced, then the keys given (a dialog still open 20 s later
// gets Escape, so that the test fails rather than waits).
void typeThen(const vlWindow& shown, int x, int y, const std::string& value,
              const std::string& after) {
    const std::string w = xid(shown);
    background_input::start("idle; xdotool windowfocus --sync " + w +
                                "; xdotool mousemove --window " + w + " " + std::to_string(x) +
                                " " + std::to_string(y) +
                                " click 1; idle; xdotool key ctrl+a; xdotool type --delay 20 " +
                                value + "; xdotool key Return; idle; " + after,
                            "xdotool windowfocus " + w + " key Escape");
}

class MaterialEditorDialogs : public ff_test::SwatchFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwatchFixture::SetUp());
        plat::resetInputState();
        new CameraX(&project(), "dflt_cam");
        (new MaterialX(&project(), "defaultMtl"))->setAlwaysMark(1);
        setUndoDepth(&project(), 20);
        swatchEditSaver().clear();
        host_ = std::make_unique<vlWindow>(vlRect(30, 30, 30 + 380, 30 + 900), nullptr,
                                           "Material Editor", true, false, false, false, false,
                                           false, false);
        ASSERT_EQ(host_->create(), 0);
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host_->handle()); }));
        panel_ = std::make_unique<LumiMaterialPanel>(vlRect(0, 0, 363, 880), host_.get());
        panel_->show();
        pumpFor(50);
    }
    void TearDown() override {
        setDialogHook(nullptr);
        background_input::stopAll();
        panel_.reset();
        host_.reset();
        pumpFor(20);
        swatchEditSaver().clear();
        SwatchFixture::TearDown();
    }
    // A binned material loaded into the editor, as a double-click on its swatch does.
    MaterialX& loadMaterial(const char* name, bool withNoise) {
        auto* material = new MaterialX(&project(), name);
        if (withNoise)
            material->colorChannel(0).appendLayer(nullptr).setRgbShader(new ShaderNoisePerlin());
        LumiStyle* record = styleManagers().materials->addMaterialSwatch(material);
        styleManagers().materials->list().place(record, -2, -2);
        if (panel_->editorSwatch() == nullptr) panel_->editSwatch(nullptr);
        panel_->editSwatch(record);
        pumpFor(100);
        return *dynamic_cast<LumiMaterialStyle*>(record)->material();
    }
    int undoPosition() {
        int position = 0, redo = 0;
        undoState(&project(), position, redo);
        return position;
    }
    // A click at a point of a control of the panel, through the server.
    void click(vlWindow& control, int x, int y) {
        vlPoint p(x, y);
        control.mapPointTo(&p, host_.get());
        ASSERT_EQ(runTool("xdotool mousemove --window " + xid(*host_) + " " +
                          std::to_string(p.x()) + " " + std::to_string(p.y()) + " click 1"),
                  0);
    }

    std::unique_ptr<vlWindow> host_;
    std::unique_ptr<LumiMaterialPanel> panel_;
};

TEST_F(MaterialEditorDialogs, TheOptionsButtonOpensTheWireframeOptionsOkStoresCancelDoesNot) {
    MaterialX& material = loadMaterial("Wire", false);
    material.setLineWidth(1.0);
    // The "Wireframe" style box, then the options button beside the ball.
    click(*panel_, 235, 39);
    ASSERT_TRUE(pumpUntil([&] { return material.materialStyle() == 5; }));
    struct Case {
        const char* what;
        const char* typed;
        const char* after;  // OK by Return, or a click on Cancel
        double stored;
    };
    const Case cases[] = {
        {"OK", "2.5", "xdotool key Return", 2.5},
        {"Cancel", "7", "xdotool mousemove --window $W 52 95 click 1", 2.5},
    };
    for (const Case& c : cases) {
        bool opened = false;
        setDialogHook([&](vlWindow& shown) {
            opened = dynamic_cast<LumiMaterialOptionsDialog*>(&shown) != nullptr;
            EXPECT_STREQ(shown.name(), "Wireframe Options");
            shoot(shown, "ff_material_editor_wireframe_options.png");
            std::string after = c.after;
            const size_t w = after.find("$W");
            if (w != std::string::npos) after.replace(w, 2, xid(shown));
            typeThen(shown, 121, 43, c.typed, after);
        });
        const int levels = undoPosition();
        click(*panel_, 81, 39);
        ASSERT_TRUE(pumpUntil([&] { return opened; }, 5000)) << c.what;
        // The dialog's run ends inside that click's handling; then the panel finishes.
        pumpFor(300);
        background_input::stopAll();
        EXPECT_DOUBLE_EQ(material.lineWidth(), c.stored) << c.what;
        EXPECT_EQ(undoPosition(), levels + 1) << c.what;
    }
}

TEST_F(MaterialEditorDialogs, AShadersSettingsButtonOpensTheCloudyNoiseEditor) {
    MaterialX& material = loadMaterial("Clouds", true);
    LumiMaterialChannel* colour = panel_->row(0);
    ASSERT_NE(colour, nullptr);
    ASSERT_GE(colour->blockCount(), 1);
    // The row's twirl arrow opens it onto its shader blocks.
    click(*colour, 6, 7);
    ASSERT_TRUE(pumpUntil([&] { return colour->isOpen(); }));
    pumpFor(200);
    LumiShaderBlock* block = colour->blockAt(0);
    vlPictureButton* settings = block->button(LumiShaderBlock::kRgbSettingsId);
    ASSERT_NE(settings, nullptr);
    bool opened = false;
    setDialogHook([&](vlWindow& shown) {
        opened = dynamic_cast<LumiShaderDialog*>(&shown) != nullptr;
        EXPECT_STREQ(shown.name(), "Cloudy Noise Editor");
        shoot(shown, "ff_material_editor_cloudy_noise.png");
        // "Random Seed", the last row: its field at the band's right end.
        typeThen(shown, 433, 556, "37", "xdotool key Return");
    });
    click(*settings, 7, 7);
    ASSERT_TRUE(pumpUntil([&] { return opened; }, 5000));
    pumpFor(300);
    background_input::stopAll();
    const ShaderBlock* layer = material.colorChannel(0).layerAt(0);
    ASSERT_NE(layer, nullptr);
    const auto* noise = dynamic_cast<const ShaderNoisePerlin*>(layer->rgbShader());
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->params().Seed, 37u);
}

}  // namespace material_editor_dialogs_x11_test
