#pragma once

#include <cstdint>

// Cursor switching, the animated busy cursor, the program's own module, the desktop's "open" and
// the warning beep. The cursor is recorded in the platform layer, which the window toolkit turns
// into the real cursor.

// -1: the standard arrow; any other id: the program's cursor picture of that id (low 16 bits).
void setCursorById(int id);
void restoreArrowCursor();

// The busy cursor's animation: eight frames, ids 209-216 (style 0) or 600-607 (other styles).
// Long operations call step() in their loops and end with restoreArrowCursor().
class BusyCursor {
  public:
    static constexpr int32_t kFirstFrame = 209;
    static constexpr int32_t kLastFrame = 216;
    static constexpr int32_t kFirstAltFrame = 600;
    static constexpr int32_t kLastAltFrame = 607;

    // showNow shows the first frame at once; flag is kept but not used.
    BusyCursor(bool showNow, uint8_t style, uint8_t flag);
    // Shows the current frame (the first one when nothing was shown yet), then moves one frame
    // on (direction >= 0) or back, wrapping round.
    void step(int direction);

    int32_t frame() const { return frame_; }
    bool shown() const { return shown_; }

  private:
    uint8_t style_;
    bool shown_;
    uint8_t flag_;
    int32_t frame_;
};

// The load address of the program's own image; null when it cannot be found.
const void* ownModuleHandle();

// Opens a file or web address with the desktop's usual application. 0 when that could be
// started, -1 otherwise (callers may ignore it).
int shellOpen(const char* target);

// The warning sound.
void beep();
