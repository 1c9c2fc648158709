/*
 * Turns press, move and release into a drag with a moving outline or an ordinary click. The press
 * records its position and publishes the payload. A dragging move erases the outline, finds the
 * window under the pointer, tells it so and draws the outline again; the release erases it, then
 * drops or clicks. Erasing means drawing a second time, so feedbackShown_ must match what is on
 * screen.
 */
#include "toolkit/vl_drag_ctl.h"

#include <cmath>
#include <cstdlib>

#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace {

// One slot for all controls of this class: a new press overwrites it, and a drop clears it only
// after the target has handled the drop.
void* gCurrentDragPayload = nullptr;

}  // namespace

void* currentDragPayload() {
    return gCurrentDragPayload;
}

vlDragCtl::vlDragCtl(const vlRect& bounds, vlWindow* parent, const char* name, int32_t commandId,
                     int32_t dragType)
    : vlControl(bounds, parent, name, commandId), dragType_(dragType) {}

vlDragCtl::~vlDragCtl() {
    if (gCurrentDragPayload && gCurrentDragPayload == dragPayload()) gCurrentDragPayload = nullptr;
}

void vlDragCtl::refreshPayload() {
    gCurrentDragPayload = dragPayload();
}

void vlDragCtl::clearDrag() {
    dropTarget_ = nullptr;
    dragging_ = false;
    targetAccepts_ = false;
    feedbackShown_ = false;
    gCurrentDragPayload = nullptr;
}

bool vlDragCtl::onMouseDown(vlEvent& event) {
    altAtPress_ = event.alt;
    gCurrentDragPayload = dragPayload();
    pressX_ = event.point.x();
    pressY_ = event.point.y();
    moved_ = false;
    lastRepeatValue_ = 0;
    return vlControl::onMouseDown(event);
}

bool vlDragCtl::onMouseMove(vlEvent& event) {
    if (event.point.x() != pressX_ || event.point.y() != pressY_) moved_ = true;
    if (isPressed() && autoRepeat()) {
        vlRect r;
        clientRect(&r);
        if (r.height() > 0) {
            // Truncation counts whole heights below the control, and the extra -1 makes any point
            // above it count at once: with height 20, y 45 gives 2, y 10 gives 0 and y -5 gives
            // -1.
            double v = static_cast<double>(event.point.y()) / r.height();
            if (v < 0) v -= 1.0;
            const int32_t steps = static_cast<int32_t>(v);
            if (steps != lastRepeatValue_) {
                lastRepeatValue_ = steps;
                if (steps != 0) notifyParent(steps, kEventOther);
            }
        }
    }
    if (moved_ && isPressed() && dragType_ != 0 && (canDrag() || gCurrentDragPayload)) {
        // Must come before grabPoint_ changes, as the old outline can be erased only at its old
        // place.
        if (dragging_ && feedbackShown_) {
            drawDragFeedback();
            feedbackShown_ = false;
        }
        vlWindow* host = hostWindow();
        vlRect mine;
        boundsInHost(&mine, false);
        const int hx = event.point.x() + mine.left();
        const int hy = event.point.y() + mine.top();
        vlWindow* target = host ? host->childAt(hx, hy) : nullptr;
        if (!target) target = host;
        vlEvent copy(event);
        if (target) mapPointTo(&copy.point, target);
        // The answer of dragEnter is kept until the target changes, so a window that refused is
        // not asked again on every move.
        if (target != dropTarget_) {
            if (dropTarget_ && targetAccepts_) dropTarget_->dragLeave(this, copy);
            dropTarget_ = target;
            targetAccepts_ = target ? target->dragEnter(this, copy) : false;
        }
        bool showOutline = true;
        if (targetAccepts_ && dropTarget_) dropTarget_->dragOver(this, copy, &showOutline);
        grabPoint_ = event.point;
        dragging_ = true;
        if (showOutline) {
            feedbackShown_ = true;
            drawDragFeedback();
        }
        return true;
    }
    return vlControl::onMouseMove(event);
}

bool vlDragCtl::onMouseUp(vlEvent& event) {
    if (dragType_ == 0 || (!canDrag() && !gCurrentDragPayload)) {
        vlControl::onMouseUp(event);
        // A double click's suppression lasts for the release that follows it only.
        setSuppressClick(false);
        return true;
    }
    if (dragging_ && feedbackShown_) {
        drawDragFeedback();
        feedbackShown_ = false;
    }
    // Each axis is tested alone: a press at (10, 10) released at (14, 14) is no drop, but at (15,
    // 10) it can be.
    const bool far = std::abs(pressX_ - event.point.x()) >= kDropDistance ||
                     std::abs(pressY_ - event.point.y()) >= kDropDistance;
    if (dragging_ && far && dropTarget_ && targetAccepts_) {
        vlWindow* target = dropTarget_;
        setPressed(false);
        setSuppressClick(true);
        vlControl::onMouseUp(event);
        setSuppressClick(false);
        // The drag state is reset before drop runs, so the target sees no drag in progress, while
        // the payload stays readable until drop returns.
        dropTarget_ = nullptr;
        dragging_ = false;
        targetAccepts_ = false;
        feedbackShown_ = false;
        target->drop(this, event);
        gCurrentDragPayload = nullptr;
        return true;
    }
    vlControl::onMouseUp(event);
    setSuppressClick(false);
    clearDrag();
    return true;
}

bool vlDragCtl::onDoubleClick(vlEvent&) {
    notifyParent(kDoubleClick, kEventOther);
    setSuppressClick(true);
    return true;
}

void vlDragCtl::drawDragFeedback() {
    vlWindow* host = hostWindow();
    if (!host) return;
    vlRect client;
    clientRect(&client);
    vlRect mine, hostBox;
    boundsInHost(&mine, false);
    host->boundsInHost(&hostBox, false);
    const int w = client.width(), h = client.height();
    // Centred on the pointer; adding the full w and h to the near corner keeps odd sizes whole:
    // width 15 runs from x - 7 to x + 8.
    vlRect outline(grabPoint_.x() - w / 2, grabPoint_.y() - h / 2, grabPoint_.x() - w / 2 + w,
                   grabPoint_.y() - h / 2 + h);
    outline.offset(mine.left() - hostBox.left(), mine.top() - hostBox.top());
    vlDevice device(host, true);
    device.drawFocusRect(outline);
}
