#pragma once

#include <string>

// Why a project file would be refused by the read budget, found by a scan of its block lines
// before anything is read or closed: the budget's message, or empty when the file stays within
// it (or cannot be scanned, which the read itself then reports). It counts what the reader
// counts: the members of a scene block, the segments of a track, the text batch rows, and the
// depth of open blocks.
std::string projectReadBudgetRefusal(const char* path);
