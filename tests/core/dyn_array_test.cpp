#include "core/dyn_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <new>
#include <utility>
#include <vector>

namespace dyn_array_test {

// A class item that counts live instances, so leaks and double destruction show up.
struct Tracked {
    static inline int live = 0;
    static inline int defaultMade = 0;
    int value = 0;
    Tracked() {
        ++live;
        ++defaultMade;
    }
    explicit Tracked(int v) : value(v) {
        // A value below 0 stands for an item that cannot be made.
        if (v < 0) throw std::bad_alloc();
        ++live;
    }
    Tracked(const Tracked& other) : value(other.value) { ++live; }
    Tracked& operator=(const Tracked& other) {
        // Copying such an item fails as well.
        if (other.value < 0) throw std::bad_alloc();
        value = other.value;
        return *this;
    }
    ~Tracked() { --live; }
};
static_assert(!DynArray<Tracked>::kPlain);
static_assert(DynArray<double>::kPlain);

std::vector<int> items(const DynArray<int>& a) {
    return {a.begin(), a.end()};
}

DynArray<int> make(std::initializer_list<int> values, int step = 10) {
    DynArray<int> a(0, step);
    for (int v : values)
        a.append(v);
    return a;
}

}  // namespace dyn_array_test

TEST(DynArray, GrowthFollowsTheCapacitySequence) {
    DynArray<int> a(0, 10);
    std::vector<int> capacities;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(a.append(i), i);
        if (capacities.empty() || capacities.back() != a.capacity()) {
            capacities.push_back(a.capacity());
        }
        if (i == 10) {
            EXPECT_EQ(a.capacity(), 20);  // 11 items
            EXPECT_EQ(a.growStep(), 10);
        }
        if (i == 40) {
            EXPECT_EQ(a.capacity(), 60);  // 41 items
            EXPECT_EQ(a.growStep(), 15);
        }
    }
    EXPECT_EQ(capacities,
              (std::vector<int>{10, 20, 40, 60, 90, 132, 198, 294, 438, 654, 978, 1464, 2196}));
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(a[i], i);
}

TEST(DynArray, SetCountGrowsOnceAndShrinksOnlyTheCount) {
    DynArray<void*> a(0, 10);
    a.setCount(4093);
    EXPECT_EQ(a.capacity(), 4100);
    EXPECT_EQ(a[4092], nullptr);  // new plain storage is zero-filled
    a.setCount(3);
    EXPECT_EQ(a.count(), 3);
    EXPECT_EQ(a.capacity(), 4100);
}

TEST(DynArray, ZeroOrNegativeStepStillGrows) {
    for (int step : {0, -5}) {
        DynArray<int> a(0, step);
        a.append(7);
        EXPECT_GE(a.capacity(), 1);
        EXPECT_EQ(a[0], 7);
    }
}

TEST(DynArray, Reserve) {
    DynArray<int> a = dyn_array_test::make({1, 2, 3});  // capacity 10
    a.reserve(2);                                       // below count
    EXPECT_EQ(a.capacity(), 10);
    a.reserve(10);  // equal to capacity
    EXPECT_EQ(a.capacity(), 10);
    a.reserve(5);  // between count and capacity: shrinks to exactly that
    EXPECT_EQ(a.capacity(), 5);
    EXPECT_EQ(dyn_array_test::items(a), (std::vector<int>{1, 2, 3}));
    a.reserve(100);
    EXPECT_EQ(a.growStep(), 25);
}

