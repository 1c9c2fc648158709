/*
 * Declares a control that owns its colour and redraws itself when given another; its mouse
 * handlers return true without acting, and the colour pointer it hands out lasts only until the
 * next setFillColor() or resetFields().
 */
#pragma once

#include <memory>

#include "core/vl_color.h"
#include "core/vl_rect.h"
#include "toolkit/vl_control.h"

// A passive block of flat colour, or its one-pixel outline; the mouse passes through it.
class vlFill : public vlControl {
  public:
    vlFill(const vlRect& bounds, vlWindow* parent, const vlColor& colour, bool outlineOnly);
    ~vlFill() override = default;

    virtual void setFillColor(const vlColor& colour);
    // Null after resetFields(), until a colour is set again.
    const vlColor* fillColor() const { return fillColor_.get(); }
    bool outlineOnly() const { return outlineOnly_; }

    std::string className() const override { return "vlFill"; }
    bool draw(vlEvent& event) override;
    void resetFields() override;
    bool onMouseDown(vlEvent&) override { return true; }
    bool onMouseUp(vlEvent&) override { return true; }
    bool onMouseMove(vlEvent&) override { return true; }

  private:
    std::unique_ptr<vlColor> fillColor_;
    bool outlineOnly_ = false;
};
