#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/window/message.h"

class vlAcceleratorTable;
class vlWindow;

// The application's windows handed to the toolkit once: the main frame, the client window that
// holds the document windows, and the shortcuts the main loop translates into the frame's
// commands (the table stays the caller's; null for none).
void setAppWindows(plat::Window frame, plat::Window mdiClient,
                   const vlAcceleratorTable* accelerators = nullptr);
plat::Window frameWindowHandle();
plat::Window mdiClientWindow();

// The document windows that the idle pass repaints (the application keeps the list).
void setDocumentWindows(const std::vector<vlWindow*>& windows);
const std::vector<vlWindow*>& documentWindows();

// Runs until a quit message or endModalLoop outside a modal loop; answers the quit's code.
int runMainLoop(vlWindow* window);
// Runs a modal loop for the window until endModalLoop; answers the last message's wParam. Every
// other top-level window is disabled meanwhile. A quit message that arrives ends the loop and is
// queued again, so that the loop outside ends too. -1 at once for a window without a platform
// window.
int runModalLoop(vlWindow* window);
// The top-level window that holds the keyboard focus, else the innermost loop's window, else
// the frame: the owner of a dialog opened without one, so that a dialog opened from a dialog
// stays over it.
plat::Window foregroundWindow();
// Ends the innermost modal loop; outside any, posts the quit message.
void endModalLoop();
int modalDepth();
vlWindow* loopWindow();
// Idle hooks of the focused window's tree and of every window that asked for idle time, each
// once, then the repaint of the loop's window and of every document window.
void runIdleTasks();
// A window with work for the idle moment (a panel that rebuilds or saves after input) asks for
// the idle pass whether or not it holds the focus (on), or stops asking (off). A destroyed window
// leaves the list by itself.
void requestIdle(vlWindow* window, bool on);
// An idle hook whose work falls due later (a caret's blink, a repeat, a delay) asks for another
// idle pass within the given milliseconds. Each idle pass starts with no such request: without
// input, a timer, a window left to draw or a request, the loops sleep.
void wakeIdleWithin(int64_t ms);
// Milliseconds until the idle pass asked for is due: 0 when it is, -1 without a request.
int64_t millisUntilIdleWake();
// A window drawing a picture a piece at a time between inputs (its idle hook draws the next
// piece) holds the loops awake while it has pieces left (on): each idle pass follows the last at
// once, and the watcher is told of frames shown with drawing left, never of a drawn-and-idle
// moment. A destroyed window leaves the list by itself.
void setDrawingLeft(vlWindow* window, bool on);
bool drawingLeft();
// The loops' passes that found everything queued handled and drawn, counted: a window drawing in
// pieces draws its next one only after such a pass, so that the watcher hears of what is shown
// before the piece, not a piece later. Loops of their own (a settle before a screenshot) note
// theirs too.
void noteLoopRestingPass();
uint64_t loopRestingPasses();
// Told by the main and modal loops each time they find nothing queued, after the idle tasks: the
// program's drawn-and-idle mark for whoever drives it from outside. None by default.
class LoopIdleWatcher {
  public:
    virtual ~LoopIdleWatcher() = default;
    virtual void loopIdle() = 0;
    // The same moment while a window still draws a picture in pieces (drawingLeft): what is
    // shown answers input, but is not all drawn.
    virtual void loopShownWithDrawingLeft() {}
    // Milliseconds until the watcher wants to be told again though nothing happens (the loops
    // sleep at rest); -1 for after the next input or idle pass.
    virtual int64_t millisUntilDue() const { return -1; }

  protected:
    LoopIdleWatcher() = default;
    LoopIdleWatcher(const LoopIdleWatcher&) = default;
    LoopIdleWatcher& operator=(const LoopIdleWatcher&) = default;
};
// Work that no picture needs (a probe of optional libraries) waits until the program is drawn
// and idle: each task runs once, in the order given, after the watcher is told of the first
// loop pass that finds nothing queued after it was asked. A task may ask again for a later pass
// (with wakeIdleWithin when it must not wait for input).
void runWhenDrawnAndIdle(std::function<void()> task);
// Runs the tasks waiting for the idle moment (the loops do; a loop of the caller's own, which
// tells the watcher itself, calls it after that). Tasks asked for meanwhile wait for the next.
void runDrawnAndIdleTasks();
LoopIdleWatcher* loopIdleWatcher();
// Null: nobody is told.
void setLoopIdleWatcher(LoopIdleWatcher* watcher);
void runIdleOnTree(vlWindow* window);
// Disables (enable false) or re-enables every top-level window except one; nested modal loops
// keep only the innermost dialog usable and give the outer one back when it ends.
bool enableThreadWindows(plat::Window except, bool enable);
// Dispatches the messages already queued, for long work that keeps the interface alive. It stops
// at a quit, command, close or destroy, and at mouse input for any window but the given one; that
// message stays queued for the loop.
void pumpPendingMessages(vlWindow* window);
void redrawAllWindows();
// A window being destroyed leaves the loops' records.
void forgetLoopWindow(vlWindow* window);

// Key state: "down now" as the input read so far says.
bool isMouseButtonDown();
bool isShiftDown();
bool isAltDown();
bool isControlKeyDown();
bool isCommandKeyDown();
bool isSpaceDown();
bool isEscapeDown();
bool isCapsLockDown();

// How long a held button waits before the loops repeat moves to an auto-repeat control, and the
// time between repeats.
constexpr int kAutoRepeatDelayMs = 100;
