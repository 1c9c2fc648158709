/*
 * Paints a push button offscreen and copies the finished picture to the window. A given face
 * colour is stored at construction with a darker pressed one; draw picks between these and the
 * fixed greys by the disabled and pressed states. Press tracking is left to vlControl, whose state
 * draw reads.
 */
#include "toolkit/controls/vl_button.h"

#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

using vl_control_paint::brushOf;
using vl_control_paint::kWhite;
using vl_control_paint::polyline;

namespace {

constexpr plat::Rgb kOutline{64, 64, 64};
constexpr plat::Rgb kFace{180, 180, 180};           // palette 2
constexpr plat::Rgb kPressedFace{102, 102, 102};    // palette 9
constexpr plat::Rgb kRaisedShadow{119, 119, 119};   // palette 8
constexpr plat::Rgb kPressedLight{85, 85, 85};      // palette 10
constexpr plat::Rgb kGreyEdge{136, 136, 136};       // palette 7
constexpr plat::Rgb kDisabledLabel{100, 100, 100};  // preset 3

// The 8-bit colour of a face colour: each 16-bit channel divided by 257.
plat::Rgb rgb8(const vlColor& c) {
    // 257 maps the full 16-bit range exactly onto 8 bits: 65535 gives 255 and 32896 gives 128.
    return {static_cast<uint8_t>(c.rgbRed() / 257), static_cast<uint8_t>(c.rgbGreen() / 257),
            static_cast<uint8_t>(c.rgbBlue() / 257)};
}

uint16_t threeQuarters(uint16_t channel) {
    // The fraction is cut off, so 65535 becomes 49151.
    return static_cast<uint16_t>(channel * 0.75);
}

}  // namespace

vlButton::vlButton(const vlRect& bounds, vlWindow* parent, const char* label, int32_t commandId,
                   bool largeFont, const vlColor* faceColor)
    : vlControl(bounds, parent, label, commandId) {
    create();
    largeFont_ = largeFont;
    if (faceColor) {
        // Both colours are new objects owned by the button, so the caller's pointer is not kept.
        // They are set together or not at all, and draw falls back to the greys when they are
        // null.
        faceColor_ = std::make_unique<vlColor>(faceColor->rgbRed(), faceColor->rgbGreen(),
                                               faceColor->rgbBlue(), vlColor::kModelRGB);
        pressedColor_ = std::make_unique<vlColor>(
            threeQuarters(faceColor->rgbRed()), threeQuarters(faceColor->rgbGreen()),
            threeQuarters(faceColor->rgbBlue()), vlColor::kModelRGB);
    }
}

void vlButton::setText(const char* text) {
    // draw takes the label from name(), so the refresh is what brings the new text to the screen.
    setName(text);
    refresh();
}

vlRect vlButton::labelRect(const vlRect& r, int textHeight) {
    // Integer division rounds the gap down. For a client area from 0 to 20 and a text height of
    // 12, y is 4 and the label rectangle runs from 3 to 16.
    const int y = r.top() + (r.bottom() - textHeight - r.top()) / 2;
    return vlRect(r.left(), y - 1, r.right(), y + textHeight);
}

bool vlButton::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    vlRect r;
    clientRect(&r);
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    if (faceColor_) {
        off.fillRect(r, vlBrush(*faceColor_));
    } else {
        off.fillRect(r, vlBrush(vlColor(1)));
        drawBackground(off);
    }
    const plat::Rgb face = faceColor_ ? rgb8(*faceColor_) : kFace;
    if (isDisabled()) {
        vl_control_paint::outlinedRect(off, r, kGreyEdge, face);
    } else {
        const bool pressed = isShowingPressed();
        const plat::Rgb fill =
            pressed ? (pressedColor_ ? rgb8(*pressedColor_) : kPressedFace) : face;
        vl_control_paint::outlinedRect(off, r, kOutline, fill);
        // The bevel turns over when pressed. Raised, the top and left edges are white and the
        // others 119 around a face of 180; pressed, they are 85 and 136 around 102, so the face
        // looks sunk. A button with its own colour uses the same edge greys.
        const plat::Rgb light = pressed ? kPressedLight : kWhite;
        const plat::Rgb dark = pressed ? kGreyEdge : kRaisedShadow;
        polyline(off, light, 1, {vlPoint(l + 1, b - 2), vlPoint(l + 1, t + 1)});
        polyline(off, light, 1, {vlPoint(l + 1, t + 1), vlPoint(rt - 1, t + 1)});
        polyline(off, dark, 1, {vlPoint(l + 1, b - 2), vlPoint(rt - 2, b - 2)});
        polyline(off, dark, 1, {vlPoint(rt - 2, b - 2), vlPoint(rt - 2, t + 1)});
    }
    vlFont font(largeFont_ ? 2 : 0);
    font.select(&off);
    // Measured after the font is selected, and from a fixed letter, so the label's height on the
    // button does not depend on its text.
    const int th = off.textHeight("X");
    vlBrush ink = brushOf(isDisabled() ? kDisabledLabel : plat::Rgb{0, 0, 0});
    ink.select(&off);
    off.drawTextInRect(name(), labelRect(r, th), 1, true);
    // Brush and font are locals selected into off, so they are taken out, last one first, before
    // they go out of scope.
    ink.deselect();
    font.deselect();
    off.copyTo(&paint);
    return true;
}

bool vlButton::onDoubleClick(vlEvent& event) {
    // The base class gets the double click as a release, so its release handling runs here too.
    vlControl::onMouseUp(event);
    return false;
}
