/*
 * Switches one window between two stored rectangles, closedRect_ and openRect_, and makes the
 * controls shown inside it. A command from a control in the contents window passes through that
 * window to vlTwirlyPane::onCommand; the twirl id flips the button and swaps the rectangles, while
 * other ids may go on to the parent. The button's down state is the record of being open that
 * drawing, moving and resizing consult. Setting a height changes only the stored rectangle, so it
 * shows at the next open, close or move.
 */
#include "toolkit/controls/vl_twirly_pane.h"

#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_control_makers.h"
#include "toolkit/controls/vl_direction_knob.h"
#include "toolkit/controls/vl_divider.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_picture_frame.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

namespace {

// v must lie between 0 and 1, since converting a float beyond uint16_t's range is undefined. The
// cast drops the fraction: 0.5 gives 32767.5, stored as 32767.
vlColor greyOf(float v) {
    const auto c = static_cast<uint16_t>(v * 65535.0f);
    return vlColor(c, c, c, vlColor::kModelRGB);
}

}  // namespace

vlColor paneContentsColor() {
    return greyOf(0.5f);
}

vlColor paneShadowColor() {
    return greyOf(0.4f);
}

vlColor paneHighlightColor() {
    return greyOf(0.6f);
}

// ---- Contents ----

vlTwirlyPaneContents::vlTwirlyPaneContents(const vlRect& bounds, vlTwirlyPane* pane)
    : vlTabbedWindow(bounds, pane, "", true, false, false, false, false, false, false),
      pane_(pane) {
    create();
}

// Returns the pane's own answer, so true still means handled to whoever sent the command.
bool vlTwirlyPaneContents::onCommand(vlEvent& event) {
    return pane_->onCommand(event);
}

// Everything is drawn off screen and copied once, so no half-drawn state shows. drawContents must
// follow drawBackground, which would otherwise paint over the rows.
bool vlTwirlyPaneContents::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    drawBackground(off);
    if (pane_->isOpen()) pane_->drawContents(off);
    off.copyTo(&paint);
    return true;
}

// ---- Pane ----

vlTwirlyPane::vlTwirlyPane(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                           const char* titleText, bool open, bool compact, int compactClosedHeight)
    : vlControl(bounds, parent, titleText, commandId) {
    const int W = bounds.width(), H = bounds.height();
    create();
    hide();
    listed_ = true;
    notifyId_ = commandId;
    compact_ = compact;
    forwardsCommands_ = !compact;
    // -1 means no open height has been set; setBounds then takes the open height from the bounds
    // it is given.
    openHeight_ = -1;
    closedHeight_ = compact ? compactClosedHeight : kPaneTitleHeight;
    // The margins leave room for the outline that draw() paints. A 200 by 100 pane gets contents
    // (1, 1, 199, 99) when compact and (5, 15, 195, 99) when titled. setBounds repeats these sums,
    // so change both together.
    const vlRect inside =
        compact ? vlRect(1, 1, 1 + W - 2, 1 + H - 2) : vlRect(5, 15, 5 + W - 10, 15 + H - 16);
    contents_ = std::make_unique<vlTwirlyPaneContents>(inside, this);
    contents_->setBackgroundColor(paneContentsColor(), false);
    // The bounds passed in are the open size; the closed rectangle differs from them in height.
    closedRect_ = bounds;
    closedRect_.setHeight(closedHeight_, 0);
    openRect_ = bounds;
    // Compact contents cover the pane except for a one-pixel edge, so the button has to sit inside
    // them, and contents_ must exist by now to be its parent. Its command then comes back through
    // vlTwirlyPaneContents::onCommand.
    if (compact)
        twirlButton_ = std::make_unique<vlPictureButton>(vlRect(1, 3, 11, 13), contents_.get(),
                                                         kTwirlId, 0, 0, 0, 0, 0);
    else
        twirlButton_ = std::make_unique<vlPictureButton>(vlRect(0, 0, kTwirlSize, kTwirlSize), this,
                                                         kTwirlId, 0, 0, 0, 0, 0);
    twirlButton_->setKind(5);
    twirlButton_->setPicture1(compact ? 20636 : 1073);
    twirlButton_->setPicture2(compact ? 20637 : 1075);
    if (!compact) {
        const vlColor preset1(1);
        title_ = std::make_unique<vlCaption>(vlRect(15, 0, 15 + W - 10, 14), this, titleText, 0, 1,
                                             &preset1, true, 0, 0, nullptr, 0);
    }
    // The parent is not notified here, as it would hear from a pane whose constructor has not
    // returned yet.
    if (open) {
        twirlButton_->setDown();
        showOpen(false);
    } else {
        twirlButton_->setUp();
        showClosed(false);
    }
}

