#include "toolkit/controls/vl_rotation.h"

#include <algorithm>
#include <cmath>

#include "toolkit/controls/vl_axis_fields.h"
#include "toolkit/controls/vl_dial_pictures.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

vlRotation::vlRotation(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId,
                       double x, double y, double z, int labelWidth, bool hasFields)
    : vlControl(bounds, parent, name, commandId) {
    for (int i = 0; i < 5; ++i)
        pictures_[static_cast<size_t>(i)] = dialPicture(28110 + i);
    defaults_ = current_ = {x, y, z};
    labelWidth_ = labelWidth;
    create();
    vlRect r;
    clientRect(&r);
    const int d = std::max(0, std::min(r.bottom() - r.top(), r.right() - labelWidth_ - r.left()));
    radius_ = d / 2;
    centreX_ = labelWidth_ + radius_ + r.left() - 9;
    centreY_ = radius_ + r.top() + 1;
    if (hasFields) {
        for (int i = 0; i < 3; ++i) {
            vlRect f;
            f.setXYWH(centreX_ - 15, centreY_ + radius_ + 4 + 18 * i, 37, 16);
            fields_[static_cast<size_t>(i)] = std::make_unique<vlEditField>(
                f, this, commandId, true, false, false, false, false, false, false, false, false);
        }
        writeFields();
    }
}

vlRotation::~vlRotation() = default;

void vlRotation::resetFields() {
    vlControl::resetFields();
    defaults_ = current_ = {0, 0, 0};
    labelWidth_ = radius_ = centreX_ = centreY_ = 0;
    dragPart_ = 0;
}

void vlRotation::writeFields() {
    for (size_t i = 0; i < 3; ++i) {
        // A field being typed in keeps its text until it is taken.
        if (!fields_[i] || fields_[i]->hasFocus()) continue;
        shown_[i] = numberText(current_[i]);
        if (fields_[i]->getText() != shown_[i]) fields_[i]->setText(shown_[i].c_str());
    }
}

void vlRotation::focusFirstField() {
    if (fields_[0] && !isDisabled()) fields_[0]->focus();
}

Vector3 vlRotation::values(Vector3* out) const {
    const Vector3 v{current_[0], current_[1], current_[2]};
    if (out) *out = v;
    return v;
}

void vlRotation::setX(double v) {
    current_[0] = v;
    refresh();
}
void vlRotation::setY(double v) {
    current_[1] = v;
    refresh();
}
void vlRotation::setZ(double v) {
    current_[2] = v;
    refresh();
}
void vlRotation::setValues(double x, double y, double z) {
    current_ = {x, y, z};
    refresh();
}

int vlRotation::partUnderPointer() const {
    const double dx = lastX_ - centreX_;
    const double dy = lastY_ - centreY_;
    const double r = radius_;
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
        shown_[i] = fields_[i]->getText();
        if (*v != current_[i]) {
            current_[i] = *v;
            changed = true;
        }
    }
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
    vlFont font(0);
    font.select(&off);
    off.setBackColor(vlColor(1));
    vlRect label;
    label.setXYWH(0, r.top(), labelWidth_ + 5, r.bottom());
    off.drawTextInRect(name(), label, 0, true);
    if (fields_[0]) {
        const char* letters[] = {"X", "Y", "Z"};
        for (int i = 0; i < 3; ++i) {
            vlRect t;
            t.setXYWH(centreX_ - 26, centreY_ + radius_ + 7 + 18 * i, 9, 16);
            off.drawTextInRect(letters[i], t, 0, true);
        }
    }
    font.deselect();
    off.copyTo(&paint);
    return true;
}

bool vlRotation::onMouseDown(vlEvent& event) {
    if (isDisabled()) return false;
    notifyParent(kChangeBegins, kEventOther);
    pressX_ = lastX_ = event.point.x();
    pressY_ = lastY_ = event.point.y();
    start_ = current_;
    moved_ = false;
    dragPart_ = partUnderPointer();
    vlControl::onMouseDown(event);
    onMouseMove(event);
    return false;
}

bool vlRotation::onMouseMove(vlEvent& event) {
    if (isDisabled()) return false;
    vlControl::onMouseMove(event);
    if (!isPressed()) return false;
    const int px = event.point.x();
    const int py = event.point.y();
    moved_ = moved_ || px != pressX_ || py != pressY_;
    lastX_ = px;
    lastY_ = py;
    if (!moved_ || dragPart_ == kNone) return false;
    const double mx = lastX_ - pressX_;
    const double my = lastY_ - pressY_;
    switch (dragPart_) {
        case kFree:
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
    if (realtimeSliders() != event.shift) notifyParent(kClick, kEventOther);
    return false;
}

bool vlRotation::onMouseUp(vlEvent& event) {
    dragPart_ = kNone;
    if (isDisabled()) return false;
    const bool wasArmed = isArmed();
    vlControl::onMouseUp(event);
    if (realtimeSliders() && event.shift) {
        notifyParent(kClick, kEventOther);
    } else if (!wasArmed && moved_) {
        notifyParent(kClick, kEventOther);
    }
    return false;
}

bool vlRotation::onDoubleClick(vlEvent& event) {
    if (!isDisabled()) {
        notifyParent(kChangeBegins, kEventOther);
        current_ = defaults_;
        refresh();
        writeFields();
        notifyParent(kClick, kEventOther);
    }
    onMouseUp(event);
    return false;
}

bool vlRotation::acceptTabFocus() {
    vlEditField* const f[3] = {fields_[0].get(), fields_[1].get(), fields_[2].get()};
    return offerAxisFieldFocus(f, true);
}

bool vlRotation::acceptBackTabFocus() {
    vlEditField* const f[3] = {fields_[0].get(), fields_[1].get(), fields_[2].get()};
    return offerAxisFieldFocus(f, false);
}
