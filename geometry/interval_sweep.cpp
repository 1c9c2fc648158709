#include "geometry/interval_sweep.h"

#include <algorithm>

#include "geometry/sort_compare.h"

int compareIntervalLow(const DynArray<Vector2>& intervals, int a, int b) {
    return sort_compare::compareAscending(intervals[a].x, intervals[b].x);
}

IntervalSweep::IntervalSweep(const DynArray<Vector2>& intervals) : intervals_(intervals) {
    const int count = intervals.count();
    order_.setCount(count);
    for (int i = 0; i < count; ++i)
        order_[i] = i;
    // The comparator carries the intervals itself, so sweeps may be built on
    // several threads at once; stable so that equal lows keep index order.
    const auto lower = [&intervals](int a, int b) {
        return compareIntervalLow(intervals, a, b) < 0;
    };
    // Lows given in order (intervals round points already sorted) are left as they are: the
    // stable sort would keep every index where it stands.
    if (!std::is_sorted(order_.begin(), order_.end(), lower))
        std::stable_sort(order_.begin(), order_.end(), lower);
}

int IntervalSweep::nextPair(int& first, int& second) {
    const int count = intervals_.count();
    while (orderPos_ < order_.count()) {
        const int current = order_[orderPos_];
        // An array that shrank after the sweep was built cannot be read past its
        // end.
        if (current >= count) {
            ++orderPos_;
            activePos_ = 0;
            continue;
        }
        const Interval cur{intervals_[current].x, intervals_[current].y};
        // The intervals that stay are moved down over the dropped ones as the pass reads them,
        // in their order: one pass, where taking each out shifted all the rest.
        int* active = active_.data();
        const int activeCount = active_.count();
        while (activePos_ < activeCount) {
            const int earlier = active[activePos_++];
            if (earlier >= count) continue;
            const Interval other{intervals_[earlier].x, intervals_[earlier].y};
            // Ends before the current start, so before every later start too.
            if (other.hi < cur.lo) continue;
            active[kept_++] = earlier;
            if (other.overlaps(cur)) {
                first = earlier;
                second = current;
                return 1;
            }
        }
        active_.setCount(kept_);
        active_.append(current);
        ++orderPos_;
        activePos_ = 0;
        kept_ = 0;
    }
    return 0;
}

int IntervalSweep::restart() {
    active_.setCount(0);
    orderPos_ = 0;
    activePos_ = 0;
    kept_ = 0;
    return 0;
}
