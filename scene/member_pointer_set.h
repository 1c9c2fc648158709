#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class SceneMember;

// A set of member pointers in one open-addressed table (linear probing, removal by shifting the
// run back): nothing is allocated per member, and emptying the set keeps its table, so selecting
// and deselecting thousands of members does not churn the heap.
class MemberPointerSet {
  public:
    int count() const { return count_; }

    bool contains(const SceneMember* member) const {
        if (member == nullptr || slots_.empty()) return false;
        for (size_t i = slotOf(member);; i = next(i)) {
            if (slots_[i] == member) return true;
            if (slots_[i] == nullptr) return false;
        }
    }

    // False when the member was there already.
    bool insert(const SceneMember* member) {
        if (member == nullptr) return false;
        if (2 * (static_cast<size_t>(count_) + 1) > slots_.size())
            rehash(slots_.empty() ? 16 : 2 * slots_.size());
        size_t i = slotOf(member);
        for (; slots_[i] != nullptr; i = next(i)) {
            if (slots_[i] == member) return false;
        }
        slots_[i] = member;
        ++count_;
        return true;
    }

    // False when the member was not there.
    bool erase(const SceneMember* member) {
        if (member == nullptr || slots_.empty()) return false;
        size_t hole = slotOf(member);
        for (; slots_[hole] != member; hole = next(hole)) {
            if (slots_[hole] == nullptr) return false;
        }
        // A later member of the run moves into the hole unless its own slot lies after the hole:
        // no search may meet an empty slot before its member.
        for (size_t j = next(hole); slots_[j] != nullptr; j = next(j)) {
            const size_t mask = slots_.size() - 1;
            if (((j - slotOf(slots_[j])) & mask) >= ((j - hole) & mask)) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = nullptr;
        --count_;
        return true;
    }

    void clear() {
        if (count_ != 0) std::fill(slots_.begin(), slots_.end(), nullptr);
        count_ = 0;
    }

  private:
    size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
    size_t slotOf(const SceneMember* member) const {
        const uint64_t mixed = reinterpret_cast<uintptr_t>(member) * 0x9E3779B97F4A7C15ULL;
        return static_cast<size_t>(mixed >> 32) & (slots_.size() - 1);
    }
    void rehash(size_t size) {
        std::vector<const SceneMember*> old(size, nullptr);
        old.swap(slots_);
        count_ = 0;
        for (const SceneMember* member : old) {
            if (member != nullptr) insert(member);
        }
    }

    std::vector<const SceneMember*> slots_;
    int count_ = 0;
};
