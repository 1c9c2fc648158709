// The material style options without a display: the form each style gets, what OK and Return
// store, that Cancel leaves the material alone, and the Material Editor's route to the window
// through the started program.

#include "app/dialogs/lumi_material_options_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "app/panels/lumi_material_panel_dialogs.h"
#include "materials/material_x.h"
#include "tests/support/started_program.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

namespace lumi_material_options_dialog_test {

using D = LumiMaterialOptionsDialog;

std::string xywh(const vlWindow* w) {
    // A style without the control returns null for it, and "none" lets the table below state that
    // as text.
    if (w == nullptr) return "none";
    vlRect r;
    w->bounds(&r);
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
           std::to_string(r.width()) + "," + std::to_string(r.height());
}

TEST(MaterialOptionsDialogTest, EachStyleGetsItsForm) {
    struct Case {
        int32_t style;
        int width;
        const char* falloff;
        const char* second;
        const char* lighting;
        const char* fill;
        const char* swatch;
        const char* ok;
    };
    // Style 7 alone has the falloff slider, 6 alone the fill box and swatch, and 0 gets none of
    // these controls, not even OK. OK keeps 10 from the right edge, so its left is the width less
    // 72: 163 gives 91 and 293 gives 221.
    const Case cases[] = {
        {7, 163, "10,5,143,28", "10,38,143,28", "none", "none", "none", "91,85,62,20"},
        {6, 293, "none", "10,35,143,28", "10,10,143,15", "173,10,100,15", "173,35,28,28",
         "221,85,62,20"},
        {5, 163, "none", "10,35,143,28", "10,10,143,15", "none", "none", "91,85,62,20"},
        {0, 163, "none", "none", "none", "none", "none", "none"},
    };
    for (const Case& c : cases) {
        MaterialX material(nullptr, "m");
        // The style has to be set before the dialog is built, since the form is already laid out
        // when the constructor returns.
        material.setMaterialStyle(c.style);
        D dialog(vlRect(0, 0, c.width, 115), "Options", &material);
        EXPECT_EQ(xywh(dialog.falloffSlider()), c.falloff) << c.style;
        EXPECT_EQ(xywh(dialog.secondSlider()), c.second) << c.style;
        EXPECT_EQ(xywh(dialog.lightingBox()), c.lighting) << c.style;
        EXPECT_EQ(xywh(dialog.fillBox()), c.fill) << c.style;
        EXPECT_EQ(xywh(dialog.fillSwatch()), c.swatch) << c.style;
        EXPECT_EQ(xywh(dialog.okButton()), c.ok) << c.style;
        EXPECT_TRUE(dialog.tabOrder().empty()) << c.style;
    }
}

TEST(MaterialOptionsDialogTest, FresnelShowsAndStoresTheFalloff) {
    struct Case {
        const char* what;
        double start, end;  // dragged to; negative: as shown
        double storedStart, storedEnd, scale;
    };
    // The scale is 1 / (end - start): 1 / (0.7 - 0.2) = 2. With both ends at 0.4 that would divide
    // by zero, and the stored scale is 1 instead.
    const Case cases[] = {
        {"Return keeps the values", -1, -1, 0.2, 0.7, 2.0},
        {"both values at 0.4", 0.4, 0.4, 0.4, 0.4, 1.0},
    };
    for (const Case& c : cases) {
        MaterialX material(nullptr, "m");
        material.setMaterialStyle(7);
        material.setFresnelStart(0.2);
        material.setFresnelEnd(0.7);
        material.setFresnelBlend(0.5);
        D dialog(vlRect(0, 0, 163, 115), "Fresnel Options", &material);
        EXPECT_DOUBLE_EQ(dialog.falloffSlider()->currentValue(), 0.2) << c.what;
        EXPECT_DOUBLE_EQ(dialog.falloffSlider()->secondValue(), 0.7) << c.what;
        EXPECT_DOUBLE_EQ(dialog.secondSlider()->currentValue(), 0.5) << c.what;
        if (c.start >= 0) {
            // The end moves first, from 0.7 to 0.4, and the start then rises to meet it, so the
            // start never passes the end on the way.
            dialog.falloffSlider()->setSecondValue(c.end);
            dialog.falloffSlider()->setCurrentValue(c.start);
        }
        vlEvent key(&dialog, 0, 0, 0);
        // Return goes to the dialog itself and has to close it as OK does, storing the values even
        // when no slider was moved.
        key.key = 13;
        dialog.onKeyDown(key);
        EXPECT_TRUE(dialog.accepted()) << c.what;
        EXPECT_DOUBLE_EQ(material.fresnelStart(), c.storedStart) << c.what;
        EXPECT_DOUBLE_EQ(material.fresnelEnd(), c.storedEnd) << c.what;
        EXPECT_DOUBLE_EQ(material.fresnelBlend(), 0.5) << c.what;
        EXPECT_DOUBLE_EQ(material.fresnelRangeScale(), c.scale) << c.what;
    }
}

TEST(MaterialOptionsDialogTest, OkStoresEveryControlAndCancelNothing) {
    // -1: the window's close button, which cancels.
    for (const int32_t end : {D::kOkId, D::kCancelId, -1}) {
        // Each way of closing gets a fresh material, so that values stored by the OK round cannot
        // carry over into the two that cancel.
        MaterialX material(nullptr, "m");
        material.setMaterialStyle(6);
        material.setLineWidth(1.5);
        material.setLightingOff(false);
        material.setUseHiddenFillMaterial(false);
        const float white[4] = {1, 1, 1, 1};
        material.setHiddenFillColor(white);
        D dialog(vlRect(0, 0, 293, 115), "Hidden Line Options", &material);
        EXPECT_DOUBLE_EQ(dialog.secondSlider()->currentValue(), 1.5);
        // The box shows the opposite of the flag: lightingOff false opens it ticked, and unticking
        // it below stores true.
        EXPECT_TRUE(dialog.lightingBox()->isChecked());
        EXPECT_FALSE(dialog.fillBox()->isChecked());
        EXPECT_EQ(dialog.fillSwatch()->color().rgbRed(), 65535);
        dialog.secondSlider()->setCurrentValue(4.5);
        dialog.lightingBox()->uncheck();
        dialog.fillBox()->check();
        // Colour channels run to 65535 here and to 1 in the material, so 32768 comes back as about
        // 0.50001, hence the tolerance on fill[2].
        dialog.fillSwatch()->setColor(vlColor(65535, 0, 32768, vlColor::kModelRGB));
        if (end == -1)
            dialog.onCloseRequest();
        else
            dialog.sendCommand(end, 0, 22);
        EXPECT_TRUE(dialog.done());
        const bool ok = end == D::kOkId;
        EXPECT_EQ(dialog.accepted(), ok);
        EXPECT_DOUBLE_EQ(material.lineWidth(), ok ? 4.5 : 1.5);
        EXPECT_EQ(material.lightingOff(), ok);
        EXPECT_EQ(material.useHiddenFillMaterial(), ok);
        float fill[4];
        material.hiddenFillColor(fill);
        EXPECT_FLOAT_EQ(fill[1], ok ? 0.0f : 1.0f);
        EXPECT_NEAR(fill[2], ok ? 0.5f : 1.0f, 1e-4);
        // The alpha stays 1 whichever way the window closes.
        EXPECT_FLOAT_EQ(fill[3], 1.0f);
    }
}

// The Material Editor's options button reaches this window through the started program.
TEST(MaterialOptionsDialogTest, TheStartedProgramOpensItForTheMaterialEditor) {
    // The start has to come before materialPanelDialogs(), whose result must not be null for the
    // rest to run.
    started_program::start();
    LumiMaterialPanelDialogs* windows = materialPanelDialogs();
    ASSERT_NE(windows, nullptr);
    std::string opened;
    std::string title;
    // The hook stands in for the user: it runs inside openStyleOptions(), so the two strings and
    // the line width are set by the time that call returns.
    setDialogHook([&](vlWindow& shown) {
        opened = shown.className();
        title = shown.name();
        auto* d = dynamic_cast<D*>(&shown);
        // A failed ASSERT leaves only the lambda. The class name is recorded before it, so the
        // checks after the call still tell which window came up.
        ASSERT_NE(d, nullptr);
        d->secondSlider()->setCurrentValue(3);
        d->sendCommand(D::kOkId, 0, 22);
    });
    MaterialX material(nullptr, "m");
    material.setMaterialStyle(5);
    windows->openStyleOptions(material, "Wireframe Options", 163, 115);
    EXPECT_EQ(opened, "LumiMaterialOptionsDialog");
    EXPECT_EQ(title, "Wireframe Options");
    EXPECT_DOUBLE_EQ(material.lineWidth(), 3);
    // The hook holds references to this test's locals, so it must be gone before they are.
    setDialogHook(nullptr);
}

}  // namespace lumi_material_options_dialog_test