// Fresh storage that takes the items over shows zeros past them, whichever way it came (the
// sanitizer's allocator hands out filled blocks, so a slot left unwritten shows).
TEST(DynArray, StorageTakingTheItemsOverIsZeroPastThem) {
    struct Way {
        const char* what;
        void (*grow)(DynArray<int>&);
    };
    const Way ways[] = {
        {"reserve", [](DynArray<int>& a) { a.reserve(700); }},
        {"setCount past the capacity", [](DynArray<int>& a) { a.setCount(700); }},
        {"append past the capacity",
         [](DynArray<int>& a) {
             while (a.count() < a.capacity())
                 a.append(7);
             a.append(7);
         }},
        {"a copy grown", [](DynArray<int>& a) { a = DynArray<int>(DynArray<int>(a)); }},
        {"assigned a larger array",
         [](DynArray<int>& a) {
             DynArray<int> larger;
             for (int i = 0; i < 40; ++i)
                 larger.append(i + 1);
             a.assign(larger);
         }},
    };
    for (const Way& way : ways) {
        DynArray<int> a;
        for (int i = 0; i < 30; ++i)
            a.append(i + 1);
        way.grow(a);
        const std::vector<int> kept = dyn_array_test::items(a);
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(kept[static_cast<size_t>(i)], i + 1) << way.what;
        // Past the items, the fresh storage and the storage grown once more.
        a.setCount(a.capacity() + 50);
        for (int i = 0; i < a.count(); ++i) {
            const int expected =
                i < static_cast<int>(kept.size()) ? kept[static_cast<size_t>(i)] : 0;
            ASSERT_EQ(a[i], expected) << way.what << ", item " << i;
        }
    }
}

// Reserving for overwrite sizes the storage as reserve does (below the count and at the capacity
// nothing, otherwise exactly n, the step following) and keeps the items; only the fresh slots
// are left for the caller, who writes every one of them.
TEST(DynArray, ReserveForOverwriteSizesAsReserveAndKeepsTheItems) {
    for (int n : {0, 2, 3, 5, 10, 40, 100}) {
        SCOPED_TRACE(n);
        DynArray<int> reserved = dyn_array_test::make({1, 2, 3});
        DynArray<int> overwritten = dyn_array_test::make({1, 2, 3});
        reserved.reserve(n);
        overwritten.reserveForOverwrite(n);
        EXPECT_EQ(overwritten.capacity(), reserved.capacity());
        EXPECT_EQ(overwritten.growStep(), reserved.growStep());
        EXPECT_EQ(dyn_array_test::items(overwritten), (std::vector<int>{1, 2, 3}));
        const int filled = std::max(n, 3);
        overwritten.setCount(filled);
        EXPECT_EQ(overwritten.capacity(), reserved.capacity());
        for (int i = 3; i < filled; ++i)
            overwritten[i] = 10 * i;
        std::vector<int> want{1, 2, 3};
        for (int i = 3; i < filled; ++i)
            want.push_back(10 * i);
        EXPECT_EQ(dyn_array_test::items(overwritten), want);
    }
    DynArray<double> empty;
    empty.reserveForOverwrite(4);
    EXPECT_EQ(empty.capacity(), 4);
    EXPECT_EQ(empty.count(), 0);
}

TEST(DynArray, AssignReplacesStorageOnlyWhenTheOtherDoesNotFitWithRoom) {
    DynArray<int> target(4, 7);
    target.append(9);
    DynArray<int> four(4, 33);  // count equals the target's capacity
    for (int v : {1, 2, 3, 4})
        four.append(v);
    target.assign(four);
    EXPECT_EQ(target.capacity(), 4);
    EXPECT_EQ(target.growStep(), 33);
    EXPECT_EQ(dyn_array_test::items(target), (std::vector<int>{1, 2, 3, 4}));

    DynArray<int> roomy(10, 7);
    DynArray<int> two(2, 33);
    two.append(5);
    two.append(6);
    roomy.assign(two);
    EXPECT_EQ(roomy.capacity(), 10);
    EXPECT_EQ(roomy.growStep(), 7);
    EXPECT_EQ(dyn_array_test::items(roomy), (std::vector<int>{5, 6}));

    roomy.assign(roomy);  // shared storage: nothing happens
    EXPECT_EQ(dyn_array_test::items(roomy), (std::vector<int>{5, 6}));
}

TEST(DynArray, InsertAfter) {
    struct Case {
        int after;
        std::vector<int> expected;
    };
    const Case cases[] = {{-1, {9, 1, 2, 3}}, {0, {1, 9, 2, 3}}, {2, {1, 2, 3, 9}}};
    for (const Case& c : cases) {
        DynArray<int> a = dyn_array_test::make({1, 2, 3});
        a.insertAfter(9, c.after);
        EXPECT_EQ(dyn_array_test::items(a), c.expected) << "after " << c.after;
    }
}

