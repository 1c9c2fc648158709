/*
 * Paints a static label from fields that the constructor and setters fill. The constructor settles
 * font, alignment, colour and offset before create(), so the window starts with its final look.
 * Setters that alter the background store the value and call refresh(); draw() then builds the
 * font anew and takes one of two routes, over the caption's own colour or over what lies behind
 * it.
 */
#include "toolkit/controls/vl_caption.h"

#include <memory>

#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

vlCaption::vlCaption(const vlRect& bounds, vlWindow* parent, const char* text, int32_t size,
                     int32_t alignment, const vlColor* background, bool hasBackground,
                     int32_t offsetX, int32_t offsetY, const char* customFace, int32_t customHeight)
    : vlControl(bounds, parent, text, -1) {
    setSize(size);
    // Bold matters only for a custom face, since a standard font takes its weight from the style
    // alone; size 2 is the only one that turns it on.
    customBold_ = size == 2;
    if (customFace && *customFace) {
        customFace_ = customFace;
        customHeight_ = customHeight;
    }
    hasBackground_ = hasBackground;
    alignment_ = alignment;
    if (background) background_ = *background;
    textOffsetX_ = offsetX;
    textOffsetY_ = offsetY;
    create();
}

void vlCaption::setSize(int32_t size) {
    if (size == 0) fontStyle_ = 0;
    if (size == 1) fontStyle_ = 2;
    if (size == 2) fontStyle_ = 3;
}

void vlCaption::setReportsHover(bool on) {
    vlControl::setReportsHover(on);
    refresh();
}

void vlCaption::setBackground(const vlColor* color) {
    // Null keeps the present colour and mode and only repaints; there is no way back here from an
    // own colour to the background behind.
    if (color) {
        hasBackground_ = true;
        background_ = *color;
    }
    refresh();
}

// The flag is ignored and the base is told false. The colour also becomes the caption's own, so
// from then on draw() takes the filled route.
void vlCaption::setBackgroundColor(const vlColor& color, bool) {
    vlWindow::setBackgroundColor(color, false);
    setBackground(&color);
}

void vlCaption::resetFields() {
    vlControl::resetFields();
    background_ = vlColor(1);
    alignment_ = 1;
}

int vlCaption::textFlags(int32_t alignment) {
    // Alignment 6 gives 1 | 2 = 3, centred both ways; alignment 1 has neither bit and gives 0, top
    // left.
    return ((alignment & kCenterX) ? 1 : 0) | ((alignment & kCenterY) ? 2 : 0);
}

bool vlCaption::draw(vlEvent&) {
    if (isHidden()) return true;
    vlPaintDevice paint(this);
    vlRect r;
    clientRect(&r);
    std::unique_ptr<vlFont> font;
    if (customFace_.empty()) {
        font = std::make_unique<vlFont>(fontStyle_);
    } else {
        font = std::make_unique<vlFont>(customFace_.c_str(), customHeight_, customBold_,
                                        customItalic_);
    }
    font->select(&paint);
    const int flags = textFlags(alignment_);
    const vlColor black(0, 0, 0, vlColor::kModelRGB);
    paint.setTextColor(isDisabled() ? vlColor(128 * 257, 128 * 257, 128 * 257, vlColor::kModelRGB)
                                    : black);
    if (hasBackground_) {
        if (handle() && !isWindowless()) paint.fillRect(r, vlBrush(background_));
        // Shifted only after the fill, so the offset moves the text and not the coloured area.
        r.offset(textOffsetX_, textOffsetY_);
        paint.setBackColor(background_);
        paint.drawText(name(), r, flags);
    } else {
        if (isWindowless()) paint.fillRect(r, vlBrush(background_));
        drawBackground(paint);
        paint.setTextColor(black);
        r.offset(textOffsetX_, textOffsetY_);
        paint.drawTextInRect(name(), r, flags, true);
    }
    // The font leaves the device while both still exist; it is destroyed before the device at the
    // end of the scope.
    font->deselect();
    return true;
}
