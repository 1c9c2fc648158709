/*
 * Checks the functions that decide in which order elements launch: by number, by seeded shuffle,
 * by box position and by selection, and the repair of a stored order. Spatial orders are compared
 * with worked results and with a slow reference sort kept here. Ties and shuffles use a generator
 * restarted from a known seed, so the tests can repeat the same draws with their own
 * RandomSequence and expect identical orders on each call.
 */
#include "anim/launch_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "anim/sequence_params.h"
#include "core/random_uniform.h"

namespace {

constexpr int32_t kTopBottom = static_cast<int32_t>(LaunchType::TopBottom);

// The position-keyed selection sort the spatial orders were first written as; it costs n^2 and
// decides chains of near ties by the order of its swaps. Without near ties it gives the order of
// orderLaunchList.
std::vector<int> selectionSortReference(int32_t type, std::vector<int> list,
                                        std::vector<LaunchBox> boxes) {
    const size_t n = list.size();
    // Starts inverted so that the first box sets both ends. The result is the extent of all boxes,
    // whose middle is the centre for InOut and OutIn.
    double lo[3] = {1e20, 1e20, 1e20}, hi[3] = {-1e20, -1e20, -1e20};
    for (const LaunchBox& b : boxes) {
        lo[0] = std::min(lo[0], b.xmin), hi[0] = std::max(hi[0], b.xmax);
        lo[1] = std::min(lo[1], b.ymin), hi[1] = std::max(hi[1], b.ymax);
        lo[2] = std::min(lo[2], b.zmin), hi[2] = std::max(hi[2], b.zmax);
    }
    RandomSequence gen;
    // A nonzero argument restarts the generator and its result is dropped here; next(0) then draws
    // one value after another.
    gen.next(kLaunchKeySeed);
    std::vector<float> key(n);
    for (float& k : key)
        k = gen.next(0);
    // Distance from the middle of a box to the middle of the whole extent.
    auto dist = [&](const LaunchBox& b) {
        const double dx = (b.xmin + b.xmax) / 2 - (lo[0] + hi[0]) / 2;
        const double dy = (b.ymin + b.ymax) / 2 - (lo[1] + hi[1]) / 2;
        const double dz = (b.zmin + b.zmax) / 2 - (lo[2] + hi[2]) / 2;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const LaunchBox& a = boxes[i];
            const LaunchBox& b = boxes[j];
            // Positive when the box at j has the larger value. Whether that puts it in front
            // depends on higherFirst.
            double d = 0;
            bool higherFirst = true;
            switch (static_cast<LaunchType>(type)) {
                case LaunchType::TopBottom:
                    d = b.ymax - a.ymax;
                    break;
                case LaunchType::BottomTop:
                    d = b.ymin - a.ymin, higherFirst = false;
                    break;
                case LaunchType::LeftRight:
                    d = b.xmin - a.xmin, higherFirst = false;
                    break;
                case LaunchType::RightLeft:
                    d = b.xmax - a.xmax;
                    break;
                case LaunchType::FrontBack:
                    d = b.zmax - a.zmax;
                    break;
                case LaunchType::BackFront:
                    d = b.zmin - a.zmin, higherFirst = false;
                    break;
                default:
                    // Shared by InOut and OutIn. The flag matters only to InOut, as OutIn has its
                    // own branch below.
                    d = dist(b) - dist(a), higherFirst = false;
                    break;
            }
            const bool tie = std::fabs(d) < 0.01;
            bool prefer = false;
            // Ties go to the larger key here and to the smaller one elsewhere, so elements at
            // equal distance come out in the reverse of their InOut order.
            if (static_cast<LaunchType>(type) == LaunchType::OutIn)
                prefer = d >= 0.01 || (tie && key[j] >= key[i]);
            else if (higherFirst)
                prefer = d >= 0.01 || (tie && key[j] < key[i]);
            else
                prefer = d <= -0.01 || (tie && key[j] < key[i]);
            if (prefer) {
                // List and boxes move together, so boxes[i] still describes list[i]. The keys are
                // not swapped, because they belong to positions and not to elements.
                std::swap(list[i], list[j]);
                std::swap(boxes[i], boxes[j]);
            }
        }
    }
    return list;
}