TEST(DynArray, RemoveAtKeepsOrderAndTheItemsOwnStorage) {
    struct Case {
        int at;
        std::vector<int> expected;
    };
    const Case cases[] = {{0, {2, 3}}, {1, {1, 3}}, {2, {1, 2}}, {-1, {1, 2, 3}}, {3, {1, 2, 3}}};
    for (const Case& c : cases) {
        DynArray<int> a = dyn_array_test::make({1, 2, 3});
        a.removeAt(c.at);
        EXPECT_EQ(dyn_array_test::items(a), c.expected) << "at " << c.at;
    }
    // Items move down rather than being copied: what they own stays where it was, so pointers
    // into it survive the removal.
    DynArray<DynArray<int>> lists(0, 4);
    for (int i = 0; i < 3; ++i)
        lists.append(dyn_array_test::make({i, i}));
    const int* third = lists[2].data();
    lists.removeAt(0);
    ASSERT_EQ(lists.count(), 2);
    EXPECT_EQ(lists[1].data(), third);
    EXPECT_EQ(dyn_array_test::items(lists[0]), (std::vector<int>{1, 1}));
}

TEST(DynArray, ItemFromTheSameArraySurvivesGrowth) {
    DynArray<int> a = dyn_array_test::make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});  // full
    a.append(a[0]);
    a.insertAfter(a[10], -1);
    EXPECT_EQ(dyn_array_test::items(a), (std::vector<int>{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}));
    a.appendAll(a);
    EXPECT_EQ(a.count(), 24);
    EXPECT_EQ(a[23], 1);
    // So does a class item, copied before the storage it lives in goes.
    DynArray<DynArray<int>> lists(2, 1);
    lists.append(dyn_array_test::make({1, 2}));
    lists.append(dyn_array_test::make({3}));
    ASSERT_EQ(lists.count(), lists.capacity());
    EXPECT_EQ(lists.append(lists[0]), 2);
    EXPECT_EQ(dyn_array_test::items(lists[2]), (std::vector<int>{1, 2}));
    EXPECT_EQ(dyn_array_test::items(lists[0]), (std::vector<int>{1, 2}));
}

TEST(DynArray, AppendUniqueAppendAllFromEndAndEquality) {
    DynArray<int> a = dyn_array_test::make({4, 5});
    EXPECT_EQ(a.appendUnique(5), -1);
    EXPECT_EQ(a.count(), 2);
    EXPECT_EQ(a.appendUnique(6), 2);
    EXPECT_EQ(a.appendAll(dyn_array_test::make({7, 8})), 3);
    EXPECT_EQ(*a.fromEnd(0), 8);
    EXPECT_EQ(*a.fromEnd(4), 4);
    EXPECT_EQ(a, dyn_array_test::make({4, 5, 6, 7, 8}));
    EXPECT_NE(a, dyn_array_test::make({4, 5, 6, 7}));
    EXPECT_NE(a, dyn_array_test::make({4, 5, 6, 7, 9}));

    DynArray<int> empty;
    EXPECT_EQ(empty.fromEnd(0), empty.data());
}

TEST(DynArray, Copies) {
    DynArray<int> a = dyn_array_test::make({1, 2, 3}, 10);
    const DynArray<int> copy(a);
    EXPECT_EQ(copy.capacity(), 3);
    EXPECT_EQ(copy.growStep(), a.growStep());
    EXPECT_EQ(copy, a);

    const DynArray<int> wide = DynArray<int>::copyStep128(a);
    EXPECT_EQ(wide.capacity(), 3);
    EXPECT_EQ(wide.growStep(), 128);
    EXPECT_EQ(wide, a);

    const DynArray<int> none(DynArray<int>(0, 12));
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.capacity(), 0);
    EXPECT_EQ(none.growStep(), 12);
}

