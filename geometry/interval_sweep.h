#pragma once

#include "core/dyn_array.h"
#include "core/vector2.h"

// A closed interval. The default [1e20, -1e20] overlaps no interval of finite
// values, which is how callers leave an item out of a sweep.
struct Interval {
    double lo = 1e20;
    double hi = -1e20;

    bool contains(double v) const { return lo <= v && v <= hi; }
    // True when an end of either interval lies in the other.
    bool overlaps(const Interval& other) const {
        return contains(other.lo) || contains(other.hi) || other.contains(lo) || other.contains(hi);
    }
};

// -1, 0 or 1 for ascending lo (x) of intervals a and b; a NaN lo sorts last so
// that the order stays a strict one.
int compareIntervalLow(const DynArray<Vector2>& intervals, int a, int b);

// Lists every overlapping pair among many intervals (x = lo, y = hi) once, by a
// sweep in order of lo. The array is referenced, not copied: it must outlive the
// sweep and keep its values while pairs are read.
class IntervalSweep {
  public:
    explicit IntervalSweep(const DynArray<Vector2>& intervals);

    // 1 and the next overlapping pair (first: the earlier interval, second: the
    // current one), or 0 when every pair has been reported.
    int nextPair(int& first, int& second);
    // Reports every pair again from the start, keeping the order; returns 0.
    int restart();

  private:
    const DynArray<Vector2>& intervals_;
    DynArray<int> order_;   // interval indices in ascending lo
    DynArray<int> active_;  // intervals that may still overlap later ones
    int orderPos_ = 0;
    int activePos_ = 0;  // the next of active_ the current interval is compared with
    int kept_ = 0;       // active_ before it that stay for later intervals
};
