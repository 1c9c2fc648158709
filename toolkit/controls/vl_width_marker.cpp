/*
 * Turns horizontal mouse positions into a value and draws a triangle where that value lies. Adding
 * offset_ to a client x gives the value, and markerX() subtracts it again, so the two must stay
 * inverse. A press jumps the value to the pointer and then runs the move handler, which does the
 * clamping and reports to the parent. The setters redraw but do not notify.
 */
#include "toolkit/controls/vl_width_marker.h"

#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

vlWidthMarker::vlWidthMarker(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                             double minimum, double maximum, double value)
    : vlControl(bounds, parent, "", commandId),
      minimum_(minimum),
      maximum_(maximum),
      defaultValue_(value),
      value_(value) {
    create();
}

void vlWidthMarker::resetFields() {
    vlControl::resetFields();
    dragging_ = false;
    minimum_ = maximum_ = defaultValue_ = value_ = 0;
}

void vlWidthMarker::setValue(double value) {
    value_ = value;
    refresh();
}

// Raises the default and current values to the new minimum where they fall below it: with a value
// of 20, a minimum of 50 makes it 50. It is not checked against maximum_.
void vlWidthMarker::setMinimum(double value) {
    minimum_ = value;
    if (defaultValue_ < value) defaultValue_ = value;
    if (value_ < value) value_ = value;
    refresh();
}

void vlWidthMarker::setMaximum(double value) {
    maximum_ = value;
    if (defaultValue_ > value) defaultValue_ = value;
    if (value_ > value) value_ = value;
    refresh();
}

int vlWidthMarker::clientHeight() const {
    vlRect r;
    clientRect(&r);
    return r.height();
}

void vlWidthMarker::drawMarker(vlDevice& device, int) {
    const int x = markerX();
    // A triangle pointing down, 16 pixels wide at y 1, its point at y 10.
    const vlPoint points[] = {vlPoint(x, 10), vlPoint(x - 8, 1), vlPoint(x + 8, 1), vlPoint(x, 10)};
    const vlRegion region(points, 4);
    // The fill is darker while dragging, as feedback to the user.
    const uint16_t fill = dragging_ ? 48059 : 56797;
    device.fillRegion(region, vlBrush(vlColor(fill, fill, fill, vlColor::kModelRGB)));
    device.frameRegion(region, vlBrush(vlColor(9)));
}

bool vlWidthMarker::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    drawBackground(off);
    // A disabled marker disappears, leaving just the background.
    if (!isDisabled()) drawMarker(off, clientHeight());
    off.copyTo(&paint);
    return false;
}

bool vlWidthMarker::onMouseDown(vlEvent& event) {
    if (isDisabled()) return false;
    pressX_ = event.point.x();
    // With offset_ at -10, a press at x 35 gives 25, and markerX() returns 25 + 10 = 35, under the
    // pointer.
    value_ = offset_ + event.point.x();
    dragging_ = true;
    vlControl::onMouseDown(event);
    notifyParent(1, kEventOther);
    // Run by hand so that a press without movement is clamped too. It follows the base press
    // handler because it does nothing unless isPressed() is true.
    onMouseMove(event);
    return false;
}

bool vlWidthMarker::onMouseMove(vlEvent& event) {
    if (isDisabled()) return false;
    vlControl::onMouseMove(event);
    if (!isPressed()) return false;
    if (!dragging_ && event.point.x() != pressX_) dragging_ = true;
    if (dragging_) {
        double v = static_cast<double>(event.point.x() + offset_);
        // The maximum is tested last, so it wins if the limits are ever crossed.
        if (v < minimum_) v = minimum_;
        if (v > maximum_) v = maximum_;
        value_ = v;
        requestRedraw();
        notifyParent(0, kEventOther);
    }
    return false;
}

bool vlWidthMarker::onMouseUp(vlEvent& event) {
    if (isDisabled()) return false;
    // Shift held at the end of a drag suppresses the click for the base handler alone; the earlier
    // setting is put back afterwards.
    const bool was = suppressClick();
    if (dragging_ && event.shift) setSuppressClick(true);
    dragging_ = false;
    vlControl::onMouseUp(event);
    setSuppressClick(was);
    return false;
}
