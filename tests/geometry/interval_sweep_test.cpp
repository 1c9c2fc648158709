/*
 * Checks the sweep that lists overlapping intervals, given as Vector2 values with the low end in x
 * and the high end in y. The sweep tests build an array, hand it to an IntervalSweep and gather
 * index pairs through repeated nextPair calls, comparing content and order. The sweep keeps its
 * position between calls, so restart has to come before a second pass. One test compares the
 * result with an all-pairs search; others feed it reversed, NaN and removed intervals.
 */
#include "geometry/interval_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace interval_sweep_test {

using Pairs = std::vector<std::pair<int, int>>;

DynArray<Vector2> intervalsOf(const std::vector<Vector2>& list) {
    DynArray<Vector2> out;
    for (const Vector2& v : list)
        out.append(v);
    return out;
}

// Collects pairs until nextPair returns something other than 1, so it starts wherever the sweep
// stands and leaves it exhausted.
Pairs drain(IntervalSweep& sweep) {
    Pairs pairs;
    int a = -1, b = -1;
    while (sweep.nextPair(a, b) == 1)
        pairs.emplace_back(a, b);
    return pairs;
}

// Every overlapping pair, by brute force, as (lower index, higher index).
std::set<std::pair<int, int>> bruteForce(const DynArray<Vector2>& iv) {
    std::set<std::pair<int, int>> out;
    for (int i = 0; i < iv.count(); ++i)
        for (int j = i + 1; j < iv.count(); ++j)
            if (Interval{iv[i].x, iv[i].y}.overlaps(Interval{iv[j].x, iv[j].y})) out.emplace(i, j);
    return out;
}

TEST(Interval, OverlapsIsClosed) {
    struct Case {
        Interval a, b;
        bool overlap;
    };
    // Ends compare exactly, with no tolerance: a gap of 0.0000001 already separates two intervals.
    // A default Interval overlaps nothing, not even itself.
    const Case cases[] = {
        {{0, 1}, {1, 2}, true},      {{0, 1}, {1.0000001, 2}, false}, {{0, 4}, {1, 2}, true},
        {{1, 2}, {0, 4}, true},      {{3, 3}, {3, 3}, true},          {{0, 1}, {-2, -1}, false},
        {Interval{}, {0, 1}, false}, {Interval{}, Interval{}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.overlaps(c.b), c.overlap) << c.a.lo << ',' << c.a.hi << " / " << c.b.lo;
        EXPECT_EQ(c.b.overlaps(c.a), c.overlap);
    }
}

TEST(IntervalSweep, ReportsOverlappingPairsOnce) {
    const DynArray<Vector2> iv = intervalsOf({{0, 2}, {1, 3}, {2.5, 4}});
    IntervalSweep sweep(iv);
    EXPECT_EQ(drain(sweep), (Pairs{{0, 1}, {1, 2}}));
    int a = -1, b = -1;
    EXPECT_EQ(sweep.nextPair(a, b), 0);
}

TEST(IntervalSweep, PairsOrderedByLowNotIndex) {
    // Touching ends count; the earlier interval (by lo) comes first.
    const DynArray<Vector2> iv = intervalsOf({{5, 6}, {0, 5}, {10, 11}});
    IntervalSweep sweep(iv);
    EXPECT_EQ(drain(sweep), (Pairs{{1, 0}}));
}

TEST(IntervalSweep, LeftOutIntervalsAndEmptyInput) {
    const DynArray<Vector2> empty;
    IntervalSweep none(empty);
    EXPECT_TRUE(drain(none).empty());

    // [1e20, -1e20] takes no part, even twice over.
    const DynArray<Vector2> iv =
        intervalsOf({{1e20, -1e20}, {0, 1}, {1e20, -1e20}, {0.5, 2}, {1e20, -1e20}});
    IntervalSweep sweep(iv);
    EXPECT_EQ(drain(sweep), (Pairs{{1, 3}}));
}

TEST(IntervalSweep, RestartReportsEveryPairAgain) {
    const DynArray<Vector2> iv = intervalsOf({{0, 10}, {1, 2}, {3, 4}, {3.5, 5}});
    IntervalSweep sweep(iv);
    int a = -1, b = -1;
    ASSERT_EQ(sweep.nextPair(a, b), 1);  // stop part way
    EXPECT_EQ(sweep.restart(), 0);
    const Pairs full = drain(sweep);
    // Had restart kept the old position, the pair (0, 1) taken above would be absent here.
    EXPECT_EQ(full, (Pairs{{0, 1}, {0, 2}, {0, 3}, {2, 3}}));
    sweep.restart();
    EXPECT_EQ(drain(sweep), full);
}

TEST(IntervalSweep, MatchesBruteForceOnMixedSet) {
    DynArray<Vector2> iv;
    // Deterministic spread with nesting, duplicates and touching ends.
    for (int i = 0; i < 60; ++i) {
        // 37 and 50 share no factor, so the first 50 lows all differ, from 0 to 24.5, and the last
        // ten repeat the first ten with other lengths.
        const double lo = (i * 37 % 50) * 0.5;
        const double len = (i * 11 % 7) * 0.75;
        iv.append({lo, lo + len});
    }
    iv.append({3, 3});
    iv.append({3, 3});
    IntervalSweep sweep(iv);
    std::set<std::pair<int, int>> seen;
    for (const auto& [a, b] : drain(sweep)) {
        EXPECT_LE(iv[a].x, iv[b].x);
        // The sweep orders a pair by low end, the brute force by index, so min and max bring both
        // to one form. A failed insert means the pair was reported twice.
        EXPECT_TRUE(seen.emplace(std::min(a, b), std::max(a, b)).second) << a << ',' << b;
    }
    EXPECT_EQ(seen, bruteForce(iv));
}

TEST(IntervalSweep, NanLowsNeitherCrashNorPair) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const DynArray<Vector2> iv = intervalsOf({{nan, 1}, {0, 1}, {nan, nan}, {0.5, 3}, {2, 2}});
    IntervalSweep sweep(iv);
    // A NaN low sorts last; its finite high may still lie in an earlier interval.
    EXPECT_EQ(drain(sweep), (Pairs{{1, 3}, {3, 4}, {3, 0}}));
}

TEST(IntervalSweep, ShrunkArrayIsNotReadPastItsEnd) {
    DynArray<Vector2> iv = intervalsOf({{0, 5}, {1, 2}, {3, 4}});
    IntervalSweep sweep(iv);
    // Unshrunk, this array would give (0, 1) and (0, 2). With one interval left, the sweep must go
    // by the current count, not the one it was built with.
    iv.setCount(1);
    EXPECT_TRUE(drain(sweep).empty());
}

TEST(CompareIntervalLow, AscendingWithNanLast) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const DynArray<Vector2> iv = intervalsOf({{1, 0}, {2, 0}, {nan, 0}, {1, 9}});
    EXPECT_EQ(compareIntervalLow(iv, 0, 1), -1);
    EXPECT_EQ(compareIntervalLow(iv, 1, 0), 1);
    // Only the lows count: the highs 0 and 9 differ, yet the result is a tie.
    EXPECT_EQ(compareIntervalLow(iv, 0, 3), 0);
    EXPECT_EQ(compareIntervalLow(iv, 2, 1), 1);
    EXPECT_EQ(compareIntervalLow(iv, 2, 2), 0);
}

}  // namespace interval_sweep_test
