#pragma once

#include <cstdint>
#include <span>
#include <string_view>

class vlStringTable;

// The catalogue of interface texts that windows, panels and dialogs take by number. The indices
// are fixed (callers name entries by them) and run from 0 to 515 with gaps; several texts stand
// under more than one index, and each index keeps its own entry.

struct UiStringEntry {
    int32_t index;
    // Taken as it stands: "\r" breaks the lines of message boxes and multi-line labels, "\r\n" a
    // two-line control label, leading blanks indent a caption, "%s" and "%d" are for the caller.
    std::string_view text;
};

// Every entry, in the order they are added to a table.
std::span<const UiStringEntry> uiStringEntries();

// Adds every entry to the table (which copies the texts). An index the table already holds keeps
// its first text.
void fillUiStrings(vlStringTable& table);

// The table uiString reads: the application hands over the one it created and filled at start-up,
// and null before it deletes it.
void setUiStringTable(const vlStringTable* table);
const vlStringTable* uiStringTable();

// The text of the index as the table holds it (valid while the table lives: keep a copy to keep
// it); null when no table is set or it has no entry for the index.
const char* uiString(int32_t index);
