/*
 * Collects the notices raised while a file is read and shows them as one message instead of an
 * alert for each. A GatheredNotices object puts itself on a stack when built, and gatherNotice
 * hands each text to the innermost one. Telling or discarding takes the object off the stack; a
 * told message goes to the gathering around it, or to an alert when there is none.
 */
#include "core/gathered_notices.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/a_file.h"
#include "core/alert_message.h"

namespace gathered_notices_detail {

// The gatherings alive, innermost last.
std::vector<GatheredNotices*> gatherings;

// The byte a keyword reader's notice ends with (" at byte 1615." or " at byte 70; ..."), or -1.
int64_t noticeByte(const std::string& text) {
    // The last match is used, so an earlier " at byte " within the notice does not count. Parsing
    // stops at the first character that is not a digit, and a number too large for 64 bits gives
    // -1.
    static constexpr std::string_view kAt = " at byte ";
    const size_t at = text.rfind(kAt);
    if (at == std::string::npos) return -1;
    int64_t byte = -1;
    const char* first = text.data() + at + kAt.size();
    const auto parsed = std::from_chars(first, text.data() + text.size(), byte);
    return parsed.ec == std::errc() && parsed.ptr != first ? byte : -1;
}

}  // namespace gathered_notices_detail

// False means that no gathering is alive and the text was not taken, so the caller still has to
// deal with it.
bool gatherNotice(const char* text) {
    auto& all = gathered_notices_detail::gatherings;
    if (all.empty()) return false;
    all.back()->add(text);
    return true;
}

// The stack holds a bare pointer, so the object must stay at its address until stop removes it.
GatheredNotices::GatheredNotices(std::string file) : file_(std::move(file)) {
    gathered_notices_detail::gatherings.push_back(this);
}

// Reports what was gathered unless tell or discard has already ended the gathering.
GatheredNotices::~GatheredNotices() {
    if (gathering_) tell();
}

void GatheredNotices::discard() {
    stop();
    texts_.clear();
    count_ = 0;
}

// Removal is by value, so a gathering that is not the innermost can end first, and a second call
// does nothing.
void GatheredNotices::stop() {
    if (!gathering_) return;
    gathering_ = false;
    auto& all = gathered_notices_detail::gatherings;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void GatheredNotices::tellLines() {
    tellLines_ = true;
}

int64_t GatheredNotices::lineOf(int64_t byte) {
    if (!linesRead_) {
        linesRead_ = true;
        AFile in(file_.c_str());
        if (in.openRead(0) != 0) return 0;
        std::vector<char> chunk(1 << 16);
        int64_t at = 0;
        for (int32_t n; (n = in.read(chunk.data(), static_cast<int32_t>(chunk.size()))) > 0;
             at += n) {
            for (int32_t i = 0; i < n; ++i)
                if (chunk[static_cast<size_t>(i)] == '\n') lineEnds_.push_back(at + i);
        }
    }
    // The line feeds before the byte, and the line after them.
    return std::lower_bound(lineEnds_.begin(), lineEnds_.end(), byte) - lineEnds_.begin() + 1;
}

void GatheredNotices::add(const char* text) {
    add(text, true);
}

void GatheredNotices::add(const char* text, bool ownFile) {
    // One line: the leading breaks go, the others become blanks.
    std::string line;
    bool broken = false;
    for (const char* c = text != nullptr ? text : ""; *c != 0; ++c) {
        if (*c == '\r' || *c == '\n') {
            broken = true;
            continue;
        }
        // A blank is added only once more text follows, so "\rA\r\nB\r" becomes "A B" with nothing
        // at the end.
        if (broken && !line.empty()) line += ' ';
        broken = false;
        line += *c;
    }
    if (line.empty()) return;
    if (tellLines_ && ownFile) {
        const int64_t byte = gathered_notices_detail::noticeByte(line);
        const int64_t number = byte >= 0 ? lineOf(byte) : 0;
        if (number > 0) line = "Line " + std::to_string(number) + ": " + line;
    }
    // A repeated line is dropped before counting, so count_ covers distinct lines, including those
    // beyond the kListed that are stored.
    if (!seen_.insert(std::hash<std::string>{}(line)).second) return;
    ++count_;
    if (texts_.size() < static_cast<size_t>(kListed)) texts_.push_back(std::move(line));
}

std::string GatheredNotices::message(const std::string& ending) const {
    const std::string& file = file_;
    // With nothing gathered the result is empty even when an ending is given, and tell then shows
    // nothing.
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
    // Leaving the stack first makes all.back() below the surrounding gathering and not this one.
    stop();
    const std::string text = message(ending);
    if (text.empty()) return;
    // A gathering around this one takes the notice as it stands: its bytes are another file's.
    auto& all = gathered_notices_detail::gatherings;
    if (!all.empty())
        all.back()->add(text.c_str(), false);
    else
        alertMessage(text.c_str());
}
