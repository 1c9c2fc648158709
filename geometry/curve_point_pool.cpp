// The per-thread pool behind the curves' point arrays.
#include <cstddef>
#include <memory>

#include "geometry/curve_point2.h"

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
            return;
        }
    }
    std::allocator<CurvePoint2>().deallocate(array, n);
}
