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

// Arrays of up to this many points are kept for reuse; larger ones go straight to the heap.
constexpr std::size_t kPooledUpTo = 16;
// Arrays kept per size and thread: a glyph's or a letter's curves, dropped together, fit.
constexpr int kKeptPerSize = 1024;

struct FreeCurvePoints {
    FreeCurvePoints* next;
};
static_assert(sizeof(CurvePoint2) >= sizeof(FreeCurvePoints));

struct CurvePointPool {
    FreeCurvePoints* heads[kPooledUpTo + 1] = {};
    int counts[kPooledUpTo + 1] = {};

    void freeAll() noexcept {
        for (std::size_t n = 1; n <= kPooledUpTo; ++n) {
            while (heads[n] != nullptr) {
                FreeCurvePoints* a = heads[n];
                FF_UNPOISON(a, n * sizeof(CurvePoint2));
                heads[n] = a->next;
                std::allocator<CurvePoint2>().deallocate(reinterpret_cast<CurvePoint2*>(a), n);
            }
            counts[n] = 0;
        }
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
    if (n >= 1 && n <= kPooledUpTo) {
        CurvePointPool* p = curvePointPool();
        if (p != nullptr && p->heads[n] != nullptr) {
            FreeCurvePoints* a = p->heads[n];
            FF_UNPOISON(a, n * sizeof(CurvePoint2));
            p->heads[n] = a->next;
            --p->counts[n];
            return reinterpret_cast<CurvePoint2*>(a);
        }
    }
    return std::allocator<CurvePoint2>().allocate(n);
}

void DynArrayStorage<CurvePoint2>::deallocate(CurvePoint2* array, std::size_t n) noexcept {
    if (n >= 1 && n <= kPooledUpTo) {
        CurvePointPool* p = curvePointPool();
        if (p != nullptr && p->counts[n] < kKeptPerSize) {
            auto* a = reinterpret_cast<FreeCurvePoints*>(array);
            a->next = p->heads[n];
            p->heads[n] = a;
            ++p->counts[n];
            FF_POISON(a, n * sizeof(CurvePoint2));
            return;
        }
    }
    std::allocator<CurvePoint2>().deallocate(array, n);
}
