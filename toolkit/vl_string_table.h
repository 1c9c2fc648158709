#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The index-to-text table behind the application's interface strings: entries kept in the order
// they were added, the first entry of an index winning its lookups.
class vlStringTable {
  public:
    vlStringTable() = default;
    virtual ~vlStringTable() = default;

    void add(int32_t index, std::string_view text) { append(index, text); }
    void addAlias(int32_t index, std::string_view text) { append(index, text); }
    void append(int32_t index, std::string_view text);
    // The stored text of the index's first entry, or null. With out given, it receives a copy
    // (any length), or is emptied when the index was never added.
    const char* find(int32_t index, std::string* out = nullptr) const;
    const char* lookup(int32_t index, std::string* out = nullptr) const { return find(index, out); }
    const char* lookupAlias(int32_t index, std::string* out = nullptr) const {
        return find(index, out);
    }
    int count() const { return static_cast<int>(entries_.size()); }

  private:
    struct Entry {
        int32_t index;
        std::string text;
    };
    std::vector<Entry> entries_;
    // Position of each index's first entry: lookups do not walk the list.
    std::unordered_map<int32_t, size_t> first_;
};
