/*
 * Shows one or two compass angles on a dial, with optional number fields, and lets the user drag
 * the pointers or type the values. A press decides which handle the drag takes, or both when it
 * lands inside the arc, and stores the grab offset; each move then passes through dragHandle,
 * which turns the pointer position into a new angle. Typed numbers arrive through onCommand, and
 * writeFields carries angles back into the fields. Mouse angles are measured from the centre that
 * layout() last computed, so layout() must have run before a press is handled.
 */
#include "toolkit/controls/vl_direction_knob.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "toolkit/controls/vl_axis_fields.h"
#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/controls/vl_dial_pictures.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

namespace {

constexpr double kDegrees = 57.2957786667;
constexpr double kRadians = 0.01745329278;

// The signed difference a - b brought into [-180, 180].
double signedDifference(double a, double b) {
    // One correction is enough because both callers' angles lie within one turn: 10 - 350 = -340
    // becomes 20.
    double d = a - b;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// A grab offset above 25 or below -25 degrees is the same one measured the other way round.
double wrappedOffset(double d) {
    // With the pointer at 355 and the handle at 5, the raw offset 350 becomes -10. With the
    // pointer at 10 and the angle at 370, -360 becomes 0. Whole turns that remain for larger
    // angles do no harm, since dragHandle normalizes the result.
    if (d > 25) return d - 360;
    if (d < -25) return d + 360;
    return d;
}

bool near(double m, double p) {
    return std::abs(m - p) < 25 || std::abs(m - 360 - p) < 25;
}

}  // namespace

double normalizeDegrees(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0) degrees += 360;
    // A tiny negative remainder plus 360 can round to exactly 360, which must become 0 to stay
    // inside the half-open range.
    return degrees >= 360 ? 0 : degrees;
}

vlRect insetRect(const vlRect& r, int dx, int dy) {
    return vlRect(r.left() + dx, r.top() + dy, r.right() - dx, r.bottom() - dy);
}

vlDirectionKnob::vlDirectionKnob(const char* name, const vlRect& bounds, vlWindow* parent,
                                 int32_t commandId, double angle, double secondAngle,
                                 bool twoHandles, bool hasFields, bool alternativePictures)
    : vlControl(bounds, parent, name, commandId) {
    enabledPicture_ = dialPicture(alternativePictures ? 20602 : 28130);
    disabledPicture_ = dialPicture(alternativePictures ? 20603 : 28131);
    angle_ = initialAngle_ = angle;
    secondAngle_ = initialSecondAngle_ = secondAngle;
    twoHandles_ = twoHandles;
    hasFields_ = hasFields;
    create();
    // The fields are made after create() and layout() as children of this window, and
    // writeFields() then gives them their first text.
    layout();
    if (hasFields_) makeFields(twoHandles_);
    writeFields();
}

vlDirectionKnob::~vlDirectionKnob() = default;

void vlDirectionKnob::resetFields() {
    vlControl::resetFields();
    angle_ = secondAngle_ = initialAngle_ = initialSecondAngle_ = 0;
    twoHandles_ = false;
    dragMode_ = 0;
    grabOffset_ = 0;
}

void vlDirectionKnob::layout() {
    vlRect r;
    clientRect(&r);
    // The left 85 pixels are kept for the caption and fields, and a control narrower than that
    // gets radius 0. A client area of 185 by 100 gives radius 50 and the centre (135, 50).
    const int d = std::max(0, std::min(r.right() - r.left() - 85, r.bottom() - r.top()));
    radius_ = d / 2;
    centreX_ = r.left() + 85 + radius_;
    centreY_ = r.top() + radius_;
}

void vlDirectionKnob::makeFields(bool both) {
    auto make = [this](int x) {
        vlRect f;
        f.setXYWH(x, 20, 30, 16);
        auto field = std::make_unique<vlEditField>(f, this, commandId(), true, false, false, false,
                                                   false, false, false, false, false);
        addToTabOrder(field.get());
        return field;
    };
    firstField_ = make(10);
    if (both) {
        // An id of its own, so the tab order takes it beside the first field (two entries of one
        // id are refused, and Tab would never reach it); its reports still come here, and the
        // knob reports them under its own id.
        auto second =
            std::make_unique<vlEditField>(vlRect(45, 20, 75, 36), this, commandId() + 1, true,
                                          false, false, false, false, false, false, false, false);
        addToTabOrder(second.get());
        secondField_ = std::move(second);
    }
}

