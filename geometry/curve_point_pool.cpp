// The per-thread pools behind the curves' point arrays, the shapes' curve arrays and the outlines'
// shape arrays.
#include <cstddef>
#include <memory>

#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/curve_point2.h"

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
#define FF_POISON(p, size) ASAN_POISON_MEMORY_REGION(p, size)
#define FF_UNPOISON(p, size) ASAN_UNPOISON_MEMORY_REGION(p, size)
#else
#define FF_POISON(p, size) ((void)(p), (void)(size))
#define FF_UNPOISON(p, size) ((void)(p), (void)(size))
#endif

namespace {

// Arrays of up to this many items are kept for reuse, each size on its own.
constexpr std::size_t kPooledUpTo = 16;
// Larger arrays are kept when their size is a multiple of the step up to the largest, a class per
// multiple, and only while the thread keeps no more than the pool's byte limit of them in all.
constexpr std::size_t kLargeStep = 16;
constexpr std::size_t kLargestPooled = 1024;
constexpr std::size_t kClasses = kPooledUpTo + kLargestPooled / kLargeStep;

// The class of an array of n items, or 0 for one that is not kept.
std::size_t poolClass(std::size_t n) {
    if (n <= kPooledUpTo) return n;
    if (n <= kLargestPooled && n % kLargeStep == 0) return kPooledUpTo + n / kLargeStep - 1;
    return 0;
}

// n, or past kPooledUpTo the next size a class keeps.
std::size_t classSize(std::size_t n) {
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
    std::size_t sizes[kClasses + 1] = {};  // items per array of each class
    int counts[kClasses + 1] = {};
    std::size_t largeBytes = 0;  // kept in the classes past kPooledUpTo

    ArrayPool() noexcept {
        for (std::size_t n = 1; n <= kLargestPooled; ++n) {
            if (poolClass(n) != 0) sizes[poolClass(n)] = n;
        }
    }

    // Raw storage for n items: a kept array of class k, or null.
    Item* take(std::size_t k, std::size_t n) noexcept {
        FreeArray* a = heads[k];
        if (a == nullptr) return nullptr;
        FF_UNPOISON(a, n * sizeof(Item));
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
        FF_POISON(reinterpret_cast<char*>(a) + sizeof(FreeArray), bytes - sizeof(FreeArray));
        return true;
    }

    void freeAll() noexcept {
        for (std::size_t k = 1; k <= kClasses; ++k) {
            const std::size_t n = sizes[k];
            while (heads[k] != nullptr) {
                FreeArray* a = heads[k];
                FF_UNPOISON(a, n * sizeof(Item));
                heads[k] = a->next;
                std::allocator<Item>().deallocate(reinterpret_cast<Item*>(a), n);
            }
            counts[k] = 0;
        }
        largeBytes = 0;
    }
};

// Points: a glyph's or a letter's curves, dropped together, fit; shapes' point blocks up to 1 MB.
using PointPool = ArrayPool<CurvePoint2, 1024, std::size_t{1} << 20>;
// A shape's curve array: the shapes of a few glyphs or letters.
using CurvePool = ArrayPool<Curve2, 128, std::size_t{1} << 19>;

// An outline's shape array: the outlines of a few glyphs or letters (a shape is about 200 bytes).
using ShapePool = ArrayPool<CompositeCurve2, 32, std::size_t{1} << 18>;

// Plain thread-locals, readable until the thread is gone: arrays freed after the pool (static
// curves at exit) go back to the heap.
template <typename Pool>
struct PoolOwner {
    static thread_local Pool* tPool;
    static thread_local bool tGone;
    Pool pool;
    PoolOwner() noexcept { tPool = &pool; }
    ~PoolOwner() {
        pool.freeAll();
        tPool = nullptr;
        tGone = true;
    }
    static Pool* get() noexcept {
        if (tPool == nullptr && !tGone) {
            thread_local PoolOwner owner;
            (void)owner;
        }
        return tPool;
    }
};
template <typename Pool>
thread_local Pool* PoolOwner<Pool>::tPool = nullptr;
template <typename Pool>
thread_local bool PoolOwner<Pool>::tGone = false;

}  // namespace

CurvePoint2* DynArrayStorage<CurvePoint2>::allocate(std::size_t n) {
    if (const std::size_t k = poolClass(n); k != 0) {
        if (PointPool* p = PoolOwner<PointPool>::get(); p != nullptr) {
            if (CurvePoint2* a = p->take(k, n)) return a;
        }
    }
    return std::allocator<CurvePoint2>().allocate(n);
}

void DynArrayStorage<CurvePoint2>::deallocate(CurvePoint2* array, std::size_t n) noexcept {
    if (const std::size_t k = poolClass(n); k != 0) {
        PointPool* p = PoolOwner<PointPool>::get();
        if (p != nullptr && p->keep(array, k, n)) return;
    }
    std::allocator<CurvePoint2>().deallocate(array, n);
}

std::size_t DynArrayStorage<CurvePoint2>::pooledSize(std::size_t n) {
    return classSize(n);
}

namespace {

// Arrays rounded up to their class's size, so that every one is kept: a shape's curves, an
// outline's shapes.
template <typename Pool, typename Item>
Item* allocateRounded(std::size_t n) {
    const std::size_t size = classSize(n);
    if (const std::size_t k = poolClass(size); k != 0) {
        if (Pool* p = PoolOwner<Pool>::get(); p != nullptr) {
            if (Item* a = p->take(k, size)) return a;
        }
    }
    return std::allocator<Item>().allocate(size);
}

template <typename Pool, typename Item>
void deallocateRounded(Item* array, std::size_t n) noexcept {
    const std::size_t size = classSize(n);
    if (const std::size_t k = poolClass(size); k != 0) {
        Pool* p = PoolOwner<Pool>::get();
        if (p != nullptr && p->keep(array, k, size)) return;
    }
    std::allocator<Item>().deallocate(array, size);
}

}  // namespace

Curve2* DynArrayStorage<Curve2>::allocate(std::size_t n) {
    return allocateRounded<CurvePool, Curve2>(n);
}

void DynArrayStorage<Curve2>::deallocate(Curve2* array, std::size_t n) noexcept {
    deallocateRounded<CurvePool>(array, n);
}

CompositeCurve2* DynArrayStorage<CompositeCurve2>::allocate(std::size_t n) {
    return allocateRounded<ShapePool, CompositeCurve2>(n);
}

void DynArrayStorage<CompositeCurve2>::deallocate(CompositeCurve2* array, std::size_t n) noexcept {
    deallocateRounded<ShapePool>(array, n);
}
