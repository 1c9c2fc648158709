/*
 * Wraps the colour picker in a modal dialog and converts between its 16-bit channels and the 8-bit
 * colours of callers. runColorDialog() builds the dialog, runs it and reads the result only when
 * OK closed it. The picker's arrows do not change the colour themselves: they ask this dialog,
 * which writes the stepped number into the field and sends the field's command back to the picker.
 */
#include "toolkit/controls/vl_color_dialog.h"

#include <algorithm>
#include <cmath>

vlColorDialog::vlColorDialog(vlWindow* owner, plat::Rgb initial)
    : vlModalDialog(vlRect(0, 0, 236, 214), "Color", owner ? owner->drawingHandle() : nullptr) {
    vlRect r(10, 10, 226, 170);
    // The dialog chooses a colour alone: the picker shows no opacity.
    picker_ = std::make_unique<vlColorOpacityPicker>(r, this, kPickerId, kStepId, false);
    // Times 257 spreads 8 bits over 16: 200 becomes 51400 and 255 becomes 65535. Both flags are
    // true so that hue, saturation and value all start from the given colour.
    picker_->setFromColor(
        vlColor(static_cast<uint16_t>(initial.r * 257), static_cast<uint16_t>(initial.g * 257),
                static_cast<uint16_t>(initial.b * 257), vlColor::kModelRGB),
        true, true);
    addButton(1, "OK", vlRect(84, 182, 146, 202), true);
    addButton(2, "Cancel", vlRect(156, 182, 218, 202), false);
}

vlColorDialog::~vlColorDialog() = default;

bool vlColorDialog::onCommand(vlEvent& event) {
    if (event.id != kStepId) return vlModalDialog::onCommand(event);
    // An arrow steps its channel's number as typing the number would, within 0..255.
    const int channel = picker_->stepChannel();
    if (channel < 1 || channel > 6) return true;
    // Channels 1 to 3 and 4 to 6 share the same three fields, so channel 5 gives n = 1, the middle
    // one.
    const int n = (channel - 1) % 3;
    vlEditField* field = picker_->field(n);
    const int stepped = field->intValue() + static_cast<int>(picker_->stepAmount());
    field->setInt(std::clamp(stepped, 0, 255));
    // Setting the number alone leaves the colour as it was. The field's own id, 5 for n = 1, makes
    // the picker read its fields back as after typing.
    picker_->sendCommand(2 + 3 * n, 0, kEventOther);
    return true;
}

plat::Rgb vlColorDialog::chosen() const {
    const vlColor c = picker_->color();
    // Rounds because the colour went through hue, saturation and value: 51399 / 257 is just under
    // 200 and truncation would return 199.
    auto eight = [](uint16_t v) { return static_cast<uint8_t>(std::lround(v / 257.0)); };
    return {eight(c.rgbRed()), eight(c.rgbGreen()), eight(c.rgbBlue())};
}

bool runColorDialog(vlWindow* owner, plat::Rgb initial, std::array<uint32_t, 16>&,
                    plat::Rgb* chosen) {
    vlColorDialog dialog(owner, initial);
    // 1 is the id of the OK button; with another answer chosen is not written.
    if (dialog.run() != 1) return false;
    if (chosen) *chosen = dialog.chosen();
    return true;
}
