#pragma once

#include <memory>
#include <string>

#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_control.h"

// A labelled numeric entry made in one call: a caption left of or above an edit field and the
// up/down arrows right of it that step the field, all children of the given parent beside this
// control of zero size, which owns them, places them together and passes settings on. The field
// reports its edits to the parent itself.
class vlCapEd : public vlControl {
  public:
    // (x, y) is the field's top-left corner in the parent's client coordinates.
    vlCapEd(vlWindow* parent, int32_t commandId, const char* captionText, bool captionAbove, int x,
            int y, int captionWidth, double value, double step, double bigStep, int fieldWidth,
            bool numericOnly);
    ~vlCapEd() override;

    // Moves the group so the field's corner is at (x, y).
    void moveTo(int32_t x, int32_t y) override;
    virtual void setTooltipBody(const char* text);

    vlCaption* caption() const { return caption_.get(); }
    vlEditField* field() const { return field_.get(); }
    vlScrollButton* arrows() const { return arrows_.get(); }
    bool captionAbove() const { return captionAbove_; }

    std::string className() const override { return "vlCapEd"; }
    void setTooltip(const char* title, bool force) override;
    void focus() override;
    bool onCommand(vlEvent& event) override;
    bool isHidden() const override;
    bool draw(vlEvent& event) override;
    void setBackgroundColor(const vlColor& color, bool all) override;
    void refresh() override;
    void disable() override;
    void enable() override;
    bool acceptTabFocus() override;
    bool acceptBackTabFocus() override;

  private:
    bool captionAbove_ = false;
    int captionWidth_ = 0;
    int fieldWidth_ = 0;
    std::unique_ptr<vlCaption> caption_;
    std::unique_ptr<vlEditField> field_;
    // After the field, which the arrows step: they go first.
    std::unique_ptr<vlScrollButton> arrows_;
};
