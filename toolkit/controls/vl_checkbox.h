#pragma once

#include <string>

#include "core/vl_color.h"
#include "core/vl_rect.h"
#include "toolkit/vl_control.h"

// Two-state control: a sunken 13 x 13 box with a check mark, or a round radio button, beside a
// one-line text. A completed click toggles it and reports -12345 then 0 to the parent.
class vlCheckbox : public vlControl {
  public:
    static constexpr int kBoxSize = 13;

    vlCheckbox(const vlRect& bounds, vlWindow* parent, const char* text, int32_t commandId,
               bool boxOnLeft, bool radio, const vlColor* background, bool largeFont);
    ~vlCheckbox() override = default;

    // Setting the value by program never notifies the parent.
    virtual void check();
    virtual void uncheck();
    virtual bool isChecked() const { return checked_; }
    // Any length: the text is kept whole.
    virtual void setText(const char* text);

    const std::string& text() const { return text_; }
    const vlRect& boxRect() const { return boxRect_; }
    const vlRect& textRect() const { return textRect_; }
    bool isRadio() const { return radio_; }

    std::string className() const override { return "vlCheckbox"; }
    void resetFields() override;
    void show() override { vlWindow::show(); }
    void hide() override { vlWindow::hide(); }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;

  private:
    void layout();
    void drawSquare(vlDevice& device, int state) const;
    void drawRadio(vlDevice& device) const;

    std::string text_;
    bool boxOnLeft_ = true;
    vlRect boxRect_;
    bool checked_ = false;
    vlRect textRect_;
    bool radio_ = false;
    bool hasBackground_ = false;
    vlColor background_{6};
    bool largeFont_ = false;
};
