#include "toolkit/controls/vl_color_dialog.h"

#include <cmath>

vlColorDialog::vlColorDialog(vlWindow* owner, plat::Rgb initial)
    : vlModalDialog(vlRect(0, 0, 236, 214), "Color", owner ? owner->drawingHandle() : nullptr) {
    vlRect r(10, 10, 226, 170);
    picker_ = std::make_unique<vlColorOpacityPicker>(r, this, kPickerId, kPickerId + 1);
    picker_->setFromColor(
        vlColor(static_cast<uint16_t>(initial.r * 257), static_cast<uint16_t>(initial.g * 257),
                static_cast<uint16_t>(initial.b * 257), vlColor::kModelRGB),
        true, true);
    addButton(1, "OK", vlRect(84, 182, 146, 202), true);
    addButton(2, "Cancel", vlRect(156, 182, 218, 202), false);
}

vlColorDialog::~vlColorDialog() = default;

plat::Rgb vlColorDialog::chosen() const {
    const vlColor c = picker_->color();
    auto eight = [](uint16_t v) { return static_cast<uint8_t>(std::lround(v / 257.0)); };
    return {eight(c.rgbRed()), eight(c.rgbGreen()), eight(c.rgbBlue())};
}

bool runColorDialog(vlWindow* owner, plat::Rgb initial, std::array<uint32_t, 16>&,
                    plat::Rgb* chosen) {
    vlColorDialog dialog(owner, initial);
    if (dialog.run() != 1) return false;
    if (chosen) *chosen = dialog.chosen();
    return true;
}
