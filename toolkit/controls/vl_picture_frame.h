#pragma once

#include <memory>

#include "core/vl_color.h"
#include "toolkit/vl_control.h"

class vlPicture;

// A picture inside a coloured frame that acts as a selectable tile: a click reports 1, highlights
// the frame (red, two frames wider) and reports 2.
class vlPictureFrame : public vlControl {
  public:
    vlPictureFrame(const vlRect& bounds, vlWindow* parent, int32_t commandId);
    ~vlPictureFrame() override;

    // A copy of the picture; null gives a black picture of the client size.
    void setPicture(const vlPicture* picture);
    void setFrameColor(const vlColor& color);
    void setBorderWidth(int width);
    // Only while clickable.
    void setHighlighted(bool on, bool notify);
    void setClickable(bool on) { clickable_ = on; }
    bool isHighlighted() const { return highlighted_; }
    const vlPicture* picture() const { return picture_.get(); }

    std::string className() const override { return "vlPictureFrame"; }
    bool onCommand(vlEvent&) override { return false; }
    bool draw(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    bool onMouseDown(vlEvent&) override { return false; }
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent&) override { return false; }
    void resetFields() override;

  private:
    vlColor frameColor_{0, 0, 0, vlColor::kModelRGB};
    int borderWidth_ = 1;
    bool highlighted_ = false;
    bool clickable_ = true;
    std::unique_ptr<vlPicture> picture_;
};