void vlDirectionKnob::dropFields() {
    for (auto* f : {&firstField_, &secondField_}) {
        if (!*f) continue;
        // The tab order was given the raw pointer, so the field has to leave it before reset()
        // destroys the field.
        removeFromTabOrder(f->get());
        f->reset();
    }
    firstShown_.clear();
    secondShown_.clear();
}

void vlDirectionKnob::writeFields() {
    auto write = [](vlEditField* f, std::string& shown, double v) {
        // A focused field is left alone so that a repaint or drag cannot overwrite what the user
        // is typing. The remembered text is what onCommand later compares with to tell typed input
        // from the knob's own output.
        if (!f || f->hasFocus()) return;
        shown = numberText(v);
        if (f->getText() != shown) f->setText(shown.c_str());
    };
    write(firstField_.get(), firstShown_, angle_);
    write(secondField_.get(), secondShown_, secondAngle_);
}

void vlDirectionKnob::focusFirstField() {
    if (firstField_ && !isDisabled()) firstField_->focus();
}

void vlDirectionKnob::setAngle(double degrees) {
    angle_ = degrees;
    refresh();
}

void vlDirectionKnob::setSecondAngle(double degrees) {
    secondAngle_ = degrees;
    refresh();
}

void vlDirectionKnob::setTwoHandles(bool on) {
    twoHandles_ = on;
    // When the number of fields has to change, both are dropped and made anew. The new ones start
    // without the angles, so writeFields() must follow.
    if (hasFields_) {
        if (!on && secondField_) {
            dropFields();
            makeFields(false);
        } else if (on && !secondField_ && firstField_) {
            dropFields();
            makeFields(true);
        }
    }
    refresh();
    writeFields();
}

// Reads the position held in drag_, so press() or follow() must come first. acos measures 0 to 180
// from straight up, and the left half is mirrored: a pointer right of the centre gives about 90,
// one left of it about 270. At the centre itself the length is 0 and uy is taken as 0, which
// avoids a division by zero.
double vlDirectionKnob::mouseAngle() const {
    const double dx = drag_.lastX - centreX_;
    const double dy = centreY_ - drag_.lastY;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double uy = len > 0 ? dy / len : 0;
    double m = std::acos(std::clamp(uy, -1.0, 1.0)) * kDegrees;
    if (drag_.lastX < centreX_) m = 360 - m;
    return m;
}

bool vlDirectionKnob::onCommand(vlEvent& event) {
    if (event.id == 0) return false;
    if (vlTabbedWindow::onCommand(event)) return true;
    // Only a field the user typed into is taken; a text that is no number keeps the angle.
    if (firstField_) {
        if (auto v = typedNumber(*firstField_, firstShown_)) {
            angle_ = *v;
            // Remembering the accepted text keeps the next command from taking the same entry as
            // newly typed.
            firstShown_ = firstField_->getText();
        }
    }
    if (secondField_) {
        if (auto v = typedNumber(*secondField_, secondShown_)) {
            secondAngle_ = *v;
            secondShown_ = secondField_->getText();
        }
    }
    refresh();
    notifyParent(event.value, kEventOther);
    return false;
}

void vlDirectionKnob::drawPointer(vlDevice& device, double degrees, int radius, uint8_t r,
                                  uint8_t g, uint8_t b) {
    // Compass angles start at the top and grow clockwise, so x uses the sine and y subtracts the
    // cosine, as y grows downward on the screen.
    auto at = [&](double deg, double length) {
        const double a = deg * kRadians;
        return vlPoint(static_cast<int>(centreX_ + std::sin(a) * length + 0.5),
                       static_cast<int>(centreY_ - std::cos(a) * length + 0.5));
    };
    // A triangle with its tip at 0.9 of the radius and its base corners 25 degrees to either side
    // at 0.4. With radius 50 and angle 0 the tip lies 45 pixels above the centre. The repeated tip
    // closes the outline.
    const vlPoint tip = at(degrees, 0.9 * radius);
    const vlPoint points[] = {tip, at(degrees - 25, 0.4 * radius), at(degrees + 25, 0.4 * radius),
                              tip, tip};
    const vlRegion region(points, 5);
    const plat::Rgb c{r, g, b};
    device.fillRegion(region, vl_control_paint::brushOf(c));
    device.frameRegion(region, vl_control_paint::brushOf(c));
}

