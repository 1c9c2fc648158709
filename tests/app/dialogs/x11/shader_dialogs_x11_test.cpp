// The noise editors and the material style options on a real X server, opened the way the
// Material Editor opens them (a shader's editor, the options button's window): values typed
// through the server reach the shader or the material, a click on a preview mode box shades the
// preview again, and each window's picture is kept as a PNG to look at.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/dialogs/lumi_material_options_dialog.h"
#include "app/dialogs/lumi_shader_dialog.h"
#include "app/panels/lumi_material_panel_dialogs.h"
#include "materials/material_x.h"
#include "materials/noise/shader_noise_perlin.h"
#include "materials/noise/shader_noise_worley.h"
#include "materials/shaders/shader_grid.h"
#include "platform/window/native_window.h"
#include "tests/support/background_input.h"
#include "tests/support/shown_window.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_slider.h"

namespace shader_dialogs_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

std::string xid(const vlWindow& w) {
    return std::to_string(plat::nativeWindowId(w.handle()));
}

// Waits until the window shows, saves its picture and gives its size. The hook runs before the
// dialog's loop, whose idle pass repaints the controls marked for it: that pass is made here.
void shoot(vlWindow& shown, const std::string& name, int* width, int* height) {
    shown_window::Shot shot;
    shown_window::capture(shown, name, &shot, 200, shown_window::Repaint::marked);
    *width = shot.width;
    *height = shot.height;
}

// Clicks at a client point of the window, selects the field's text there and types a value,
// then Return to commit the field and Return for OK, each step once the dialog has settled. A
// window still open after 20 s gets Escape (or its close), so that the test fails rather than
// waits.
void typeAndConfirm(const vlWindow& shown, int x, int y, const std::string& value) {
    const std::string w = xid(shown);
    background_input::start("idle; xdotool windowfocus --sync " + w +
                                "; xdotool mousemove --window " + w + " " + std::to_string(x) +
                                " " + std::to_string(y) +
                                " click 1; idle; xdotool key ctrl+a; xdotool type --delay 20 " +
                                value + "; xdotool key Return; idle; xdotool key Return",
                            "xdotool windowfocus " + w + " key Escape");
}

TEST(ShaderDialogsX11, CloudyNoiseEditorTakesATypedSeedAndAModeClick) {
    started_program::start();
    ShaderNoisePerlin shader;
    int width = 0;
    int height = 0;
    bool alphaShown = false;
    LumiShaderDialog* open = nullptr;
    setDialogHook([&](vlWindow& shown) {
        open = dynamic_cast<LumiShaderDialog*>(&shown);
        ASSERT_NE(open, nullptr);
        EXPECT_STREQ(shown.name(), "Cloudy Noise Editor");
        shoot(shown, "ff_cloudy_noise_editor.png", &width, &height);
        // "Show Alpha", then the seed's field (the last row, its field at the right end).
        const std::string w = xid(shown);
        ASSERT_EQ(runTool("xdotool mousemove --window " + w + " 185 267 click 1"), 0);
        alphaShown = pumpUntil([&] {
            return open->modeBox(LumiShaderDialog::kShowAlphaId)->isChecked() &&
                   !open->modeBox(LumiShaderDialog::kShowRgbaId)->isChecked();
        });
        pumpFor(200);
        shoot(shown, "ff_cloudy_noise_editor_alpha.png", &width, &height);
        typeAndConfirm(shown, 433, 556, "37");
    });
    EXPECT_TRUE(shader.edit(nullptr, 0, false, false));
    background_input::stopAll();
    EXPECT_TRUE(alphaShown);
    EXPECT_EQ(width, 485);
    EXPECT_EQ(height, 620);
    EXPECT_EQ(shader.params().Seed, 37u);

    // The cellular editor is taller, and Cancel leaves the shader as it was.
    ShaderNoiseWorley cells;
    bool sizeTyped = false;
    setDialogHook([&](vlWindow& shown) {
        shoot(shown, "ff_cellular_noise_editor.png", &width, &height);
        const std::string w = xid(shown);
        // "Size" (its band from y 281) to 9, then Escape.
        background_input::start("idle; xdotool windowfocus --sync " + w +
                                "; xdotool mousemove --window " + w +
                                " 433 289 click 1; idle; xdotool key ctrl+a; xdotool type "
                                "--delay 20 9; xdotool key Return; idle; xdotool key Escape");
        sizeTyped = pumpUntil(
            [&] {
                auto* d = dynamic_cast<LumiShaderDialog*>(&shown);
                return d != nullptr && cells.params().Size == 9.0;
            },
            5000);
    });
    EXPECT_FALSE(cells.edit(nullptr, 0, false, false));
    background_input::stopAll();
    EXPECT_EQ(width, 485);
    EXPECT_EQ(height, 660);
    EXPECT_TRUE(sizeTyped);
    EXPECT_TRUE(cells.params().sameAs(ShaderNoiseWorley().params()));

    // The grid shader's editor is the same dialog, the tallest of the three; Escape cancels.
    ShaderGrid grid;
    setDialogHook([&](vlWindow& shown) {
        EXPECT_STREQ(shown.name(), "Grid Editor");
        shoot(shown, "ff_grid_editor.png", &width, &height);
        // The key goes through the server's focus: an Escape sent at the window itself was
        // pressed there and never released once the window closed, and the server repeated it
        // into the next test's windows.
        background_input::start("idle; xdotool windowfocus --sync " + xid(shown) +
                                "; xdotool key Escape");
    });
    EXPECT_FALSE(grid.edit(nullptr, 0, false, false));
    background_input::stopAll();
    EXPECT_EQ(width, 485);
    EXPECT_EQ(height, 800);
    setDialogHook(nullptr);
}

