#pragma once

// Keyword round trips of shaders, blocks and gradients: the object's lines as its owner writes
// them (begin/end included), and the block read back through the load loop.

#include <string>

#include "core/command_enabler.h"
#include "tests/scene/keyword_lines.h"

namespace shader_lines {

// The object's own lines without layout.
inline std::string linesOf(CommandEnabler& object) {
    return keyword_lines::plainLines(keyword_lines::writeLines(object));
}

// Reads the lines (which end with the object's "end" line) into object: the load result.
inline int readInto(CommandEnabler& object, const std::string& lines) {
    return keyword_lines::readLines(object, lines);
}

// Written, read into a fresh object and written again: the second text.
template <class T>
std::string rewritten(T& object) {
    const std::string first = linesOf(object) + "end " + object.className() + "\n";
    T back;
    EXPECT_EQ(readInto(back, first), 0) << first;
    return linesOf(back);
}

}  // namespace shader_lines
