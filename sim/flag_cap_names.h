#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The named cap styles of the two ends of a flag pole: the names, without ".vlo", of the files in
// the "Flagpole Top Caps" and "Flagpole Bottom Caps" library folders, sorted without regard to
// case. Each list is read once, at its first use, so that the cap menus and the flags read from
// files agree on the ids (3 + the index); caps added later appear after the program starts again.
const std::vector<std::string>& flagCapNames(bool top);
// Both folders are read again at the next use (tests, after they lay out a folder).
void forgetFlagCapNames();
// The cap style id of a named cap: 3 + its index in the names, or 1 (None) when no file has it.
int32_t capStyleOfName(const std::vector<std::string>& names, const std::string& name);
