#pragma once

// The per-thread pools behind the curves' point arrays, the shapes' curve arrays and the outlines'
// shape arrays. Taking an array from a pool and giving it back are inline: a font's outlines
// make and drop a shape's point block and curve array for every contour, and the work of a
// call (its frame, the thread's pool looked up again) came to as much as the pool's own.

#include <cstddef>
#include <memory>

// Under AddressSanitizer a kept array is poisoned until it is handed out again, so a use of freed
// points is still reported.
#if defined(__SANITIZE_ADDRESS__)
#define FF_CURVE_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FF_CURVE_POOL_POISON 1
#endif
#endif
#ifdef FF_CURVE_POOL_POISON
#include <sanitizer/asan_interface.h>
#define FF_CURVE_POOL_HIDE(p, size) ASAN_POISON_MEMORY_REGION(p, size)
#define FF_CURVE_POOL_SHOW(p, size) ASAN_UNPOISON_MEMORY_REGION(p, size)
#else
#define FF_CURVE_POOL_HIDE(p, size) ((void)(p), (void)(size))
#define FF_CURVE_POOL_SHOW(p, size) ((void)(p), (void)(size))
#endif

namespace curve_pool {

// Arrays of up to this many items are kept for reuse, each size on its own.
constexpr std::size_t kPooledUpTo = 16;
// Larger arrays are kept when their size is a multiple of the step up to the largest, a class per
// multiple, and only while the thread keeps no more than the pool's byte limit of them in all.
constexpr std::size_t kLargeStep = 16;
constexpr std::size_t kLargestPooled = 1024;
constexpr std::size_t kClasses = kPooledUpTo + kLargestPooled / kLargeStep;

// The class of an array of n items, or 0 for one that is not kept.
constexpr std::size_t poolClass(std::size_t n) {
    if (n <= kPooledUpTo) return n;
    if (n <= kLargestPooled && n % kLargeStep == 0) return kPooledUpTo + n / kLargeStep - 1;
    return 0;
}

// n, or past kPooledUpTo the next size a class keeps.
constexpr std::size_t classSize(std::size_t n) {
    if (n <= kPooledUpTo || n > kLargestPooled) return n;
    return (n + kLargeStep - 1) / kLargeStep * kLargeStep;
}

struct FreeArray {
    FreeArray* next;
};

// Kept arrays of one item type on one thread. Limits: arrays kept per small size, and bytes kept
// in the classes past kPooledUpTo.
template <typename Item, int KeptPerSize, std::size_t KeptLargeBytes>
struct ArrayPool {
    static_assert(sizeof(Item) >= sizeof(FreeArray));

    FreeArray* heads[kClasses + 1] = {};
    int counts[kClasses + 1] = {};
    std::size_t largeBytes = 0;  // kept in the classes past kPooledUpTo

    // Raw storage for n items: a kept array of class k, or null.
    Item* take(std::size_t k, std::size_t n) noexcept {
        FreeArray* a = heads[k];
        if (a == nullptr) return nullptr;
        FF_CURVE_POOL_SHOW(a, n * sizeof(Item));
        heads[k] = a->next;
        --counts[k];
        if (k > kPooledUpTo) largeBytes -= n * sizeof(Item);
        return reinterpret_cast<Item*>(a);
    }

    // True when the array of class k was kept.
    bool keep(Item* array, std::size_t k, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(Item);
        if (k <= kPooledUpTo ? counts[k] >= KeptPerSize : largeBytes + bytes > KeptLargeBytes)
            return false;
        auto* a = reinterpret_cast<FreeArray*>(array);
        a->next = heads[k];
        heads[k] = a;
        ++counts[k];
        if (k > kPooledUpTo) largeBytes += bytes;
        // The link stays readable: the leak checker ignores pointers in poisoned memory, and
        // would take every kept array past the first of a class for a leak.
        FF_CURVE_POOL_HIDE(reinterpret_cast<char*>(a) + sizeof(FreeArray),
                           bytes - sizeof(FreeArray));
        return true;
    }
};

// Storage for n items: a kept array from the thread's pool (null until the thread first gives
// one back, and once its pools are gone), else the heap's.
template <typename Item, typename Pool>
[[gnu::always_inline]] inline Item* allocate(Pool* pool, std::size_t n) {
    if (const std::size_t k = poolClass(n); k != 0 && pool != nullptr) {
        if (Item* a = pool->take(k, n)) return a;
    }
    return std::allocator<Item>().allocate(n);
}

// Gives back storage of n items: kept by the thread's pool when it has room, else to the heap.
// keepFirst keeps it in a pool it starts, for a thread that has none yet.
template <typename Item, typename Pool>
[[gnu::always_inline]] inline void deallocate(Pool* pool,
                                              bool (*keepFirst)(Item*, std::size_t,
                                                                std::size_t) noexcept,
                                              Item* array, std::size_t n) noexcept {
    if (const std::size_t k = poolClass(n); k != 0) {
        if (pool != nullptr ? pool->keep(array, k, n) : keepFirst(array, k, n)) return;
    }
    std::allocator<Item>().deallocate(array, n);
}

}  // namespace curve_pool