bool vlDirectionKnob::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    // Recomputed at each draw, so the mouse handlers measure from the centre that is on the
    // screen.
    layout();
    drawBackground(off);
    // With radius 20, the 32-pixel picture sits centred with 4 pixels free on each side.
    const int px = centreX_ - radius_ + 4;
    const int py = centreY_ - radius_ + 4;
    if (isDisabled()) {
        off.drawPicture(disabledPicture_, px, py);
        off.copyTo(&paint);
        return true;
    }
    vlRect label;
    label.setXYWH(10, firstField_ ? 0 : centreY_ - 6, 75, 15);
    vl_control_paint::drawDialCaptions(off, name(), label, 0);
    off.drawPicture(enabledPicture_, px, py);
    if (twoHandles_) {
        const bool both = dragMode_ == kBothHandles && isPressed();
        const vlColor c =
            vl_control_paint::colorOf(both ? plat::Rgb{23, 49, 190} : plat::Rgb{45, 98, 232});
        vlPen pen(4, &c);
        pen.select(&off);
        // From the first pointer back to the second: compass angles decrease along the arc.
        const double r = radius_ - 3;
        const double sweep = angle_ - secondAngle_;
        // About one line per degree: angle 90 and second angle 30 give 60 steps. At least one step
        // is needed because the loop divides by this number.
        const int steps = std::clamp(static_cast<int>(std::abs(sweep)), 1, 720);
        for (int i = 0; i <= steps; ++i) {
            const double a = (angle_ - sweep * i / steps) * kRadians;
            const int x = static_cast<int>(centreX_ + std::sin(a) * r);
            const int y = static_cast<int>(centreY_ - std::cos(a) * r);
            if (i == 0) {
                off.moveTo(x, y);
            } else {
                off.lineTo(x, y);
            }
        }
        pen.deselect();
        drawPointer(off, secondAngle_, radius_, 205, 0, 0);
    }
    // Drawn last, so the first pointer stays on top where the two overlap, matching the press,
    // which also prefers it.
    drawPointer(off, angle_, radius_, 45, 164, 0);
    off.copyTo(&paint);
    return true;
}

bool vlDirectionKnob::onMouseDown(vlEvent& event) {
    if (isDisabled()) return false;
    notifyParent(kChangeBegins, kEventOther);
    drag_.press(event.point.x(), event.point.y());
    grabOffset_ = 0;
    dragMode_ = kNoDrag;
    const double m = mouseAngle();
    const double p1 = normalizeDegrees(angle_);
    const double p2 = normalizeDegrees(secondAngle_);
    if (twoHandles_ && near(m, p2)) {
        grabOffset_ = wrappedOffset(m - secondAngle_);
        dragMode_ = kSecondHandle;
        drag_.moved = true;
    }
    // Tested after the second, so the first handle wins where both are near.
    if (near(m, p1)) {
        grabOffset_ = wrappedOffset(m - angle_);
        dragMode_ = kFirstHandle;
        drag_.moved = true;
    }
    if (dragMode_ == kNoDrag) {
        // Whole degrees are added to the unwrapped angle, so its turns are kept: with angle 370
        // and the pointer at 50.6, the step is 40 and the angle becomes 410.
        const int i1 = static_cast<int>(signedDifference(m, p1));
        if (!twoHandles_) {
            angle_ += i1;
            dragMode_ = kFirstHandle;
        } else {
            // The arc runs clockwise from the smaller angle to the larger and may cross 0. For
            // angles 300 and 400, p1 is 300 and p2 is 40, so 350 and 20 lie inside and 200
            // outside.
            bool insideArc = false;
            if (angle_ <= secondAngle_) {
                insideArc = p1 < p2 ? (p1 < m && m < p2) : (m > p1 || m < p2);
            } else {
                insideArc = p2 < p1 ? (p2 < m && m < p1) : (m < p1 || m > p2);
            }
            // An arc of more than a full turn covers the whole dial, so a press anywhere away from
            // the handles takes both.
            if (std::abs(angle_ - secondAngle_) > 360 || insideArc) {
                dragMode_ = kBothHandles;
                grabOffset_ = m - p1;
            } else {
                const int i2 = static_cast<int>(signedDifference(m, p2));
                // Outside the arc the nearer handle jumps to the pointer; at equal distance the
                // first one does.
                if (std::abs(i2) < std::abs(i1)) {
                    secondAngle_ += i2;
                    dragMode_ = kSecondHandle;
                } else {
                    angle_ += i1;
                    dragMode_ = kFirstHandle;
                }
            }
        }
        // Set without waiting for pointer travel, so that the onMouseMove call below already
        // places and snaps the handle.
        drag_.moved = true;
    }
    vlControl::onMouseDown(event);
    onMouseMove(event);
    writeFields();
    refresh();
    return false;
}

