/*
 * Turns a horizontal pointer position into a value between a minimum and a maximum and draws a
 * knob at the matching place. A press announces the change, then onMouseMove converts the pointer
 * through valueFromDrag, and knobX does the reverse when drawing. The optional chooser is a child
 * window below the knob; its commands arrive in onCommand and are passed up to the slider's
 * parent. Mouse handling depends on dragging_, set between press and release, and on active_,
 * which tells whether the value may follow the pointer.
 */
#include "app/controls/vl_picture_slider.h"

#include <algorithm>

#include "app/controls/vl_picture_chooser.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

vlPictureSlider::vlPictureSlider(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                 double minimum, double maximum, double value, bool withChooser)
    : vlPictureButton(bounds, parent, commandId, 0, 5, 5, bounds.width() - 10, bounds.height() - 5),
      minimum_(minimum),
      maximum_(maximum),
      defaultValue_(value),
      value_(value) {
    if (withChooser)
        chooser_ = std::make_unique<vlPictureChooser>(
            vlRect(5, 5, 5 + bounds.width() - 10, bounds.height()), this, commandId, true,
            "Image or Movie Selected: ");
}

vlPictureSlider::~vlPictureSlider() {
    chooser_.reset();
}

void vlPictureSlider::setValue(double value) {
    value_ = value;
    refresh();
}

// Raises the value and the default when they fall below the new minimum, without notifying the
// parent. Lowering it again does not bring the old value back: 2 becomes 5 under a minimum of 5
// and stays 5 when the minimum returns to 0.
void vlPictureSlider::setMinimum(double value) {
    minimum_ = value;
    defaultValue_ = std::max(defaultValue_, value);
    value_ = std::max(value_, value);
    refresh();
}

void vlPictureSlider::setMaximum(double value) {
    maximum_ = value;
    defaultValue_ = std::min(defaultValue_, value);
    value_ = std::min(value_, value);
    refresh();
}

int vlPictureSlider::trackLeft() const {
    vlRect r;
    clientRect(&r);
    return r.left() + 5;
}

int vlPictureSlider::trackRight() const {
    vlRect r;
    clientRect(&r);
    return r.right() - 5;
}

int vlPictureSlider::trackLength() const {
    vlRect r;
    clientRect(&r);
    return r.width() - 11;
}

int vlPictureSlider::knobX() const {
    // A range of 0 (or less) would divide by zero: the knob rests at the track's left end.
    if (range() <= 0) return trackLeft();
    // With a client width of 100 and a range of 0 to 10, a value of 5 gives 5 * 89 / 10 + 5 =
    // 49.5, cut to 49. The limits below are needed because setValue accepts values outside the
    // range.
    double x = (value_ - minimum_) * trackLength() / range() + 5.0;
    x = std::min<double>(x, trackRight());
    x = std::max<double>(x, trackLeft());
    return static_cast<int>(x);
}

void vlPictureSlider::valueFromDrag() {
    if (trackLength() <= 0) {
        value_ = minimum_;
        return;
    }
    // The reverse of knobX, without limits: a drag position outside the track gives a value
    // outside the range, which onMouseMove then clamps.
    value_ = (dragX_ - trackLeft()) * range() / trackLength() + minimum_;
}

void vlPictureSlider::drawKnob(vlDevice& device) {
    const vlPoint points[] = {vlPoint(knobX(), knobBottom()), vlPoint(knobRight() - 1, knobTop()),
                              vlPoint(knobLeft() + 1, knobTop()), vlPoint(knobX(), knobBottom())};
    const vlRegion region(points, 4);
    const uint16_t grey = dragging_ ? 50372 : 58596;
    device.fillRegion(region, vlBrush(vlColor(grey, grey, grey, vlColor::kModelRGB)));
    device.frameRegion(region, vlBrush(0, 0, 0));
}

bool vlPictureSlider::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    drawBackground(off);
    if (chooser_)
        chooser_->requestRedraw();
    else
        drawButton(off);
    if (!isDisabled()) drawKnob(off);
    off.copyTo(&paint);
    return true;
}

void vlPictureSlider::setTooltip(const char* title, bool force) {
    vlWindow::setTooltip(title, force);
    if (chooser_) chooser_->setTooltip(title, force);
}

bool vlPictureSlider::onMouseDown(vlEvent& event) {
    if (isDisabled()) return false;
    notifyParent(kChangeBegins, kEventOther);
    downX_ = lastX_ = event.point.x();
    if (event.point.x() > knobLeft() && event.point.x() < knobRight()) {
        // On the knob: it keeps its offset to the pointer.
        active_ = false;
        grabOffset_ = knobX() - event.point.x();
    } else {
        // On the track: the knob jumps to the pointer.
        active_ = true;
        grabOffset_ = 0;
    }
    vlControl::onMouseDown(event);
    // Set before onMouseMove is called, which changes the value only while dragging; this is how a
    // press on the track jumps at once.
    dragging_ = 1;
    onMouseMove(event);
    refresh();
    if (chooser_) chooser_->refresh();
    return false;
}

bool vlPictureSlider::onMouseMove(vlEvent& event) {
    if (isDisabled()) return false;
    vlControl::onMouseMove(event);
    if (!isPressed()) return false;
    if (event.point.x() != downX_) active_ = true;
    if (active_ && dragging_) {
        const double before = value_;
        dragX_ = event.point.x() + grabOffset_;
        valueFromDrag();
        // std::clamp needs its low bound not above its high one, so the bounds are put in order in
        // case the minimum exceeds the maximum.
        value_ = std::clamp(value_, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
        lastX_ = event.point.x();
        if (value_ != before) {
            refresh();
            if (reportsEveryStep(event.shift)) notifyParent(kClick, kEventOther);
        }
    }
    if (chooser_) chooser_->refresh();
    return false;
}

bool vlPictureSlider::onMouseUp(vlEvent& event) {
    if (isDisabled()) return false;
    dragging_ = 0;
    const bool was = suppressClick();
    setSuppressClick(true);
    vlControl::onMouseUp(event);
    setSuppressClick(was);
    // A press on the knob released without sideways movement leaves active_ false, so no click
    // follows the announced change.
    if (active_ && !reportsEveryStep(event.shift)) notifyParent(kClick, kEventOther);
    if (chooser_) chooser_->refresh();
    return false;
}

bool vlPictureSlider::onCommand(vlEvent& event) {
    if ((event.value == 1 || event.value == 2 || event.value == kChangeBegins) && !isDisabled())
        notifyParent(kChangeBegins, kEventOther);
    refresh();
    notifyParent(event.value, kEventOther);
    return true;
}
