#pragma once

#include <cstdint>

#include "core/vl_point.h"
#include "platform/window/message.h"

class vlWindow;

// Kinds of a decoded message; each reaches one handler of vlWindow.
enum vlEventKind : int32_t {
    kEventIgnored = 0,
    kEventMouseUp = 1,
    kEventMouseDown = 2,
    kEventMouseMove = 3,
    kEventMouseLeft = 4,
    kEventDoubleClick = 5,
    kEventCommand = 6,
    kEventPaint = 7,
    kEventEraseBackground = 8,
    kEventDestroy = 9,
    kEventSize = 10,
    kEventKeyDown = 11,
    kEventKeyUp = 12,
    kEventCreate = 13,
    kEventScrollLineDown = 14,
    kEventScrollLineUp = 15,
    kEventScrollPageDown = 16,
    kEventScrollPageUp = 17,
    kEventScrollTo = 18,
    kEventWheel = 20,
    kEventFocusLost = 21,
    kEventOther = 22,
};

// Toolkit key codes of navigation keys: the key number plus 1000.
constexpr uint32_t kKeyTab = 1009;
constexpr uint32_t kKeyPageUp = 1033;
constexpr uint32_t kKeyPageDown = 1034;
constexpr uint32_t kKeyEnd = 1035;
constexpr uint32_t kKeyHome = 1036;
constexpr uint32_t kKeyLeft = 1037;
constexpr uint32_t kKeyUp = 1038;
constexpr uint32_t kKeyRight = 1039;
constexpr uint32_t kKeyDown = 1040;
constexpr uint32_t kKeyDelete = 1046;
constexpr uint32_t kKeyControlDigit0 = 1048;
constexpr uint32_t kKeyKeypadMultiply = 1106;

// A message of the program itself to a window: kind 6 with value lParam and id the low word of
// wParam.
constexpr uint32_t kMessageAppCommand = plat::msg::kApp + 100;
// Bit of a key event's lParam that marks a typed character: a character's code can equal a
// navigation key's code (U+0410 "А" is 1040, the Down key's), so the two are told apart by it.
constexpr int64_t kTypedCharacter = int64_t{1} << 40;
// Bit of a command's lParam that marks it as the program's own.
constexpr int64_t kCommandFromProgram = int64_t{1} << 27;

// One decoded window message as every handler receives it.
class vlEvent {
  public:
    // The empty event: no window, kind 22.
    vlEvent() = default;
    vlEvent(vlWindow* window, uint32_t message, uint64_t wParam, int64_t lParam);
    vlEvent(const vlEvent&) = default;
    vlEvent& operator=(const vlEvent&) = default;
    virtual ~vlEvent() = default;
    virtual void setResult(int32_t r) { result = r; }
    virtual int32_t getResult() const { return result; }
    virtual int32_t getKind() const { return kind; }

    vlWindow* window = nullptr;
    int32_t kind = kEventOther;
    vlPoint point;
    bool control = false;
    bool shift = false;
    bool alt = false;
    uint32_t key = 0;
    // The key event is a typed character, never a navigation key whatever its code.
    bool typed = false;
    // The key is on the numeric keypad though its code is a main key's (keypad Enter).
    bool keypad = false;
    int32_t id = 0;
    int32_t value = -10000;
    int32_t result = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// Builds the event (its result preset from *result), makes the one call of its kind, writes the
// event's result back and answers the handler's answer: true lets the default procedure run.
bool dispatchEvent(vlWindow* window, uint32_t message, uint64_t wParam, int64_t lParam,
                   int32_t* result);

// The procedures of the two window classes.
int64_t vlWindowProc(plat::Window handle, uint32_t message, uint64_t wParam, int64_t lParam);
int64_t vlMDIWindowProc(plat::Window handle, uint32_t message, uint64_t wParam, int64_t lParam);

// The window inside a document that last took the keys, which they go back to when the document
// is activated again; none when none of its windows is remembered (or the document is gone).
plat::Window keysKeptIn(plat::Window document);

// The point of the last mouse-move or left-button message (shared by all windows).
vlPoint lastMousePoint();
