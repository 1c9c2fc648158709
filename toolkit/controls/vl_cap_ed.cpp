/*
 * Joins a caption, an edit field and scroll arrows into one control. The three parts are created
 * under the given parent, not under this window, whose own rectangle is empty. Position, tooltips,
 * colours, enabling and focus therefore reach them only because the methods here pass each call
 * on. The field stands for the whole when visibility, refreshing or tab focus is concerned.
 */
#include "toolkit/controls/vl_cap_ed.h"

#include <algorithm>

#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

vlCapEd::vlCapEd(vlWindow* parent, int32_t commandId, const char* captionText, bool captionAbove,
                 int x, int y, int captionWidth, double value, double step, double bigStep,
                 int fieldWidth, bool numericOnly)
    : vlControl(vlRect(), parent, "", commandId) {
    create();
    captionAbove_ = captionAbove;
    // A caption beside its field is as wide as its text in the font it is drawn in: the field
    // stays where it is, and a caption given too narrow a cell grows to the left.
    captionWidth_ = captionWidth;
    // With x at 100, a cell of 40 and text 55 wide, the caption runs from 45 to 100 instead of
    // from 60. A caption above its field keeps the width it was given.
    if (!captionAbove_ && captionText != nullptr && *captionText != '\0')
        captionWidth_ = std::max(captionWidth, textWidthInUIFont(parent, captionText, true));
    // The rectangles below use the parameter and moveTo uses the member, so both must hold the
    // widened value.
    captionWidth = captionWidth_;
    fieldWidth_ = fieldWidth;
    vlRect r;
    if (captionAbove_) {
        r.setXYWH(x, y - 14, captionWidth, 16);
    } else {
        r.setXYWH(x - captionWidth, y + 2, captionWidth, 16);
    }
    caption_ = std::make_unique<vlCaption>(r, parent, captionText, 0,
                                           captionAbove_ ? vlCaption::kCenterX : 1, nullptr, false,
                                           0, 0, nullptr, 0);
    r.setXYWH(x, y, fieldWidth, 17);
    field_ = std::make_unique<vlEditField>(r, parent, commandId, numericOnly, false, false, false,
                                           false, false, false, false, false);
    field_->setSpaceToParent(true);
    field_->setDouble(value);
    // The second step is a tenth of the first: a step of 0.5 gives 0.05.
    field_->setSteps(step, step * 0.1, bigStep);
    // The tab order gets a plain pointer while field_ keeps ownership, so the destructor has to
    // take it out again. A parent that is not a vlTabbedWindow is skipped in both places.
    if (auto* tabbed = dynamic_cast<vlTabbedWindow*>(parent)) tabbed->addToTabOrder(field_.get());
    r.setXYWH(x + fieldWidth, y, 14, 17);
    // The arrows need the field's pointer, so the field is made first. Their command is offset by
    // 10000 to keep it apart from the field's: 120 becomes 10120.
    arrows_ = std::make_unique<vlScrollButton>(r, parent, commandId + 10000, field_.get(), step,
                                               -step, bigStep, -bigStep);
    arrows_->setPicture1(1087);
    arrows_->setUpperPicture(1088);
    arrows_->setLowerPicture(1089);
    arrows_->setPicture6(20635);
}

// field_ is still alive in this body, as members are destroyed only after it.
vlCapEd::~vlCapEd() {
    // The parent's tab order must not keep a field that is gone.
    if (auto* tabbed = dynamic_cast<vlTabbedWindow*>(parent()); tabbed && field_)
        tabbed->removeFromTabOrder(field_.get());
}

void vlCapEd::moveTo(int32_t x, int32_t y) {
    auto place = [](vlWindow* w, int px, int py) {
        if (!w) return;
        // Reading the bounds first keeps each part's width and height; only its corner moves.
        vlRect b;
        w->bounds(&b);
        b.moveTo(px, py);
        w->setBounds(b);
    };
    if (captionAbove_) {
        place(caption_.get(), x, y - 18);
    } else {
        // Uses the stored, possibly widened width, so the caption's right edge still meets the
        // field at x.
        place(caption_.get(), x - captionWidth_, y + 2);
    }
    place(field_.get(), x, y);
    place(arrows_.get(), x + fieldWidth_, y);
    requestRedraw();
}

void vlCapEd::setTooltipBody(const char* text) {
    if (caption_) caption_->setTooltipText(text, false);
    if (field_) field_->setTooltipText(text, false);
    if (arrows_) arrows_->setTooltipText(text, false);
}

void vlCapEd::setTooltip(const char* title, bool force) {
    if (caption_) caption_->setTooltip(title, force);
    if (field_) field_->setTooltip(title, force);
    if (arrows_) arrows_->setTooltip(title, force);
}

void vlCapEd::focus() {
    if (field_) field_->focus();
}

bool vlCapEd::onCommand(vlEvent& event) {
    // Commands go up unchanged and the parent's answer is returned; without a parent the command
    // counts as handled.
    if (vlWindow* p = parent()) return p->onCommand(event);
    return true;
}

bool vlCapEd::isHidden() const {
    // Without a field the control counts as hidden.
    return field_ ? field_->isHidden() : true;
}

bool vlCapEd::draw(vlEvent&) {
    vlPaintDevice paint(this);
    drawBackground(paint);
    return true;
}

void vlCapEd::setBackgroundColor(const vlColor& color, bool all) {
    vlControl::setBackgroundColor(color, all);
    // The parts get false whatever the caller passed in all, which applies to the base call alone.
    if (caption_) caption_->setBackgroundColor(color, false);
    if (field_) field_->setBackgroundColor(color, false);
    if (arrows_) arrows_->setBackgroundColor(color, false);
}

void vlCapEd::refresh() {
    if (field_) field_->refresh();
}

void vlCapEd::disable() {
    // The state is set on the three parts, and enable undoes it on the same three; this window's
    // own state is not changed by either.
    if (caption_) caption_->disable();
    if (field_) field_->disable();
    if (arrows_) arrows_->disable();
}

void vlCapEd::enable() {
    if (caption_) caption_->enable();
    if (field_) field_->enable();
    if (arrows_) arrows_->enable();
}

bool vlCapEd::acceptTabFocus() {
    // Only the field takes part in tabbing; without one the answer is false.
    return field_ && field_->acceptTabFocus();
}

bool vlCapEd::acceptBackTabFocus() {
    return field_ && field_->acceptBackTabFocus();
}
