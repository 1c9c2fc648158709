/*
 * A tab order kept by the container, the press and hover state of a control, and a pass-through
 * control that hands its mouse input to its parent. Controls talk upwards through notifyParent,
 * which sends a command carrying the control's id. The container's onCommand answers commands of
 * value 2 by walking tabOrder_ and offering the focus to each usable entry. Mouse handlers share
 * armed_, pressed_ and hovering_: a press arms, leaving disarms, and a release reports a click
 * only while still armed.
 */
#include "toolkit/vl_control.h"

#include <algorithm>

#include "platform/window/native_window.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

vlTabbedWindow::vlTabbedWindow(const vlRect& bounds, vlWindow* parent, const char* name,
                               bool visibleOnCreate, bool popup, bool mdiChild, bool windowless,
                               bool flagA, bool flagB, bool resizable)
    : vlWindow(bounds, parent, name, visibleOnCreate, popup, mdiChild, windowless, flagA, flagB,
               resizable) {}

// Both ids must match for a refusal, so two controls may share a command id if their window ids
// differ. The list stores bare pointers and deletes nothing.
int vlTabbedWindow::addToTabOrder(vlWindow* window) {
    if (!window) return -1;
    for (vlWindow* w : tabOrder_)
        if (w->commandId() == window->commandId() && w->windowId() == window->windowId()) return -1;
    tabOrder_.push_back(window);
    return 0;
}

int vlTabbedWindow::removeFromTabOrder(vlWindow* window) {
    auto it = std::find(tabOrder_.begin(), tabOrder_.end(), window);
    if (it != tabOrder_.end()) tabOrder_.erase(it);
    return static_cast<int>(tabOrder_.size());
}

namespace {

bool usable(vlWindow* w) {
    auto* c = dynamic_cast<vlControl*>(w);
    return !w->isHidden() && !(c && c->isDisabled());
}

// A plain window that is not a vlControl refuses, so the walk in onCommand steps over it.
bool offerFocus(vlWindow* w, bool back) {
    auto* c = dynamic_cast<vlControl*>(w);
    if (!c) return false;
    return back ? c->acceptBackTabFocus() : c->acceptTabFocus();
}

}  // namespace

// The result says that a listed, usable entry sent the command, even when no entry took the focus.
bool vlTabbedWindow::onCommand(vlEvent& event) {
    if (event.value != 2) return false;
    bool result = false;
    const int n = static_cast<int>(tabOrder_.size());
    for (int i = 0; i < n; ++i) {
        vlWindow* entry = tabOrder_[static_cast<size_t>(i)];
        if (!usable(entry)) continue;
        if (entry->commandId() != event.id && entry->windowId() != event.id) continue;
        result = true;
        // The sender first: one that holds the focus refuses, and the walk goes on around.
        int k = i;
        // One full turn at most. With three entries and the sender at 2, the walk offers 2, 0, 1
        // going forward and 2, 1, 0 with Shift, then stops on coming back to 2.
        do {
            vlWindow* candidate = tabOrder_[static_cast<size_t>(k)];
            if (usable(candidate) && offerFocus(candidate, event.shift)) break;
            k = event.shift ? (k == 0 ? n - 1 : k - 1) : (k == n - 1 ? 0 : k + 1);
        } while (k != i);
    }
    return result;
}

vlControl::vlControl(const vlRect& bounds, vlWindow* parent, const char* name, int32_t commandId)
    : vlTabbedWindow(bounds, parent, name, true, false, false, false, false, false, false) {
    // The id is stored after the reset, which sets it to 0. The qualified name shows that no
    // override in a derived class runs from here.
    vlControl::resetFields();
    commandId_ = commandId;
}

vlControl::~vlControl() = default;

// hovering_, preNotifies_ and disabled_ are not touched, so a reset does not enable a disabled
// control.
void vlControl::resetFields() {
    commandId_ = 0;
    armed_ = false;
    highlightOnHover_ = false;
    suppressClick_ = false;
    pressed_ = false;
    label_.clear();
    reportsHover_ = false;
}

// Only the flag changes: notifyParent then stays silent and the tab walk skips the control, while
// the mouse handlers still track their state.
void vlControl::disable() {
    disabled_ = true;
    refresh();
}

void vlControl::enable() {
    disabled_ = false;
    refresh();
}

bool vlControl::acceptTabFocus() {
    focus();
    return true;
}

bool vlControl::acceptBackTabFocus() {
    focus();
    return true;
}

void vlControl::setLabel(const char* text) {
    label_ = text ? text : "";
    reportsHover_ = true;
}

