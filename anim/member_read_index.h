#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "core/name_handle.h"

// The names already in a member list, kept while the list is read line by line so that each line
// checks for a duplicate in constant time instead of searching the list. The owner drops it when
// the read ends and whenever it edits the list; a list whose length changed behind its back is
// indexed afresh.
class MemberReadIndex {
  public:
    // True when the handle is not in the list yet: the caller then appends it to the list.
    bool addIfNew(const std::vector<NameHandle>& list, const NameHandle& handle) {
        if (!valid_ || counted_ != list.size()) {
            entries_.clear();
            entries_.reserve(list.size() * 2);
            for (const NameHandle& h : list)
                entries_.insert(h.entry());
            valid_ = true;
        }
        if (!entries_.insert(handle.entry()).second) {
            counted_ = list.size();
            return false;
        }
        counted_ = list.size() + 1;
        return true;
    }
    void drop() {
        entries_ = {};
        valid_ = false;
    }

  private:
    std::unordered_set<const NameEntry*> entries_;
    std::size_t counted_ = 0;
    bool valid_ = false;
};
