#include "geometry/curve_point_pool.h"

#include <cstddef>
#include <memory>

#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/curve_point2.h"

namespace curve_pool {

constinit thread_local PointPool* tPointPool = nullptr;
constinit thread_local CurvePool* tCurvePool = nullptr;
constinit thread_local ShapePool* tShapePool = nullptr;

namespace {

// Items in each array of class k.
constexpr std::size_t classItems(std::size_t k) {
    return k <= kPooledUpTo ? k : (k - kPooledUpTo + 1) * kLargeStep;
}
static_assert(classItems(poolClass(kPooledUpTo + kLargeStep)) == kPooledUpTo + kLargeStep);
static_assert(classItems(poolClass(kLargestPooled)) == kLargestPooled);

// A thread's pool, made when the thread first gives an array back and freed with its arrays as
// the thread ends; the thread's pointer to it is cleared then, so that arrays freed after (static
// curves at exit) go back to the heap.
template <typename Item, typename Pool>
struct PoolOwner {
    static thread_local bool tGone;
    Pool pool;
    Pool*& current;
    explicit PoolOwner(Pool*& slot) noexcept : current(slot) { current = &pool; }
    ~PoolOwner() {
        for (std::size_t k = 1; k <= kClasses; ++k) {
            const std::size_t n = classItems(k);
            while (pool.heads[k] != nullptr) {
                FreeArray* a = pool.heads[k];
                FF_CURVE_POOL_SHOW(a, n * sizeof(Item));
                pool.heads[k] = a->next;
                std::allocator<Item>().deallocate(reinterpret_cast<Item*>(a), n);
            }
        }
        current = nullptr;
        tGone = true;
    }
};
template <typename Item, typename Pool>
thread_local bool PoolOwner<Item, Pool>::tGone = false;

template <typename Item, typename Pool>
bool keepInNewPool(Pool*& current, Item* array, std::size_t k, std::size_t n) noexcept {
    if (PoolOwner<Item, Pool>::tGone) return false;
    thread_local PoolOwner<Item, Pool> owner(current);
    return owner.pool.keep(array, k, n);
}

}  // namespace

bool keepInFirstPool(CurvePoint2* array, std::size_t k, std::size_t n) noexcept {
    return keepInNewPool(tPointPool, array, k, n);
}

bool keepInFirstPool(Curve2* array, std::size_t k, std::size_t n) noexcept {
    return keepInNewPool(tCurvePool, array, k, n);
}

bool keepInFirstPool(CompositeCurve2* array, std::size_t k, std::size_t n) noexcept {
    return keepInNewPool(tShapePool, array, k, n);
}

}  // namespace curve_pool
