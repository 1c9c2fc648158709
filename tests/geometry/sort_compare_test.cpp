/*
 * Pins the results of three-way comparators, of a sort that reorders indices instead of records,
 * and of insertion into a sorted linked list. A SortRecord bundles base pointer, element size and
 * comparator, so compareIndirect can turn two indices into elements, and sortIndirect orders an
 * index array the same way. The data holds ties on purpose, because their order is part of what is
 * checked.
 */
#include "geometry/sort_compare.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace sort_compare_test {

struct Box {
    double xmin, xmax, ymin, ymax;
    int tag;
};

struct Site {
    int entry;
    double param;
};

struct Event {
    double x;
    int edge;
    int kind;
};

struct Node {
    double key;
    int id;
    Node* next;
};

TEST(SortCompare, ScalarComparators) {
    EXPECT_EQ(compareInt(1, 2), -1);
    EXPECT_EQ(compareInt(2, 1), 1);
    EXPECT_EQ(compareInt(-3, -3), 0);
    EXPECT_EQ(compareInt(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()), -1);

    EXPECT_EQ(compareCutSiteParam(Site{5, 0.25}, Site{1, 0.5}), -1);
    // Entries 5 and 1 differ, yet the result is 0: only param takes part.
    EXPECT_EQ(compareCutSiteParam(Site{5, 0.5}, Site{1, 0.5}), 0);
    // A NaN on the left counts as greater than a number.
    EXPECT_EQ(compareCutSiteParam(Site{5, std::nan("")}, Site{1, 0.5}), 1);

    EXPECT_EQ(compareEvent(Event{1, 0, 2}, Event{2, 0, 0}), -1);
    // At equal x the lower kind goes first; edges 3 and 7 below make no difference.
    EXPECT_EQ(compareEvent(Event{2, 0, 0}, Event{2, 7, 1}), -1);
    EXPECT_EQ(compareEvent(Event{2, 0, 2}, Event{2, 7, 1}), 1);
    EXPECT_EQ(compareEvent(Event{2, 3, 1}, Event{2, 7, 1}), 0);
}

TEST(SortCompare, BoxAreaThroughIndirectRecord) {
    const Box boxes[] = {
        {0, 4, 0, 4, 0},    // 16
        {0, 1, 0, 2, 1},    // 2
        {-1, 1, -1, 1, 2},  // 4
        {0, 2, 0, 1, 3},    // 2, ties with 1
        {0, 0, 0, 9, 4},    // 0
    };
    const SortRecord record{boxes, sizeof(Box), compareBoxArea};
    EXPECT_EQ(compareIndirect(record, 0, 1), 1);
    EXPECT_EQ(compareIndirect(record, 1, 3), 0);
    EXPECT_EQ(compareIndirect(record, 4, 2), -1);

    DynArray<int> order;
    for (int i = 0; i < 5; ++i)
        order.append(i);
    // Boxes 1 and 3 tie at area 2 and must come out in index order.
    sortIndirect(order, record);
    EXPECT_EQ(std::vector<int>(order.begin(), order.end()), (std::vector<int>{4, 1, 3, 2, 0}));

    // With an empty record two indices compare equal.
    EXPECT_EQ(compareIndirect(SortRecord{}, 0, 1), 0);
}

TEST(SortCompare, IndirectSortsRunSideBySide) {
    // Two sorts of different arrays at once must not see each other's context.
    std::vector<Box> small, large;
    for (int i = 0; i < 300; ++i) {
        // Areas i % 17 give many ties; the large areas fall from 2000 to 1402, so their order must
        // end exactly reversed.
        small.push_back({0, double(i % 17), 0, 1, i});
        large.push_back({0, double(1000 - i), 0, 2, i});
    }
    DynArray<int> a, b;
    for (int i = 0; i < 300; ++i) {
        a.append(i);
        b.append(i);
    }
    std::thread t1([&] { sortIndirect(a, {small.data(), sizeof(Box), compareBoxArea}); });
    std::thread t2([&] { sortIndirect(b, {large.data(), sizeof(Box), compareBoxArea}); });
    t1.join();
    t2.join();
    for (int i = 1; i < 300; ++i) {
        const Box& prev = small[size_t(a[i - 1])];
        const Box& cur = small[size_t(a[i])];
        EXPECT_TRUE(prev.xmax < cur.xmax || (prev.xmax == cur.xmax && prev.tag < cur.tag));
        EXPECT_EQ(b[i], 299 - i);
    }
}

TEST(SortCompare, InsertSortedNodeKeepsEqualKeysInArrivalOrder) {
    Node nodes[] = {{0.5, 0, nullptr}, {0.2, 1, nullptr}, {0.5, 2, nullptr},
                    {0.9, 3, nullptr}, {0.1, 4, nullptr}, {0.5, 5, nullptr}};
    Node* head = nullptr;
    // Nodes are linked in place, and head moves when a smaller key arrives, as 0.2 does after 0.5.
    for (Node& n : nodes)
        insertSortedNode(head, &n);
    std::vector<int> ids;
    for (Node* n = head; n; n = n->next)
        ids.push_back(n->id);
    EXPECT_EQ(ids, (std::vector<int>{4, 1, 0, 2, 5, 3}));
}

}  // namespace sort_compare_test