TEST(DynArray, ClassItemsLiveInEveryStorageSlot) {
    {
        DynArray<dyn_array_test::Tracked> a(0, 10);
        dyn_array_test::Tracked t;
        t.value = 5;
        for (int i = 0; i < 11; ++i)
            a.append(t);
        EXPECT_EQ(dyn_array_test::Tracked::live, 1 + a.capacity());  // all 20 slots exist
        a.setCount(2);
        EXPECT_EQ(dyn_array_test::Tracked::live,
                  1 + a.capacity());  // lowering the count destroys nothing

        DynArray<dyn_array_test::Tracked> b;
        b.assign(a);
        EXPECT_EQ(b[1].value, 5);
        DynArray<DynArray<dyn_array_test::Tracked>> nested(0, 10);
        for (int i = 0; i < 12; ++i)
            nested.append(a);
        EXPECT_EQ(nested[11][1].value, 5);
    }
    EXPECT_EQ(dyn_array_test::Tracked::live, 0);
}

TEST(DynArray, FailedAllocationLeavesTheArrayUnchanged) {
    DynArray<double> a = DynArray<double>(0, 10);
    a.append(1.5);
    EXPECT_THROW(a.setCount(INT_MAX - 1), std::bad_alloc);
    EXPECT_EQ(a.count(), 1);
    EXPECT_EQ(a.capacity(), 10);
    EXPECT_EQ(a.growStep(), 10);
    EXPECT_EQ(a[0], 1.5);
}

