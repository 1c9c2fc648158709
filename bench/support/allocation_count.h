#pragma once

// How many allocations the program has made, for a benchmark to tell how many its timed loop
// made; counted by the operator new of bench/support/counted_allocations.h, which one source file
// of the program includes.

#include <atomic>

namespace counted_allocations {
inline std::atomic<long> count{0};
}  // namespace counted_allocations
