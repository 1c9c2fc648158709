#pragma once

// Every allocation of the program counts in counted_allocations::count. This replaces the global
// operator new and delete: include it in one source file of a benchmark program only, and
// bench/support/allocation_count.h in the others that read the count.

#include <cstdlib>
#include <new>

#include "bench/support/allocation_count.h"

// Out of line, so that the compiler never pairs an inlined free with a new it sees.
[[gnu::noinline]] void* operator new(std::size_t size) {
    counted_allocations::count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return operator new(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
