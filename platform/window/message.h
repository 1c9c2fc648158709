#pragma once

#include <cstdint>

namespace plat {

class NativeWindow;
// A window of the platform layer: an X window when a display is open, a record in memory
// otherwise. Null is no window.
using Window = NativeWindow*;

// Message numbers. Mouse messages occupy kMouseFirst..kMouseLast.
namespace msg {
constexpr uint32_t kCreate = 0x0001;
constexpr uint32_t kDestroy = 0x0002;
constexpr uint32_t kSize = 0x0005;
constexpr uint32_t kActivate = 0x0006;
constexpr uint32_t kSetFocus = 0x0007;
constexpr uint32_t kKillFocus = 0x0008;
constexpr uint32_t kPaint = 0x000F;
constexpr uint32_t kClose = 0x0010;
constexpr uint32_t kQuit = 0x0012;
constexpr uint32_t kEraseBackground = 0x0014;
constexpr uint32_t kFinalDestroy = 0x0082;
constexpr uint32_t kKeyDown = 0x0100;
constexpr uint32_t kKeyUp = 0x0101;
constexpr uint32_t kChar = 0x0102;
constexpr uint32_t kSysKeyDown = 0x0104;
constexpr uint32_t kSysKeyUp = 0x0105;
constexpr uint32_t kCommand = 0x0111;
constexpr uint32_t kSysCommand = 0x0112;
// A timer of the window is due: wParam the timer's id (see setTimer).
constexpr uint32_t kTimer = 0x0113;
constexpr uint32_t kHScroll = 0x0114;
constexpr uint32_t kVScroll = 0x0115;
// A menu of the window is about to open: kInitMenu once as tracking starts (wParam: the menu
// bar, or the popup menu), kInitMenuPopup before each drop-down shows (wParam: that menu,
// lParam: its position in the menu that holds it).
constexpr uint32_t kInitMenu = 0x0116;
constexpr uint32_t kInitMenuPopup = 0x0117;
constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLeftDown = 0x0201;
constexpr uint32_t kLeftUp = 0x0202;
constexpr uint32_t kLeftDoubleClick = 0x0203;
constexpr uint32_t kRightDown = 0x0204;
constexpr uint32_t kRightUp = 0x0205;
constexpr uint32_t kRightDoubleClick = 0x0206;
constexpr uint32_t kMiddleDown = 0x0207;
constexpr uint32_t kMiddleUp = 0x0208;
constexpr uint32_t kMouseWheel = 0x020A;
constexpr uint32_t kMouseFirst = 0x0200;
constexpr uint32_t kMouseLast = 0x020E;
constexpr uint32_t kMouseLeave = 0x02A3;
// Messages of the program's own.
constexpr uint32_t kApp = 0x8000;
}  // namespace msg

// Button and modifier bits carried in the wParam of mouse messages.
namespace mk {
constexpr uint32_t kLeft = 0x1;
constexpr uint32_t kRight = 0x2;
constexpr uint32_t kShift = 0x4;
constexpr uint32_t kControl = 0x8;
constexpr uint32_t kMiddle = 0x10;
}  // namespace mk

// Key numbers of key messages.
namespace key {
constexpr uint32_t kBackspace = 8;
constexpr uint32_t kTab = 9;
constexpr uint32_t kReturn = 13;
constexpr uint32_t kShift = 16;
constexpr uint32_t kControl = 17;
constexpr uint32_t kAlt = 18;
constexpr uint32_t kCapsLock = 20;
constexpr uint32_t kEscape = 27;
constexpr uint32_t kSpace = 32;
constexpr uint32_t kPageUp = 33;
constexpr uint32_t kPageDown = 34;
constexpr uint32_t kEnd = 35;
constexpr uint32_t kHome = 36;
constexpr uint32_t kLeft = 37;
constexpr uint32_t kUp = 38;
constexpr uint32_t kRight = 39;
constexpr uint32_t kDown = 40;
constexpr uint32_t kInsert = 45;
constexpr uint32_t kDelete = 46;
constexpr uint32_t kDigit0 = 48;   // '0' .. '9' are 48 .. 57
constexpr uint32_t kLetterA = 65;  // 'A' .. 'Z' are 65 .. 90
constexpr uint32_t kKeypadMultiply = 106;
constexpr uint32_t kF1 = 112;
constexpr uint32_t kCount = 256;
// Bit of a key or character message's lParam set when the key is on the numeric keypad but
// shares its number with a main key (keypad Enter and Return are both kReturn).
constexpr int64_t kKeypad = int64_t{1} << 24;
}  // namespace key

// Modifier bits of a message's snapshot of the keyboard and buttons.
namespace mod {
constexpr uint32_t kShift = 0x1;
constexpr uint32_t kControl = 0x2;
constexpr uint32_t kAlt = 0x4;
constexpr uint32_t kLeftButton = 0x8;
constexpr uint32_t kRightButton = 0x10;
constexpr uint32_t kMiddleButton = 0x20;
}  // namespace mod

// One queued message. Mouse messages carry the client point in lParam (x in the low 16 bits,
// y in the next 16, each signed); key messages the key number or character in wParam.
struct Message {
    Window window = nullptr;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    // Modifiers and buttons down when the message was made (mod:: bits).
    uint32_t modifiers = 0;
    // Milliseconds of the steady clock, or of the X server for X input.
    int64_t time = 0;
    // Mouse input: the pointer on the screen, and the window whose capture took it when it was
    // read (none when it went to the window under the pointer). Dispatching routes it again when
    // the capture has changed since.
    bool pointer = false;
    int screenX = 0;
    int screenY = 0;
    Window capturedBy = nullptr;
};

inline int64_t packPoint(int x, int y) {
    return static_cast<int64_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
inline int pointX(int64_t lParam) {
    return static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFF));
}
inline int pointY(int64_t lParam) {
    return static_cast<int16_t>(static_cast<uint16_t>((lParam >> 16) & 0xFFFF));
}

}  // namespace plat
