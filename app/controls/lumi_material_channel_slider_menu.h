/*
 * Declares a channel row that owns one slider and one menu; slider() and menu() lend plain
 * pointers that must not outlive the row.
 */
#pragma once

#include <memory>

#include "app/controls/lumi_material_channel.h"

// Forward declarations are enough for the unique_ptr members because the destructor is defined in
// the .cpp, where both types are complete.
class vlMenu;
class vlSlider;

// A row with a value slider and a menu in the header.
class LumiMaterialChannelSliderMenu : public LumiMaterialChannel {
  public:
    static constexpr int32_t kSliderId = 400;
    static constexpr int32_t kMenuId = 401;

    LumiMaterialChannelSliderMenu(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                  int closedHeight, bool greyscale);
    ~LumiMaterialChannelSliderMenu() override;

    void setSliderLabel(const char* text);
    void setSliderValue(double value);
    vlSlider* slider() const { return slider_.get(); }
    vlMenu* menu() const { return menu_.get(); }

    bool isActive() const override;
    bool onCommand(vlEvent& event) override;

  private:
    std::unique_ptr<vlSlider> slider_;
    std::unique_ptr<vlMenu> menu_;
};
