#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/message.h"

namespace plat {

// ---- Display ----

// Opens the X display (null or empty: $DISPLAY); false when it cannot, and windows then live in
// memory only. Windows made before the call stay in memory.
bool openDisplay(const char* name);
void closeDisplay();
bool hasDisplay();
// Waits until the server has taken every request made so far (before another connection uses
// our windows).
void syncDisplay();
// Screen size in pixels (1920 x 1080 without a display).
int screenWidth();
int screenHeight();
// The screen's pixels as the X server holds them (an empty surface without a display).
bool captureScreen(int x, int y, int width, int height, Surface* out);

// The X window of a window (0 without a display), for outside tools such as xdotool.
uint64_t nativeWindowId(Window window);
// The X server shows the window (mapped, and its ancestors too).
bool isViewable(Window window);

// ---- Window classes ----

// The procedure that receives a window's messages; it answers the message's result.
using WindowProc = int64_t (*)(Window window, uint32_t message, uint64_t wParam, int64_t lParam);

// Registering a name again adds a reference; unregistering drops one and the class goes with the
// last. doubleClicks: a second left press soon after the first arrives as kLeftDoubleClick.
void registerWindowClass(const char* name, WindowProc proc, bool doubleClicks);
bool isWindowClassRegistered(const char* name);
void unregisterWindowClass(const char* name);
// What a window's procedure leaves undone: close destroys, paint validates, the rest answers 0.
int64_t defaultWindowProc(Window window, uint32_t message, uint64_t wParam, int64_t lParam);

// ---- Windows ----

namespace ws {
constexpr uint32_t kChild = 0x1;
constexpr uint32_t kPopup = 0x2;  // a top-level window of its own (dialog, document window)
constexpr uint32_t kVisible = 0x4;
constexpr uint32_t kTooltip = 0x8;  // undecorated, above others, takes no focus
constexpr uint32_t kResizable = 0x10;
constexpr uint32_t kCaption = 0x20;
// A dialog: the desktop keeps it above its owner and gives it no taskbar entry of its own.
constexpr uint32_t kDialog = 0x40;
}  // namespace ws

struct CreateParams {
    const char* className = nullptr;
    std::string title;
    // The parent of a child window; the owner of a top-level one (may be null).
    Window parent = nullptr;
    uint32_t style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int id = 0;
    // Handed to the kCreate message as its lParam.
    void* createParam = nullptr;
    // 0xRRGGBB the X server fills a top-level window with where nothing is painted yet (at its
    // first showing, before the program has drawn it).
    uint32_t background = 0x8C8C8C;
};

// Sends kCreate (and kSize) to the class's procedure; null for an unknown class.
Window createWindow(const CreateParams& params);
// Destroys the window and its descendants: kDestroy then kFinalDestroy to each, parents first.
void destroyWindow(Window window);
bool isWindow(Window window);
// Between destroyWindow's start and the window's end (its kDestroy and its children's).
bool isWindowBeingDestroyed(Window window);

// The window's context slot: the toolkit keeps its window object there.
void setWindowContext(Window window, void* context);
void* windowContext(Window window);

int windowId(Window window);
const char* windowClassName(Window window);
uint32_t windowStyle(Window window);
// A top-level window's size hints follow its style: without ws::kResizable it has one size.
void setWindowStyle(Window window, uint32_t style);
// Tells the desktop that the top-level window blocks its owner while it is shown.
void setWindowModal(Window window, bool modal);
bool isWindowModal(Window window);
void setWindowTitle(Window window, const std::string& title);
std::string windowTitle(Window window);
Window parentWindow(Window window);
// Moves the window under another parent (null: top-level); answers the old parent.
Window setParentWindow(Window window, Window parent);
std::vector<Window> childWindows(Window window);
std::vector<Window> topLevelWindows();

// Position relative to the parent's client area (top-level: the screen place of the window
// manager's frame around it, where moveWindow puts it back), client size.
void moveWindow(Window window, int x, int y, int width, int height);
void windowBounds(Window window, int* x, int* y, int* width, int* height);
// Where the window's own pixels start on the screen, inside any frame.
void screenPosition(Window window, int* x, int* y);
// Converts a point from one window's client coordinates to another's (null: the screen).
void mapPoint(Window from, Window to, int* x, int* y);
void showWindow(Window window, bool show);
// Shown and every ancestor shown.
bool isWindowVisible(Window window);
void enableWindow(Window window, bool enable);
// Enabled and every ancestor enabled: input for a disabled window is dropped.
bool isWindowEnabled(Window window);
void raiseWindow(Window window);
// Brings a top-level window to the front with the keyboard focus: asks the window manager through
// _NET_ACTIVE_WINDOW, raises it and focuses it ourselves for a server without one. False for no
// window or a hidden one.
bool activateWindow(Window window);
// The deepest visible descendant whose rectangle holds the client point, or the window itself.
Window childWindowAt(Window window, int x, int y);

// The program's icon as the desktop shows it for every top-level window (_NET_WM_ICON): one
// picture per size, each width x height pixels row by row from the top, 0xAARRGGBB not
// premultiplied. Applies to the windows there are and to those made later.
struct IconPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};
// False (and nothing changes) when a picture's pixels do not match its size.
bool setProgramIcon(const std::vector<IconPicture>& pictures);

// ---- Focus, capture, cursor ----

// Sends kKillFocus (wParam: the new window) to the old and kSetFocus to the new.
void setFocus(Window window);
Window focusWindow();
void setCapture(Window window);
void releaseCapture();
Window captureWindow();
// The pointer in screen coordinates.
void cursorPosition(int* x, int* y);
void ringBell();

