/*
 * Runs a two-state box or radio button from mouse press to report. The constructor fixes the box
 * and text rectangles once through layout(), and draw() composes the whole control off screen from
 * them, the checked flag and the pressed state. The base class tracks pressing and arming;
 * onMouseUp() turns an armed release into a toggle, a repaint and two notifications, in that
 * order, so the parent finds the new value already in place. check() and uncheck() change the
 * value without notifying.
 */
#include "toolkit/controls/vl_checkbox.h"

#include <cmath>
#include <vector>

#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

using vl_control_paint::brushOf;
using vl_control_paint::kBlack;
using vl_control_paint::kWhite;
using vl_control_paint::polyline;
constexpr plat::Rgb kShadow = vl_control_paint::kGrey128;
constexpr plat::Rgb kLight = vl_control_paint::kGrey238;
constexpr plat::Rgb kDisabledText = vl_control_paint::kGrey128;

namespace {

// A half disc from `startDegrees` sweeping 180 degrees counter-clockwise (y up on screen).
void halfDisc(vlDevice& device, int cx, int cy, int radius, double startDegrees, plat::Rgb c) {
    plat::Canvas* canvas = device.dc();
    if (!canvas || radius <= 0) return;
    // The polygon is the centre plus 25 points along the arc. With a start of 45 it sweeps to 225
    // degrees, the upper left half; with 225 it covers the lower right half.
    std::vector<int> xy{cx, cy};
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i) {
        const double a = (startDegrees + 180.0 * i / kSteps) * 3.14159265358979323846 / 180.0;
        xy.push_back(cx + static_cast<int>(std::lround(radius * std::cos(a))));
        // Subtracted because screen y grows downward while the angles count with y up.
        xy.push_back(cy - static_cast<int>(std::lround(radius * std::sin(a))));
    }
    canvas->fillPolygon(xy.data(), static_cast<int>(xy.size() / 2), c);
    canvas->framePolygon(xy.data(), static_cast<int>(xy.size() / 2), c);
}

void ellipse(vlDevice& device, const vlRect& r, plat::Rgb c) {
    plat::Canvas* canvas = device.dc();
    if (!canvas || r.width() <= 0 || r.height() <= 0) return;
    std::vector<int> xy;
    constexpr int kSteps = 32;
    // Centre and radii are taken between the first and last pixel inside the rectangle. For 2 to
    // 11 the centre is (2 + 11 - 1) / 2 = 6 and the radius 4, so the points span 2 to 10 and never
    // touch the excluded edge 11.
    const double cx = (r.left() + r.right() - 1) / 2.0;
    const double cy = (r.top() + r.bottom() - 1) / 2.0;
    const double rx = (r.width() - 1) / 2.0;
    const double ry = (r.height() - 1) / 2.0;
    // Stops one step short of the full turn, as the point at 360 degrees would repeat the first.
    for (int i = 0; i < kSteps; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / kSteps;
        xy.push_back(static_cast<int>(std::lround(cx + rx * std::cos(a))));
        xy.push_back(static_cast<int>(std::lround(cy + ry * std::sin(a))));
    }
    canvas->fillPolygon(xy.data(), kSteps, c);
    canvas->framePolygon(xy.data(), kSteps, c);
}

}  // namespace

vlCheckbox::vlCheckbox(const vlRect& bounds, vlWindow* parent, const char* text, int32_t commandId,
                       bool boxOnLeft, bool radio, const vlColor* background, bool largeFont)
    : vlControl(bounds, parent, nullptr, commandId) {
    create();
    largeFont_ = largeFont;
    if (background) {
        background_ = *background;
        hasBackground_ = true;
    }
    radio_ = radio;
    boxOnLeft_ = boxOnLeft;
    text_ = text ? text : "";
    // Last, because it reads boxOnLeft_ as well as the client rectangle.
    layout();
}

void vlCheckbox::layout() {
    vlRect r;
    clientRect(&r);
    boxRect_ = vlRect(0, 0, kBoxSize, kBoxSize);
    // Centres the box vertically, one pixel low: in a client height of 20 it gets (20 - 13) / 2 +
    // 1 = 4 and spans 4 to 17.
    boxRect_.offset(0, (r.height() - kBoxSize) / 2 + 1 + r.top());
    textRect_ = r;
    if (boxOnLeft_) {
        textRect_.setLeft(boxRect_.right() + 2);
    } else {
        // In a width of 100 the box moves to 87 to 100 and the text ends at 85; with the box on
        // the left the text starts at 15 instead.
        boxRect_.offset(r.width() - kBoxSize, 0);
        textRect_.setRight(boxRect_.left() - 2);
    }
    textRect_.setTop(textRect_.top() + 2);
}

void vlCheckbox::check() {
    checked_ = true;
    refresh();
}

void vlCheckbox::uncheck() {
    checked_ = false;
    refresh();
}

void vlCheckbox::setText(const char* text) {
    text_ = text ? text : "";
    refresh();
}

void vlCheckbox::resetFields() {
    vlControl::resetFields();
    checked_ = false;
    text_.clear();
    boxOnLeft_ = true;
}

bool vlCheckbox::onCommand(vlEvent& event) {
    // The checkbox's own id replaces the sender's, so the parent sees the command as coming from
    // this control. Without a parent it counts as handled.
    event.id = commandId();
    vlWindow* p = parent();
    return p ? p->onCommand(event) : true;
}

