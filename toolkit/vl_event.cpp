#include "toolkit/vl_event.h"

#include <cstring>
#include <unordered_map>

#include "platform/menu/mdi_client.h"
#include "platform/window/native_window.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_tooltip.h"
#include "toolkit/vl_window.h"

namespace {

// The last mouse-move or left-button point, shared by all windows: other mouse messages (double
// clicks, the wheel, right buttons) carry it.
int16_t gLastX = 0;
int16_t gLastY = 0;

void decodeCommand(vlEvent& e) {
    e.kind = kEventCommand;
    e.id = static_cast<int32_t>(e.wParam & 0xFFFF);
    if (e.lParam & kCommandFromProgram) {
        e.value = static_cast<int32_t>(e.lParam & 0x7FFFFFF);
        return;
    }
    const uint32_t code = static_cast<uint32_t>((e.wParam >> 16) & 0xFFFF);
    switch (code) {
        case 0:
            e.value = static_cast<int32_t>(e.lParam & 0x7FFFFFF);
            break;
        case 3:
        case 7:
        case 8:
        case 9:
            e.kind = kEventIgnored;
            break;
        default:
            break;
    }
}

void decodeScroll(vlEvent& e) {
    vlWindow* bar = vlWindow::fromHandle(reinterpret_cast<plat::Window>(e.lParam));
    if (!bar) {
        e.kind = kEventIgnored;
        return;
    }
    e.id = bar->commandId();
    switch (e.wParam & 0xFFFF) {
        case 0:
            e.kind = kEventScrollLineUp;
            break;
        case 1:
            e.kind = kEventScrollLineDown;
            break;
        case 2:
            e.kind = kEventScrollPageUp;
            break;
        case 3:
            e.kind = kEventScrollPageDown;
            break;
        case 4:
            e.kind = kEventScrollTo;
            e.value = static_cast<int32_t>((e.wParam >> 16) & 0xFFFF);
            break;
        default:
            break;
    }
}

}  // namespace

vlPoint lastMousePoint() {
    return vlPoint(gLastX, gLastY);
}

vlEvent::vlEvent(vlWindow* w, uint32_t msg, uint64_t wp, int64_t lp)
    : window(w), message(msg), wParam(wp), lParam(lp) {
    namespace m = plat::msg;
    point.set(plat::pointX(lp), plat::pointY(lp));
    const uint32_t mods = plat::currentModifiers();
    alt = (mods & plat::mod::kAlt) != 0;
    control = (mods & plat::mod::kControl) != 0;
    shift = (mods & plat::mod::kShift) != 0;
    if (w) id = w->commandId();
    if (msg == m::kMouseMove || msg == m::kLeftDown || msg == m::kLeftUp) {
        gLastX = static_cast<int16_t>(point.x());
        gLastY = static_cast<int16_t>(point.y());
    } else {
        point.set(gLastX, gLastY);
    }
    switch (msg) {
        case m::kCreate:
            kind = kEventCreate;
            break;
        case m::kDestroy:
            kind = kEventDestroy;
            break;
        case m::kSize:
            kind = kEventSize;
            break;
        case m::kKillFocus:
            kind = kEventFocusLost;
            break;
        case m::kPaint:
            kind = kEventPaint;
            break;
        case m::kEraseBackground:
            kind = kEventEraseBackground;
            break;
        case m::kKeyDown:
        case m::kSysKeyDown:
            kind = kEventKeyDown;
            key = static_cast<uint32_t>(wp);
            typed = (lp & kTypedCharacter) != 0;
            keypad = (lp & plat::key::kKeypad) != 0;
            break;
        case m::kKeyUp:
            kind = kEventKeyUp;
            key = static_cast<uint32_t>(wp);
            break;
        case m::kCommand:
            decodeCommand(*this);
            break;
        case m::kHScroll:
        case m::kVScroll:
            decodeScroll(*this);
            break;
        case m::kMouseMove:
            kind = kEventMouseMove;
            break;
        case m::kLeftDown:
            kind = kEventMouseDown;
            break;
        case m::kLeftUp:
            kind = kEventMouseUp;
            break;
        case m::kLeftDoubleClick:
            kind = kEventDoubleClick;
            break;
        case m::kMouseWheel:
            if (w)
                kind = kEventWheel;
            else
                kind = kEventIgnored;
            break;
        case m::kMouseLeave:
            kind = kEventMouseLeft;
            break;
        case kMessageAppCommand:
            kind = kEventCommand;
            value = static_cast<int32_t>(lp);
            id = static_cast<int32_t>(wp & 0xFFFF);
            break;
        default:
            break;
    }
}

