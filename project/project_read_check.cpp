#include "project/project_read_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/read_budget.h"
#include "platform/file_handle.h"

namespace project_read_check_detail {

// Only the first two words of a line matter; the rest (a blob, a long text) is passed over.
constexpr size_t kLineStart = 80;
constexpr size_t kChunk = size_t{1} << 20;

// The first word of text from at, and at moved past it.
std::string_view word(std::string_view text, size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r'))
        ++at;
    const size_t start = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '\r')
        ++at;
    std::string_view w = text.substr(start, at - start);
    // The tokenizer drops the quotes.
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
    return w;
}

class BlockScan {
  public:
    // False once the budget is exceeded or the manager's own block has ended.
    bool line(std::string_view text) {
        size_t at = 0;
        const std::string_view keyword = word(text, at);
        if (keyword == "begin") {
            const std::string_view name = word(text, at);
            const std::string_view around = open_.empty() ? std::string_view() : open_.back();
            const bool record =
                (around == "SceneX" && name != "AnimGlobals") ||
                (around == "AnimTrack" && (name == "AnimPose" || name == "AnimTransition"));
            if (record && !budget_.addRecords()) return false;
            open_.emplace_back(name);
            // The manager itself is the first open block.
            return budget_.noteDepth(static_cast<int64_t>(open_.size()) + 1);
        }
        if (keyword == "end") {
            if (open_.empty()) return false;
            open_.pop_back();
            return true;
        }
        if (keyword == "TextVariableFileBatch" && open_.empty()) return budget_.addRecords();
        return true;
    }
    const ReadBudget& budget() const { return budget_; }

  private:
    ReadBudget budget_;
    std::vector<std::string> open_;
};

}  // namespace project_read_check_detail

using namespace project_read_check_detail;

std::string projectReadBudgetRefusal(const char* path) {
    plat::FileHandle file;
    if (!file.open(path, plat::FileHandle::Mode::read)) return std::string();
    BlockScan scan;
    std::vector<char> chunk(kChunk);
    std::string start;  // the start of the line that runs on past the chunk
    bool inLine = false;
    bool going = true;
    for (std::int64_t n; going && (n = file.read(chunk.data(), chunk.size())) > 0;) {
        const char* p = chunk.data();
        const char* end = p + n;
        while (going && p < end) {
            const char* stop = static_cast<const char*>(std::memchr(p, '\n', end - p));
            const char* lineEnd = stop != nullptr ? stop : end;
            if (start.size() < kLineStart) {
                const size_t take =
                    std::min(kLineStart - start.size(), static_cast<size_t>(lineEnd - p));
                start.append(p, take);
            }
            inLine = stop == nullptr;
            if (stop == nullptr) break;
            going = scan.line(start);
            start.clear();
            p = stop + 1;
        }
    }
    if (going && inLine && !start.empty()) scan.line(start);
    return scan.budget().message();
}
