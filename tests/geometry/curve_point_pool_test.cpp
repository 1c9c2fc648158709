#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FF_TEST_ASAN 1
#include <sanitizer/asan_interface.h>
#endif
#endif

namespace curve_point_pool_test {

// Curves of 1 to 24 points (past the sizes kept for reuse), each point numbered by its curve.
std::vector<Curve2> numberedCurves(int first) {
    std::vector<Curve2> curves(24);
    for (int n = 1; n <= 24; ++n) {
        Curve2& c = curves[static_cast<size_t>(n - 1)];
        for (int i = 0; i < n; ++i)
            c.appendPoint({double(first + n), double(i)});
    }
    return curves;
}

void expectNumbered(const std::vector<Curve2>& curves, int first) {
    for (int n = 1; n <= 24; ++n) {
        const Curve2& c = curves[static_cast<size_t>(n - 1)];
        ASSERT_EQ(c.pointCount(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(c.points[i].x, first + n);
            EXPECT_EQ(c.points[i].y, i);
        }
    }
}

TEST(CurvePointPool, ReusedPointArraysStartAsFreshOnes) {
    {
        std::vector<Curve2> dirty = numberedCurves(100);
        for (Curve2& c : dirty) {
            for (CurvePoint2& p : c.points) {
                p.pType = CurvePoint2::HANDLE_BROKEN;
                p.pCornerRadius = 7.0;
                p.selected = 1;
            }
        }
    }
    // The storage just given back comes out again: the slots setCount exposes hold no trace of
    // the curves before.
    for (int n = 1; n <= 24; ++n) {
        Curve2 c;
        c.points.reserve(n);
        c.points.setCount(n);
        for (const CurvePoint2& p : c.points) {
            EXPECT_EQ(p.x, 0.0);
            EXPECT_EQ(p.pType, 0);
            EXPECT_EQ(p.pCornerRadius, 0.0);
            EXPECT_EQ(p.selected, 0);
        }
    }
}

TEST(CurvePointPool, CurvesOutliveAndCrossTheThreadsThatMadeThem) {
    // Made on a thread that ends before they are freed, and freed on threads that did not make
    // them; their points stay their own throughout (the sanitizer build checks the memory).
    std::vector<Curve2> fromWorker;
    std::thread maker([&] {
        fromWorker = numberedCurves(0);
        std::vector<Curve2> dropped = numberedCurves(50);  // freed on the worker as it ends
    });
    maker.join();
    expectNumbered(fromWorker, 0);

    std::vector<Curve2> fromMain = numberedCurves(200);
    std::thread freer([moved = std::move(fromMain)]() mutable {
        expectNumbered(moved, 200);
        moved.clear();
        std::vector<Curve2> again = numberedCurves(300);
        expectNumbered(again, 300);
    });
    freer.join();
    fromWorker.clear();
    expectNumbered(numberedCurves(400), 400);
}

TEST(CurvePointPool, LargeArraysAreKeptInSizesOfWholeSteps) {
    using Storage = DynArrayStorage<CurvePoint2>;
    const std::pair<size_t, size_t> sizes[] = {{1, 1},       {16, 16},     {17, 32},
                                               {40, 48},     {48, 48},     {1000, 1008},
                                               {1024, 1024}, {1025, 1025}, {5000, 5000}};
    for (const auto& [n, kept] : sizes)
        EXPECT_EQ(Storage::pooledSize(n), kept) << n;
    // A shape's block given back comes out again for the next shape of its size class, whole
    // (on a thread of its own, whose pool starts empty whatever ran before).
    std::thread([] {
        CurvePoint2* block = Storage::allocate(48);
        for (int i = 0; i < 48; ++i)
            block[i] = CurvePoint2(i, 0.0);
        Storage::deallocate(block, 48);
        CurvePoint2* again = Storage::allocate(Storage::pooledSize(40));
        EXPECT_EQ(again, block);
        for (int i = 0; i < 48; ++i)
            again[i] = CurvePoint2(0.0, i);
        Storage::deallocate(again, 48);
        // Sizes the pool does not keep go to the heap and back.
        CurvePoint2* odd = Storage::allocate(1025);
        odd[1024] = CurvePoint2(1.0, 1.0);
        Storage::deallocate(odd, 1025);
    }).join();
}

// A shape's curve array and an outline's shape array: each kept by its rounded size, and made
// fresh (a changed item, dropped, comes back as a default one).
struct CurveArrays {
    using Item = Curve2;
    static void change(Curve2& c) {
        c.type = Curve2::Bezier;
        c.appendPoint({1.0, 2.0});
    }
    static bool isFresh(const Curve2& c) { return c.type == Curve2::Linear && c.pointCount() == 0; }
};
struct ShapeArrays {
    using Item = CompositeCurve2;
    static void change(CompositeCurve2& s) {
        s.closed = CompositeCurve2::kClosedBit;
        s.baseCurves.setCount(2);
    }
    static bool isFresh(const CompositeCurve2& s) {
        return s.closed == 0 && s.baseCurves.isEmpty();
    }
};

template <typename Arrays>
class PooledArrays : public testing::Test {};
using PooledArrayKinds = testing::Types<CurveArrays, ShapeArrays>;
TYPED_TEST_SUITE(PooledArrays, PooledArrayKinds);

TYPED_TEST(PooledArrays, AreKeptByRoundedSizeAndMadeFresh) {
    using Item = typename TypeParam::Item;
    using Storage = DynArrayStorage<Item>;
    // Arrays of the first size given back come out again for the second, which rounds to the
    // same size; the third size does not.
    struct Case {
        size_t given;
        size_t asked;
        size_t other;
    };
    const Case cases[] = {{1, 1, 2}, {16, 16, 17}, {17, 32, 33}, {40, 33, 16}, {1024, 1009, 1025}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::thread([&c] {
            Item* kept = Storage::allocate(c.given);
            std::memset(static_cast<void*>(kept), 0x5A, c.given * sizeof(Item));
            Storage::deallocate(kept, c.given);
            Item* other = Storage::allocate(c.other);
            EXPECT_NE(other, kept);
            // The whole rounded size is usable.
            std::memset(static_cast<void*>(other), 0x3C, c.other * sizeof(Item));
            Item* again = Storage::allocate(c.asked);
            EXPECT_EQ(again, kept);
            std::memset(static_cast<void*>(again), 0x3C, c.asked * sizeof(Item));
            Storage::deallocate(again, c.asked);
            Storage::deallocate(other, c.other);
        }).join();
    }
    // Items made in reused storage are fresh items, and lists of them cross threads.
    DynArray<Item> made;
    std::thread([&made] {
        {
            DynArray<Item> dropped;
            dropped.setCount(5);
            for (Item& item : dropped)
                TypeParam::change(item);
        }
        DynArray<Item> fresh;
        fresh.setCount(5);
        for (const Item& item : fresh)
            EXPECT_TRUE(TypeParam::isFresh(item));
        made = std::move(fresh);
        TypeParam::change(made[4]);
    }).join();
    ASSERT_EQ(made.count(), 5);
    EXPECT_FALSE(TypeParam::isFresh(made[4]));
    made = DynArray<Item>();  // freed on a thread that did not make it
}

#ifdef FF_TEST_ASAN
// A kept array stays out of reach until it is handed out again, so the sanitizer still reports
// points used after their curve is gone; only the word that links it to the next kept array of
// its size stays readable, for the leak checker to follow (it ignores pointers in poisoned memory
// and took every kept array past the first of a size for a leak).
TEST(CurvePointPool, KeptArraysAreUnreachableUntilReused) {
    auto pastLink = [](const void* array) {
        return static_cast<const char*>(array) + sizeof(void*);
    };
    const CurvePoint2* freed = nullptr;
    const CurvePoint2* freedBefore = nullptr;
    {
        Curve2 first;
        Curve2 c;
        for (int i = 0; i < 4; ++i) {
            first.appendPoint({double(i), 0.0});
            c.appendPoint({double(i), 0.0});
        }
        freedBefore = &first.points[0];
        freed = &c.points[0];
    }
    // Both kept, one linked to the other: the links readable, the points not.
    for (const CurvePoint2* kept : {freed, freedBefore}) {
        EXPECT_FALSE(__asan_address_is_poisoned(kept));
        EXPECT_TRUE(__asan_address_is_poisoned(pastLink(kept)));
        EXPECT_TRUE(__asan_address_is_poisoned(kept + 3));
    }
    Curve2 again;
    for (int i = 0; i < 4; ++i)
        again.appendPoint({double(i), 1.0});
    EXPECT_EQ(__asan_region_is_poisoned(const_cast<CurvePoint2*>(&again.points[0]),
                                        4 * sizeof(CurvePoint2)),
              nullptr);

    // So is a shape's curve array.
    const Curve2* curve = nullptr;
    {
        DynArray<Curve2> curves;
        curves.setCount(3);
        curve = &curves[2];
    }
    EXPECT_TRUE(__asan_address_is_poisoned(curve));
}
#endif

}  // namespace curve_point_pool_test
