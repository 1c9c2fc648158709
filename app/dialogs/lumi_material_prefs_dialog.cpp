/*
 * Edits the preview texture size of one material, which may have its own size or follow the global
 * one. The constructor decides which case applies, starts the sliders from the material or the
 * global defaults, and words the buttons to match. Both wordings share the same two ids, so
 * onCommand needs no separate path: OK or Set writes both sizes into the material, Cancel or Don't
 * Set writes nothing.
 */
#include "app/dialogs/lumi_material_prefs_dialog.h"

#include "core/system_utils.h"
#include "materials/material_x.h"
#include "render/gl/material_textures.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace lumi_material_prefs_dialog_detail {

// These two texts are shown only while the material has no width of its own.
constexpr const char* kSetHelp =
    "Click this button to turn off the link to\rthe Global values, and make this material\ruse "
    "the values set inside this window.";
constexpr const char* kDontSetHelp =
    "Click this button to keep this material\rusing the Global value set in the "
    "User\rPreferences.";

}  // namespace lumi_material_prefs_dialog_detail

using namespace lumi_material_prefs_dialog_detail;

LumiMaterialPrefsDialog::LumiMaterialPrefsDialog(const vlRect& bounds, const char* title,
                                                 MaterialX* material)
    : LumiDialog(bounds, title), material_(material) {
    create();
    const MaterialTextureDefaults& global = materialTextureDefaults();
    // The link to the preferences' size is judged on the width alone.
    const bool own = material_ != nullptr && material_->shaderTextureWidth() > 0;
    const int width = own ? material_->shaderTextureWidth() : global.width;
    // The height falls back separately: a material with width 0 and height 128 shows the global
    // width beside 128, and its buttons still read Set and Don't Set.
    const int height = material_ != nullptr && material_->shaderTextureHeight() > 0
                           ? material_->shaderTextureHeight()
                           : global.height;
    widthSlider_ = std::make_unique<vlSlider>("Preview Texture Width", vlRect(10, 5, 180, 33), this,
                                              kWidthId, kMinSize, kMaxSize, width, 0, 1, true,
                                              false, 0.0, false, false, 0, false, false);
    heightSlider_ = std::make_unique<vlSlider>("Preview Texture Height", vlRect(10, 38, 180, 66),
                                               this, kHeightId, kMinSize, kMaxSize, height, 0, 1,
                                               true, false, 0.0, false, false, 0, false, false);
    // Tab order follows the layout, width before height.
    addToTabOrder(widthSlider_.get());
    addToTabOrder(heightSlider_.get());
    vlRect client;
    clientRect(&client);
    // Placed from the client's right and bottom edges, leaving 10 pixels of margin and 8 between
    // the buttons.
    const int right = client.right();
    const int top = client.bottom() - 30;
    cancelButton_ =
        std::make_unique<vlButton>(vlRect(right - 142, top, right - 80, top + 20), this,
                                   own ? "Cancel" : "Don't Set", kCancelId, false, nullptr);
    okButton_ = std::make_unique<vlButton>(vlRect(right - 72, top, right - 10, top + 20), this,
                                           own ? "OK" : "Set", kOkId, false, nullptr);
    if (!own) {
        cancelButton_->setTooltip(kDontSetHelp, false);
        okButton_->setTooltip(kSetHelp, false);
    }
    show();
    takeFocus(this);
    takeFocus(widthSlider_.get());
}

LumiMaterialPrefsDialog::~LumiMaterialPrefsDialog() {
    setCursorById(-1);
}

bool LumiMaterialPrefsDialog::onCommand(vlEvent& event) {
    if (event.value == 2 && vlTabbedWindow::onCommand(event)) return false;
    if (event.id == kOkId) {
        // Without a material nothing is written, yet the dialog still ends with true. The sliders
        // return doubles, and the casts cut off any fraction. Width and height go in together, so
        // Set also stores a height the user left unchanged.
        if (material_ != nullptr)
            material_->setShaderTextureSize(static_cast<int32_t>(widthSlider_->currentValue()),
                                            static_cast<int32_t>(heightSlider_->currentValue()));
        finish(true);
    } else if (event.id == kCancelId) {
        finish(false);
    }
    return false;
}

bool LumiMaterialPrefsDialog::onKeyDown(vlEvent& event) {
    // Return acts as OK or Set; Escape is left to the controls.
    return !mapConfirmKeys(event, kOkId, 0);
}

bool LumiMaterialPrefsDialog::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}

bool showPreviewTextureDialog(MaterialX& material) {
    LumiMaterialPrefsDialog dialog(
        vlRect(0, 0, LumiMaterialPrefsDialog::kWidth, LumiMaterialPrefsDialog::kHeight),
        "Preview Texture", &material);
    // True means OK or Set was chosen, even if the size is the same as before.
    return dialog.runModal();
}
