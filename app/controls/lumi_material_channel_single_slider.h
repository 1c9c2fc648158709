#pragma once

#include <memory>

#include "app/controls/lumi_material_channel.h"

class vlSlider;

// The row of a bump channel: one value slider in the header.
class LumiMaterialChannelSingleSlider : public LumiMaterialChannel {
  public:
    static constexpr int32_t kSliderId = 200;

    LumiMaterialChannelSingleSlider(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                    int closedHeight, bool greyscale);
    ~LumiMaterialChannelSingleSlider() override;

    // The slider keeps its value inside the new range.
    void setSliderRange(double minimum, double maximum);
    void setSliderLabel(const char* text);
    void setSliderValue(double value);
    double sliderValue() const;
    vlSlider* slider() const { return slider_.get(); }

    bool isActive() const override;
    bool onCommand(vlEvent& event) override;

  private:
    std::unique_ptr<vlSlider> slider_;
};

// What the header sliders of the rows share: made at a place of the row's contents with a
// label, a range and a first value; a new label or value redraws the slider and sends nothing.
std::unique_ptr<vlSlider> makeChannelSlider(vlWindow* contents, const vlRect& place,
                                            const char* label, int32_t id, double minimum,
                                            double maximum, double value);
void setChannelSliderLabel(vlSlider& slider, const char* text);
// The value, and its number field at once (the field otherwise follows at the slider's next
// drawing, after it may have been drawn itself).
void setChannelSliderValue(vlSlider& slider, double value);
