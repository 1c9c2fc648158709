/*
 * Builds a channel row with a slider above a menu in its header and turns a command from either
 * one into a kValueChanged report. The row is active only while the base row is active and the
 * slider is not at 0.
 */
#include "app/controls/lumi_material_channel_slider_menu.h"

#include "app/controls/lumi_material_channel_single_slider.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

LumiMaterialChannelSliderMenu::LumiMaterialChannelSliderMenu(const vlRect& bounds, vlWindow* parent,
                                                             int32_t commandId, int closedHeight,
                                                             bool greyscale)
    : LumiMaterialChannel(bounds, parent, commandId, closedHeight, greyscale) {
    slider_ =
        makeChannelSlider(contents(), vlRect(144, 3, 302, 28), "Value 1", kSliderId, 0, 100, 0);
    const vlColor back = paneContentsColor();
    menu_ = std::make_unique<vlMenu>(vlRect(144, 28, 302, 45), contents(), kMenuId, false, false,
                                     false, nullptr, false);
    menu_->setBackgroundColor(back, false);
}

LumiMaterialChannelSliderMenu::~LumiMaterialChannelSliderMenu() {
    menu_.reset();
    slider_.reset();
}

void LumiMaterialChannelSliderMenu::setSliderLabel(const char* text) {
    setChannelSliderLabel(*slider_, text);
}

void LumiMaterialChannelSliderMenu::setSliderValue(double value) {
    setChannelSliderValue(*slider_, value);
}

bool LumiMaterialChannelSliderMenu::isActive() const {
    return LumiMaterialChannel::isActive() && slider_->currentValue() != 0.0;
}

bool LumiMaterialChannelSliderMenu::onCommand(vlEvent& event) {
    // The base row gets the command first. What it leaves is reported only for the two header ids,
    // but true is returned for other ids as well, so they count as handled here.
    if (LumiMaterialChannel::onCommand(event)) return true;
    if (event.id == kSliderId || event.id == kMenuId) report(kValueChanged);
    return true;
}