void vlControl::notifyParent(int32_t value, int32_t kind) {
    if (disabled_) return;
    if (vlWindow* p = parent()) p->sendCommand(commandId_, value, kind);
}

// With a handle the point is in client coordinates; without one it is in the host's, the same
// coordinates onMouseMove passes to host->childAt.
bool vlControl::containsPoint(const vlPoint& point) {
    vlRect r;
    if (handle()) {
        clientRect(&r);
    } else {
        boundsInHost(&r, false);
    }
    if (!r.containsPoint(point)) return false;
    // A point over a child window of the control is not over the control.
    if (handle() && plat::childWindowAt(handle(), point.x(), point.y()) != handle()) return false;
    return true;
}

bool vlControl::onMouseDown(vlEvent&) {
    takeFocus(this);
    pressed_ = true;
    armed_ = true;
    captureMouse();
    refresh();
    return false;
}

// Entering and leaving both send kHover. hovering_ is set before the report, so a parent can ask
// isHovering() which of the two it was.
bool vlControl::onMouseMove(vlEvent& event) {
    if (reportsHover_) {
        const bool inside = containsPoint(event.point);
        if (!inside && hovering_) {
            hovering_ = false;
            releaseMouse();
            notifyParent(kHover, kEventOther);
        } else if (inside && !hovering_) {
            hovering_ = true;
            // Arming here means the test further down finds armed_ already set, so onMouseEnter is
            // not called for this move.
            armed_ = true;
            captureMouse();
            notifyParent(kHover, kEventOther);
        }
    }
    bool inside = containsPoint(event.point);
    if (!handle()) {
        vlWindow* host = hostWindow();
        if (host && host->childAt(event.point.x(), event.point.y()) != this) inside = false;
    }
    if (inside && !armed_) {
        armed_ = true;
        onMouseEnter(event.point);
    } else if (!inside && armed_) {
        armed_ = false;
        onMouseLeave(event.point);
    }
    return false;
}

bool vlControl::onMouseUp(vlEvent&) {
    // Kept before the flag is cleared. A press followed by a drag off the control has already
    // disarmed it in onMouseMove, so that release reports no click.
    const bool wasArmed = armed_;
    releaseMouse();
    armed_ = false;
    pressed_ = false;
    refresh();
    if (wasArmed && !suppressClick_) notifyParent(kClick, kEventOther);
    return false;
}

bool vlControl::onDoubleClick(vlEvent& event) {
    notifyParent(kDoubleClick, kEventOther);
    // Ends the press as a normal release would, so an armed control reports kClick after
    // kDoubleClick.
    onMouseUp(event);
    return false;
}

bool vlControl::onMouseEnter(const vlPoint&) {
    if (highlightOnHover_) refresh();
    return true;
}

bool vlControl::onMouseLeave(const vlPoint&) {
    armed_ = false;
    if (highlightOnHover_) refresh();
    return true;
}

vlEmpty::vlEmpty(const vlRect& bounds, vlWindow* parent) : vlControl(bounds, parent, "empty", -1) {
    create();
}

bool vlEmpty::draw(vlEvent&) {
    vlDevice device(this, true);
    if (plat::Canvas* c = device.dc()) {
        vlRect r;
        clientRect(&r);
        // The canvas origin is added because the clip is not relative to it. Releasing the device
        // restores the origin but not the clip, so the exclusion outlasts this call.
        c->excludeClip(c->originX() + r.left(), c->originY() + r.top(), c->originX() + r.right(),
                       c->originY() + r.bottom());
    }
    return true;
}

namespace {

// Works on a copy, leaving the caller's event as it was. For a control at (10, 20), the point (3,
// 4) becomes (13, 24).
vlEvent inParent(const vlEvent& event, vlWindow* self) {
    vlEvent e(event);
    vlRect b;
    self->bounds(&b);
    e.point.offset(b.left(), b.top());
    return e;
}

}  // namespace

bool vlEmpty::onMouseDown(vlEvent& event) {
    vlWindow* p = parent();
    if (!p) return true;
    vlEvent e = inParent(event, this);
    return p->onMouseDown(e);
}

bool vlEmpty::onMouseMove(vlEvent& event) {
    vlWindow* p = parent();
    if (!p) return true;
    vlEvent e = inParent(event, this);
    return p->onMouseMove(e);
}

bool vlEmpty::onMouseUp(vlEvent& event) {
    if (vlWindow* p = parent()) {
        vlEvent e = inParent(event, this);
        p->onMouseUp(e);
    }
    // Sent for each release whether armed or not, and after the parent has handled the release
    // itself.
    notifyParent(kClick, kEventOther);
    return true;
}
