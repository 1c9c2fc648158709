#include "app/dialogs/lumi_prompts.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace lumi_prompts_detail {

constexpr int32_t kPromptItem = 1004;
constexpr int32_t kAnswerItem = 1003;
// What the callers' 256-byte buffers held, their terminating zero aside.
constexpr size_t kMaxAnswerBytes = 255;

// The text cut to at most n bytes without splitting a UTF-8 sequence.
std::string cutOnCharacter(const std::string& text, size_t n) {
    if (text.size() <= n) return text;
    size_t end = n;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

}  // namespace lumi_prompts_detail

bool askTextInput(vlWindow* owner, const char* title, const char* prompt, int /*unused*/,
                  const std::string& defaultText, std::string& answer) {
    using namespace lumi_prompts_detail;
    // The default is copied first: callers pass one string as default and answer.
    const std::string shown = defaultText;
    vlInputDialog dialog(kNamePromptResource, owner, prompt, kPromptItem, kAnswerItem,
                         shown.c_str(), title);
    std::string entered;
    if (dialog.runForText(&entered) != 0 || entered.empty()) return false;
    answer = cutOnCharacter(entered, kMaxAnswerBytes);
    return true;
}

double lenientDouble(const std::string& text) {
    const char* start = text.c_str();
    while (*start != '\0' && std::isspace(static_cast<unsigned char>(*start)) != 0)
        ++start;
    // The longest prefix that reads as a number; none gives 0. Infinities and NaN are text.
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end == start || !std::isfinite(value)) return 0.0;
    return value;
}

int lenientInt(const std::string& text) {
    const char* start = text.c_str();
    while (*start != '\0' && std::isspace(static_cast<unsigned char>(*start)) != 0)
        ++start;
    char* end = nullptr;
    const long long value = std::strtoll(start, &end, 10);
    if (end == start) return 0;
    // Beyond an int: the nearest end of the range.
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool askDoubleInput(vlWindow* owner, const char* title, const char* prompt, int unused,
                    double value, double& out) {
    char shown[64];
    std::snprintf(shown, sizeof shown, "%g", value);
    std::string answer;
    if (!askTextInput(owner, title, prompt, unused, shown, answer)) {
        out = value;
        return false;
    }
    out = lenientDouble(answer);
    return true;
}

bool askIntInput(vlWindow* owner, const char* title, const char* prompt, int unused, int value,
                 int& out) {
    std::string answer;
    if (!askTextInput(owner, title, prompt, unused, std::to_string(value), answer)) {
        out = value;
        return false;
    }
    out = lenientInt(answer);
    return true;
}

// ---- LumiValueDialog ----

LumiValueDialog::LumiValueDialog(const vlRect& bounds, vlWindow* /*parent*/, const char* title,
                                 const char* label, double minimum, double maximum)
    : LumiDialog(
          vlRect(bounds.left(), bounds.top(), bounds.left() + kWidth, bounds.top() + kHeight),
          title) {
    create();
    slider_ = std::make_unique<vlSlider>(label, vlRect(10, 12, 10 + 130, 12 + 34), this, kSliderId,
                                         minimum, maximum, minimum, 0, 1, true, false, 0.0, false,
                                         false, 0, false, false);
    setSize(kWidth, kHeight);
    // Both buttons sit 30 pixels above the bottom, at a quarter and three quarters of the width
    // less 30 (truncated).
    const int cancelLeft = static_cast<int>(kWidth * 0.25 - 30);
    const int okLeft = static_cast<int>(kWidth * 0.75 - 30);
    const int top = kHeight - 30;
    cancelButton_ = std::make_unique<vlButton>(vlRect(cancelLeft, top, cancelLeft + 60, top + 20),
                                               this, "Cancel", kCancelId, false, nullptr);
    okButton_ = std::make_unique<vlButton>(vlRect(okLeft, top, okLeft + 60, top + 20), this, "OK",
                                           kOkId, false, nullptr);
    show();
}

LumiValueDialog::~LumiValueDialog() = default;

bool LumiValueDialog::onCommand(vlEvent& event) {
    if (event.id == kOkId)
        finish(true);
    else if (event.id == kCancelId)
        finish(false);
    return false;
}

bool LumiValueDialog::onKeyDown(vlEvent& event) {
    // Control+"." cancels as Escape does.
    if (event.key == '.' && event.control) event.key = 27;
    mapConfirmKeys(event, kOkId, kCancelId);
    return false;
}
