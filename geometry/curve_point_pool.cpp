// The per-thread pool behind the curves' point arrays.
#include <cstddef>
#include <memory>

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

// Arrays of up to this many points are kept for reuse, each size on its own.
constexpr std::size_t kPooledUpTo = 16;
// Arrays kept per size and thread: a glyph's or a letter's curves, dropped together, fit.
constexpr int kKeptPerSize = 1024;
// Larger arrays (a shape's point block) are kept when their size is a multiple of the step up to
// the largest, a class per multiple, and only while the thread keeps no more than kKeptLargeBytes
// of them in all.
constexpr std::size_t kLargeStep = 16;
constexpr std::size_t kLargestPooled = 1024;
constexpr std::size_t kKeptLargeBytes = std::size_t{1} << 20;
constexpr std::size_t kClasses = kPooledUpTo + kLargestPooled / kLargeStep;

// The class of an array of n points, or 0 for one that is not kept.
std::size_t poolClass(std::size_t n) {
    if (n <= kPooledUpTo) return n;
    if (n <= kLargestPooled && n % kLargeStep == 0) return kPooledUpTo + n / kLargeStep - 1;
    return 0;
}

struct FreeCurvePoints {
    FreeCurvePoints* next;
};
static_assert(sizeof(CurvePoint2) >= sizeof(FreeCurvePoints));

struct CurvePointPool {
    FreeCurvePoints* heads[kClasses + 1] = {};
    std::size_t sizes[kClasses + 1] = {};  // points per array of each class
    int counts[kClasses + 1] = {};
    std::size_t largeBytes = 0;  // kept in the classes past kPooledUpTo

    CurvePointPool() noexcept {
        for (std::size_t n = 1; n <= kLargestPooled; ++n) {
            if (poolClass(n) != 0) sizes[poolClass(n)] = n;
        }
    }

    void freeAll() noexcept {
        for (std::size_t k = 1; k <= kClasses; ++k) {
            const std::size_t n = sizes[k];
            while (heads[k] != nullptr) {
                FreeCurvePoints* a = heads[k];
                FF_UNPOISON(a, n * sizeof(CurvePoint2));
                heads[k] = a->next;
                std::allocator<CurvePoint2>().deallocate(reinterpret_cast<CurvePoint2*>(a), n);
            }
            counts[k] = 0;
        }
        largeBytes = 0;
    }
};

// Plain thread-locals, readable until the thread is gone: arrays freed after the pool (static
// curves at exit) go back to the heap.
thread_local CurvePointPool* tPool = nullptr;
thread_local bool tPoolGone = false;

struct CurvePointPoolOwner {
    CurvePointPool pool;
    CurvePointPoolOwner() noexcept { tPool = &pool; }
    ~CurvePointPoolOwner() {
        pool.freeAll();
        tPool = nullptr;
        tPoolGone = true;
    }
};

CurvePointPool* curvePointPool() noexcept {
    if (tPool == nullptr && !tPoolGone) {
        thread_local CurvePointPoolOwner owner;
        (void)owner;
    }
    return tPool;
}

}  // namespace

CurvePoint2* DynArrayStorage<CurvePoint2>::allocate(std::size_t n) {
    if (const std::size_t k = poolClass(n); k != 0) {
        CurvePointPool* p = curvePointPool();
        if (p != nullptr && p->heads[k] != nullptr) {
            FreeCurvePoints* a = p->heads[k];
            FF_UNPOISON(a, n * sizeof(CurvePoint2));
            p->heads[k] = a->next;
            --p->counts[k];
            if (k > kPooledUpTo) p->largeBytes -= n * sizeof(CurvePoint2);
            return reinterpret_cast<CurvePoint2*>(a);
        }
    }
    return std::allocator<CurvePoint2>().allocate(n);
}

void DynArrayStorage<CurvePoint2>::deallocate(CurvePoint2* array, std::size_t n) noexcept {
    if (const std::size_t k = poolClass(n); k != 0) {
        CurvePointPool* p = curvePointPool();
        const std::size_t bytes = n * sizeof(CurvePoint2);
        const bool keep =
            p != nullptr && (k <= kPooledUpTo ? p->counts[k] < kKeptPerSize
                                              : p->largeBytes + bytes <= kKeptLargeBytes);
        if (keep) {
            auto* a = reinterpret_cast<FreeCurvePoints*>(array);
            a->next = p->heads[k];
            p->heads[k] = a;
            ++p->counts[k];
            if (k > kPooledUpTo) p->largeBytes += bytes;
            FF_POISON(a, bytes);
            return;
        }
    }
    std::allocator<CurvePoint2>().deallocate(array, n);
}

std::size_t DynArrayStorage<CurvePoint2>::pooledSize(std::size_t n) {
    if (n <= kPooledUpTo || n > kLargestPooled) return n;
    return (n + kLargeStep - 1) / kLargeStep * kLargeStep;
}
