/*
 * Sorts item numbers rather than items: each comparison turns two indices into addresses through
 * the record, so the array itself is left untouched. The other functions are three-way
 * comparators.
 */
#include "geometry/sort_compare.h"

#include <algorithm>
#include <cstring>

int compareIndirect(const SortRecord& record, int a, int b) {
    if (!record.compare || !record.base) return 0;
    const auto* bytes = static_cast<const unsigned char*>(record.base);
    return record.compare(bytes + static_cast<size_t>(a) * record.stride,
                          bytes + static_cast<size_t>(b) * record.stride);
}

void sortIndirect(DynArray<int>& indices, const SortRecord& record) {
    // With no compare function or base, the indices all count as equal and the stable sort leaves
    // them as they were.
    std::stable_sort(indices.begin(), indices.end(),
                     [&record](int a, int b) { return compareIndirect(record, a, b) < 0; });
}

int compareInt(int a, int b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compareBoxArea(const void* a, const void* b) {
    // Items need not be aligned for double, so the bounds are copied out.
    double ba[4];
    double bb[4];
    std::memcpy(ba, a, sizeof ba);
    std::memcpy(bb, b, sizeof bb);
    return sort_compare::compareAscending((ba[1] - ba[0]) * (ba[3] - ba[2]),
                                          (bb[1] - bb[0]) * (bb[3] - bb[2]));
}
