#pragma once

#include <memory>

#include "core/vl_color.h"
#include "toolkit/vl_control.h"

// A separating line two colours thick: one half in a colour, the other in a darker or lighter
// shade of it. It swallows the mouse and reports nothing.
class vlDivider : public vlControl {
  public:
    vlDivider(const vlRect& bounds, vlWindow* parent, const vlColor& color, bool darker);
    ~vlDivider() override = default;

    // The shade is each channel times 0.666667 (darker) or 1.5 (lighter), held to 16 bits.
    virtual void setColor(const vlColor& color);

    const vlColor* color() const { return color_.get(); }
    const vlColor* shadeColor() const { return shadeColor_.get(); }
    bool darker() const { return darker_; }

    std::string className() const override { return "vlDivider"; }
    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent&) override { return true; }
    bool onMouseUp(vlEvent&) override { return true; }
    bool onMouseMove(vlEvent&) override { return true; }
    void resetFields() override;

  private:
    std::unique_ptr<vlColor> color_;
    std::unique_ptr<vlColor> shadeColor_;
    bool darker_ = false;
};
