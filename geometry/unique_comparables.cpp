/*
 * Finds distinct values by sorting item numbers instead of the items, so each sorted place still
 * leads back to the caller's position when the mapping is written. Equal items end up adjacent, so
 * one comparison with the predecessor settles each.
 */
#include "geometry/unique_comparables.h"

#include "geometry/sort_compare.h"

namespace unique_comparables {

// Items of the sort are the pointers themselves.
int compareItems(const void* a, const void* b) {
    const Comparable* const* pa = static_cast<const Comparable* const*>(a);
    const Comparable* const* pb = static_cast<const Comparable* const*>(b);
    return (*pa)->compare(**pb);
}

}  // namespace unique_comparables

void UniqueComparables::build(DynArray<Comparable*> items) {
    unique_.setCount(0);
    mapping_.setCount(0);
    const int n = items.count();
    if (n == 0) return;

    DynArray<int> order(n, 10);
    for (int i = 0; i < n; ++i)
        order.append(i);
    sortIndirect(order,
                 SortRecord{items.data(), sizeof(Comparable*), unique_comparables::compareItems});

    mapping_.setCount(n);
    unique_.append(items[order[0]]);
    mapping_[order[0]] = 0;
    for (int k = 1; k < n; ++k) {
        // Equal neighbours in sorted order share the representative found first.
        if (items[order[k]]->compare(*items[order[k - 1]]) != 0) unique_.append(items[order[k]]);
        // Values 5 3 5 sort as indices 1 0 2, giving unique 3 5 and mapping 1 0 1.
        mapping_[order[k]] = unique_.count() - 1;
    }
}
