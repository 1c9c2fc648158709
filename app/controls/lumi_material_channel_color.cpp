/*
 * Builds the header controls of a colour row on the pane from contents(): a checkbox, a swatch
 * that itself holds the base colour, and a dropper that reads and writes the swatch through
 * callbacks. The setters and getters go straight to these controls, so no second copy of the state
 * has to be kept in step. Commands go to the base row first, and those it leaves from these three
 * controls become change reports. With the box off, the answers about activity and background come
 * from the layers and the base class instead.
 */
#include "app/controls/lumi_material_channel_color.h"

#include <cmath>

#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_event.h"

namespace lumi_material_channel_color_detail {

// A colour channel 0..1 as a 16-bit step: clamped first (NaN counts as 0), then rounded.
uint16_t word(float v) {
    // Written as a negated test because a comparison with NaN is false: NaN, zero and negative
    // values all leave here and never reach lround.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 65535;
    // 0.5 gives 32767.5, which lround takes away from zero to 32768; baseColor() then reads it
    // back as 32768 / 65535, about 0.500008.
    return static_cast<uint16_t>(std::lround(static_cast<double>(v) * 65535.0));
}

}  // namespace lumi_material_channel_color_detail

LumiMaterialChannelColor::LumiMaterialChannelColor(const vlRect& bounds, vlWindow* parent,
                                                   int32_t commandId, int closedHeight,
                                                   bool greyscale)
    : LumiMaterialChannel(bounds, parent, commandId, closedHeight, greyscale) {
    const vlColor back = paneContentsColor();
    baseColorBox_ = std::make_unique<vlCheckbox>(vlRect(168, 13, 243, 30), contents(), "Base Color",
                                                 kBaseColorBoxId, true, false, &back, false);
    baseColorBox_->setBackgroundColor(back, false);
    baseColorBox_->setTooltip("Turn the Base Color On or Off", false);
    baseColorBox_->setTooltipText(
        "The base color is the color at the bottom of the\rshader stack.  All other colors are "
        "laid on top\rof the base color.\r\rTurning off the base color leaves the "
        "object\rtransparent wherever the base color shows.",
        false);
    baseColorSwatch_ = std::make_unique<vlColorControl>(vlRect(246, 12, 272, 32), contents(), "",
                                                        kBaseColorSwatchId, vlColor(10));
    baseColorSwatch_->setTooltip("Click to choose a Base Color", false);
    // The callbacks hold the swatch's plain pointer, so the swatch has to outlive the dropper.
    vlColorControl* swatch = baseColorSwatch_.get();
    vlDropper::Target target;
    target.setColor = [swatch](const vlColor& c) { swatch->setColor(c); };
    target.current = [swatch]() { return swatch->color(); };
    dropper_ = std::make_unique<vlDropper>(vlRect(274, 12, 294, 32), contents(), kDropperId,
                                           std::move(target));
    dropper_->setTooltip("Sample a color", false);
}

LumiMaterialChannelColor::~LumiMaterialChannelColor() {
    // The dropper goes first because its callbacks point at the swatch.
    dropper_.reset();
    baseColorSwatch_.reset();
    baseColorBox_.reset();
}

void LumiMaterialChannelColor::setBaseColorOn(bool on) {
    if (on)
        baseColorBox_->check();
    else
        baseColorBox_->uncheck();
}

bool LumiMaterialChannelColor::isBaseColorOn() const {
    return baseColorBox_->isChecked();
}

void LumiMaterialChannelColor::setBaseColor(float r, float g, float b) {
    using lumi_material_channel_color_detail::word;
    baseColorSwatch_->setColor(vlColor(word(r), word(g), word(b), vlColor::kModelRGB));
}

void LumiMaterialChannelColor::baseColor(float rgba[4]) const {
    const vlColor& c = baseColorSwatch_->color();
    rgba[0] = static_cast<float>(c.rgbRed()) / 65535.0f;
    rgba[1] = static_cast<float>(c.rgbGreen()) / 65535.0f;
    rgba[2] = static_cast<float>(c.rgbBlue()) / 65535.0f;
    rgba[3] = 1.0f;
}

// With the box on, the base colour alone makes the channel active and the layers are not asked;
// with the channel off nothing else counts.
bool LumiMaterialChannelColor::isActive() const {
    return isChannelOn() && (isBaseColorOn() || anyLayerActive());
}

void LumiMaterialChannelColor::backgroundColorAt(int x, int y, float rgba[4]) const {
    // The base colour is the same at every point, so x and y matter only to the fallback.
    if (isChannelOn() && isBaseColorOn())
        baseColor(rgba);
    else
        LumiMaterialChannel::backgroundColorAt(x, y, rgba);
}

bool LumiMaterialChannelColor::onCommand(vlEvent& event) {
    if (LumiMaterialChannel::onCommand(event)) return true;
    // One range test covers box, swatch and dropper because their ids, 100 to 102, are
    // consecutive.
    if (event.id >= kBaseColorBoxId && event.id <= kDropperId) {
        // One command sends both reports, the start of the change ahead of the new value.
        report(vlControl::kChangeBegins);
        report(kValueChanged);
    }
    // Ids outside the range are answered with true as well, but without a report.
    return true;
}
