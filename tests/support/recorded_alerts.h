#pragma once

#include <string>
#include <vector>

#include "core/alert_message.h"

namespace ff_test {

// The alerts shown since the test cleared the list, for tests that install recordAlert as the
// alert handler.
inline std::vector<std::string>& alerts() {
    static std::vector<std::string> shown;
    return shown;
}

inline void recordAlert(const char* text, vlWindow*) {
    alerts().emplace_back(text);
}

}  // namespace ff_test
