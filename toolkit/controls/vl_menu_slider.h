#pragma once

#include <memory>

#include "toolkit/vl_control.h"

class vlMenu;
class vlSlider;

// A popup menu with up to two thin sliders pointing at it from above and below: a named choice
// and one or two positions along it. The parts' reports reach the parent under this control's id,
// with the part's id (5000 top slider, 5001 menu, 5002 bottom slider) as the value.
class vlMenuSlider : public vlControl {
  public:
    static constexpr int32_t kTopSliderId = 5000;
    static constexpr int32_t kMenuId = 5001;
    static constexpr int32_t kBottomSliderId = 5002;

    vlMenuSlider(const vlRect& bounds, vlWindow* parent, int32_t commandId, double minimum,
                 double maximum, double value, bool withTopSlider, bool withBottomSlider);
    ~vlMenuSlider() override;

    // 0 when that slider is absent.
    virtual double value(bool top) const;
    virtual void setValue(double value, bool top);
    virtual vlSlider* topSlider() const { return topSlider_.get(); }
    virtual vlMenu* menu() const { return menu_.get(); }
    virtual vlSlider* bottomSlider() const { return bottomSlider_.get(); }
    virtual void setMinimum(double value);
    virtual void setMaximum(double value);
    using vlWindow::setTooltip;
    using vlWindow::setTooltipText;
    virtual void setTooltip(const char* text);
    virtual void setTooltipText(const char* text);

    std::string className() const override { return "vlMenuSlider"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;

  private:
    std::unique_ptr<vlSlider> topSlider_;
    std::unique_ptr<vlMenu> menu_;
    std::unique_ptr<vlSlider> bottomSlider_;
};