double vlDirectionKnob::dragHandle(bool first, bool snap) {
    double& a = first ? angle_ : secondAngle_;
    // The target comes from the pointer and the grab offset, not from a sum of steps, so a snapped
    // handle breaks free once the pointer is far enough away. Taking the short way round preserves
    // turns: from 355 to a pointer at 5, d is 10 and the angle becomes 365, which then snaps to
    // 360.
    double d = normalizeDegrees(mouseAngle() - grabOffset_) - normalizeDegrees(a);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    a += d;
    if (snap) {
        // Within 10 degrees of a quarter turn the handle snaps to it.
        const int n = static_cast<int>(std::clamp(a, -2.0e9, 2.0e9));
        // Division truncates toward zero, so negative angles need their own branch: -85 has
        // quotient 0 and remainder -85 and snaps to -90, while -95 has quotient -1 and remainder
        // -5 and also snaps to -90.
        const int q = n / 90;
        const int rem = n % 90;
        if (a >= 0) {
            if (rem <= 10)
                a = 90.0 * q;
            else if (rem >= 80)
                a = 90.0 * (q + 1);
        } else {
            if (rem >= -10)
                a = 90.0 * q;
            else if (rem <= -80)
                a = 90.0 * q - 90;
        }
    }
    return d;
}

bool vlDirectionKnob::onMouseMove(vlEvent& event) {
    if (isDisabled()) return false;
    vlControl::onMouseMove(event);
    if (!isPressed()) return false;
    // The new position must be stored before dragHandle runs, because mouseAngle() reads it from
    // drag_.
    drag_.follow(event.point.x(), event.point.y());
    if (!drag_.moved || dragMode_ == kNoDrag) return false;
    // Holding Shift turns the quarter-turn snapping off.
    const bool snap = !event.shift;
    if (dragMode_ == kFirstHandle) {
        dragHandle(true, snap);
    } else if (dragMode_ == kSecondHandle) {
        dragHandle(false, snap);
    } else {
        secondAngle_ += dragHandle(true, snap);
    }
    refresh();
    writeFields();
    if (reportsEveryStep(event.shift)) notifyParent(kClick, kEventOther);
    return false;
}

bool vlDirectionKnob::onMouseUp(vlEvent& event) {
    if (isDisabled()) return false;
    // Read before the base handler runs, so the test below sees the state from before the release.
    const bool wasArmed = isArmed();
    vlControl::onMouseUp(event);
    if (realtimeSliders() && event.shift) {
        notifyParent(kClick, kEventOther);
    } else if (!wasArmed && drag_.moved) {
        notifyParent(kClick, kEventOther);
    }
    writeFields();
    return false;
}

void vlDirectionKnob::disable() {
    if (firstField_) firstField_->disable();
    if (secondField_) secondField_->disable();
    vlControl::disable();
    refresh();
}

void vlDirectionKnob::enable() {
    if (firstField_) firstField_->enable();
    if (secondField_) secondField_->enable();
    vlControl::enable();
    refresh();
    writeFields();
}

// Tab goes to the first field, then the second; false means that no field is left and the focus
// may move on.
bool vlDirectionKnob::acceptTabFocus() {
    if (!firstField_) return false;
    const bool firstHas = firstField_->hasFocus();
    const bool secondHas = secondField_ && secondField_->hasFocus();
    if (!firstHas && !secondHas) {
        firstField_->focus();
        return true;
    }
    if (firstHas && secondField_ && !secondHas) {
        secondField_->focus();
        return true;
    }
    return false;
}

// The reverse walk: from outside it enters at the second field if there is one, then goes to the
// first, then answers false.
bool vlDirectionKnob::acceptBackTabFocus() {
    if (!firstField_) return false;
    const bool firstHas = firstField_->hasFocus();
    const bool secondHas = secondField_ && secondField_->hasFocus();
    if (secondField_ && !firstHas && !secondHas) {
        secondField_->focus();
        return true;
    }
    if (!firstHas) {
        firstField_->focus();
        return true;
    }
    return false;
}
