#pragma once

#include <memory>

#include "app/controls/lumi_material_channel.h"

class vlSlider;

// The row of a specular channel: two value sliders in the header; the channel counts by its
// second slider alone.
class LumiMaterialChannelDoubleSlider : public LumiMaterialChannel {
  public:
    static constexpr int32_t kSlider1Id = 300;
    static constexpr int32_t kSlider2Id = 301;

    LumiMaterialChannelDoubleSlider(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                    int closedHeight, bool greyscale);
    ~LumiMaterialChannelDoubleSlider() override;

    void setSlider1Label(const char* text);
    void setSlider1Value(double value);
    double slider1Value() const;
    void setSlider2Label(const char* text);
    void setSlider2Value(double value);
    double slider2Value() const;
    vlSlider* slider1() const { return slider1_.get(); }
    vlSlider* slider2() const { return slider2_.get(); }

    bool isActive() const override;
    bool onCommand(vlEvent& event) override;

  private:
    std::unique_ptr<vlSlider> slider1_;
    std::unique_ptr<vlSlider> slider2_;
};
