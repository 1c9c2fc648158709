/*
 * Paints a dividing bar in two halves, one in the given colour and one in a shade derived from it.
 * setColor computes that shade using darker_, so the flag has to be set first, as the constructor
 * does.
 */
#include "toolkit/controls/vl_divider.h"

#include <algorithm>

#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"

namespace {

uint16_t shadeOf(uint16_t channel, bool darker) {
    // A channel of 30000 becomes 45000 when lightened and 20000 when darkened.
    const double v = channel * (darker ? 0.666667 : 1.5);
    // A lighter shade of a channel above 43690 would pass 16 bits: it stays white.
    return static_cast<uint16_t>(std::min(65535.0, v));
}

}  // namespace

vlDivider::vlDivider(const vlRect& bounds, vlWindow* parent, const vlColor& color, bool darker)
    : vlControl(bounds, parent, "", 0) {
    create();
    // The shade follows `darker` as given, from the start.
    darker_ = darker;
    setColor(color);
}

void vlDivider::resetFields() {
    vlControl::resetFields();
    color_.reset();
    shadeColor_.reset();
    darker_ = false;
}

void vlDivider::setColor(const vlColor& color) {
    color_ = std::make_unique<vlColor>(color);
    shadeColor_ = std::make_unique<vlColor>(shadeOf(color.rgbRed(), darker_),
                                            shadeOf(color.rgbGreen(), darker_),
                                            shadeOf(color.rgbBlue(), darker_), vlColor::kModelRGB);
    requestRedraw();
}

bool vlDivider::draw(vlEvent&) {
    vlPaintDevice d(this);
    drawBackground(d);
    vlRect r;
    clientRect(&r);
    const int w = r.width(), h = r.height();
    // After resetFields() both colours are null until setColor() runs, and a draw in between
    // paints just the background.
    if (!color_ || !shadeColor_) return true;
    // A bar taller than wide is split left and right, any other top and bottom. The first half
    // rounds down: a width of 5 gives 2 and 3 pixels.
    if (w < h) {
        const int half = static_cast<int>(w * 0.5);
        d.fillRect(vlRect(0, 0, half, h), vlBrush(*color_));
        d.fillRect(vlRect(half, 0, w, h), vlBrush(*shadeColor_));
    } else {
        const int half = static_cast<int>(h * 0.5);
        d.fillRect(vlRect(0, 0, w, half), vlBrush(*color_));
        d.fillRect(vlRect(0, half, w, h), vlBrush(*shadeColor_));
    }
    return true;
}
