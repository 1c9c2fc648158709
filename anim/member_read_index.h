#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/name_handle.h"

// The names already in a member list, kept while the list is read line by line so that each line
// checks for a duplicate in constant time instead of searching the list. The owner drops it when
// the read ends and whenever it edits the list; a list whose length changed behind its back is
// indexed afresh. An open-addressed table of entry addresses: no allocation per member.
class MemberReadIndex {
  public:
    // True when the handle is not in the list yet: the caller then appends it to the list.
    bool addIfNew(const std::vector<NameHandle>& list, const NameHandle& handle) {
        if (!valid_ || counted_ != list.size()) {
            slots_.assign(capacityFor(list.size() + 1), nullptr);
            used_ = 0;
            for (const NameHandle& h : list)
                insert(h.entry());
            valid_ = true;
        }
        if (!insert(handle.entry())) {
            counted_ = list.size();
            return false;
        }
        counted_ = list.size() + 1;
        return true;
    }
    // Slots visited by every index of the program so far: what the reads cost, for tests that
    // check they stay linear.
    static uint64_t probes() { return probes_; }

    void drop() {
        slots_ = {};
        used_ = 0;
        valid_ = false;
    }

  private:
    static std::size_t capacityFor(std::size_t n) {
        std::size_t capacity = 64;
        while (capacity < 2 * n)
            capacity *= 2;
        return capacity;
    }
    // False when the entry was there already.
    bool insert(const NameEntry* entry) {
        if (2 * (used_ + 1) > slots_.size()) {
            std::vector<const NameEntry*> old(capacityFor(used_ + 1), nullptr);
            old.swap(slots_);
            used_ = 0;
            for (const NameEntry* e : old)
                if (e != nullptr) insert(e);
        }
        const std::size_t mask = slots_.size() - 1;
        // Entry addresses differ in their high bits too: mix them all into the slot.
        uint64_t h = reinterpret_cast<uintptr_t>(entry);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
            ++probes_;
            if (slots_[i] == entry) return false;
            if (slots_[i] == nullptr) {
                slots_[i] = entry;
                ++used_;
                return true;
            }
        }
    }

    static inline thread_local uint64_t probes_ = 0;
    std::vector<const NameEntry*> slots_;
    std::size_t used_ = 0;
    std::size_t counted_ = 0;
    bool valid_ = false;
};
