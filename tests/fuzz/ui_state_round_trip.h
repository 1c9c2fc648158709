#pragma once

// The read and write of a panel's saved-state record as the body of its block, shared by the
// fuzz targets of the panels' UI states: what is read must write, read back and write again
// unchanged.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"

namespace ui_state_round_trip {

// Reads the bytes into the record; true when the reader took them whole (or stopped at the
// block's end).
template <class State>
bool read(const void* data, size_t size, State& state) {
    plat::MemoryBlock block;
    if (!block.allocate(size == 0 ? 1 : size)) return false;
    if (size > 0) {
        std::memcpy(block.lock(), data, size);
        block.unlock();
    }
    MemCmdIO io(&state);
    io.attachRead(&block, 0);
    const int r = io.loadObject(&state);
    return r == 0 || r == -3;
}

// The record's block body as it writes it, closed by endLine ("end <class>\n").
template <class State>
std::string write(State& state, const char* endLine) {
    plat::MemoryBlock block;
    if (!block.allocate(256)) return std::string();
    MemCmdIO io(&state);
    io.attachWrite(&block, 0);
    state.writeCommands(&io);
    io.writeText(endLine);
    io.finishWrite();
    std::string text(static_cast<const char*>(block.lock()), block.size() - 1);
    block.unlock();
    return text;
}

// Stops the run, naming the target and what went wrong.
inline void check(bool ok, const char* target, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "%s fuzz: %s\n", target, what);
    std::abort();
}

}  // namespace ui_state_round_trip
