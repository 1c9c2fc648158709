#pragma once

#include <cmath>
#include <cstddef>

#include "core/dyn_array.h"

// Sort comparators of the shape operations. Each returns -1, 0 or 1 for ascending
// order. Context travels with the sort (a record or a capture), never through
// process-wide state, so sorts may run on several threads at once.

namespace sort_compare {

// NaN sorts after every number so that the order stays a strict one.
inline int compareAscending(double a, double b) {
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan || bNan) return aNan == bNan ? 0 : (aNan ? 1 : -1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace sort_compare

// An array of items reached through item indices: item i starts at
// base + i * stride bytes and is compared by compare.
struct SortRecord {
    const void* base = nullptr;
    size_t stride = 0;  // bytes from one item to the next
    int (*compare)(const void*, const void*) = nullptr;
};

// Compares items a and b of the record's array; 0 for a record without a
// compare function or base.
int compareIndirect(const SortRecord& record, int a, int b);

// Sorts item indices into ascending order of their items; equal items keep their
// order. Indices must be valid for the record's array.
void sortIndirect(DynArray<int>& indices, const SortRecord& record);

int compareInt(int a, int b);

// Items starting with four doubles x min, x max, y min, y max, by ascending area.
int compareBoxArea(const void* a, const void* b);

// Cut sites by ascending `param`.
template <typename Site>
int compareCutSiteParam(const Site& a, const Site& b) {
    return sort_compare::compareAscending(a.param, b.param);
}

// Sweep events by ascending x, then ascending kind.
template <typename Event>
int compareEvent(const Event& a, const Event& b) {
    const int byX = sort_compare::compareAscending(a.x, b.x);
    if (byX != 0) return byX;
    return a.kind < b.kind ? -1 : (a.kind > b.kind ? 1 : 0);
}

// Inserts node into the list at head kept in ascending `key` order, after any
// nodes of an equal key. Nodes carry `key` (double) and `next` (Node*).
template <typename Node>
void insertSortedNode(Node*& head, Node* node) {
    Node** link = &head;
    while (*link && sort_compare::compareAscending((*link)->key, node->key) <= 0)
        link = &(*link)->next;
    node->next = *link;
    *link = node;
}
