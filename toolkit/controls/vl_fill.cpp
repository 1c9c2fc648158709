/*
 * Paints the client area with a stored colour, either filled or as a frame, after the usual
 * background; with no colour stored only the background is drawn.
 */
#include "toolkit/controls/vl_fill.h"

#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"

vlFill::vlFill(const vlRect& bounds, vlWindow* parent, const vlColor& colour, bool outlineOnly)
    : vlControl(bounds, parent, "", 0) {
    create();
    setFillColor(colour);
    outlineOnly_ = outlineOnly;
}

void vlFill::setFillColor(const vlColor& colour) {
    // A copy is kept, so the caller's colour may go away after the call.
    fillColor_ = std::make_unique<vlColor>(colour);
    requestRedraw();
}

void vlFill::resetFields() {
    vlControl::resetFields();
    fillColor_.reset();
    outlineOnly_ = false;
}

bool vlFill::draw(vlEvent&) {
    vlPaintDevice paint(this);
    drawBackground(paint);
    if (!fillColor_) return true;
    vlRect r;
    clientRect(&r);
    const vlBrush brush(*fillColor_);
    if (outlineOnly_) {
        paint.frameRect(r, brush);
    } else {
        paint.fillRect(r, brush);
    }
    return true;
}
