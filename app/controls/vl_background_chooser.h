#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/controls/vl_picture_slider.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_control.h"

class vlPicture;

// The background of a view in one small group: a swatch for its colour, a picture slider that
// holds its image and sets the image's opacity, a check box that turns the image on or off and,
// optionally, a lock that keeps the background from being moved while it is traced over. Every
// command of a part reaches the parent with the part's id as the value.
class vlBackgroundChooser : public vlControl {
  public:
    // Part ids, sent to the parent as the value.
    static constexpr int kColorId = 1;
    static constexpr int kImageId = 2;
    static constexpr int kLockId = 3;
    static constexpr int kImageOnId = 4;

    vlBackgroundChooser(const vlRect& bounds, vlWindow* parent, int32_t commandId, bool withLock);
    ~vlBackgroundChooser() override;

    virtual bool ownerSwitchValue() const { return ownerSwitch_; }
    virtual void setOwnerSwitch(bool on) { ownerSwitch_ = on; }

    // Channels 0..1.
    void setColor(float red, float green, float blue);
    // Red, green, blue and, as alpha, the image opacity.
    std::array<float, 4> color() const;
    float imageOpacity() const;
    void setImageOpacity(float opacity);
    const std::string* imageName() const;
    vlPicture* imagePicture() const;
    void setImageFile(const std::string* name, const vlPicture* picture);
    // Lets go of the image: no name, and the picture of no image shown instead of the last one.
    void clearImage();
    bool isImageOn() const;
    void setImageOn(bool on);
    bool isLocked() const;
    void setLocked(bool locked);
    // Locked from outside: the lock cannot be released and the image cannot be changed by a click.
    void setLockForced(bool forced);
    bool lockForced() const { return lockForced_; }

    vlColorControl* colorSwatch() const { return colorSwatch_.get(); }
    vlPictureSlider* opacitySlider() const { return opacitySlider_.get(); }
    vlCheckbox* imageSwitch() const { return imageSwitch_.get(); }
    vlPictureButton* lockButton() const { return lockButton_.get(); }

    std::string className() const override { return "vlBackgroundChooser"; }
    void setTooltip(const char* title, bool force) override;
    void resetFields() override;
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    // The group's own area does not react to the mouse.
    bool onMouseDown(vlEvent&) override { return false; }
    bool onMouseUp(vlEvent&) override { return false; }
    bool onMouseMove(vlEvent&) override { return false; }

  private:
    bool ownerSwitch_ = false;
    bool lockForced_ = false;
    std::unique_ptr<vlColorControl> colorSwatch_;
    std::unique_ptr<vlPictureSlider> opacitySlider_;
    std::unique_ptr<vlCheckbox> imageSwitch_;
    std::unique_ptr<vlPictureButton> lockButton_;
};