TEST(DynArray, BorrowedStorageIsNeverFreedAndEveryCopyOwnsItsOwn) {
    // Each road out of a borrowing array gives one that owns its items; the storage lent is
    // never freed (freeing a vector's interior would crash) and keeps what was written to it.
    struct Road {
        const char* name;
        DynArray<int> (*take)(DynArray<int>& borrowing);
    };
    const Road roads[] = {
        {"copy", [](DynArray<int>& a) { return DynArray<int>(a); }},
        {"move construction", [](DynArray<int>& a) { return DynArray<int>(std::move(a)); }},
        {"move assignment",
         [](DynArray<int>& a) {
             DynArray<int> to = dyn_array_test::make({9, 9, 9, 9, 9});
             to = std::move(a);
             return to;
         }},
        {"growth",
         [](DynArray<int>& a) {
             a.append(4);
             a.setCount(3);
             return std::move(a);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        std::vector<int> lent{-1, -1, -1, -1, -1, -1};
        DynArray<int> result;
        {
            DynArray<int> a = dyn_array_test::make({7, 7});  // its own storage goes back at once
            a.borrow(lent.data() + 1, 3);
            EXPECT_TRUE(a.isBorrowed());
            EXPECT_EQ(a.count(), 0);
            EXPECT_EQ(a.capacity(), 3);
            a.setCount(3);
            a[0] = 1;
            a[1] = 2;
            a[2] = 3;
            result = road.take(a);
        }
        EXPECT_FALSE(result.isBorrowed());
        EXPECT_TRUE(result.data() < lent.data() || result.data() >= lent.data() + lent.size());
        EXPECT_EQ(dyn_array_test::items(result), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(lent, (std::vector<int>{-1, 1, 2, 3, -1, -1}));
        // The result is an ordinary array from here on.
        result.append(5);
        EXPECT_EQ(dyn_array_test::items(result), (std::vector<int>{1, 2, 3, 5}));
    }
}

TEST(DynArray, EmptyBorrowedArraysCopyToEmptyOnes) {
    int lent[2] = {0, 0};
    DynArray<int> a;
    a.borrow(lent, 2);
    DynArray<int> moved = dyn_array_test::make({1, 2, 3});
    moved = std::move(a);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(moved.data(), nullptr);
    EXPECT_FALSE(moved.isBorrowed());
    DynArray<int> constructed(std::move(a));
    EXPECT_EQ(constructed.data(), nullptr);
    // The borrowing array stays as it was, and writing within its room writes the storage.
    a.append(4);
    EXPECT_EQ(lent[0], 4);
    EXPECT_TRUE(a.isBorrowed());
}

// Each item made by a call of its own (remake), or all of them by one (remakeAll).
void remakeTimesThree(DynArray<dyn_array_test::Tracked>& a, int n, bool inOneCall) {
    using dyn_array_test::Tracked;
    if (!inOneCall) {
        a.remake(n, [](Tracked* slot, int i) { ::new (static_cast<void*>(slot)) Tracked(i * 3); });
        return;
    }
    a.remakeAll(n, [n](Tracked* slots, int& made) {
        for (int i = 0; i < n; ++i, ++made)
            ::new (static_cast<void*>(slots + i)) Tracked(i * 3);
    });
}

TEST(DynArray, RemakeMakesEachItemOnceInPlace) {
    using dyn_array_test::Tracked;
    const int counts[] = {0, 1, 7, 45};
    for (const bool inOneCall : {false, true})
        for (int n : counts) {
            SCOPED_TRACE(testing::Message() << n << (inOneCall ? " in one call" : " one by one"));
            {
                DynArray<Tracked> a(0, 10);
                a.setCount(3);  // ten slots made, all of which go
                const int before = Tracked::defaultMade;
                remakeTimesThree(a, n, inOneCall);
                EXPECT_EQ(Tracked::defaultMade, before);
                EXPECT_EQ(Tracked::live, n);
                EXPECT_EQ(a.count(), n);
                EXPECT_EQ(a.capacity(), n);
                EXPECT_EQ(a.growStep(), n < 40 ? 10 : n / 4);
                for (int i = 0; i < n; ++i)
                    EXPECT_EQ(a[i].value, i * 3);
                // Grows and copies as an array made any other way.
                a.append(Tracked(99));
                EXPECT_EQ(a[n].value, 99);
                EXPECT_EQ(Tracked::live, a.capacity());
                DynArray<Tracked> copy(a);
                EXPECT_EQ(copy[n].value, 99);
            }
            EXPECT_EQ(Tracked::live, 0);
        }
}

TEST(DynArray, FailuresWhileMakingOrCopyingClassItemsLeaveNoItemBehind) {
    using dyn_array_test::Tracked;
    {
        // The third item cannot be made: the two made are destroyed, the array is empty and
        // usable.
        DynArray<Tracked> a(0, 10);
        a.setCount(4);
        const auto emptyAndUsable = [&a] {
            EXPECT_EQ(a.count(), 0);
            EXPECT_EQ(a.data(), nullptr);
            EXPECT_EQ(Tracked::live, 0);
            a.append(Tracked(4));
            EXPECT_EQ(a[0].value, 4);
        };
        EXPECT_THROW(
            a.remake(5, [](Tracked* slot,
                           int i) { ::new (static_cast<void*>(slot)) Tracked(i == 2 ? -1 : i); }),
            std::bad_alloc);
        emptyAndUsable();
        // The same made in one call: the two counted are destroyed.
        EXPECT_THROW(a.remakeAll(5,
                                 [](Tracked* slots, int& made) {
                                     for (int i = 0; i < 5; ++i, ++made)
                                         ::new (static_cast<void*>(slots + i))
                                             Tracked(i == 2 ? -1 : i);
                                 }),
                     std::bad_alloc);
        emptyAndUsable();

        // An item that cannot be copied: the new storage goes whole (every slot made in it
        // destroyed), the source stays as it was.
        DynArray<Tracked> b(0, 10);
        b.setCount(2);
        b[0].value = 1;
        b[1].value = -1;
        EXPECT_THROW(DynArray<Tracked> copy(b), std::bad_alloc);
        EXPECT_THROW(b.reserve(30), std::bad_alloc);
        DynArray<Tracked> other;
        EXPECT_THROW(other.assign(b), std::bad_alloc);
        EXPECT_EQ(Tracked::live, a.capacity() + b.capacity());
        EXPECT_EQ(b.capacity(), 10);
        EXPECT_EQ(b[0].value, 1);
        EXPECT_EQ(other.count(), 0);
    }
    EXPECT_EQ(Tracked::live, 0);
}