// A cube round the given centre. With equal halves, the distance between two tops or two sides
// equals that between the centres.
LaunchBox launchBoxAt(double x, double y, double z, double half = 0.5) {
    return {x - half, x + half, y - half, y + half, z - half, z + half};
}

// Works on its own copy of the list, so callers can reuse theirs as input or expected value.
// Orders that do not depend on position can leave the boxes out.
std::vector<int> launchOrdered(int32_t type, int32_t seed, std::vector<int> list,
                               const std::vector<LaunchBox>& boxes = {}) {
    orderLaunchList(type, seed, list, boxes);
    return list;
}

}  // namespace

TEST(LaunchOrder, ElementOrders) {
    const std::vector<int> five = {0, 1, 2, 3, 4};
    EXPECT_EQ(launchOrdered(static_cast<int32_t>(LaunchType::Birth), 0, five), five);
    EXPECT_EQ(launchOrdered(static_cast<int32_t>(LaunchType::RevBirth), 0, five),
              (std::vector<int>{4, 3, 2, 1, 0}));
    // A non-launching element (2) is not listed; the others reverse around it.
    EXPECT_EQ(launchOrdered(static_cast<int32_t>(LaunchType::RevBirth), 0, {0, 1, 3, 4}),
              (std::vector<int>{4, 3, 1, 0}));
    // Both of these types leave the list as it was given.
    EXPECT_EQ(launchOrdered(10124, 0, five), five);
    EXPECT_EQ(launchOrdered(10110, 0, five), five);
}

TEST(LaunchOrder, RandomRestartsAtSeedPlusOne) {
    std::vector<int> list(20);
    std::iota(list.begin(), list.end(), 0);
    const int32_t random = static_cast<int32_t>(LaunchType::Random);

    // The shuffle of seed 5 draws from a generator restarted at 6.
    RandomSequence gen;
    gen.next(6);
    std::vector<int> expected = list;
    // Starts at 1, as the first entry has none before it. A draw below 1 gives j from 0 to i,
    // counted back from i, so the partner stays inside the list. For i = 3 and a draw of 0.6, j is
    // 2 and entries 3 and 1 trade places.
    for (size_t i = 1; i < expected.size(); ++i) {
        const auto j = static_cast<size_t>(gen.next(0) * static_cast<double>(i + 1));
        if (j != 0) std::swap(expected[i], expected[i - j]);
    }
    EXPECT_EQ(launchOrdered(random, 5, list), expected);
    // Without this, a function that did not shuffle at all could pass.
    EXPECT_NE(expected, list);

    // The same seed gives the same order whatever was drawn in between.
    randomUniform(99);
    EXPECT_EQ(launchOrdered(random, 5, list), expected);
    EXPECT_NE(launchOrdered(random, 7, list), expected);
    // Sorting must give back 0 to 19, which shows that no entry was lost or repeated.
    std::vector<int> sorted = launchOrdered(random, 123456789, list);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, list);
    // The largest seed wraps instead of overflowing.
    EXPECT_EQ(launchOrdered(random, 2147483647, list), launchOrdered(random, 2147483647, list));
}

