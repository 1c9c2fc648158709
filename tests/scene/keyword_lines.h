#pragma once

// A member's keyword lines through a memory stream, for the camera and light tests: written as a
// scene block writes them, read back the way a scene block feeds them, and stripped of the
// stream's layout.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"

namespace keyword_lines {

// The member's own lines, as writeCommands puts them into a memory block.
inline std::string writeLines(CommandEnabler& member) {
    plat::MemoryBlock block;
    EXPECT_TRUE(block.allocate(64));
    std::string text;
    {
        MemCmdIO io(&member);
        EXPECT_EQ(io.attachWrite(&block, 0), 0);
        EXPECT_EQ(member.writeCommands(&io), 0);
        EXPECT_EQ(io.finishWrite(), 0);
    }
    auto* bytes = static_cast<const char*>(block.lock());
    text.assign(bytes, block.size() - 1);
    block.unlock();
    // Drop the stream's closing marker line.
    const size_t marker = text.find(kEndOfStream);
    if (marker != std::string::npos) text.erase(marker);
    return text;
}

// Runs the text through the member's keyword handlers, the way a scene block feeds it: the load
// loop until "end" pops the member. The load result.
inline int readLines(CommandEnabler& member, const std::string& text) {
    plat::MemoryBlock block;
    EXPECT_TRUE(block.allocate(text.size() + 1, true));
    std::memcpy(block.lock(), text.data(), text.size());
    block.unlock();
    MemCmdIO io(nullptr);
    EXPECT_EQ(io.attachRead(&block, 0), 0);
    return io.loadObject(&member);
}

// The keyword lines as the writer made them: the memory stream indents each line by the block
// depth and follows it with an empty line.
inline std::string plainLines(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const size_t first = text.find_first_not_of(' ', start);
        if (first < end) out.append(text, first, end - first).push_back('\n');
        start = end + 1;
    }
    return out;
}

}  // namespace keyword_lines
