/*
 * Gives the window tests a way to empty the message queue and a window that logs its handler calls
 * as short texts. A test sends events or queues messages, calls dispatchQueued where needed, and
 * compares the log with the expected order.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/window/native_window.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_window.h"

// Hands every queued message to its window, as a loop would, without idle work.
inline void dispatchQueued() {
    plat::Message m;
    // The count is read again on each turn, so messages queued by a handler are dispatched too.
    // Testing it first keeps peekMessage from being called on an empty queue.
    while (plat::queuedMessageCount() > 0 && plat::peekMessage(&m, true))
        plat::dispatchMessage(m);
}

// A window that writes down each handler call: "down 3,4", "key 1009", "wheel 0,-1" ...
class RecordingWindow : public vlWindow {
  public:
    RecordingWindow(const vlRect& r, vlWindow* parent, bool windowless = false, bool mdi = false,
                    bool popup = false)
        : vlWindow(r, parent, "rec", true, popup, mdi, windowless, false, false, false) {}
    std::vector<std::string> calls;
    // Not owned, and must outlive the window's last call. Entries carry the window's name, as in
    // "rec:down 3,4", so that the order across windows can be read.
    std::vector<std::string>* shared = nullptr;  // a log kept across windows

    void note(const std::string& s) {
        calls.push_back(s);
        if (shared) shared->push_back(std::string(name()) + ":" + s);
    }
    static std::string pt(const vlEvent& e) {
        return std::to_string(e.point.x()) + "," + std::to_string(e.point.y());
    }
    bool onMouseDown(vlEvent& e) override {
        note("down " + pt(e));
        // Logged first, so the entry precedes whatever the base class triggers.
        return vlWindow::onMouseDown(e);
    }
    bool onMouseUp(vlEvent& e) override {
        note("up " + pt(e));
        return true;
    }
    bool onMouseMove(vlEvent& e) override {
        note("move " + pt(e));
        return true;
    }
    bool onDoubleClick(vlEvent& e) override {
        note("dbl " + pt(e));
        return true;
    }
    bool onKeyDown(vlEvent& e) override {
        note("key " + std::to_string(e.key));
        return false;
    }
    bool onMouseWheel(double dx, float dy) override {
        // The casts drop fractions: a turn of 0.5 is logged as 0.
        note("wheel " + std::to_string(static_cast<int>(dx)) + "," +
             std::to_string(static_cast<int>(dy)));
        return false;
    }
    bool onCommand(vlEvent& e) override {
        note("cmd " + std::to_string(e.id) + "=" + std::to_string(e.value));
        return false;
    }
    bool draw(vlEvent& e) override {
        note("draw");
        return vlWindow::draw(e);
    }
    void onIdle() override { note("idle"); }
};