// The Random orders themselves, as the program has always given them: a slip in the shuffle (the
// draw's scale, the swap partner, the first position, the seed's offset) moves some entry.
TEST(LaunchOrder, RandomOrdersOfKnownSeeds) {
    struct Case {
        int32_t seed;
        int count;
        std::vector<int> order;
    };
    // Seeds 5 and 6 are neighbours with clearly different orders, and a negative seed is as valid
    // as a positive one.
    const Case cases[] = {
        {5, 8, {6, 2, 0, 7, 1, 3, 4, 5}},
        {6, 8, {6, 1, 3, 7, 5, 0, 4, 2}},
        {1, 3, {0, 2, 1}},
        {2147483647, 8, {2, 6, 1, 7, 3, 0, 5, 4}},
        {-7, 12, {6, 11, 8, 7, 1, 9, 4, 5, 10, 3, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        std::vector<int> list(static_cast<size_t>(c.count));
        std::iota(list.begin(), list.end(), 0);
        EXPECT_EQ(launchOrdered(static_cast<int32_t>(LaunchType::Random), c.seed, list), c.order);
    }
}

TEST(LaunchOrder, SpatialOrdersByExtent) {
    // Boxes at distinct places: element 0 left, low, front; 3 right, high, back; 1 and 2 between.
    const std::vector<int> list = {0, 1, 2, 3};
    const std::vector<LaunchBox> boxes = {launchBoxAt(-3, -2, 2), launchBoxAt(1, 0, 0.3),
                                          launchBoxAt(-0.5, 1, -0.2), launchBoxAt(4, 3, -2)};
    struct Case {
        LaunchType type;
        std::vector<int> order;
    };
    // The left sides are at -3.5, 0.5, -1 and 3.5, hence 0 2 1 3 for LeftRight. For InOut the
    // centre is (0.5, 0.5, 0): element 1 is about 0.77 away and element 2 about 1.14, while 0 and
    // 3 are both about 4.74 away, so the position keys settle those two.
    const Case cases[] = {
        {LaunchType::TopBottom, {3, 2, 1, 0}}, {LaunchType::BottomTop, {0, 1, 2, 3}},
        {LaunchType::LeftRight, {0, 2, 1, 3}}, {LaunchType::RightLeft, {3, 1, 2, 0}},
        {LaunchType::FrontBack, {0, 1, 2, 3}}, {LaunchType::BackFront, {3, 2, 1, 0}},
        {LaunchType::InOut, {1, 2, 0, 3}},     {LaunchType::OutIn, {3, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const auto type = static_cast<int32_t>(c.type);
        EXPECT_EQ(launchOrdered(type, 0, list, boxes), c.order);
        EXPECT_EQ(selectionSortReference(type, list, boxes), c.order);
    }
}

TEST(LaunchOrder, TieOfTwoIsDecidedByThePositionKeys) {
    // Tops differ by 0.005: a tie, decided by the keys of positions 0 and 1 (seed 1122455).
    RandomSequence gen;
    gen.next(kLaunchKeySeed);
    const float key0 = gen.next(0);
    const float key1 = gen.next(0);
    // The entries differ from their positions, which shows that boxes and keys go by position in
    // the list and that the result holds the entries.
    const std::vector<int> list = {5, 9};
    const std::vector<LaunchBox> boxes = {launchBoxAt(0, 1.0, 0), launchBoxAt(3, 1.005, 0)};
    // The keys are drawn here instead of being written down, so the expected order follows the
    // generator.
    const std::vector<int> expected = key1 < key0 ? std::vector<int>{9, 5} : list;
    EXPECT_EQ(launchOrdered(kTopBottom, 0, list, boxes), expected);
    EXPECT_EQ(selectionSortReference(kTopBottom, list, boxes), expected);
    // Every recompute gives the same.
    randomUniform(4);
    EXPECT_EQ(launchOrdered(kTopBottom, 0, list, boxes), expected);
    // Just outside the tolerance the higher one goes first.
    EXPECT_EQ(
        launchOrdered(kTopBottom, 0, list, {launchBoxAt(0, 1.0, 0), launchBoxAt(3, 1.0101, 0)}),
        (std::vector<int>{9, 5}));
}

TEST(LaunchOrder, EqualDistancesAreOrderedByKeysAlone) {
    // Four boxes on a circle round the common centre.
    const std::vector<int> list = {0, 1, 2, 3};
    // The common centre is the origin and each box is 2 away from it, so all four tie.
    const std::vector<LaunchBox> boxes = {launchBoxAt(2, 0, 0), launchBoxAt(0, 2, 0),
                                          launchBoxAt(-2, 0, 0), launchBoxAt(0, -2, 0)};
    RandomSequence gen;
    gen.next(kLaunchKeySeed);
    std::vector<float> key(4);
    for (float& k : key)
        k = gen.next(0);
    std::vector<int> byKey = list;
    // Elements and positions have the same numbers in this list, so an element can index the keys
    // directly.
    std::sort(byKey.begin(), byKey.end(), [&](int a, int b) { return key[a] < key[b]; });
    EXPECT_EQ(launchOrdered(static_cast<int32_t>(LaunchType::InOut), 0, list, boxes), byKey);
    std::reverse(byKey.begin(), byKey.end());
    EXPECT_EQ(launchOrdered(static_cast<int32_t>(LaunchType::OutIn), 0, list, boxes), byKey);
}

TEST(LaunchOrder, SpatialMatchesTheSelectionSortWithoutNearTies) {
    // Distinct values on a 0.05 grid in shuffled order, no two within the tolerance: every type
    // against the quadratic reference.
    for (int trial = 0; trial < 20; ++trial) {
        RandomSequence gen;
        gen.next(1000 + trial);
        const int n = 40 + trial;
        std::vector<int> list(static_cast<size_t>(n));
        std::iota(list.begin(), list.end(), 0);
        std::vector<int> rank = list;
        // The decrement happens inside the test, so the body runs from the last index down to 1.
        for (size_t i = rank.size(); i-- > 1;)
            std::swap(rank[i], rank[static_cast<size_t>(gen.next(0) * static_cast<double>(i + 1))]);
        std::vector<LaunchBox> boxes;
        for (int k = 0; k < n; ++k) {
            const double v = rank[static_cast<size_t>(k)] * 0.05;
            // Neighbouring values are 0.05 apart in x and y and 0.015 in z, all above the
            // tolerance of 0.01.
            boxes.push_back(launchBoxAt(v, -v, 0.3 * v, 0.25));
        }
        for (int32_t type = 10116; type <= 10121; ++type) {
            SCOPED_TRACE(type);
            EXPECT_EQ(launchOrdered(type, 0, list, boxes),
                      selectionSortReference(type, list, boxes));
        }
    }
}

// Selected elements come first in the order of selection, and the rest follow by number. Reversing
// turns each part round separately and keeps the selection in front: 3 1 and 0 2 4 become 1 3 and
// 4 2 0.
TEST(LaunchOrder, SelectionOrders) {
    const std::vector<uint8_t> all(5, 1);
    EXPECT_EQ(selectionLaunchOrder(std::vector<int>{3, 1}, all, false),
              (std::vector<int>{3, 1, 0, 2, 4}));
    EXPECT_EQ(selectionLaunchOrder(std::vector<int>{3, 1}, all, true),
              (std::vector<int>{1, 3, 4, 2, 0}));
    EXPECT_EQ(selectionLaunchOrder({}, all, false), (std::vector<int>{0, 1, 2, 3, 4}));
    // Members that name no element, ineligible elements and repeats are left out.
    const std::vector<uint8_t> some = {1, 0, 1, 1, 1};
    // -1 and 9 name no element, 1 is not eligible and the second 4 is a repeat, so only 4 leads
    // the remaining 0 2 3.
    EXPECT_EQ(selectionLaunchOrder(std::vector<int>{-1, 1, 4, 9, 4}, some, false),
              (std::vector<int>{4, 0, 2, 3}));
}

TEST(LaunchOrder, RepairOfAStoredOrder) {
    struct Case {
        const char* what;
        std::vector<int> stored;
        // One entry for each element, so its length is also the element count.
        std::vector<uint8_t> eligible;
        std::vector<int> repaired;
        // Counts entries dropped plus entries appended. For 7 2 2 -1 0 with four elements, three
        // are dropped (7, the second 2 and -1) and two are added (1 and 3), which makes 5.
        int changes;
    };
    const Case cases[] = {
        {"intact", {2, 0, 1}, {1, 1, 1}, {2, 0, 1}, 0},
        {"out of range and repeated", {7, 2, 2, -1, 0}, {1, 1, 1, 1}, {2, 0, 1, 3}, 5},
        {"longer than the elements", {1, 0, 1, 0, 1, 2}, {1, 1}, {1, 0}, 4},
        {"empty", {}, {1, 0, 1}, {0, 2}, 2},
        {"not eligible", {1, 0}, {1, 0}, {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The repair edits the list in place, so it works on a copy of the constant case.
        std::vector<int> order = c.stored;
        EXPECT_EQ(repairLaunchOrder(order, c.eligible), c.changes);
        EXPECT_EQ(order, c.repaired);
    }
}