bool dispatchEvent(vlWindow* window, uint32_t message, uint64_t wParam, int64_t lParam,
                   int32_t* result) {
    if (!window) return true;
    vlEvent e(window, message, wParam, lParam);
    if (result) e.result = *result;
    bool answer = true;
    switch (e.kind) {
        case kEventMouseUp:
            answer = window->onMouseUp(e);
            break;
        case kEventMouseDown:
            answer = window->onMouseDown(e);
            break;
        case kEventMouseMove:
            answer = window->onMouseMove(e);
            break;
        case kEventMouseLeft:
            if (!plat::isButtonDown(1, false) && !plat::isButtonDown(3, false)) {
                e.point.set(-100, -100);
                answer = window->onMouseMove(e);
            }
            break;
        case kEventDoubleClick:
            answer = window->onDoubleClick(e);
            break;
        case kEventCommand:
            if (e.id > 0) answer = window->onCommand(e);
            break;
        case kEventPaint:
            if (!window->isHidden()) window->draw(e);
            answer = true;
            break;
        case kEventEraseBackground:
            answer = false;
            break;
        case kEventDestroy:
            answer = window->onDestroy(e);
            break;
        case kEventSize:
            if (window->isCreated()) answer = window->onSize(e);
            break;
        case kEventKeyDown:
            answer = window->onKeyDown(e);
            break;
        case kEventKeyUp:
            answer = window->onKeyUp(e);
            break;
        case kEventCreate:
            answer = window->onCreate(e);
            break;
        case kEventScrollLineDown:
        case kEventScrollLineUp:
        case kEventScrollPageDown:
        case kEventScrollPageUp:
        case kEventScrollTo:
            answer = window->onCommand(e);
            break;
        case kEventWheel: {
            const int16_t delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
            answer = window->onMouseWheel(0.0, static_cast<float>(-delta / 120.0));
            break;
        }
        case kEventFocusLost:
            window->onKillFocus();
            answer = false;
            break;
        case kEventOther:
            // Alt+Space never opens a window menu of ours.
            if (message == plat::msg::kSysCommand && wParam == 0xF100 && lParam == 32)
                answer = false;
            else
                answer = window->onOtherMessage(e);
            break;
        default:
            return true;
    }
    if (result) *result = e.result;
    return answer;
}

