#include "core/invariant_check.h"

#include <gtest/gtest.h>

namespace invariant_check_test {

int countedCalls = 0;

int counted(int value) {
    ++countedCalls;
    return value;
}

// A broken invariant stops the program naming the comparison and both values.
TEST(InvariantCheckDeathTest, ABrokenCheckPrintsBothValues) {
    const int index = 7;
    const int count = 5;
    EXPECT_DEATH(FF_CHECK_LT(index, count), "invariant index < count failed \\(7 vs 5\\)");
    EXPECT_DEATH(FF_CHECK_GT(count, index), "invariant count > index failed \\(5 vs 7\\)");
    FF_CHECK_LT(count, index);
    FF_CHECK_GT(index, count);
}

// The debug-only form checks in a build without NDEBUG; with it, its operands are not even
// evaluated.
TEST(InvariantCheckDeathTest, DebugChecksRunOnlyWithoutNdebug) {
    countedCalls = 0;
    FF_DCHECK_LT(counted(1), 2);
#ifdef NDEBUG
    EXPECT_EQ(countedCalls, 0);
    FF_DCHECK_LT(counted(3), 2);
    EXPECT_EQ(countedCalls, 0);
#else
    EXPECT_EQ(countedCalls, 1);
    EXPECT_DEATH(FF_DCHECK_LT(counted(3), 2), "invariant counted\\(3\\) < 2 failed \\(3 vs 2\\)");
#endif
}

}  // namespace invariant_check_test
