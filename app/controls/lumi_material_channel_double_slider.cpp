/*
 * Puts two 0 to 100 sliders into the row's header, one above the other, and passes labels and
 * values on to the shared channel slider helpers. The sliders hold the values themselves, so
 * isActive() and the getters read them directly. Commands are offered to the base row before the
 * two slider ids are checked.
 */
#include "app/controls/lumi_material_channel_double_slider.h"

#include "app/controls/lumi_material_channel_single_slider.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

LumiMaterialChannelDoubleSlider::LumiMaterialChannelDoubleSlider(const vlRect& bounds,
                                                                 vlWindow* parent,
                                                                 int32_t commandId,
                                                                 int closedHeight, bool greyscale)
    : LumiMaterialChannel(bounds, parent, commandId, closedHeight, greyscale) {
    // Both sliders start at 0, so isActive() stays false until the second one gets another value,
    // even with the channel on.
    slider1_ =
        makeChannelSlider(contents(), vlRect(144, 3, 302, 28), "Value 1", kSlider1Id, 0, 100, 0);
    slider2_ =
        makeChannelSlider(contents(), vlRect(144, 28, 302, 53), "Value 2", kSlider2Id, 0, 100, 0);
}

LumiMaterialChannelDoubleSlider::~LumiMaterialChannelDoubleSlider() {
    slider2_.reset();
    slider1_.reset();
}

void LumiMaterialChannelDoubleSlider::setSlider1Label(const char* text) {
    setChannelSliderLabel(*slider1_, text);
}

void LumiMaterialChannelDoubleSlider::setSlider1Value(double value) {
    setChannelSliderValue(*slider1_, value);
}

double LumiMaterialChannelDoubleSlider::slider1Value() const {
    return slider1_->currentValue();
}

void LumiMaterialChannelDoubleSlider::setSlider2Label(const char* text) {
    setChannelSliderLabel(*slider2_, text);
}

void LumiMaterialChannelDoubleSlider::setSlider2Value(double value) {
    setChannelSliderValue(*slider2_, value);
}

double LumiMaterialChannelDoubleSlider::slider2Value() const {
    return slider2_->currentValue();
}

// With slider 1 at 20 and slider 2 at 0 the answer is false; with slider 2 at 80 and the channel
// on it is true.
bool LumiMaterialChannelDoubleSlider::isActive() const {
    // The layers do not count: no highlight means no specular channel.
    return isChannelOn() && slider2_->currentValue() != 0.0;
}

bool LumiMaterialChannelDoubleSlider::onCommand(vlEvent& event) {
    if (LumiMaterialChannel::onCommand(event)) return true;
    // Other ids cause no report here, yet the command still counts as handled.
    if (event.id == kSlider1Id || event.id == kSlider2Id) report(kValueChanged);
    return true;
}
