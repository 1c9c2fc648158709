/*
 * Keeps three axis values in step with their edit fields and with a mouse drag. A press records
 * the starting values and the part hit, followDrag feeds later moves to a subclass, and the
 * release ends the drag. Setters and the double click redraw the picture and rewrite the fields.
 * The parent gets kChangeBegins before a press or double click changes anything.
 */
#include "toolkit/controls/vl_axis_dial.h"

#include "toolkit/controls/vl_axis_fields.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

vlAxisDial::vlAxisDial(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId,
                       double x, double y, double z)
    : vlControl(bounds, parent, name, commandId) {
    defaults_ = current_ = {x, y, z};
}

vlAxisDial::~vlAxisDial() = default;

void vlAxisDial::resetFields() {
    vlControl::resetFields();
    // The constructed values are cleared too, so a double click after this restores zeros.
    defaults_ = current_ = {0, 0, 0};
    dragPart_ = kNone;
}

void vlAxisDial::makeField(int axis, const vlRect& where, int32_t commandId) {
    fields_[static_cast<size_t>(axis)] = std::make_unique<vlEditField>(
        where, this, commandId, true, false, false, false, false, false, false, false, false);
}

void vlAxisDial::writeFields() {
    for (size_t i = 0; i < 3; ++i) {
        // A field being typed in keeps its text until it is taken.
        if (!fields_[i] || fields_[i]->hasFocus()) continue;
        // shown_ keeps the text the control itself produced, which is what typed text has to be
        // compared with. setText is skipped when the field already reads the same.
        shown_[i] = numberText(current_[i]);
        if (fields_[i]->getText() != shown_[i]) fields_[i]->setText(shown_[i].c_str());
    }
}

void vlAxisDial::focusFirstField() {
    if (fields_[0] && !isDisabled()) fields_[0]->focus();
}

Vector3 vlAxisDial::values(Vector3* out) const {
    const Vector3 v{current_[0], current_[1], current_[2]};
    if (out) *out = v;
    return v;
}

void vlAxisDial::setValue(int axis, double v) {
    current_[static_cast<size_t>(axis)] = v;
    refresh();
    writeFields();
}

void vlAxisDial::setValues(double x, double y, double z) {
    current_ = {x, y, z};
    refresh();
    writeFields();
}

bool vlAxisDial::onMouseDown(vlEvent& event) {
    if (isDisabled()) return false;
    notifyParent(kChangeBegins, kEventOther);
    // The press point goes into drag_ before partUnderPointer is asked, because that answers for
    // the pointer's last place. The closing onMouseMove then treats the press as a first move, so
    // start_ and dragPart_ must be set by then.
    drag_.press(event.point.x(), event.point.y());
    start_ = current_;
    dragPart_ = partUnderPointer();
    vlControl::onMouseDown(event);
    onMouseMove(event);
    return false;
}

bool vlAxisDial::followDrag(vlEvent& event) {
    if (isDisabled()) return false;
    vlControl::onMouseMove(event);
    if (!isPressed()) return false;
    drag_.follow(event.point.x(), event.point.y());
    return true;
}

bool vlAxisDial::onMouseUp(vlEvent& event) {
    // Cleared ahead of the disabled test, so a control disabled in the middle of a drag does not
    // keep an active part.
    dragPart_ = kNone;
    if (isDisabled()) return false;
    // Read before the base class handles the release, so the test below uses the state in which
    // the drag ended.
    const bool wasArmed = isArmed();
    vlControl::onMouseUp(event);
    if (realtimeSliders() && event.shift) {
        notifyParent(kClick, kEventOther);
    } else if (!wasArmed && drag_.moved) {
        notifyParent(kClick, kEventOther);
    }
    return false;
}

bool vlAxisDial::onDoubleClick(vlEvent& event) {
    if (!isDisabled()) {
        notifyParent(kChangeBegins, kEventOther);
        current_ = defaults_;
        refresh();
        writeFields();
        notifyParent(kClick, kEventOther);
    }
    // Runs for a disabled control as well, which still clears dragPart_.
    onMouseUp(event);
    return false;
}

bool vlAxisDial::acceptTabFocus() {
    vlEditField* const f[3] = {fields_[0].get(), fields_[1].get(), fields_[2].get()};
    return offerAxisFieldFocus(f, true);
}

bool vlAxisDial::acceptBackTabFocus() {
    vlEditField* const f[3] = {fields_[0].get(), fields_[1].get(), fields_[2].get()};
    return offerAxisFieldFocus(f, false);
}
