/*
 * Draws a bitmap inside a coloured frame and reports clicks on it to the parent. The control keeps
 * its own copy of the picture, which draw paints with the frames on an offscreen device and then
 * copies over in one step. The setters store a value and ask for a redraw, and turning clickable
 * off silences both the reports and later highlight changes.
 */
#include "toolkit/controls/vl_picture_frame.h"

#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

vlPictureFrame::vlPictureFrame(const vlRect& bounds, vlWindow* parent, int32_t commandId)
    : vlControl(bounds, parent, "", commandId) {
    // The window comes first, because setPicture(nullptr) sizes its blank picture from the client
    // area.
    create();
    setPicture(nullptr);
}

vlPictureFrame::~vlPictureFrame() = default;

void vlPictureFrame::resetFields() {
    vlControl::resetFields();
    frameColor_ = vlColor(0, 0, 0, vlColor::kModelRGB);
    borderWidth_ = 1;
    highlighted_ = false;
    clickable_ = true;
}

void vlPictureFrame::setPicture(const vlPicture* picture) {
    if (picture) {
        picture_ = std::make_unique<vlPicture>(*picture, -1, -1);
    } else {
        vlRect r;
        clientRect(&r);
        picture_ = std::make_unique<vlPicture>(r.width(), r.height());
    }
    refresh();
}

void vlPictureFrame::setFrameColor(const vlColor& color) {
    frameColor_ = color;
    refresh();
}

void vlPictureFrame::setBorderWidth(int width) {
    borderWidth_ = width;
    refresh();
}

void vlPictureFrame::setHighlighted(bool on, bool notify) {
    if (!clickable_) return;
    highlighted_ = on;
    refresh();
    if (notify) notifyParent(0, kEventOther);
}

bool vlPictureFrame::onMouseUp(vlEvent&) {
    if (!clickable_) return false;
    notifyParent(1, kEventOther);
    highlighted_ = true;
    refresh();
    notifyParent(2, kEventOther);
    return false;
}

// The parent receives 0 and then, through onMouseUp, 1 and 2.
bool vlPictureFrame::onDoubleClick(vlEvent& event) {
    if (clickable_) notifyParent(0, kEventOther);
    return onMouseUp(event);
}

bool vlPictureFrame::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    vlRect r;
    clientRect(&r);
    off.fillRect(r, vlBrush(0, 0, 0));
    if (picture_ && picture_->hasPixels()) {
        // A picture with a resource id is repeated across the width in one row; others appear once
        // at the left.
        if (picture_->resourceId() != 0) {
            for (int x : vlPicture::tilePositions(0, r.width(), picture_->width()))
                off.drawPicture(*picture_, x, 0);
        } else {
            off.drawPicture(*picture_, 0, 0);
        }
    }
    // A border width of 1 gives one frame normally and three when highlighted.
    const int frames = highlighted_ ? borderWidth_ + 2 : borderWidth_;
    const vlColor red(54066, 6946, 6291, vlColor::kModelRGB);
    const vlBrush brush(highlighted_ ? red : frameColor_);
    vlRect f = r;
    for (int i = 0; i < frames && f.width() > 0 && f.height() > 0; ++i) {
        off.frameRect(f, brush);
        f.inset(1, 1);
    }
    off.copyTo(&paint);
    return true;
}
