/*
 * Draws a trackball and turns pointer drags and typed numbers into the three angles held in
 * current_. The constructor fixes the ball's geometry, partUnderPointer tells which part the
 * pointer is on, and onMouseMove adds the distance since the press to start_, so an angle depends
 * on where the pointer is and not on the steps it took. Typed text comes in through onCommand
 * instead; both routes can repaint and notify the parent.
 */
#include "toolkit/controls/vl_rotation.h"

#include <algorithm>
#include <cmath>

#include "toolkit/controls/vl_axis_fields.h"
#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/controls/vl_dial_pictures.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

vlRotation::vlRotation(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId,
                       double x, double y, double z, int labelWidth, bool hasFields)
    : vlAxisDial(name, bounds, parent, commandId, x, y, z) {
    for (int i = 0; i < 5; ++i)
        pictures_[static_cast<size_t>(i)] = dialPicture(28110 + i);
    labelWidth_ = labelWidth;
    create();
    vlRect r;
    clientRect(&r);
    // The diameter is the smaller of the client height and the width right of the label, held at 0
    // when the label leaves no room. A client of 120 by 170 with a label of 30 gives 90: radius
    // 45, centre (66, 46) and field rows at 95, 113 and 131.
    const int d = std::max(0, std::min(r.bottom() - r.top(), r.right() - labelWidth_ - r.left()));
    radius_ = d / 2;
    centreX_ = labelWidth_ + radius_ + r.left() - 9;
    centreY_ = radius_ + r.top() + 1;
    if (hasFields) {
        for (int i = 0; i < 3; ++i) {
            vlRect f;
            f.setXYWH(centreX_ - 15, centreY_ + radius_ + 4 + 18 * i, 37, 16);
            makeField(i, f, commandId);
        }
        writeFields();
    }
}

vlRotation::~vlRotation() = default;

void vlRotation::resetFields() {
    vlAxisDial::resetFields();
    labelWidth_ = radius_ = centreX_ = centreY_ = 0;
}

int vlRotation::partUnderPointer() const {
    const double dx = drag_.lastX - centreX_;
    const double dy = drag_.lastY - centreY_;
    const double r = radius_;
    // The first match wins. With a radius of 40 the rim takes distances from 26 to 44. Stretching
    // one axis turns each ellipse into a circle of that radius: (0, 18) from the centre gives e =
    // 40, the Y part, and (18, 0) gives f = 40, the X part. Where both ellipses match, as at (12,
    // 12), Y is taken.
    const double dist = std::sqrt(dx * dx + dy * dy);
    if (dist > 1.1 * r) return kNone;
    if (std::abs(dist - r) <= 0.35 * r) return kZPart;
    constexpr double kStretch = 2.2222222222222223;  // 1 / 0.45: the ellipses' short semi-axis
    const double e = std::sqrt(dx * dx + (kStretch * dy) * (kStretch * dy));
    if (std::abs(e - r) <= 0.35 * r) return kYPart;
    const double f = std::sqrt((kStretch * dx) * (kStretch * dx) + dy * dy);
    if (std::abs(f - r) <= 0.35 * r) return kXPart;
    return kFree;
}

bool vlRotation::onCommand(vlEvent& event) {
    if (event.id == 0) return false;
    if (event.value == kChangeBegins) {
        notifyParent(kChangeBegins, kEventOther);
        return true;
    }
    if (event.value == vlEditField::kTabbed) {
        if (!isDisabled()) notifyParent(event.value, kEventOther);
        return true;
    }
    // Only the field the user typed into is taken: the others keep their exact values.
    bool changed = false;
    for (size_t i = 0; i < 3; ++i) {
        if (!fields_[i]) continue;
        const std::optional<double> v = typedNumber(*fields_[i], shown_[i]);
        if (!v) continue;
        // The text is remembered even when its number equals the current angle, so the next call
        // compares with what the field holds now.
        shown_[i] = fields_[i]->getText();
        if (*v != current_[i]) {
            current_[i] = *v;
            changed = true;
        }
    }
    // A hidden control keeps the new angles but neither repaints nor tells the parent.
    if (!isHidden() && changed) {
        refresh();
        notifyParent(event.value, kEventOther);
    }
    return false;
}

bool vlRotation::draw(vlEvent&) {
    if (isDisabled()) return true;
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    drawBackground(off);
    off.drawPicture(pictures_[static_cast<size_t>(std::clamp(dragPart_, 0, 4))], 40, 0);
    writeFields();
    vlRect r;
    clientRect(&r);
    vlRect label;
    label.setXYWH(0, r.top(), labelWidth_ + 5, r.bottom());
    const vlPoint letters(centreX_ - 26, centreY_ + radius_ + 7);
    vl_control_paint::drawDialCaptions(off, name(), label, 0, fields_[0] ? &letters : nullptr, 18);
    off.copyTo(&paint);
    return true;
}

bool vlRotation::onMouseMove(vlEvent& event) {
    if (!followDrag(event)) return false;
    if (!drag_.moved || dragPart_ == kNone) return false;
    const double mx = drag_.lastX - drag_.pressX;
    const double my = drag_.lastY - drag_.pressY;
    switch (dragPart_) {
        case kFree:
            // With Ctrl held, sideways movement is added to Z; a drag on the rim subtracts it in
            // the default case.
            if (event.control) {
                current_[2] = start_[2] + mx;
            } else {
                current_[0] = start_[0] + my;
                current_[1] = start_[1] + mx;
            }
            break;
        case kXPart:
            current_[0] = start_[0] + my;
            break;
        case kYPart:
            current_[1] = start_[1] + mx;
            break;
        default:
            current_[2] = start_[2] - mx;
            break;
    }
    refresh();
    writeFields();
    if (reportsEveryStep(event.shift)) notifyParent(kClick, kEventOther);
    return false;
}
