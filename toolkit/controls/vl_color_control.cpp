/*
 * Shows a colour swatch and lets a click replace its colour through whichever chooser has been
 * registered. The release handler calls chooseColor(), which adds the shared custom colours and
 * forwards to the registered object; an accepted answer is stored before the parent is told. The
 * chooser pointer and the custom colours are shared by all swatches. Without a chooser a click
 * behaves like a cancelled dialog.
 */
#include "toolkit/controls/vl_color_control.h"

#include "toolkit/controls/vl_control_paint.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

namespace {

constexpr uint32_t kPalette[20] = {0xFFFFFF, 0xEEEEEE, 0xB4B4B4, 0xCCCCCC, 0xBBBBBB,
                                   0xAAAAAA, 0x999999, 0x888888, 0x777777, 0x666666,
                                   0x555555, 0x444444, 0x222222, 0x000000, 0x333333,
                                   0x111111, 0xFFCCCC, 0xFF9999, 0xCC6666, 0x993333};

// Borrowed, not owned: whoever registers a chooser keeps it alive until another one, or null,
// takes its place.
ColorChooser* gChooser = nullptr;

}  // namespace

uint32_t uiPaletteColor(int8_t index) {
    // Callers pass 0 to 19; anything else is a slip answered with black, never a stray read.
    if (index < 0 || index >= 20) return 0;
    return kPalette[index];
}

ColorChooser* colorChooser() {
    return gChooser;
}

void setColorChooser(ColorChooser* chooser) {
    gChooser = chooser;
}

bool chooseColor(vlWindow* owner, plat::Rgb initial, plat::Rgb* chosen) {
    // The null test comes first, so without a chooser the call is skipped and chosen stays
    // untouched.
    return gChooser != nullptr &&
           gChooser->chooseColor(owner, initial, colorDialogCustomColors(), chosen);
}

std::array<uint32_t, 16>& colorDialogCustomColors() {
    // Created zeroed on first use and handed out by reference, so what one dialog changes is what
    // the next one starts with.
    static std::array<uint32_t, 16> colors{};
    return colors;
}

vlColorControl::vlColorControl(const vlRect& bounds, vlWindow* parent, const char* name,
                               int32_t commandId, vlColor colour)
    : vlControl(bounds, parent, name, commandId) {
    // Takes the three RGB components only, whatever model the given colour was in.
    color_.setRGB(colour.rgbRed(), colour.rgbGreen(), colour.rgbBlue());
    create();
}

void vlColorControl::setColor(const vlColor& colour) {
    color_ = colour;
    refresh();
}

void vlColorControl::setColorValue(vlColor colour) {
    color_.setRGB(colour.rgbRed(), colour.rgbGreen(), colour.rgbBlue());
}

bool vlColorControl::draw(vlEvent&) {
    using namespace vl_control_paint;
    vlPaintDevice paint(this);
    vlRect k;
    clientRect(&k);
    vlRect r = k;
    // Leaves the outermost pixel ring to the frame, which is drawn after the fill.
    r.inset(1, 1);
    const bool enabled = !isDisabled();
    if (enabled) {
        paint.fillRect(r, vlBrush(color_));
    } else {
        paint.fillRect(r, vlBrush(vlColor(0x8C8C, 0x8C8C, 0x8C8C, vlColor::kModelRGB)));
    }
    // Lines leave out their last point, so the frame closes back on its first corner.
    polyline(paint, enabled ? kBlack : kGrey128, 1,
             {vlPoint(k.left(), k.top()), vlPoint(k.left(), k.bottom() - 1),
              vlPoint(k.right() - 1, k.bottom() - 1), vlPoint(k.right() - 1, k.top()),
              vlPoint(k.left(), k.top())});
    return true;
}

bool vlColorControl::onMouseUp(vlEvent& event) {
    if (isDisabled()) return false;
    const plat::Rgb initial = rgbOf(color_);
    // The capture must go before the modal dialog opens, or the swatch would go on holding the
    // mouse while the user works in the dialog.
    if (mouseCaptured()) releaseMouse();
    plat::Rgb chosen{};
    vlWindow* owner = hostWindowOf(this);
    if (chooseColor(owner, initial, &chosen)) {
        // Times 257, not shifted by 8: 255 must come back as 0xFFFF so white stays white.
        color_.setRGB(static_cast<uint16_t>(chosen.r * 257), static_cast<uint16_t>(chosen.g * 257),
                      static_cast<uint16_t>(chosen.b * 257));
        // Sent after the colour is stored, so a parent that reads color() in its handler gets the
        // chosen one.
        notifyParent(kClick, kEventOther);
    }
    // Runs after a cancel as well.
    refresh();
    // The dialog's answer is the one report: the release itself reports nothing more.
    setSuppressClick(true);
    vlControl::onMouseUp(event);
    setSuppressClick(false);
    return false;
}
