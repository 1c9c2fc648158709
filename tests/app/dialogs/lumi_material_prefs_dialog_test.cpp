// "Preview Texture" without a display: what a material linked to the preferences' size and one
// with its own size open with, and what Set, OK, Don't Set, Cancel and Return store.

#include "app/dialogs/lumi_material_prefs_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "materials/material_x.h"
#include "render/gl/material_textures.h"
#include "tests/support/started_program.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

namespace lumi_material_prefs_dialog_test {

using D = LumiMaterialPrefsDialog;

std::string xywh(const vlWindow* w) {
    // There is no null check here, so pass only controls the dialog has built.
    vlRect r;
    w->bounds(&r);
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
           std::to_string(r.width()) + "," + std::to_string(r.height());
}

class MaterialPrefsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        // Set after the start so that nothing the start may put there remains. The two sizes
        // differ, so a swapped width and height would show.
        materialTextureDefaults() = MaterialTextureDefaults{300, 200};
    }
    // The defaults outlive the fixture; without this reset later tests in the same process would
    // see 300 x 200.
    void TearDown() override { materialTextureDefaults() = MaterialTextureDefaults{}; }
    static vlRect bounds() { return vlRect(0, 0, D::kWidth, D::kHeight); }
};

TEST_F(MaterialPrefsDialogTest, OpensWithTheMaterialsSizeOrTheGlobalOne) {
    struct Case {
        int width, height;
        double widthShown, heightShown;
        const char* cancel;
        const char* ok;
        bool helpOnButtons;
    };
    // A side that is zero or negative shows the global size, each side on its own: 0 x 64 opens as
    // 300 x 64. The buttons go by the width alone, so 0 x 64 still offers Set and Don't Set while
    // 512 x 0 offers OK and Cancel.
    const Case cases[] = {
        {-1, -1, 300, 200, "Don't Set", "Set", true},
        {0, 64, 300, 64, "Don't Set", "Set", true},
        {512, 0, 512, 200, "Cancel", "OK", false},
        {16, 32, 16, 32, "Cancel", "OK", false},
    };
    for (const Case& c : cases) {
        MaterialX material(nullptr, "m");
        material.setShaderTextureSize(c.width, c.height);
        D dialog(bounds(), "Preview Texture", &material);
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(dialog.widthSlider()->currentValue(), c.widthShown) << what;
        EXPECT_EQ(dialog.heightSlider()->currentValue(), c.heightShown) << what;
        EXPECT_STREQ(dialog.cancelButton()->name(), c.cancel) << what;
        EXPECT_STREQ(dialog.okButton()->name(), c.ok) << what;
        // The confirming button has a tooltip only when it reads Set; as a plain OK its text must
        // be empty.
        EXPECT_EQ(std::string(dialog.okButton()->tooltipText()).empty(), !c.helpOnButtons);
        EXPECT_EQ(xywh(dialog.widthSlider()), "10,5,170,28");
        EXPECT_EQ(xywh(dialog.heightSlider()), "10,38,170,28");
        EXPECT_EQ(xywh(dialog.cancelButton()), "53,85,62,20");
        EXPECT_EQ(xywh(dialog.okButton()), "123,85,62,20");
        ASSERT_EQ(dialog.tabOrder().size(), 2u);
        EXPECT_EQ(dialog.tabOrder()[0], dialog.widthSlider());
    }
}

TEST_F(MaterialPrefsDialogTest, SetStoresTheShownSizesAndCancelNothing) {
    struct Case {
        const char* what;
        int32_t command;  // 0: the Return key
        bool accepted;
        int widthAfter, heightAfter;
    };
    // Set stores the sizes shown even when no slider moved, so a material at -1 x -1 ends with its
    // own 300 x 200 and no longer follows the global size. Don't Set leaves both at -1, and with
    // them the link.
    const Case cases[] = {
        {"Set", D::kOkId, true, 300, 200},
        {"Return", 0, true, 300, 200},
        {"Don't Set", D::kCancelId, false, -1, -1},
    };
    for (const Case& c : cases) {
        MaterialX material(nullptr, "m");
        material.setShaderTextureSize(-1, -1);
        D dialog(bounds(), "Preview Texture", &material);
        if (c.command != 0) {
            dialog.sendCommand(c.command, 0, kEventOther);
        } else {
            vlEvent key;
            key.key = 13;
            dialog.onKeyDown(key);
        }
        EXPECT_TRUE(dialog.done()) << c.what;
        EXPECT_EQ(dialog.accepted(), c.accepted) << c.what;
        EXPECT_EQ(material.shaderTextureWidth(), c.widthAfter) << c.what;
        EXPECT_EQ(material.shaderTextureHeight(), c.heightAfter) << c.what;
    }
    // A moved slider counts only at OK: the height becomes the material's own too.
    MaterialX own(nullptr, "own");
    own.setShaderTextureSize(512, 0);
    D dialog(bounds(), "Preview Texture", &own);
    dialog.widthSlider()->setCurrentValue(1000.7);
    EXPECT_EQ(own.shaderTextureWidth(), 512);
    dialog.sendCommand(D::kOkId, 0, kEventOther);
    // 1000.7 is cut to 1000, not rounded to 1001. The height was 0 and its slider untouched, so
    // what gets stored is the global 200 it showed.
    EXPECT_EQ(own.shaderTextureWidth(), 1000);
    EXPECT_EQ(own.shaderTextureHeight(), 200);
}

}  // namespace lumi_material_prefs_dialog_test
