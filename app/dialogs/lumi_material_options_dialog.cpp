/*
 * Builds an options window whose controls depend on the material's style, and copies their values
 * back on OK. The constructor picks the build methods by style and fills the controls from the
 * material; store switches on the style again to write them back. In between the material is not
 * touched, which is why Cancel has nothing to restore. The style must stay the same while the
 * window is open, because second_ holds a line width in two forms and a blend value in the third.
 */
#include "app/dialogs/lumi_material_options_dialog.h"

#include "app/dialogs/lumi_shader_param_rows.h"
#include "core/system_utils.h"
#include "materials/material_x.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace lumi_material_options_dialog_detail {

// Layouts here are given as position and size, while vlRect takes edges: (173, 35, 28, 28) becomes
// right 201 and bottom 63.
vlRect optionsRect(int x, int y, int w, int h) {
    return vlRect(x, y, x + w, y + h);
}

// Values of materialStyle(), not control ids, although kFillId, kFillColorId and kFalloffId use
// the same numbers 5 to 7.
constexpr int32_t kWireframe = 5;
constexpr int32_t kHiddenLine = 6;
constexpr int32_t kFresnel = 7;

// A slider with its field and a linear track; the second value only for the two-value form.
std::unique_ptr<vlSlider> makeSlider(const char* label, const vlRect& r, vlWindow* parent,
                                     int32_t id, double lo, double hi, double value, int decimals,
                                     bool dual) {
    return std::make_unique<vlSlider>(label, r, parent, id, lo, hi, value, decimals, 1, true, false,
                                      0.0, dual, false, 0, false, false);
}

}  // namespace lumi_material_options_dialog_detail

LumiMaterialOptionsDialog::LumiMaterialOptionsDialog(const vlRect& bounds, const char* title,
                                                     MaterialX* material)
    : LumiDialog(bounds, title), material_(material) {
    using namespace lumi_material_options_dialog_detail;
    create();
    // A null material counts as style 0 and falls to the default, so the build methods can use
    // material_ without testing it. That case gets no buttons either.
    switch (material_ != nullptr ? material_->materialStyle() : 0) {
        case kFresnel:
            buildFresnel();
            buildButtons();
            break;
        case kHiddenLine:
            // Hidden Line is the Wireframe form plus a right-hand column: the wire controls end at
            // x = 153 and the fill controls begin at 173, so the two methods do not overlap.
            buildHiddenLine();
            buildWireframe();
            buildButtons();
            break;
        case kWireframe:
            buildWireframe();
            buildButtons();
            break;
        default:
            break;
    }
    show();
    takeFocus(this);
    // Each of the three forms makes second_, so it takes the focus there; the empty window keeps
    // the focus itself.
    if (second_) takeFocus(second_.get());
}

LumiMaterialOptionsDialog::~LumiMaterialOptionsDialog() {
    setCursorById(-1);
}

void LumiMaterialOptionsDialog::buildFresnel() {
    using namespace lumi_material_options_dialog_detail;
    // The constructor call carries the start alone. The end needs the separate setSecondValue
    // call, which works with the two-value form asked for by the last argument.
    falloff_ = makeSlider("Falloff", optionsRect(10, 5, 143, 28), this, kFalloffId, 0, 1,
                          material_->fresnelStart(), 2, true);
    // The end is kept at or above the start.
    falloff_->setSecondValue(material_->fresnelEnd());
    falloff_->setTooltip("Sets the blend between\rMaterial 1 and Material 2", false);
    second_ = makeSlider("Falloff Tightness", optionsRect(10, 38, 143, 28), this, kSecondSliderId,
                         0, 1, material_->fresnelBlend(), 2, false);
    second_->setTooltip("Sets the transition between\rMaterial 1 and Material 2", false);
    second_->setTooltipText("Higher values have a\rshorter transition.", false);
}

void LumiMaterialOptionsDialog::buildHiddenLine() {
    using namespace lumi_material_options_dialog_detail;
    fill_ = std::make_unique<vlCheckbox>(optionsRect(173, 10, 100, 15), this, "Fill With Color",
                                         kFillId, true, false, nullptr, false);
    if (material_->useHiddenFillMaterial()) fill_->check();
    fill_->setTooltip("Lets you fill the space in between the\rwires with a color.", false);
    fill_->setTooltipText(
        "If this is turned OFF the space between the\rlines will be transparent, so you'll see "
        "the\robjects behind.",
        false);
    float c[4];
    // Four floats come back, but the swatch shows the first three; the fourth is not used here.
    material_->hiddenFillColor(c);
    fillSwatch_ =
        std::make_unique<vlColorControl>(optionsRect(173, 35, 28, 28), this, "", kFillColorId,
                                         vlColor(shaderRowChannel(c[0]), shaderRowChannel(c[1]),
                                                 shaderRowChannel(c[2]), vlColor::kModelRGB));
    fillSwatch_->setTooltip("Set the color of the Fill Color.", false);
}

