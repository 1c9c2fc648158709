#pragma once

#include <string>

#include "core/vl_color.h"
#include "toolkit/vl_control.h"

// The static text label of panels and dialogs: its window name in a standard interface font or a
// font of its own, on its own colour or on the background behind it. Takes no part in the mouse.
class vlCaption : public vlControl {
  public:
    // Alignment bits: 0x2 centre horizontally, 0x4 centre vertically; 1 is top left.
    static constexpr int32_t kCenterX = 0x2;
    static constexpr int32_t kCenterY = 0x4;

    // `background` may be null (preset colour 1), `customFace` null for a standard font.
    vlCaption(const vlRect& bounds, vlWindow* parent, const char* text, int32_t size,
              int32_t alignment, const vlColor* background, bool hasBackground, int32_t offsetX,
              int32_t offsetY, const char* customFace, int32_t customHeight);
    ~vlCaption() override = default;

    // Sizes 0, 1, 2 give the interface font styles 0, 2, 3; other sizes leave the style.
    virtual void setSize(int32_t size);
    using vlWindow::setSize;
    void setReportsHover(bool on) override;
    virtual void setBackground(const vlColor* color);

    int32_t fontStyle() const { return fontStyle_; }
    int32_t alignment() const { return alignment_; }
    bool hasBackground() const { return hasBackground_; }
    const vlColor& background() const { return background_; }
    // The text flags of the device for an alignment: 1 centre horizontally, 2 vertically.
    static int textFlags(int32_t alignment);

    std::string className() const override { return "vlCaption"; }
    bool draw(vlEvent& event) override;
    bool drawInto(vlEvent&) override { return false; }
    bool onMouseDown(vlEvent&) override { return false; }
    bool onMouseUp(vlEvent&) override { return false; }
    bool onMouseMove(vlEvent&) override { return false; }
    bool onDoubleClick(vlEvent&) override { return false; }
    void setBackgroundColor(const vlColor& color, bool all) override;
    void resetFields() override;

  private:
    int32_t fontStyle_ = 0;
    std::string customFace_;
    int32_t customHeight_ = 0;
    bool customBold_ = false;
    bool customItalic_ = false;
    bool hasBackground_ = false;
    int32_t alignment_ = 1;
    vlColor background_{1};
    int32_t textOffsetX_ = 0;
    int32_t textOffsetY_ = 0;
};
