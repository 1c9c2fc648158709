#pragma once

#include <memory>
#include <string>

#include "core/vl_color.h"
#include "toolkit/vl_control.h"

// The plain push button: a dark outline, a raised, pressed or disabled face and a centred label
// (its window name). A press and release inside reports 0 to the parent.
class vlButton : public vlControl {
  public:
    vlButton(const vlRect& bounds, vlWindow* parent, const char* label, int32_t commandId,
             bool largeFont, const vlColor* faceColor);
    ~vlButton() override = default;

    virtual void setText(const char* text);

    const vlColor* faceColor() const { return faceColor_.get(); }
    const vlColor* pressedColor() const { return pressedColor_.get(); }
    // Where the label goes in a client rectangle for a text height: centred, one pixel higher.
    static vlRect labelRect(const vlRect& client, int textHeight);

    std::string className() const override { return "vlButton"; }
    bool draw(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;

  private:
    bool largeFont_ = false;
    std::unique_ptr<vlColor> faceColor_;
    std::unique_ptr<vlColor> pressedColor_;
};