namespace {

bool isNavigationKey(uint64_t k) {
    namespace key = plat::key;
    return k == key::kTab || (k >= key::kPageUp && k <= key::kDown) || k == key::kDelete;
}

bool isDigitKey(uint64_t k) {
    return k >= plat::key::kDigit0 && k <= plat::key::kDigit0 + 9;
}

// The document window (a child of the document area) that holds the window, or none.
plat::Window documentOf(plat::Window handle) {
    const plat::Window client = mdiClientWindow();
    if (client == nullptr) return nullptr;
    for (plat::Window w = handle; plat::isWindow(w) && (plat::windowStyle(w) & plat::ws::kChild);
         w = plat::parentWindow(w))
        if (plat::parentWindow(w) == client) return w;
    return nullptr;
}

// For each document, the window inside it that last took the keys (a 3D view, a field). The
// document area gives an activated document the keys on the document window itself, which
// passes none on: they go back where they were instead.
std::unordered_map<plat::Window, plat::Window>& keysInDocuments() {
    static std::unordered_map<plat::Window, plat::Window> keys;
    return keys;
}

// A window destroyed leaves the remembered keys: as a document its entry goes, and as the window
// a document's keys would go back to, that document's entry goes. Kept, an entry named a freed
// window, which a window made later at the same address would be taken for.
void forgetKeysOf(plat::Window destroyed) {
    auto& keys = keysInDocuments();
    keys.erase(destroyed);
    std::erase_if(keys, [destroyed](const auto& entry) { return entry.second == destroyed; });
}

// A press of a button, or the keyboard focus, in a window of a document makes that document the
// active window (the Window menu checks it; Save Picture and Close act on it).
void activateDocumentOf(plat::Window handle, uint32_t message) {
    namespace m = plat::msg;
    if (message == m::kSetFocus) {
        const plat::Window document = documentOf(handle);
        if (document != nullptr && document != handle) keysInDocuments()[document] = handle;
    }
    if (message == m::kLeftDown || message == m::kLeftDoubleClick || message == m::kRightDown ||
        message == m::kRightDoubleClick || message == m::kMiddleDown || message == m::kSetFocus)
        plat::mdiActivateHolder(handle);
}

// Whether the window is the outer one or lies inside it.
bool holds(plat::Window outer, plat::Window inner) {
    for (int depth = 0; inner != nullptr && depth < 1000;
         ++depth, inner = plat::parentWindow(inner))
        if (inner == outer) return true;
    return false;
}

// A document closed with the keys: the document that is active now takes them where they were
// in it. Keys held elsewhere stay there.
void giveKeysToActiveDocument(plat::Window client, plat::Window closed) {
    const plat::Window active = plat::mdiActiveChild(client);
    if (active == nullptr || active == closed) return;
    const plat::Window focus = plat::focusWindow();
    if (focus != nullptr && focus != active && focus != client && !holds(closed, focus)) return;
    plat::Window target = active;
    const auto kept = keysInDocuments().find(active);
    if (kept != keysInDocuments().end() && plat::isWindow(kept->second) &&
        !plat::isWindowBeingDestroyed(kept->second) && plat::isWindowVisible(kept->second) &&
        documentOf(kept->second) == active)
        target = kept->second;
    if (target == focus) return;
    if (vlWindow* window = vlWindow::fromHandle(target))
        window->takeFocus(window);
    else
        plat::setFocus(target);
}

int64_t dispatchOrDefault(plat::Window handle, uint32_t message, uint64_t wParam, int64_t lParam) {
    vlWindow* w = vlWindow::fromHandle(handle);
    if (!w) return plat::defaultWindowProc(handle, message, wParam, lParam);
    tooltipRelayMessage(w, message);
    int32_t result = 1;
    if (!dispatchEvent(w, message, wParam, lParam, &result)) return result;
    return plat::defaultWindowProc(handle, message, wParam, lParam);
}

}  // namespace

plat::Window keysKeptIn(plat::Window document) {
    const auto kept = keysInDocuments().find(document);
    return kept != keysInDocuments().end() ? kept->second : nullptr;
}

int64_t vlWindowProc(plat::Window handle, uint32_t message, uint64_t wParam, int64_t lParam) {
    namespace m = plat::msg;
    const bool control = (plat::currentModifiers() & plat::mod::kControl) != 0;
    activateDocumentOf(handle, message);
    switch (message) {
        case m::kActivate: {
            setActiveWindow(nullptr);
            if (wParam != 0) {
                plat::raiseWindow(handle);
                setActiveWindow(vlWindow::fromHandle(handle));
            }
            break;
        }
        case m::kKeyDown:
        case m::kSysKeyDown:
            if (isNavigationKey(wParam) ||
                (control && (isDigitKey(wParam) || wParam == plat::key::kKeypadMultiply))) {
                wParam += 1000;
                break;
            }
            return plat::defaultWindowProc(handle, message, wParam, lParam);
        case m::kChar:
            // Tab has already arrived as its navigation code.
            if (wParam == plat::key::kTab && !control) return 0;
            if (control && wParam >= 1 && wParam <= 26) wParam += 96;
            message = m::kKeyDown;
            lParam |= kTypedCharacter;
            break;
        case m::kCreate:
            if (lParam) plat::setWindowContext(handle, reinterpret_cast<void*>(lParam));
            break;
        case m::kClose:
            // Destroying a dialog's window inside its own modal run would leave the run waiting
            // on a window that is gone.
            if (vlWindow* w = vlWindow::fromHandle(handle); w != nullptr && w->onCloseRequest())
                return 0;
            return plat::defaultWindowProc(handle, message, wParam, lParam);
        case m::kDestroy:
        case m::kFinalDestroy: {
            forgetKeysOf(handle);
            if (vlWindow* w = vlWindow::fromHandle(handle)) {
                plat::setWindowContext(handle, nullptr);
                // The platform window is gone with its parent; the object stays with its owner.
                if (message == m::kFinalDestroy || w->handle() == handle) w->setHandle(nullptr);
            }
            return plat::defaultWindowProc(handle, message, wParam, lParam);
        }
        default:
            break;
    }
    return dispatchOrDefault(handle, message, wParam, lParam);
}