// Pointer shapes of the X cursor font, shown over every window of the program.
namespace pointer {
constexpr int kArrow = 0;
constexpr int kWait = 1;
constexpr int kCross = 2;
constexpr int kText = 3;
constexpr int kHand = 4;
constexpr int kSizeLeftRight = 5;
constexpr int kSizeUpDown = 6;
constexpr int kMove = 7;
constexpr int kCount = 8;
}  // namespace pointer
// A pointer picture of the program's own: width x height cells row by row from the top, each 0
// clear, 1 black or 2 white, and the hot spot.
struct PointerPicture {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint8_t> cells;
};
// Keeps the picture for the program's life; the shape number setPointerShape takes for it
// (pointer::kCount and above), or -1 when the cells do not match the size or the hot spot lies
// outside.
int addPointerPicture(const PointerPicture& picture);
// Other values give the arrow.
void setPointerShape(int shape);
int pointerShape();

// ---- Painting ----

// Marks the window for painting: a kPaint message comes when the queue holds nothing else.
void invalidateWindow(Window window);
bool needsPaint(Window window);
// Sends kPaint now when the window is marked.
void updateWindow(Window window);
// The canvas over the window's own pixels for one paint; endPaint shows them and unmarks.
Canvas* beginPaint(Window window);
void endPaint(Window window);
// Shows what was drawn into the window's pixels outside a paint.
void flushWindow(Window window);
// The window's pixels as last painted (null for no window).
Surface* windowSurface(Window window);
// Rises each time the window's pixels are given out for drawing (a paint begun, a drawing noted)
// or made anew: a picture left in them is still there while the count stays.
uint64_t windowDrawings(Window window);
// Notes a drawing into windowSurface's pixels outside a paint.
void noteWindowDrawing(Window window);

// ---- Messages ----

void postMessage(Window window, uint32_t message, uint64_t wParam, int64_t lParam);
void postQuitMessage(int code);
int64_t sendMessage(Window window, uint32_t message, uint64_t wParam, int64_t lParam);
// Reads pending X input into the queue, then takes the first message in [first, last] (both 0:
// any); a marked window yields kPaint when nothing else waits. remove: take it out of the queue.
bool peekMessage(Message* out, bool remove, uint32_t first = 0, uint32_t last = 0);
// Waits until a message arrives or the time passes (-1: no limit); true when one waits.
bool waitMessage(int timeoutMs);
// Waits for a message and takes it; false for kQuit.
bool getMessage(Message* out);
// Hands the message to its window's procedure; also makes it the current message for the key
// state readers.
int64_t dispatchMessage(const Message& message);
size_t queuedMessageCount();

// ---- Timers ----

// What a timer calls instead of its window's procedure when its message is dispatched.
using TimerProc = std::function<void(Window window, uint64_t id)>;
// A kTimer message (wParam: the id) for the window every intervalMs milliseconds (at least 1) of
// the monotonic clock (plat::monotonicMillis). It is made when nothing but paints waits in the
// queue, and only once however many periods passed; the next period counts from when it was
// taken. Setting a window's id again restarts it with the new interval and procedure. False for
// no window. Dispatching the message calls proc when given, else the window's procedure.
bool setTimer(Window window, uint64_t id, int intervalMs, TimerProc proc = nullptr);
// False when the window had no such timer. A window's timers go with it.
bool killTimer(Window window, uint64_t id);
bool hasTimer(Window window, uint64_t id);
int timerInterval(Window window, uint64_t id);
size_t timerCount();
// Milliseconds of the monotonic clock until the earliest timer is due: 0 when one is due, -1
// without timers. The waits of waitMessage end there.
int64_t millisUntilNextTimer();

// ---- Input ----

// Input as the X server reports it, also the way tests feed input without a display. Points are
// in the window's client coordinates; input for a disabled window is dropped, and while a window
// holds the capture, mouse input goes to it.
void injectMouseMove(Window window, int x, int y);
// button: 1 left, 2 middle, 3 right.
void injectButton(Window window, int x, int y, int button, bool press);
// notches: positive away from the user.
void injectWheel(Window window, int x, int y, int notches);
void injectMouseLeave(Window window);
// A key by its key number; text is what it types ("" for none); keypad for the keypad's key of
// a number the main keys share (keypad Enter).
void injectKey(uint32_t keyNumber, bool press, const std::string& text, bool keypad = false);

// Key and button state as of the message being handled (current) or as the input read so far
// says (live; with a display, the X server's present state).
bool isKeyDown(uint32_t keyNumber, bool live);
bool isButtonDown(int button, bool live);
// Whether a key is held at this moment: the X server's keyboard (XQueryKeymap) when a display
// is open, otherwise the input read so far. Start-up asks it for the keys held at launch.
bool keyState(uint32_t keyNumber);
// Answers keyState in place of the keyboard (tests); an empty function gives the keyboard back.
void setKeyStateOverride(std::function<bool(uint32_t keyNumber)> answer);
// Modifier bits of the current message.
uint32_t currentModifiers();
// While one lives, live key questions share one reading of the X server's keyboard (one round
// trip): an idle pass asks it for every view. A key event read meanwhile drops the reading.
class SharedKeyboardReading {
  public:
    SharedKeyboardReading();
    ~SharedKeyboardReading();
    SharedKeyboardReading(const SharedKeyboardReading&) = delete;
    SharedKeyboardReading& operator=(const SharedKeyboardReading&) = delete;
};
// Forgets every key and button held (tests).
void resetInputState();

// ---- Clipboard ----

// Offers UTF-8 text on the clipboard.
void setClipboardText(const std::string& text);
// The clipboard's UTF-8 text; false when there is none or its owner does not answer in time.
bool clipboardText(std::string* out, int timeoutMs = 1000);

}  // namespace plat