// The controls go before the contents window that is their parent. Once the button is reset,
// isOpen() answers false instead of reading a destroyed button.
vlTwirlyPane::~vlTwirlyPane() {
    twirlButton_.reset();
    title_.reset();
    items_.clear();
    contents_.reset();
}

// Empty by default. An override receives the contents window's off-screen device with the
// background already painted, so it draws in the contents' coordinates, not the pane's.
void vlTwirlyPane::drawContents(vlDevice&) {}

// The button does not exist yet early in the constructor and is gone late in the destructor; both
// count as closed.
bool vlTwirlyPane::isOpen() const {
    return twirlButton_ && twirlButton_->isDown();
}

// Goes straight to vlWindow::setBounds, because this class's override would treat r as new outer
// bounds and rebuild closedRect_, and openRect_ too while the button is down, losing the
// remembered sizes.
void vlTwirlyPane::placeWindow(const vlRect& r) {
    vlWindow::setBounds(r);
}

// setDown() matters for callers other than a click, such as showTwirl; a click has already toggled
// the button. Compact contents are resized to fill the pane, while titled contents keep the size
// from the constructor or setBounds.
void vlTwirlyPane::showOpen(bool notify) {
    twirlButton_->setDown();
    if (compact_) {
        vlRect inner = openRect_;
        inner.moveToOrigin();
        contents_->setBounds(vlRect(1, 1, inner.right() - 1, inner.bottom() - 1));
    }
    placeWindow(openRect_);
    // Sent after the window has its new size, so a parent that restacks its panes in reply
    // measures the current height.
    if (notify && parent()) parent()->sendCommand(notifyId_, 0, kEventOther);
}

void vlTwirlyPane::showClosed(bool notify) {
    if (compact_) {
        vlRect inner = closedRect_;
        inner.moveToOrigin();
        contents_->setBounds(vlRect(1, 1, inner.right() - 1, inner.bottom() - 1));
    }
    placeWindow(closedRect_);
    if (notify && parent()) parent()->sendCommand(notifyId_, 0, kEventOther);
}

void vlTwirlyPane::hideTwirl(bool closeFirst) {
    if (closeFirst) showClosed(true);
    twirlButton_->hide();
}

void vlTwirlyPane::showTwirl(bool openToo) {
    twirlButton_->show();
    if (openToo) showOpen(true);
}

// Shifts both rectangles by the same distance, so a later open or close happens at the new place.
// With closedRect_ at top 40 and y 100, both move down 60. The parent is not notified, so it can
// call this while answering a pane's notice without setting off another.
void vlTwirlyPane::moveToY(int y) {
    const int dy = y - closedRect_.top();
    closedRect_.offset(0, dy);
    openRect_.offset(0, dy);
    placeWindow(isOpen() ? openRect_ : closedRect_);
}

// The height is kept apart from the rectangle because setBounds rebuilds closedRect_ from it.
void vlTwirlyPane::setClosedHeight(int height) {
    closedHeight_ = height;
    closedRect_.setHeight(height, 0);
}

// Once set to 0 or more, this height overrides the height of the bounds in setBounds; a negative
// value counts as unset there.
void vlTwirlyPane::setOpenHeight(int height) {
    openHeight_ = height;
    openRect_.setHeight(height, 0);
}

// A compact pane has no title, so this and the next two setters do nothing for it.
void vlTwirlyPane::setTitleTooltip(const char* text) {
    if (title_) title_->setTooltip(text, false);
}

