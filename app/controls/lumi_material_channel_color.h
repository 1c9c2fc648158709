#pragma once

#include <memory>

#include "app/controls/lumi_material_channel.h"

class vlColorControl;
class vlDropper;

// The row of a colour channel: a base colour with its box, swatch and dropper under the layers.
class LumiMaterialChannelColor : public LumiMaterialChannel {
  public:
    static constexpr int32_t kBaseColorBoxId = 100;
    static constexpr int32_t kBaseColorSwatchId = 101;
    static constexpr int32_t kDropperId = 102;

    LumiMaterialChannelColor(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                             int closedHeight, bool greyscale);
    ~LumiMaterialChannelColor() override;

    void setBaseColorOn(bool on);
    bool isBaseColorOn() const;
    // Each channel clamped to [0, 1] and taken to the nearest of the swatch's 16-bit steps.
    void setBaseColor(float r, float g, float b);
    // The swatch's colour, alpha 1.
    void baseColor(float rgba[4]) const;

    vlCheckbox* baseColorBox() const { return baseColorBox_.get(); }
    vlColorControl* baseColorSwatch() const { return baseColorSwatch_.get(); }
    vlDropper* dropper() const { return dropper_.get(); }

    bool isActive() const override;
    void backgroundColorAt(int x, int y, float rgba[4]) const override;
    bool onCommand(vlEvent& event) override;

  private:
    std::unique_ptr<vlCheckbox> baseColorBox_;
    std::unique_ptr<vlColorControl> baseColorSwatch_;
    std::unique_ptr<vlDropper> dropper_;
};