// The state adds 1 for pressed and 2 for checked, so 3 is both. Pressing darkens the face, and the
// check mark appears from 2 up.
void vlCheckbox::drawSquare(vlDevice& device, int state) const {
    const vlRect& b = boxRect_;
    vlRect i = b;
    i.inset(2, 2);
    // For a box at 0 to 13 the face covers 3 to 12 across and 2 to 11 down; the shift to the right
    // matches the edges below, which start two pixels in on the left.
    i.offset(1, 0);
    const bool pressed = state == 1 || state == 3;
    device.fillRect(i, brushOf(pressed ? kShadow : kWhite));
    if (state >= 2) {
        // In that same box the mark runs from (4, 5) down to (6, 9) and up to (11, 3).
        polyline(device, kBlack, 2,
                 {vlPoint(i.left() + 1, i.top() + 3), vlPoint(i.left() + 3, i.bottom() - 2),
                  vlPoint(i.right() - 1, i.top() + 1)});
    }
    // The edges come after the face and the mark so that they lie on top. White and light grey go
    // to the lower right, grey and black to the upper left, which makes the box look sunken.
    polyline(device, kWhite, 1,
             {vlPoint(b.left() + 3, b.bottom() - 1), vlPoint(b.right(), b.bottom() - 1),
              vlPoint(b.right(), b.top())});
    polyline(device, kShadow, 1,
             {vlPoint(b.right() - 1, b.top() + 1), vlPoint(b.left() + 2, b.top() + 1),
              vlPoint(b.left() + 2, b.bottom())});
    polyline(device, kLight, 1,
             {vlPoint(b.left() + 3, b.bottom() - 2), vlPoint(b.right() - 1, b.bottom() - 2),
              vlPoint(b.right() - 1, b.top() + 1)});
    polyline(device, kBlack, 1,
             {vlPoint(b.right() - 2, b.top() + 2), vlPoint(b.left() + 3, b.top() + 2),
              vlPoint(b.left() + 3, b.bottom() - 1)});
}

void vlCheckbox::drawRadio(vlDevice& device) const {
    const vlRect& b = boxRect_;
    const int cx = b.left() + b.width() / 2;
    const int cy = b.top() + b.height() / 2;
    const int r = b.width() / 2;
    // Larger discs first: the radius 5 halves leave a one-pixel ring of the radius 6 halves
    // showing, and the white face of radius 4 then leaves a ring of those. Dark above left and
    // light below right give the sunken look of the square box.
    halfDisc(device, cx, cy, r, 45, kShadow);
    halfDisc(device, cx, cy, r, 225, kWhite);
    halfDisc(device, cx, cy, r - 1, 225, kLight);
    halfDisc(device, cx, cy, r - 1, 45, kBlack);
    vlRect face = b;
    face.inset(2, 2);
    ellipse(device, face, kWhite);
    if (checked_) {
        vlRect dot = b;
        // Insetting 13 pixels by 4 on each side leaves a dot 5 pixels wide.
        dot.inset(4, 4);
        ellipse(device, dot, kBlack);
    }
}

bool vlCheckbox::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    vlRect r;
    clientRect(&r);
    // The order of fill and drawBackground() differs by case: without an own colour the fill is
    // only a base for the background, while an own colour is filled last and covers it.
    if (!hasBackground_) {
        off.fillRect(r, vlBrush(vlColor(1)));
        drawBackground(off);
    } else {
        off.setBackColor(background_);
        drawBackground(off);
        off.fillRect(r, vlBrush(background_));
    }
    // Both are needed, so a press that is no longer armed shows the box as released again. Only
    // the square box uses this; a radio button looks the same while pressed.
    const bool pressed = isPressed() && isArmed();
    const int state = (checked_ ? 2 : 0) + (pressed ? 1 : 0);
    if (radio_) {
        drawRadio(off);
    } else {
        drawSquare(off, state);
    }
    vlFont font(largeFont_ ? 2 : 0);
    font.select(&off);
    vlBrush ink = brushOf(isDisabled() ? kDisabledText : kBlack);
    ink.select(&off);
    off.drawTextInRect(text_.c_str(), textRect_, 2, true);
    ink.deselect();
    font.deselect();
    off.copyTo(&paint);
    return true;
}

bool vlCheckbox::onDoubleClick(vlEvent&) {
    return true;
}

bool vlCheckbox::onMouseDown(vlEvent& event) {
    if (isDisabled()) return false;
    vlControl::onMouseDown(event);
    // Passes the press on as a move at once, so pressing needs no real mouse movement to take
    // effect. A radio button that is already on skips this, since its release will change nothing.
    if (!(radio_ && checked_)) onMouseMove(event);
    return false;
}

bool vlCheckbox::onMouseMove(vlEvent& event) {
    if (isDisabled()) return false;
    vlControl::onMouseMove(event);
    return false;
}

bool vlCheckbox::onMouseUp(vlEvent& event) {
    if (isDisabled()) return false;
    // A click never turns a radio button off; clearing it is left to uncheck(). The base still
    // gets the release, with its click report held back.
    if (radio_ && checked_) {
        setSuppressClick(true);
        vlControl::onMouseUp(event);
        setSuppressClick(false);
        return false;
    }
    // Read before the base handles the release, because that call ends the press this answer
    // depends on.
    const bool wasArmed = isArmed();
    setSuppressClick(true);
    vlControl::onMouseUp(event);
    if (wasArmed) checked_ = !checked_;
    refresh();
    if (wasArmed) {
        // The value has changed by now, so a parent asking isChecked() during either report gets
        // the new state. The control must outlive these handlers: the flag below is written after
        // they return.
        notifyParent(kChangeBegins, kEventOther);
        notifyParent(kClick, kEventOther);
    }
    setSuppressClick(false);
    return false;
}