void LumiMaterialOptionsDialog::buildWireframe() {
    using namespace lumi_material_options_dialog_detail;
    lighting_ =
        std::make_unique<vlCheckbox>(optionsRect(10, 10, 143, 15), this, "Respond To Lighting",
                                     kLightingId, true, false, nullptr, false);
    // The box asks the opposite of what the material stores: lightingOff() true leaves it
    // unchecked, and store() inverts it again on the way back.
    if (!material_->lightingOff()) lighting_->check();
    lighting_->setTooltip("Makes the wires pick up the color\rand shading from lights.", false);
    lighting_->setTooltipText("If this option is off the wires have\ra flat, technical look.",
                              false);
    // Shares its member and id with the Fresnel tightness slider, which works because a window
    // never builds both.
    second_ = makeSlider("Line Width", optionsRect(10, 35, 143, 28), this, kSecondSliderId, 0.2, 20,
                         material_->lineWidth(), 1, false);
    second_->setTooltip("Sets the width of the wires.", false);
}

void LumiMaterialOptionsDialog::buildButtons() {
    using namespace lumi_material_options_dialog_detail;
    vlRect client;
    bounds(&client);
    // The buttons are placed from the right and bottom edges, so they follow the size the opener
    // chose: at a width of 300 Cancel spans 158 to 220 and OK 228 to 290.
    const int w = client.width();
    const int h = client.height();
    cancelButton_ = std::make_unique<vlButton>(optionsRect(w - 142, h - 30, 62, 20), this, "Cancel",
                                               kCancelId, false, nullptr);
    okButton_ = std::make_unique<vlButton>(optionsRect(w - 72, h - 30, 62, 20), this, "OK", kOkId,
                                           false, nullptr);
}

void LumiMaterialOptionsDialog::store() {
    using namespace lumi_material_options_dialog_detail;
    if (material_ == nullptr) return;
    switch (material_->materialStyle()) {
        case kWireframe:
        case kHiddenLine:
            if (second_) material_->setLineWidth(second_->currentValue());
            if (lighting_) material_->setLightingOff(!lighting_->isChecked());
            // Wireframe builds no fill controls, so these tests skip the writes and the material
            // keeps its fill settings.
            if (fill_) material_->setUseHiddenFillMaterial(fill_->isChecked());
            if (fillSwatch_) material_->setHiddenFillColor(fillSwatch_->color());
            break;
        case kFresnel:
            if (second_) material_->setFresnelBlend(second_->currentValue());
            if (falloff_) {
                // Start and end come from the two values of one slider, the same pairing
                // buildFresnel set up.
                material_->setFresnelStart(falloff_->currentValue());
                material_->setFresnelEnd(falloff_->secondValue());
            }
            break;
        default:
            break;
    }
}

bool LumiMaterialOptionsDialog::onCommand(vlEvent& event) {
    // An event with value 2 is offered to the tabbed window first; if that takes it, neither OK
    // nor Cancel is looked at.
    if (event.value == 2 && vlTabbedWindow::onCommand(event)) return false;
    if (event.id == kOkId) {
        // The values are stored before finish() ends the run, so the material is up to date when
        // runModal returns to the opener.
        store();
        finish(true);
    } else if (event.id == kCancelId) {
        finish(false);
    }
    return false;
}

bool LumiMaterialOptionsDialog::onKeyDown(vlEvent& event) {
    // Return acts as OK; Escape is left to the controls.
    return !mapConfirmKeys(event, kOkId, 0);
}

bool LumiMaterialOptionsDialog::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}

bool runMaterialOptionsDialog(MaterialX& material, const char* title, int width, int height) {
    // The dialog keeps the material's address, so the material has to outlive this call; taking a
    // reference here rules out the null case.
    LumiMaterialOptionsDialog dialog(vlRect(0, 0, width, height), title, &material);
    return dialog.runModal();
}
