/*
 * Routes a notice to at most one destination: gatherNotice gets it first, then the test handler,
 * then the registered presenter, and standard error when neither is set. Handler and presenter are
 * plain global pointers that nothing here deletes.
 */
#include "core/alert_message.h"

#include <cstdio>
#include <string>

#include "core/gathered_notices.h"

namespace alert_message_detail {

AlertPresenter* presenter = nullptr;
AlertMessageHandler testHandler = nullptr;
bool showing = false;

void toStandardError(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s) {
        if (c == '\r') c = '\n';
    }
    if (s.empty() || s.back() != '\n') s += '\n';
    std::fputs(s.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace alert_message_detail

void alertMessage(const char* text, vlWindow* owner) {
    using namespace alert_message_detail;
    if (gatherNotice(text)) return;
    // A handler or presenter that raises an alert itself comes back to this test and returns, so
    // no second alert opens inside the first.
    if (showing) return;
    showing = true;
    const char* shown = text ? text : "";
    if (testHandler) {
        testHandler(shown, owner);
    } else if (presenter) {
        presenter->showAlert(shown, owner);
    } else {
        toStandardError(shown);
    }
    showing = false;
}

AlertPresenter* alertPresenter() {
    return alert_message_detail::presenter;
}

void setAlertPresenter(AlertPresenter* presenter) {
    alert_message_detail::presenter = presenter;
}

void setAlertMessageHandler(AlertMessageHandler h) {
    alert_message_detail::testHandler = h;
}
