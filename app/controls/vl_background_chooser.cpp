/*
 * Gathers a colour swatch, an image and opacity slider, an on/off check box and an optional lock
 * button into one control, and passes their commands on to the parent. Colour, opacity, image and
 * lock state live in those parts and are read back from them on request; the group itself keeps
 * only the flags ownerSwitch_ and lockForced_. The image is reached through the slider, by way of
 * its picture chooser. A forced lock overrides setLocked(false), so setLockForced(false) has to
 * come first when the lock is to be released.
 */
#include "app/controls/vl_background_chooser.h"

#include <algorithm>
#include <cmath>

#include "app/controls/vl_picture_chooser.h"
#include "core/system_utils.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace {

vlRect partAt(int x, int y, int width, int height) {
    vlRect r;
    r.setXYWH(x, y, width, height);
    return r;
}

uint16_t channelOfFraction(float v) {
    // Truncated; a value out of 0..1 (or not a number) is held to the range first. A fraction
    // within a twentieth of a step below a channel value is that value: the swatch's own colour
    // read back as a float, or from the six decimals a project holds, lies just under its step,
    // and truncating it there took a step off the colour at every pass (a Clear Background, an
    // image chosen, a project opened again).
    const double c = std::isnan(v) ? 0.0 : std::clamp(static_cast<double>(v), 0.0, 1.0);
    return static_cast<uint16_t>(std::min(65535.0, c * 65535.0 + 0.05));
}

}  // namespace

vlBackgroundChooser::vlBackgroundChooser(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                         bool withLock)
    : vlControl(bounds, parent, "", commandId) {
    // The group's own window comes first, since the parts below are given this as their parent.
    create();
    ownerSwitch_ = true;
    lockForced_ = false;
    colorSwatch_ =
        std::make_unique<vlColorControl>(partAt(0, 5, 30, 22), this, "", kColorId, vlColor(10));
    opacitySlider_ =
        std::make_unique<vlPictureSlider>(partAt(30, 0, 40, 27), this, kImageId, 0, 100, 100, true);
    imageSwitch_ = std::make_unique<vlCheckbox>(partAt(70, 15, 12, 12), this, "", kImageOnId, true,
                                                false, nullptr, false);
    imageSwitch_->check();
    if (withLock) {
        // The lock fills the space above the check box: y 0 to 15 here, 15 to 27 there, both from
        // x 70. The whole group thus takes 82 by 27 pixels with or without it.
        lockButton_ =
            std::make_unique<vlPictureButton>(partAt(70, 0, 11, 15), this, kLockId, 0, 0, 0, 0, 0);
        lockButton_->setKind(5);
        lockButton_->setPicture1(1651);
        lockButton_->setPicture2(1650);
    }
}

vlBackgroundChooser::~vlBackgroundChooser() = default;

// Resets the group's flags only; the parts keep their values. Note that ownerSwitch_ becomes false
// here, while a newly built group has it true.
void vlBackgroundChooser::resetFields() {
    vlControl::resetFields();
    ownerSwitch_ = false;
    lockForced_ = false;
}

void vlBackgroundChooser::setColor(float red, float green, float blue) {
    if (colorSwatch_)
        colorSwatch_->setColor(vlColor(channelOfFraction(red), channelOfFraction(green),
                                       channelOfFraction(blue), vlColor::kModelRGB));
}

std::array<float, 4> vlBackgroundChooser::color() const {
    // Without a swatch the answer is opaque black. Otherwise the fourth value comes from the
    // slider, and setColor() does not take it back: restoring a saved colour needs
    // setImageOpacity() as well.
    if (!colorSwatch_) return {0, 0, 0, 1};
    const vlColor& c = colorSwatch_->color();
    return {c.rgbRed() / 65535.0f, c.rgbGreen() / 65535.0f, c.rgbBlue() / 65535.0f, imageOpacity()};
}

float vlBackgroundChooser::imageOpacity() const {
    return opacitySlider_ ? static_cast<float>(opacitySlider_->value() * 0.01) : 1.0f;
}

void vlBackgroundChooser::setImageOpacity(float opacity) {
    // The slider counts in percent, 0 to 100, so 0.6 becomes 60 and imageOpacity() turns it back
    // into 0.6. No range check is made here.
    if (opacitySlider_) opacitySlider_->setValue(static_cast<double>(opacity) * 100);
}

