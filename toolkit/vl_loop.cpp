#include "toolkit/vl_loop.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/menu/menu_bar.h"
#include "platform/window/native_window.h"
#include "toolkit/vl_accelerator_table.h"
#include "toolkit/vl_tooltip.h"
#include "toolkit/vl_window.h"

namespace {

struct LoopState {
    plat::Window frame = nullptr;
    plat::Window mdiClient = nullptr;
    const vlAcceleratorTable* accelerators = nullptr;
    std::vector<vlWindow*> documents;
    // The windows asking for every idle pass, in the order they asked.
    std::vector<vlWindow*> idleWindows;
    vlWindow* loopWindow = nullptr;
    int modalDepth = 0;
    bool endLoop = false;
    std::vector<plat::Window> disabledExcept;
    // When the button was first seen held, and the last synthetic move of each repeat place.
    int64_t heldSince = -1;
    int64_t lastRepeat[3] = {0, 0, 0};
    // When an idle hook wants the next idle pass (loop clock); -1 for no wish.
    int64_t wakeAt = -1;
    // Work for the moment the program is drawn and idle.
    std::vector<std::function<void()>> whenIdle;
    // The windows drawing a picture in pieces, some left.
    std::vector<vlWindow*> drawingLeft;
};

LoopState& ls() {
    static LoopState s;
    return s;
}

int64_t loopNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LoopIdleWatcher* gLoopIdleWatcher = nullptr;

// How often the loops look again while a button is held on an auto-repeat control.
constexpr int64_t kRepeatPollMs = 10;

enum RepeatPlace { kMainIdle = 0, kModalAfterMessage = 1, kModalIdle = 2 };

// Feeds a focused auto-repeat control mouse moves while a button is held, so that it repeats
// even when the pointer rests: the first after the button has been held 100 ms, then at most one
// every 100 ms for each place of the loops.
void repeatCheck(RepeatPlace place, bool toHost) {
    LoopState& s = ls();
    plat::Window focus = plat::focusWindow();
    vlWindow* w = vlWindow::fromHandle(focus);
    // The button is asked of the X server only for a control that repeats: at rest the loop
    // makes no round trip of its own.
    if (!w || !w->autoRepeat() || !isMouseButtonDown()) {
        s.heldSince = -1;
        return;
    }
    const int64_t now = loopNowMs();
    if (s.heldSince < 0) s.heldSince = now;
    if (now - s.heldSince <= kAutoRepeatDelayMs) return;
    if (!(now > s.lastRepeat[place] + kAutoRepeatDelayMs)) return;
    s.lastRepeat[place] = now;
    plat::Window target = focus;
    if (toHost) {
        vlWindow* host = w->hostWindow();
        if (host && host->drawingHandle()) target = host->drawingHandle();
    }
    int x = 0, y = 0;
    plat::cursorPosition(&x, &y);
    plat::mapPoint(nullptr, target, &x, &y);
    plat::postMessage(target, plat::msg::kMouseMove, 0, plat::packPoint(x, y));
}

bool isMouseMessage(uint32_t m) {
    return m >= plat::msg::kMouseFirst && m <= plat::msg::kMouseLast;
}

// A shown window of the tree still flagged for redraw: one flagged while the idle pass drew
// the others (a view that waited for another's drawing).
bool treeAwaitsRedraw(const vlWindow* window) {
    if (window == nullptr || window->isHidden()) return false;
    if (window->needsRedraw()) return true;
    for (const vlWindow* child : window->children())
        if (treeAwaitsRedraw(child)) return true;
    return false;
}

bool redrawOwed() {
    LoopState& s = ls();
    bool owed = treeAwaitsRedraw(s.loopWindow);
    for (const vlWindow* doc : s.documents)
        owed = owed || treeAwaitsRedraw(doc);
    return owed;
}

// Whether a wait that ended without input needs another idle pass.
bool idleDue() {
    return millisUntilIdleWake() == 0 || redrawOwed() || drawingLeft();
}

// The watcher told of a pass that found nothing queued, and the work for the drawn-and-idle
// moment run when it is one.
void tellIdle() {
    if (drawingLeft()) {
        if (gLoopIdleWatcher != nullptr) gLoopIdleWatcher->loopShownWithDrawingLeft();
        return;
    }
    if (gLoopIdleWatcher != nullptr) gLoopIdleWatcher->loopIdle();
    runDrawnAndIdleTasks();
}

// Everything queued is handled and drawn, but a window still draws in pieces: the watcher hears
// of it before the idle pass draws the next piece, not a piece later.
void tellShownBeforeNextPiece() {
    noteLoopRestingPass();
    if (drawingLeft() && gLoopIdleWatcher != nullptr) gLoopIdleWatcher->loopShownWithDrawingLeft();
}

// How long the loop may wait for input after its idle pass: until the next timer (the wait's
// own limit) unless a window is left to draw or an idle hook or the watcher asked to come back
// sooner.
int millisToWait() {
    // The next piece of a drawing is drawn after the input already queued, without sleeping.
    if (drawingLeft()) return 0;
    if (redrawOwed()) return 1;
    int64_t wake = millisUntilIdleWake();
    if (gLoopIdleWatcher != nullptr) {
        const int64_t watcher = gLoopIdleWatcher->millisUntilDue();
        if (watcher >= 0) wake = wake < 0 ? watcher : std::min(wake, watcher);
    }
    // A held button on an auto-repeat control: the repeat checks come back in time.
    const vlWindow* focus = vlWindow::fromHandle(plat::focusWindow());
    if (focus != nullptr && focus->autoRepeat() && isMouseButtonDown())
        wake = wake < 0 ? kRepeatPollMs : std::min<int64_t>(wake, kRepeatPollMs);
    return wake < 0 ? -1 : static_cast<int>(std::min<int64_t>(wake, 60'000));
}

}  // namespace

void setAppWindows(plat::Window frame, plat::Window mdiClient,
                   const vlAcceleratorTable* accelerators) {
    ls().frame = frame;
    ls().mdiClient = mdiClient;
    ls().accelerators = accelerators;
}

plat::Window frameWindowHandle() {
    return ls().frame;
}

plat::Window mdiClientWindow() {
    return ls().mdiClient;
}

void setDocumentWindows(const std::vector<vlWindow*>& windows) {
    ls().documents = windows;
}

const std::vector<vlWindow*>& documentWindows() {
    return ls().documents;
}

int modalDepth() {
    return ls().modalDepth;
}

vlWindow* loopWindow() {
    return ls().loopWindow;
}

void forgetLoopWindow(vlWindow* window) {
    LoopState& s = ls();
    if (s.loopWindow == window) s.loopWindow = nullptr;
    s.documents.erase(std::remove(s.documents.begin(), s.documents.end(), window),
                      s.documents.end());
    std::erase(s.idleWindows, window);
    std::erase(s.drawingLeft, window);
}

namespace {

uint64_t gRestingPasses = 0;

// The window put on the list once (on) or taken off it.
void setListed(std::vector<vlWindow*>& list, vlWindow* window, bool on) {
    if (window == nullptr) return;
    const bool listed = std::find(list.begin(), list.end(), window) != list.end();
    if (on && !listed) list.push_back(window);
    if (!on && listed) std::erase(list, window);
}

}  // namespace

void noteLoopRestingPass() {
    ++gRestingPasses;
}

uint64_t loopRestingPasses() {
    return gRestingPasses;
}

void setDrawingLeft(vlWindow* window, bool on) {
    setListed(ls().drawingLeft, window, on);
}

bool drawingLeft() {
    return !ls().drawingLeft.empty();
}

void requestIdle(vlWindow* window, bool on) {
    setListed(ls().idleWindows, window, on);
}

namespace {

void runIdleOnTree(vlWindow* window, std::vector<vlWindow*>* ran) {
    if (!window) return;
    const std::vector<vlWindow*> list = window->children();
    for (vlWindow* child : list)
        runIdleOnTree(child, ran);
    window->onIdle();
    if (ran != nullptr) ran->push_back(window);
}

}  // namespace

void runIdleOnTree(vlWindow* window) {
    runIdleOnTree(window, nullptr);
}

void wakeIdleWithin(int64_t ms) {
    LoopState& s = ls();
    const int64_t at = loopNowMs() + std::max<int64_t>(0, ms);
    if (s.wakeAt < 0 || at < s.wakeAt) s.wakeAt = at;
}

int64_t millisUntilIdleWake() {
    const LoopState& s = ls();
    if (s.wakeAt < 0) return -1;
    return std::max<int64_t>(0, s.wakeAt - loopNowMs());
}

void runIdleTasks() {
    LoopState& s = ls();
    // Every view asks the held keys at each pass: one reading of the keyboard serves them all.
    const plat::SharedKeyboardReading keyboard;
    // The hooks ask again for what is still due.
    s.wakeAt = -1;
    std::vector<vlWindow*> ran;
    if (vlWindow* focused = vlWindow::fromHandle(plat::focusWindow())) runIdleOnTree(focused, &ran);
    // A copy: an idle hook may ask, stop asking or destroy a window; one that left the list
    // meanwhile is passed over, and the focused tree's windows have had their turn.
    const std::vector<vlWindow*> asking = s.idleWindows;
    for (vlWindow* w : asking) {
        if (std::find(s.idleWindows.begin(), s.idleWindows.end(), w) == s.idleWindows.end())
            continue;
        if (std::find(ran.begin(), ran.end(), w) != ran.end()) continue;
        w->onIdle();
    }
    if (s.loopWindow) s.loopWindow->redrawTree(false);
    const std::vector<vlWindow*> docs = s.documents;
    for (vlWindow* doc : docs)
        doc->redrawTree(false);
    tooltipIdle();
}

void runWhenDrawnAndIdle(std::function<void()> task) {
    if (task) ls().whenIdle.push_back(std::move(task));
}

void runDrawnAndIdleTasks() {
    // Taken out first: a task that asks again waits for the next pass.
    std::vector<std::function<void()>> due;
    due.swap(ls().whenIdle);
    for (const std::function<void()>& task : due)
        task();
}

LoopIdleWatcher* loopIdleWatcher() {
    return gLoopIdleWatcher;
}

void setLoopIdleWatcher(LoopIdleWatcher* watcher) {
    gLoopIdleWatcher = watcher;
}

void redrawAllWindows() {
    runIdleTasks();
}

int runMainLoop(vlWindow* window) {
    LoopState& s = ls();
    s.loopWindow = window;
    if (s.endLoop) {
        s.loopWindow = nullptr;
        return 0;
    }
    int result = 0;
    // The idle pass after the last message counts as the pass before the wait.
    bool idleRan = false;
    while (!s.endLoop) {
        if (!plat::peekMessage(nullptr, false)) {
            tellShownBeforeNextPiece();
            if (!idleRan || idleDue()) runIdleTasks();
            repeatCheck(kMainIdle, true);
            tellIdle();
            // At rest the loop sleeps until input, a timer, a due idle hook or the watcher.
            plat::waitMessage(millisToWait());
            // A wait that ended without input leaves the last pass standing unless it is due.
            idleRan = true;
            continue;
        }
        plat::Message m;
        if (!plat::getMessage(&m)) {
            runIdleTasks();
            s.loopWindow = nullptr;
            return static_cast<int>(static_cast<int64_t>(m.wParam));
        }
        result = static_cast<int>(m.wParam);
        idleRan = false;
        // An open menu takes every key, and Alt with a letter of the frame's bar opens one.
        if (plat::translateMenuKey(m)) continue;
        // A shortcut goes to the frame window as its command instead of to the focused window.
        if (s.accelerators != nullptr && s.frame != nullptr &&
            s.accelerators->translate(m, s.frame))
            continue;
        plat::dispatchMessage(m);
        runIdleTasks();
        idleRan = true;
    }
    s.loopWindow = nullptr;
    return result;
}

int runModalLoop(vlWindow* window) {
    LoopState& s = ls();
    // Without a window of its own the loop would disable every window and wait for nothing.
    if (!window || !window->drawingHandle()) return -1;
    vlWindow* previous = s.loopWindow;
    plat::releaseCapture();
    plat::Window own = window ? window->drawingHandle() : nullptr;
    enableThreadWindows(own, false);
    s.loopWindow = window;
    if (own) plat::raiseWindow(own);
    // Clicks made before the dialog appeared must not reach it.
    plat::Message m;
    while (plat::peekMessage(&m, true, plat::msg::kMouseFirst, plat::msg::kMouseLast)) {
    }
    ++s.modalDepth;
    int result = 0;
    bool idleRan = false;
    while (!s.endLoop) {
        if (plat::peekMessage(nullptr, false)) {
            if (!plat::getMessage(&m)) {
                // The quit belongs to the main loop: it is queued again for it.
                plat::postQuitMessage(static_cast<int>(static_cast<int64_t>(m.wParam)));
                result = static_cast<int>(m.wParam);
                break;
            }
            result = static_cast<int>(m.wParam);
            plat::dispatchMessage(m);
            repeatCheck(kModalAfterMessage, false);
            if (!s.endLoop) runIdleTasks();
            idleRan = true;
        } else {
            repeatCheck(kModalIdle, false);
            if (!s.endLoop) {
                tellShownBeforeNextPiece();
                if (!idleRan || idleDue()) runIdleTasks();
                tellIdle();
                plat::waitMessage(millisToWait());
                idleRan = true;
            }
        }
    }
    enableThreadWindows(own, true);
    --s.modalDepth;
    s.endLoop = false;
    // The window that ran the outer loop may have gone meanwhile.
    s.loopWindow = previous;
    if (s.loopWindow && s.loopWindow->drawingHandle()) {
        if (vlWindow* w = vlWindow::fromHandle(s.loopWindow->drawingHandle())) setActiveWindow(w);
    }
    plat::releaseCapture();
    return result;
}

plat::Window foregroundWindow() {
    plat::Window w = plat::focusWindow();
    // A top-level window's parent is its owner: the walk stops at the first window that is not a
    // child. The depth of the tree bounds it.
    for (int guard = 0; w && guard < 1000; ++guard) {
        if (!(plat::windowStyle(w) & plat::ws::kChild)) return w;
        w = plat::parentWindow(w);
    }
    LoopState& s = ls();
    if (s.loopWindow && s.loopWindow->drawingHandle()) return s.loopWindow->drawingHandle();
    return s.frame;
}

void endModalLoop() {
    LoopState& s = ls();
    if (s.modalDepth < 1)
        plat::postQuitMessage(0);
    else
        s.endLoop = true;
}

namespace {

void enableAllExcept(plat::Window except, bool enable) {
    for (plat::Window w : plat::topLevelWindows())
        if (w != except && plat::isWindow(w)) plat::enableWindow(w, enable);
    // The dialog of the loop is usable even when an outer loop disabled it before it showed.
    if (!enable && except) plat::enableWindow(except, true);
}

}  // namespace

bool enableThreadWindows(plat::Window except, bool enable) {
    LoopState& s = ls();
    if (!enable) s.disabledExcept.push_back(except);
    enableAllExcept(except, enable);
    if (enable) {
        if (!s.disabledExcept.empty()) s.disabledExcept.pop_back();
        if (!s.disabledExcept.empty()) enableAllExcept(s.disabledExcept.back(), false);
    }
    return true;
}

void pumpPendingMessages(vlWindow* window) {
    plat::Window own = window ? window->drawingHandle() : nullptr;
    plat::Message m;
    while (plat::peekMessage(&m, false)) {
        namespace msg = plat::msg;
        const bool stop = m.message == msg::kQuit || m.message == msg::kCommand ||
                          m.message == msg::kClose || m.message == msg::kDestroy ||
                          (isMouseMessage(m.message) && (!own || m.window != own));
        // The message that stops the pumping stays queued: the loop handles it after the work.
        if (stop) return;
        plat::peekMessage(&m, true);
        plat::dispatchMessage(m);
    }
}

bool isMouseButtonDown() {
    return plat::isButtonDown(1, true) || plat::isButtonDown(3, true);
}

bool isShiftDown() {
    return plat::isKeyDown(plat::key::kShift, true);
}

bool isAltDown() {
    return plat::isKeyDown(plat::key::kAlt, true);
}

bool isControlKeyDown() {
    return plat::isKeyDown(plat::key::kControl, true);
}

bool isCommandKeyDown() {
    return isControlKeyDown();
}

bool isSpaceDown() {
    return plat::isKeyDown(plat::key::kSpace, true);
}

bool isEscapeDown() {
    return plat::isKeyDown(plat::key::kEscape, true);
}

bool isCapsLockDown() {
    return plat::isKeyDown(plat::key::kCapsLock, true);
}
