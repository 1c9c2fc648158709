/*
 * Stacks a popup menu between two optional thin sliders and makes them report as one control. The
 * constructor lays the parts out from top to bottom as children, so their commands arrive in
 * onCommand, which sends them on to the parent. Values and range limits go to the sliders,
 * tooltips to the menu as well; an absent slider is a null pointer that each of these calls checks
 * for.
 */
#include "toolkit/controls/vl_menu_slider.h"

#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace {

std::unique_ptr<vlSlider> thinSlider(const vlRect& r, vlWindow* parent, int32_t id, double minimum,
                                     double maximum, double value) {
    return std::make_unique<vlSlider>("", r, parent, id, minimum, maximum, value, 0, 0, false,
                                      false, 0.0, false, false, 0, false, false);
}

}  // namespace

vlMenuSlider::vlMenuSlider(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                           double minimum, double maximum, double value, bool withTopSlider,
                           bool withBottomSlider)
    : vlControl(bounds, parent, "vlMenuSlider", commandId) {
    create();
    // With W = 100 and both sliders, the top one takes y 0 to 7, the menu 7 to 24 (x 3 to 97) and
    // the bottom one 24 to 31. Without a top slider the rest moves up by 7.
    const int W = bounds.width();
    int y = 0;
    if (withTopSlider) {
        topSlider_ = thinSlider(vlRect(0, 0, W, 7), this, kTopSliderId, minimum, maximum, value);
        // Its thumb points down at the menu.
        topSlider_->setThumbBelowTrack(false);
        y = 7;
    }
    menu_ = std::make_unique<vlMenu>(vlRect(3, y, 3 + W - 6, y + 17), this, kMenuId, false, false,
                                     false, nullptr, false);
    y += 17;
    if (withBottomSlider)
        bottomSlider_ =
            thinSlider(vlRect(0, y, W, y + 7), this, kBottomSliderId, minimum, maximum, value);
}

// Defined here because the header only forward-declares vlMenu and vlSlider, and unique_ptr needs
// the complete types to delete them.
vlMenuSlider::~vlMenuSlider() {
    topSlider_.reset();
    menu_.reset();
    bottomSlider_.reset();
}

double vlMenuSlider::value(bool top) const {
    const vlSlider* s = top ? topSlider_.get() : bottomSlider_.get();
    return s ? s->currentValue() : 0.0;
}

void vlMenuSlider::setValue(double value, bool top) {
    // With that slider absent the value is dropped.
    if (vlSlider* s = top ? topSlider_.get() : bottomSlider_.get())
        s->setCurrentValue(value);
    else
        requestRedraw();
}

void vlMenuSlider::setMinimum(double value) {
    if (topSlider_) topSlider_->setMinimum(value);
    if (bottomSlider_) bottomSlider_->setMinimum(value);
    requestRedraw();
}

void vlMenuSlider::setMaximum(double value) {
    if (topSlider_) topSlider_->setMaximum(value);
    if (bottomSlider_) bottomSlider_->setMaximum(value);
    requestRedraw();
}

void vlMenuSlider::setTooltip(const char* text) {
    if (topSlider_) topSlider_->setTooltip(text, false);
    if (menu_) menu_->setTooltip(text, false);
    if (bottomSlider_) bottomSlider_->setTooltip(text, false);
}

void vlMenuSlider::setTooltipText(const char* text) {
    if (topSlider_) topSlider_->setTooltipText(text, false);
    if (menu_) menu_->setTooltipText(text, false);
    if (bottomSlider_) bottomSlider_->setTooltipText(text, false);
}

bool vlMenuSlider::onCommand(vlEvent& event) {
    // kChangeBegins passes unchanged, so it doesn't tell which part is starting. Any other value
    // gives way to the part's id: the parent reads a new menu choice through menu().
    notifyParent(event.value == kChangeBegins ? kChangeBegins : event.id, kEventOther);
    return true;
}

bool vlMenuSlider::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    drawBackground(off);
    off.copyTo(&paint);
    if (topSlider_) topSlider_->requestRedraw();
    if (menu_) menu_->requestRedraw();
    if (bottomSlider_) bottomSlider_->requestRedraw();
    return true;
}