const std::string* vlBackgroundChooser::imageName() const {
    vlPictureChooser* chooser = opacitySlider_ ? opacitySlider_->pictureChooser() : nullptr;
    // The chooser's own pointer is handed on, not a copy of the name; null if there is no chooser.
    return chooser ? chooser->path() : nullptr;
}

vlPicture* vlBackgroundChooser::imagePicture() const {
    vlPictureChooser* chooser = opacitySlider_ ? opacitySlider_->pictureChooser() : nullptr;
    return chooser ? chooser->picture() : nullptr;
}

void vlBackgroundChooser::setImageFile(const std::string* name, const vlPicture* picture) {
    vlPictureChooser* chooser = opacitySlider_ ? opacitySlider_->pictureChooser() : nullptr;
    if (chooser) chooser->loadImage(name, picture);
}

void vlBackgroundChooser::clearImage() {
    vlPictureChooser* chooser = opacitySlider_ ? opacitySlider_->pictureChooser() : nullptr;
    // The placeholder is passed as the picture because a null name alone would not say what to
    // show.
    if (chooser) chooser->loadImage(nullptr, chooser->placeholder());
}

bool vlBackgroundChooser::isImageOn() const {
    return imageSwitch_ && imageSwitch_->isChecked();
}

void vlBackgroundChooser::setImageOn(bool on) {
    if (!imageSwitch_) return;
    if (on)
        imageSwitch_->check();
    else
        imageSwitch_->uncheck();
}

bool vlBackgroundChooser::isLocked() const {
    // Read from the button, so a group built without a lock answers false even while lockForced()
    // is true.
    return lockButton_ && lockButton_->isDown();
}

void vlBackgroundChooser::setLocked(bool locked) {
    if (!lockButton_) return;
    // While the lock is forced, a request to unlock presses the button down as well.
    if (!lockForced_ && !locked)
        lockButton_->setUp();
    else
        lockButton_->setDown();
}

void vlBackgroundChooser::setLockForced(bool forced) {
    // Forcing also locks the chooser and presses the button. Lifting the force changes the flag
    // alone: the button stays down until setLocked(false) or a click.
    lockForced_ = forced;
    if (!forced) return;
    if (vlPictureChooser* chooser = opacitySlider_ ? opacitySlider_->pictureChooser() : nullptr)
        chooser->setLocked(true);
    if (lockButton_) lockButton_->setDown();
}

void vlBackgroundChooser::setTooltip(const char* title, bool force) {
    vlControl::setTooltip(title, force);
    if (colorSwatch_) colorSwatch_->setTooltip("Click to set Background Color", false);
    if (opacitySlider_) {
        opacitySlider_->setTooltip("Sets the Background Image\rand the Image Opacity", false);
        opacitySlider_->setTooltipText(
            "Drag the slider to set the\rImage Opacity.\r\rOnly one image can be\rloaded at a "
            "time.\r\rShift+Click to clear the\rbackground image.",
            false);
    }
    if (lockButton_) {
        lockButton_->setTooltip("Lock Background Editing", false);
        lockButton_->setTooltipText(
            "Lock the Background so\ryou don't accidentally move\rit "
            "when tracing over the top.",
            false);
    }
    if (imageSwitch_) imageSwitch_->setTooltip("Turn the Background Image On or Off", false);
}

bool vlBackgroundChooser::onCommand(vlEvent& event) {
    if (event.value == kChangeBegins) return true;
    const int id = event.id;
    // Under a forced lock the lock button's command ends here, before the toggle and before the
    // parent is told.
    if (lockForced_ && id != kColorId && id != kImageId && id != kImageOnId) {
        beep();
        return true;
    }
    // Toggled before notifyParent(), so a parent that asks isLocked() in its handler gets the new
    // state.
    if (id == kLockId && lockButton_) {
        if (lockButton_->isDown())
            lockButton_->setUp();
        else
            lockButton_->setDown();
    }
    notifyParent(id, kEventOther);
    requestRedraw();
    return true;
}

bool vlBackgroundChooser::draw(vlEvent&) {
    // Disabled, the group paints nothing: the window keeps what it showed.
    if (isDisabled()) return true;
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    drawBackground(off);
    // lockButton_ is null in a group without a lock; the cast keeps it null and the loop skips it.
    for (vlWindow* part :
         {static_cast<vlWindow*>(colorSwatch_.get()), static_cast<vlWindow*>(opacitySlider_.get()),
          static_cast<vlWindow*>(imageSwitch_.get()), static_cast<vlWindow*>(lockButton_.get())})
        if (part) part->requestRedraw();
    off.copyTo(&paint);
    return true;
}