int64_t vlMDIWindowProc(plat::Window handle, uint32_t message, uint64_t wParam, int64_t lParam) {
    namespace m = plat::msg;
    activateDocumentOf(handle, message);
    switch (message) {
        case m::kKeyDown:
            if (isNavigationKey(wParam) || isDigitKey(wParam)) {
                wParam += 1000;
                break;
            }
            return plat::defaultWindowProc(handle, message, wParam, lParam);
        case m::kChar: {
            // Shortcut letters arrive as their letter whatever the Control key says.
            static const struct {
                uint8_t code;
                char letter;
            } kLetters[] = {{26, 'z'}, {25, 'y'}, {3, 'c'},  {24, 'x'}, {22, 'v'},
                            {1, 'a'},  {14, 'n'}, {15, 'o'}, {6, 'f'},  {12, 'l'},
                            {5, 'e'},  {9, 'i'},  {16, 'p'}, {20, 't'}};
            for (const auto& entry : kLetters)
                if (wParam == entry.code) wParam = static_cast<uint64_t>(entry.letter);
            message = m::kKeyDown;
            lParam |= kTypedCharacter;
            break;
        }
        case m::kLeftUp:
            if (vlWindow* w = vlWindow::fromHandle(handle)) {
                if (vlWindow* host = w->hostWindow())
                    plat::postMessage(host->drawingHandle(), m::kLeftDown, wParam, lParam);
            }
            break;
        case m::kCreate:
            if (lParam) plat::setWindowContext(handle, reinterpret_cast<void*>(lParam));
            break;
        case m::kActivate:
            setActiveWindow(nullptr);
            if (wParam != 0) setActiveWindow(vlWindow::fromHandle(handle));
            break;
        case m::kClose:
            // A window that closes itself (a render window leaves the window list and is
            // deleted) is asked first; otherwise the document area destroys the document.
            if (vlWindow* w = vlWindow::fromHandle(handle); w != nullptr && w->onCloseRequest())
                return 0;
            return plat::defMdiChildProc(handle, message, wParam, lParam);
        case m::kDestroy: {
            // Also when the document area went first (the program's end): nothing keeps it.
            forgetKeysOf(handle);
            const plat::Window client = mdiClientWindow();
            if (client == nullptr || plat::parentWindow(handle) != client) break;
            if (vlWindow* w = vlWindow::fromHandle(handle);
                w != nullptr && plat::isWindowEnabled(handle)) {
                tooltipRelayMessage(w, message);
                int32_t result = 1;
                dispatchEvent(w, message, wParam, lParam, &result);
            }
            // The document leaves the document area's list at once, and the next one becomes
            // active with the keys: left to the server, they would go to the document area.
            plat::defMdiChildProc(handle, message, wParam, lParam);
            giveKeysToActiveDocument(client, handle);
            return 0;
        }
        case m::kFinalDestroy:
            forgetKeysOf(handle);
            if (vlWindow* w = vlWindow::fromHandle(handle)) {
                int32_t result = 1;
                dispatchEvent(w, message, wParam, lParam, &result);
                plat::setWindowContext(handle, nullptr);
                w->setHandle(nullptr);
            }
            return plat::defaultWindowProc(handle, message, wParam, lParam);
        default:
            break;
    }
    vlWindow* w = vlWindow::fromHandle(handle);
    if (w) {
        if (!plat::isWindowEnabled(handle)) return 1;
        const bool keyMessage =
            message == m::kKeyDown || message == m::kKeyUp || message == m::kSysKeyUp;
        plat::Window frame = frameWindowHandle();
        if (keyMessage && frame && !plat::isWindowVisible(frame))
            return plat::defaultWindowProc(handle, message, wParam, lParam);
        tooltipRelayMessage(w, message);
        int32_t result = 1;
        if (!dispatchEvent(w, message, wParam, lParam, &result)) return result;
    }
    return plat::defaultWindowProc(handle, message, wParam, lParam);
}

void vlWindow::sendCommand(int32_t id, int32_t value, int32_t kind) {
    vlEvent e(this, 0, 0, 0);
    e.id = id;
    e.value = value;
    e.kind = kind == kEventOther ? kEventCommand : kind;
    onCommand(e);
}
