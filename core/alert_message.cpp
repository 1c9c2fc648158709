#include "core/alert_message.h"

#include <cstdio>
#include <string>

namespace alert_message_detail {

AlertMessageHandler handler = nullptr;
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
    if (showing) return;
    showing = true;
    if (handler) {
        handler(text ? text : "", owner);
    } else {
        toStandardError(text);
    }
    showing = false;
}

void setAlertMessageHandler(AlertMessageHandler h) {
    alert_message_detail::handler = h;
}
