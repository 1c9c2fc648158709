#pragma once

#include <cstddef>
#include <string>

namespace plat {

// The C library's allocator backs the heap with huge pages only when a tunable says so at process
// start. A fresh page costs a fault on first write, and in a virtual machine the host's own work
// behind it: several seconds per GiB of 4 KB pages against a small fraction of that for 2 MB
// pages, so a process that builds a large scene once waits mostly on fresh memory without them.

// The GLIBC_TUNABLES text a process should run with, given the one it has (null when unset): the
// same settings with the heap's huge-page settings added where they are missing, or empty when
// nothing needs to change (a setting the user gave stands, whatever its value).
std::string heapTunablesWithHugePages(const char* current);

// Runs `program` (normally "/proc/self/exe") again with argv and the huge-page tunable added when
// this process started without it. Returns when nothing needs to change, when this process is
// itself such a restart, or when the program cannot be run again (the heap then keeps its small
// pages). Call first thing in main, before any thread starts.
void restartWithHugePageHeap(const char* program, char** argv);

// Asks for the whole huge pages inside [data, data + bytes) to be huge pages when first written:
// for a large array from the heap about to be written whole (the heap's own advice may not cover
// memory it hands out again), whose first writes then fault once per huge page, not per small one.
// Only speed depends on it.
void adviseHugePagesWithin(void* data, std::size_t bytes) noexcept;

}  // namespace plat