void vlTwirlyPane::setTitleTooltipBody(const char* text) {
    if (title_) title_->setTooltipText(text, false);
}

void vlTwirlyPane::setTitleReportsHover(bool on) {
    if (title_) title_->setReportsHover(on);
}

// Searches in the order the items were added. An item with a nonzero command id is never matched
// by its window id. The pane still owns the result, which is null when nothing matches; the twirl
// button and title are not items.
vlWindow* vlTwirlyPane::findItem(int32_t id) const {
    for (const auto& item : items_) {
        if (item->commandId() == id) return item.get();
        if (item->commandId() == 0 && item->windowId() == id) return item.get();
    }
    return nullptr;
}

void vlTwirlyPane::setBounds(const vlRect& bounds) {
    vlWindow::setBounds(bounds);
    const int W = bounds.width(), H = bounds.height();
    contents_->setBounds(compact_ ? vlRect(1, 1, 1 + W - 2, 1 + H - 2)
                                  : vlRect(5, 15, 5 + W - 10, 15 + H - 16));
    closedRect_ = bounds;
    closedRect_.setHeight(closedHeight_, 0);
    // A closed pane's bounds do not carry its open height, so the open rectangle is taken from
    // them only while the pane is open.
    if (isOpen()) {
        openRect_ = bounds;
        if (openHeight_ >= 0) openRect_.setHeight(openHeight_, 0);
    }
}

// The base handler comes first and ends the matter if it returns true.
bool vlTwirlyPane::onCommand(vlEvent& event) {
    if (vlTabbedWindow::onCommand(event)) return true;
    if (event.id == kTwirlId) {
        // The toggle comes first, so the test below sees the new state: a button that was up is
        // now down, and the pane opens.
        twirlButton_->toggle();
        if (twirlButton_->isDown())
            showOpen(true);
        else
            showClosed(true);
        return true;
    }
    // The parent's answer is dropped: the result is false whether or not the command was
    // forwarded.
    if (forwardsCommands_ && parent()) parent()->onCommand(event);
    return false;
}

bool vlTwirlyPane::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    drawBackground(off);
    // A closed titled pane shows only its title strip, so it gets no outline.
    if (compact_ || isOpen()) {
        vlRect r;
        clientRect(&r);
        const int W = r.width(), H = r.height();
        const vlColor dark = paneShadowColor(), light = paneHighlightColor();
        vlPen darkPen(1, &dark);
        darkPen.select(&off);
        // Dark top and left edges with light bottom and right ones make the area look sunken. In a
        // titled 200 by 100 pane the lines run at x 4, y 14, x 195 and y 99, just around contents
        // of (5, 15, 195, 99).
        if (compact_) {
            off.moveTo(W, 0);
            off.lineTo(0, 0);
            off.lineTo(0, H);
        } else {
            off.moveTo(W - 5, 14);
            off.lineTo(4, 14);
            off.lineTo(4, H - 1);
        }
        darkPen.deselect();
        vlPen lightPen(1, &light);
        lightPen.select(&off);
        if (compact_) {
            off.moveTo(0, H - 1);
            off.lineTo(W - 1, H - 1);
            off.lineTo(W - 1, 1);
        } else {
            off.moveTo(4, H - 1);
            off.lineTo(W - 5, H - 1);
            off.lineTo(W - 5, 15);
        }
        lightPen.deselect();
    }
    off.copyTo(&paint);
    return true;
}

// ---- Adders ----

template <typename T>
T* vlTwirlyPane::add(T* control) {
    // Matching the background hides the control's edges against the contents. items_ takes
    // ownership here, so the returned pointer is only borrowed and ends with the pane; callers
    // must not delete it.
    control->setBackgroundColor(paneContentsColor(), false);
    items_.emplace_back(control);
    return control;
}

vlPictureFrame* vlTwirlyPane::addPictureFrame(int x, int y, int width, int height,
                                              int32_t commandId) {
    return add(makePictureFrame(contents_.get(), x, y, width, height, commandId));
}

