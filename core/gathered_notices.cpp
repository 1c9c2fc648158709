#include "core/gathered_notices.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/alert_message.h"

namespace gathered_notices_detail {

// The gatherings alive, innermost last.
std::vector<GatheredNotices*> gatherings;

}  // namespace gathered_notices_detail

bool gatherNotice(const char* text) {
    auto& all = gathered_notices_detail::gatherings;
    if (all.empty()) return false;
    all.back()->add(text);
    return true;
}

GatheredNotices::GatheredNotices(std::string file) : file_(std::move(file)) {
    gathered_notices_detail::gatherings.push_back(this);
}

GatheredNotices::~GatheredNotices() {
    if (gathering_) tell();
}

void GatheredNotices::discard() {
    stop();
    texts_.clear();
    count_ = 0;
}

void GatheredNotices::stop() {
    if (!gathering_) return;
    gathering_ = false;
    auto& all = gathered_notices_detail::gatherings;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void GatheredNotices::add(const char* text) {
    // One line: the leading breaks go, the others become blanks.
    std::string line;
    bool broken = false;
    for (const char* c = text != nullptr ? text : ""; *c != 0; ++c) {
        if (*c == '\r' || *c == '\n') {
            broken = true;
            continue;
        }
        if (broken && !line.empty()) line += ' ';
        broken = false;
        line += *c;
    }
    if (line.empty() || !seen_.insert(std::hash<std::string>{}(line)).second) return;
    ++count_;
    if (texts_.size() < static_cast<size_t>(kListed)) texts_.push_back(std::move(line));
}

std::string GatheredNotices::message(const std::string& ending) const {
    const std::string& file = file_;
    if (count_ == 0) return std::string();
    const int64_t n = count_;
    std::string text;
    if (n == 1) {
        text = "\rWhile reading " + file + ":\r\r";
    } else if (n <= kListed) {
        text = "\r" + std::to_string(n) + " problems while reading " + file + ":\r\r";
    } else {
        text = "\r" + std::to_string(n) + " problems while reading " + file + "; the first " +
               std::to_string(kListed) + ":\r\r";
    }
    for (size_t i = 0; i < texts_.size(); ++i) {
        if (i > 0) text += "\r";
        text += texts_[i];
    }
    if (!ending.empty()) text += "\r\r" + ending;
    return text;
}

void GatheredNotices::tell(const std::string& ending) {
    stop();
    const std::string text = message(ending);
    if (!text.empty()) alertMessage(text.c_str());
}
