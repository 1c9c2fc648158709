/*
 * Holds one program-wide set of read limits behind a mutex and completes the counter that readers
 * check against them. A budget copies its limits when it is built, so changing the defaults later
 * affects only budgets built afterwards. The first count to go over latches the budget, and
 * message() turns the stored kind into text.
 */
#include "core/read_budget.h"

#include <cstdio>
#include <mutex>

namespace read_budget_detail {

std::mutex& limitsLock() {
    static std::mutex lock;
    return lock;
}

// Built on first use, so start-up code in another file can call it too; both accessors of the
// limits take limitsLock() first and copy whole structs under it.
ReadLimits& sharedLimits() {
    static ReadLimits limits;
    return limits;
}

}  // namespace read_budget_detail

ReadLimits defaultReadLimits() {
    std::lock_guard<std::mutex> hold(read_budget_detail::limitsLock());
    return read_budget_detail::sharedLimits();
}

void setDefaultReadLimits(const ReadLimits& limits) {
    std::lock_guard<std::mutex> hold(read_budget_detail::limitsLock());
    read_budget_detail::sharedLimits() = limits;
}

// Depth is a level, not a sum, so nothing is added up: with nesting at 256, depth 256 passes and
// 257 latches the budget.
bool ReadBudget::noteDepth(int64_t depth) {
    if (exceeded_) return false;
    if (depth > limits_.nesting) {
        exceeded_ = true;
        kind_ = kNesting;
        return false;
    }
    return true;
}

const char* ReadBudget::kindName(Kind kind) {
    switch (kind) {
        case kRecords:
            return "records";
        case kPoints:
            return "points";
        case kNesting:
            return "nesting levels";
        case kDecompressedBytes:
            return "decompressed bytes";
    }
    return "records";
}

std::string ReadBudget::message() const {
    if (!exceeded_) return {};
    int64_t limit = limits_.records;
    if (kind_ == kPoints) limit = limits_.points;
    if (kind_ == kNesting) limit = limits_.nesting;
    if (kind_ == kDecompressedBytes) limit = limits_.decompressedBytes;
    char text[200];
    std::snprintf(text, sizeof text,
                  "The file needs more than %lld %s, the read budget of %s; it was not read.",
                  static_cast<long long>(limit), kindName(kind_), kindName(kind_));
    return text;
}
