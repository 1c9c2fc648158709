/*
 * Keeps counted names in singly linked chains that the table owns: intern adds an entry or counts
 * it up, release counts down and frees it at zero, and contains searches a single chain. first and
 * next share a cursor kept as a bucket number and a position, not as a pointer, so changes to a
 * chain during a walk shift what next returns.
 */
#pragma once

// The name table as it first was (a fixed array of buckets chosen by NameTable::bucketOf, each a
// chain with the newest entry first), kept as the reference that the grown table must match in
// everything a caller can see: iteration order, the case rule of contains, counts.

#include <cstring>
#include <string>
#include <vector>

#include "core/name_table.h"

namespace name_table_reference {

class ReferenceTable {
  public:
    struct Entry {
        std::string name;
        bool hasValue = false;
        int refs = 0;
        Entry* next = nullptr;
    };

    explicit ReferenceTable(int bucketCount)
        : buckets_(static_cast<size_t>(bucketCount >= 1 ? bucketCount : 1), nullptr) {}
    ~ReferenceTable() {
        for (Entry* head : buckets_) {
            while (head != nullptr) {
                Entry* next = head->next;
                delete head;
                head = next;
            }
        }
    }
    ReferenceTable(const ReferenceTable&) = delete;
    ReferenceTable& operator=(const ReferenceTable&) = delete;

    void intern(const std::string& name, bool value) {
        Entry*& head = buckets_[bucket(name)];
        for (Entry* e = head; e != nullptr; e = e->next) {
            if (e->name == name) {
                // A value once set stays set for the life of the entry.
                if (value) e->hasValue = true;
                ++e->refs;
                return;
            }
        }
        head = new Entry{name, value, 1, head};
    }

    void release(const std::string& name) {
        // link points at the pointer that leads to e, so unlinking the head and unlinking a later
        // entry are the same assignment.
        for (Entry** link = &buckets_[bucket(name)]; *link != nullptr; link = &(*link)->next) {
            Entry* e = *link;
            if (e->name != name) continue;
            if (--e->refs == 0) {
                *link = e->next;
                delete e;
            }
            return;
        }
    }

    bool contains(const std::string& name, bool exactCase, bool requireValue) const {
        // The chain is chosen by the spelling asked for, so without exact case a name matches only
        // if both spellings share a bucket.
        for (Entry* e = buckets_[bucket(name)]; e != nullptr; e = e->next) {
            const bool match = exactCase ? e->name == name : lower(e->name) == lower(name);
            if (match && (!requireValue || e->hasValue)) return true;
        }
        return false;
    }

    const Entry* first() {
        iterBucket_ = -1;
        iterPos_ = -1;
        for (size_t b = 0; b < buckets_.size(); ++b) {
            if (buckets_[b] != nullptr) {
                iterBucket_ = static_cast<int>(b);
                iterPos_ = 0;
                return buckets_[b];
            }
        }
        return nullptr;
    }

    const Entry* next() {
        if (iterBucket_ < 0) return nullptr;
        Entry* e = buckets_[static_cast<size_t>(iterBucket_)];
        if (e == nullptr) return nullptr;
        // The position is counted afresh from the head. With the chain A, B, C and the cursor on
        // A, releasing A makes B position 0 and C comes next, skipping B; interning N at the head
        // instead makes A come up twice.
        for (int i = 0; i < iterPos_; ++i) {
            e = e->next;
            // Fewer entries are left than the position needs: the walk ends here, without going on
            // to later buckets.
            if (e == nullptr) {
                iterBucket_ = iterPos_ = -1;
                return nullptr;
            }
        }
        if (e->next != nullptr) {
            ++iterPos_;
            return e->next;
        }
        for (size_t b = static_cast<size_t>(iterBucket_) + 1; b < buckets_.size(); ++b) {
            if (buckets_[b] != nullptr) {
                iterBucket_ = static_cast<int>(b);
                iterPos_ = 0;
                return buckets_[b];
            }
        }
        iterBucket_ = iterPos_ = -1;
        return nullptr;
    }

  private:
    size_t bucket(const std::string& name) const {
        return static_cast<size_t>(
            NameTable::bucketOf(name.c_str(), static_cast<int>(buckets_.size())));
    }
    static std::string lower(std::string s) {
        for (char& c : s) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return s;
    }

    std::vector<Entry*> buckets_;
    int iterBucket_ = -1;
    int iterPos_ = -1;
};

}  // namespace name_table_reference
