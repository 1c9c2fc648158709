#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/vl_color.h"
#include "core/vl_rect.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_control.h"
#include "toolkit/vl_picture.h"

// The in-panel colour editor: a hue strip, a saturation/brightness square, an opacity strip and a
// row of numeric fields (red, green, blue or hue, saturation, value, and opacity, as 0..255). It
// edits a colour or an opacity at a time; arrow requests go to the parent under `reportId` with
// the channel and amount to step.
class vlColorOpacityPicker : public vlControl {
  public:
    // Areas being dragged.
    static constexpr int kNoPart = 0;
    static constexpr int kHuePart = 1;
    static constexpr int kSquarePart = 2;
    static constexpr int kOpacityPart = 3;
    // Child command ids: fields 2, 5, 8 and 11; up and down arrows of each after their field.
    static constexpr int kDropperId = 1;
    static constexpr int kOpacityFieldId = 11;

    // Takes the window's full bounds; the caller's `bounds` loses the 23-pixel field row.
    // Without opacity the picker edits a colour alone: it has no opacity strip, caption, field
    // or arrows, and the square takes the strip's room.
    vlColorOpacityPicker(vlRect& bounds, vlWindow* parent, int32_t commandId, int32_t reportId,
                         bool withOpacity = true);
    ~vlColorOpacityPicker() override;

    void setFromColor(vlColor colour, bool setHue, bool setSaturationValue);
    // HSV of the picker's hue, saturation and value.
    vlColor color() const;
    void setOpacity(double opacity);
    double opacity() const { return 1 - transparency_; }
    // A picker without opacity keeps its opacity inactive.
    void setActiveParts(bool colorActive, bool opacityActive);
    bool hasOpacity() const { return opacityField_ != nullptr; }
    void setFieldMode(int mode);
    void dropSaturationValuePicture() { svPicture_.reset(); }

    int fieldMode() const { return fieldMode_; }
    int stepChannel() const { return stepChannel_; }
    double stepAmount() const { return stepAmount_; }
    int dragPart() const { return dragPart_; }
    bool colorActive() const { return colorActive_; }
    bool opacityActive() const { return opacityActive_; }
    double hue() const { return hue_; }
    double saturation() const { return saturation_; }
    double darkness() const { return darkness_; }
    const vlRect& hueRect() const { return hueRect_; }
    const vlRect& svRect() const { return svRect_; }
    const vlRect& opacityRect() const { return opacityRect_; }
    const vlRect& opacityHitRect() const { return opacityHitRect_; }
    // Channel fields 0..2 and the opacity field (3; null without opacity).
    vlEditField* field(int n) const;
    vlCaption* channelCaption(int n) const { return captions_[static_cast<size_t>(n)].get(); }
    vlColorControl* swatch() const { return swatch_.get(); }
    vlDropper* dropper() const { return dropper_.get(); }
    // The arrow buttons by command id (3, 4, 6, 7, 9, 10, 12, 13); null for other ids, and for
    // the opacity's without opacity.
    vlPictureButton* arrowButton(int id) const;

    // The cached pictures, rendered on demand: hue strip, square and opacity strip.
    const vlPicture& huePicture();
    const vlPicture& saturationValuePicture();
    const vlPicture& opacityPicture();

    std::string className() const override { return "vlColorOpacityPicker"; }
    void resetFields() override;
    // Its captions, fields, arrows and dropper follow it; the dropper comes back only where the
    // colour is being edited.
    void disable() override;
    void enable() override;
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;

  private:
    void setPartsDisabled(bool disabled);
    void renderHue(vlPicture& p) const;
    void renderSquare(vlPicture& p) const;
    void renderOpacity(vlPicture& p) const;
    vlEditField* makeField(int x, int y, int id);

    int fieldMode_ = 0;
    int32_t reportId_ = 0;
    int stepChannel_ = 0;
    double stepAmount_ = 0;
    std::unique_ptr<vlPicture> huePicture_;
    std::unique_ptr<vlPicture> svPicture_;
    std::unique_ptr<vlPicture> opacityPicture_;
    std::array<std::unique_ptr<vlCaption>, 3> captions_;
    std::unique_ptr<vlCaption> opacityCaption_;
    std::unique_ptr<vlColorControl> swatch_;
    // After the swatch: the dropper's target is the swatch, so the dropper goes first.
    std::unique_ptr<vlDropper> dropper_;
    // Up and down of channels 1 to 3, then of the opacity.
    std::array<std::unique_ptr<vlPictureButton>, 8> arrows_;
    std::array<std::unique_ptr<vlEditField>, 3> fields_;
    std::unique_ptr<vlEditField> opacityField_;
    vlRect hueRect_, hueHitRect_;
    vlRect svRect_, svHitRect_;
    vlRect opacityRect_, opacityHitRect_;
    int dragPart_ = 0;
    bool colorActive_ = false;
    bool opacityActive_ = false;
    double hue_ = 0;
    double transparency_ = 0;
    double saturation_ = 0;
    double darkness_ = 0;
};
