#include "core/wrapping_int.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// i modulo n brought into [0, n), in 64 bits so that no case overflows.
int floorModulo(int i, int n) {
    const int64_t r = int64_t{i} % n;
    return static_cast<int>(r < 0 ? r + n : r);
}

// Indices inside the outline, one lap past either end (taken without a division) and farther
// (taken by one), around each boundary between the two.
TEST(WrapIndex, AgreesWithTheModuloAcrossEveryLap) {
    for (const int n : {1, 2, 3, 7, 1000}) {
        for (int i = -4 * n; i <= 4 * n; ++i)
            ASSERT_EQ(wrapIndex(i, n), floorModulo(i, n)) << "i " << i << " n " << n;
    }
}

TEST(WrapIndex, ExtremeIndicesAndCounts) {
    struct Case {
        int i;
        int n;
    };
    const Case cases[] = {
        {INT_MAX, 7},
        {INT_MIN, 7},
        {INT_MIN + 1, 7},
        {INT_MAX, INT_MAX},
        {INT_MAX - 1, INT_MAX},
        {-INT_MAX, INT_MAX},
        {INT_MIN, INT_MAX},
        {INT_MIN + 1, INT_MAX},
        {INT_MAX, 1},
        {INT_MIN, 1},
        {INT_MAX, INT_MAX / 2 + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapIndex(c.i, c.n), floorModulo(c.i, c.n)) << "i " << c.i << " n " << c.n;
}

}  // namespace
