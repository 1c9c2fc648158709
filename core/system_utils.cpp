/*
 * Sets the cursor, steps the busy animation and passes module, desktop and sound requests on to
 * the platform layer.
 */
#include "core/system_utils.h"

#include "platform/cursor.h"
#include "platform/module.h"
#include "platform/shell.h"

void setCursorById(int id) {
    // -1 has to be tested before the mask, which would turn it into 65535.
    plat::setCurrentCursor(id == -1 ? plat::kArrowCursor : (id & 0xFFFF));
}

void restoreArrowCursor() {
    setCursorById(-1);
}

// Showing the first frame here does not advance, so the first step() shows it once more.
BusyCursor::BusyCursor(bool showNow, uint8_t style, uint8_t flag)
    : style_(style), shown_(showNow), flag_(flag), frame_(style ? kFirstAltFrame : kFirstFrame) {
    (void)flag_;
    if (showNow) setCursorById(frame_);
}

// frame_ holds the frame to show next and may rest one outside the range: after 216 it is 217, and
// the next call wraps it to 209. Stepping back from 209 leaves 208, which wraps to 216.
void BusyCursor::step(int direction) {
    const int32_t first = style_ ? kFirstAltFrame : kFirstFrame;
    const int32_t last = style_ ? kLastAltFrame : kLastFrame;
    if (!shown_) {
        // One past the last frame wraps to the first below, so the first step shows
        // frame one.
        frame_ = last + 1;
        shown_ = true;
    }
    if (frame_ > last) frame_ = first;
    if (frame_ < first) frame_ = last;
    setCursorById(frame_);
    frame_ += direction >= 0 ? 1 : -1;
}

const void* ownModuleHandle() {
    return plat::ownModuleBase();
}

int shellOpen(const char* target) {
    return plat::openWithDesktop(target);
}

void beep() {
    plat::beep();
}
