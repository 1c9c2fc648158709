#pragma once

#include <string>
#include <vector>

#include "platform/window/native_window.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_window.h"

// A top-level window that keeps the reports of its controls as "id=value".
class ReportingParent : public vlWindow {
  public:
    explicit ReportingParent(const vlRect& r)
        : vlWindow(r, nullptr, "parent", true, false, false, false, false, false, false) {
        create();
    }
    std::vector<std::string> reports;
    bool onCommand(vlEvent& e) override {
        reports.push_back(std::to_string(e.id) + "=" + std::to_string(e.value));
        return false;
    }
};

// A mouse event at a point of the control's client area.
inline vlEvent mouseAt(vlWindow* w, int x, int y) {
    vlEvent e(w, 0, 0, 0);
    e.point.set(x, y);
    return e;
}

// Paints the control's window and answers its pixels.
inline plat::Surface* paintedSurface(vlWindow* w) {
    w->markTreeForRedraw();
    w->redrawTree(true);
    return plat::windowSurface(w->handle());
}