// The "Presets" menu opened with a click and "Camo" chosen with the keys: the rows and the shader
// show the preset at once, and OK keeps it.
TEST(ShaderDialogsX11, ThePresetsMenuLoadsCamo) {
    started_program::start();
    ShaderNoisePerlin shader;
    double shownSize = 0;
    setDialogHook([&](vlWindow& shown) {
        auto* dialog = dynamic_cast<LumiShaderDialog*>(&shown);
        ASSERT_NE(dialog, nullptr);
        int width = 0;
        int height = 0;
        shoot(shown, "ff_cloudy_noise_editor_presets.png", &width, &height);
        const std::string w = xid(shown);
        // The menu's popup runs its own loop: the keys are given once it is open and drawn.
        const std::string escape = "xdotool windowfocus " + w + " key Escape";
        background_input::start("idle; xdotool windowfocus --sync " + w +
                                    "; xdotool mousemove --window " + w +
                                    " 365 13 click 1; idle; xdotool key Down Down Return",
                                escape);
        ASSERT_TRUE(pumpUntil([&] { return shader.params().Seed == 57u; }, 5000));
        shownSize = dialog->rowControls()[8]->slider()->currentValue();
        shoot(shown, "ff_cloudy_noise_editor_camo.png", &width, &height);
        // OK once the dialog's own loop runs.
        background_input::start("idle; xdotool mousemove --window " + w + " 445 602 click 1",
                                escape);
    });
    EXPECT_TRUE(shader.edit(nullptr, 0, false, false));
    background_input::stopAll();
    EXPECT_DOUBLE_EQ(shownSize, 6.8);
    EXPECT_DOUBLE_EQ(shader.params().Size, 6.8);
    EXPECT_DOUBLE_EQ(shader.params().BlackPoint, 0.52);
    EXPECT_EQ(shader.noise().octaves(), 1);
    setDialogHook(nullptr);
}

TEST(ShaderDialogsX11, MaterialOptionsTakeATypedValueForEachStyle) {
    started_program::start();
    LumiMaterialPanelDialogs* windows = materialPanelDialogs();
    ASSERT_NE(windows, nullptr);
    struct Case {
        int32_t style;
        const char* title;
        int width;
        int fieldX, fieldY;  // the second slider's field
        const char* typed;
        const char* png;
    };
    const Case cases[] = {
        {7, "Fresnel Options", 163, 121, 46, "0.8", "ff_fresnel_options.png"},
        {6, "Hidden Line Options", 293, 121, 43, "4.5", "ff_hidden_line_options.png"},
        {5, "Wireframe Options", 163, 121, 43, "2.5", "ff_wireframe_options.png"},
    };
    for (const Case& c : cases) {
        MaterialX material(nullptr, "m");
        material.setMaterialStyle(c.style);
        int width = 0;
        int height = 0;
        setDialogHook([&](vlWindow& shown) {
            EXPECT_STREQ(shown.name(), c.title);
            shoot(shown, c.png, &width, &height);
            typeAndConfirm(shown, c.fieldX, c.fieldY, c.typed);
        });
        windows->openStyleOptions(material, c.title, c.width, 115);
        background_input::stopAll();
        EXPECT_EQ(width, c.width) << c.title;
        EXPECT_EQ(height, 115) << c.title;
        const double stored = c.style == 7 ? material.fresnelBlend() : material.lineWidth();
        EXPECT_DOUBLE_EQ(stored, std::stod(c.typed)) << c.title;
    }
    setDialogHook(nullptr);
}

}  // namespace shader_dialogs_x11_test
