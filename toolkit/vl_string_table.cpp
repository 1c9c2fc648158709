/*
 * Appends texts to a list and finds them by index through a position map.
 */
#include "toolkit/vl_string_table.h"

void vlStringTable::append(int32_t index, std::string_view text) {
    entries_.push_back({index, std::string(text)});
    // emplace leaves an existing key alone, so a later duplicate is stored but not found.
    first_.emplace(index, entries_.size() - 1);
}

const char* vlStringTable::find(int32_t index, std::string* out) const {
    if (out != nullptr) out->clear();
    const auto it = first_.find(index);
    if (it == first_.end()) return nullptr;
    const std::string& text = entries_[it->second].text;
    if (out != nullptr) *out = text;
    return text.c_str();
}
