/*
 * Provides the helpers that create, label and set a channel slider, which other row kinds use too,
 * and the row with a single such slider. The slider holds the value, and the row's methods forward
 * to it. Setting a value also rewrites the text of the slider's edit field, so code should go
 * through setChannelSliderValue() to keep both in step.
 */
#include "app/controls/lumi_material_channel_single_slider.h"

#include <algorithm>

#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

std::unique_ptr<vlSlider> makeChannelSlider(vlWindow* contents, const vlRect& place,
                                            const char* label, int32_t id, double minimum,
                                            double maximum, double value) {
    auto s = std::make_unique<vlSlider>(label, place, contents, id, minimum, maximum, value, 0, 1,
                                        true, false, 0.0, false, false, 0, false, false);
    s->setBackgroundColor(paneContentsColor(), false);
    return s;
}

void setChannelSliderLabel(vlSlider& slider, const char* text) {
    slider.setName(text);
    // The track starts after the label: measured again at the next drawing.
    slider.setLabelWidth(-1);
    slider.refresh();
}

void setChannelSliderValue(vlSlider& slider, double value) {
    slider.setCurrentValue(value);
    // The text is made from the value read back from the slider, so it shows what the slider holds
    // rather than what was asked for. A slider without a field is left at that.
    if (vlEditField* field = slider.firstField())
        field->setText(vlSlider::formatValue(slider.currentValue(), 0).c_str());
}

LumiMaterialChannelSingleSlider::LumiMaterialChannelSingleSlider(const vlRect& bounds,
                                                                 vlWindow* parent,
                                                                 int32_t commandId,
                                                                 int closedHeight, bool greyscale)
    : LumiMaterialChannel(bounds, parent, commandId, closedHeight, greyscale) {
    slider_ = makeChannelSlider(contents(), vlRect(144, 6, 302, 34), "Value", kSliderId, 0, 100, 0);
}

LumiMaterialChannelSingleSlider::~LumiMaterialChannelSingleSlider() {
    slider_.reset();
}

void LumiMaterialChannelSingleSlider::setSliderRange(double minimum, double maximum) {
    // Taken before the limits change, so the result does not depend on what the limit setters do
    // to the value. A value of 80 with a new range of 0 to 50 becomes 50. std::max keeps the upper
    // bound from falling below the lower one, which std::clamp does not allow: for 10 and 5 the
    // value becomes 10.
    const double kept = std::clamp(slider_->currentValue(), minimum, std::max(minimum, maximum));
    slider_->setMinimum(minimum);
    slider_->setMaximum(maximum);
    setChannelSliderValue(*slider_, kept);
}

void LumiMaterialChannelSingleSlider::setSliderLabel(const char* text) {
    setChannelSliderLabel(*slider_, text);
}

void LumiMaterialChannelSingleSlider::setSliderValue(double value) {
    setChannelSliderValue(*slider_, value);
}

double LumiMaterialChannelSingleSlider::sliderValue() const {
    return slider_->currentValue();
}

bool LumiMaterialChannelSingleSlider::isActive() const {
    // The amount scales nothing at 0, so a row the base class calls active still does not count
    // then.
    return LumiMaterialChannel::isActive() && slider_->currentValue() != 0.0;
}

bool LumiMaterialChannelSingleSlider::onCommand(vlEvent& event) {
    if (LumiMaterialChannel::onCommand(event)) return true;
    // Only the slider's own id is reported; other commands the base row left are still answered
    // with true.
    if (event.id == kSliderId) report(kValueChanged);
    return true;
}