vlPictureButton* vlTwirlyPane::addPictureButton(int x, int y, int width, int height,
                                                int32_t commandId) {
    return add(makePictureButton(contents_.get(), x, y, width, height, commandId));
}

vlCapEd* vlTwirlyPane::addCapEd(int x, int y, int captionWidth, int32_t commandId,
                                const char* captionText, double value, double step,
                                double bigStep) {
    return add(makeCapEd(contents_.get(), x, y, captionWidth, 33, commandId, captionText, value,
                         step, bigStep));
}

vlCapEd* vlTwirlyPane::addWideCapEd(int x, int y, int captionWidth, int32_t commandId,
                                    const char* captionText, double value, double step,
                                    double bigStep) {
    return add(makeCapEd(contents_.get(), x, y, captionWidth, 48, commandId, captionText, value,
                         step, bigStep));
}

vlDirectionKnob* vlTwirlyPane::addKnob(int x, int y, int32_t commandId, const char* name,
                                       double angle, double secondAngle, bool twoHandles) {
    return add(makeKnob(contents_.get(), x, y, commandId, name, angle, secondAngle, twoHandles));
}

vlFill* vlTwirlyPane::addFill(int x, int y, int width, int height) {
    return add(makeFill(contents_.get(), x, y, width, height));
}

vlCaption* vlTwirlyPane::addLabel(int x, int y, const char* text) {
    // The label is made as wide as its text measures in the UI font, so a later, longer text may
    // not fit.
    return add(makeLabel(contents_.get(), x, y, textWidthInUIFont(this, text, true), text));
}

vlEditField* vlTwirlyPane::addEditField(int x, int y, int32_t commandId, const char* text,
                                        int width) {
    return add(
        makeEditField(contents_.get(), x, y, width <= 0 ? 33 : width, commandId, text, true, 16));
}

vlMenu* vlTwirlyPane::addMenu(int x, int y, int32_t commandId, int width) {
    return add(makeMenu(contents_.get(), x, y, width, commandId));
}

vlSlider* vlTwirlyPane::addSlider(int x, int y, int32_t commandId, const char* name, double minimum,
                                  double maximum, double value, double decimals, bool wideField) {
    return add(makeSlider(contents_.get(), x, y, 142, commandId, name, minimum, maximum, value,
                          decimals, wideField));
}

vlCheckbox* vlTwirlyPane::addCheckbox(int x, int y, int32_t commandId, const char* text,
                                      bool startChecked) {
    return add(makeCheckbox(contents_.get(), x, y, textWidthInUIFont(this, text, true), commandId,
                            text, startChecked));
}

vlCheckbox* vlTwirlyPane::addTallCheckbox(int x, int y, int32_t commandId, const char* text,
                                          bool startChecked) {
    return add(makeTallCheckbox(contents_.get(), x, y, textWidthInUIFont(this, text, true),
                                commandId, text, startChecked));
}

vlButton* vlTwirlyPane::addButton(int x, int y, int32_t commandId, const char* label, bool wide) {
    return add(makeButton(contents_.get(), x, y, wide ? 135 : 62, commandId, label));
}

vlDivider* vlTwirlyPane::addVerticalDivider(int x, int y, int height) {
    // Dividers take their colour through setColor rather than setBackgroundColor, so they skip
    // add() and are stored directly.
    vlDivider* d = makeVerticalDivider(contents_.get(), x, y, height);
    d->setColor(paneContentsColor());
    items_.emplace_back(d);
    return d;
}

vlDivider* vlTwirlyPane::addHorizontalDivider(int x, int y, int width) {
    vlDivider* d = makeHorizontalDivider(contents_.get(), x, y, width);
    d->setColor(paneContentsColor());
    items_.emplace_back(d);
    return d;
}

vlCaption* vlTwirlyPane::addBoxedLabel(int x, int y, int width, int height, const char* text) {
    vlCaption* c = makeCaption(contents_.get(), x, y, width, height, text);
    // Skips add(), which would replace this lighter grey with the contents' colour.
    c->setBackgroundColor(vlColor(53456, 53456, 53456, vlColor::kModelRGB), false);
    items_.emplace_back(c);
    return c;
}
