/*
 * Checks that a budget accepts counts up to and including each limit, refuses the first one
 * beyond, and then stays refused with a message naming the limit. It also checks that a budget
 * built without arguments takes the shared default limits.
 */
#include "core/read_budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace read_budget_test {

TEST(ReadBudgetTest, CountsUpToEachLimitAndNamesTheOneExceeded) {
    ReadLimits limits;
    limits.records = 3;
    limits.points = 10;
    limits.nesting = 2;
    limits.decompressedBytes = 100;
    struct Case {
        const char* what;
        // Returns true only if the limit is reached exactly and the next step is refused: with 3
        // records, 1 + 2 fits and one more does not.
        bool (*exceed)(ReadBudget&);
        const char* message;
    };
    const Case cases[] = {
        {"records",
         [](ReadBudget& b) { return b.addRecords() && b.addRecords(2) && !b.addRecords(); },
         "The file needs more than 3 records, the read budget of records; it was not read."},
        {"points", [](ReadBudget& b) { return b.addPoints(10) && !b.addPoints(1); },
         "more than 10 points"},
        {"nesting", [](ReadBudget& b) { return b.noteDepth(2) && !b.noteDepth(3); },
         "more than 2 nesting levels"},
        {"bytes",
         [](ReadBudget& b) {
             // A count that would wrap the sum is over the budget too.
             return b.addDecompressedBytes(1) &&
                    !b.addDecompressedBytes(std::numeric_limits<int64_t>::max());
         },
         "more than 100 decompressed bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own budget because going over is permanent.
        ReadBudget budget(limits);
        EXPECT_TRUE(budget.message().empty());
        EXPECT_TRUE(c.exceed(budget));
        EXPECT_TRUE(budget.exceeded());
        EXPECT_NE(budget.message().find(c.message), std::string::npos) << budget.message();
        // Once over, everything is refused.
        EXPECT_FALSE(budget.addRecords(0));
        EXPECT_FALSE(budget.noteDepth(0));
    }
}

TEST(ReadBudgetTest, DefaultsAreSharedAndChangeable) {
    const ReadLimits old = defaultReadLimits();
    ReadLimits small;
    small.records = 1;
    setDefaultReadLimits(small);
    ReadBudget budget;
    EXPECT_TRUE(budget.addRecords());
    EXPECT_FALSE(budget.addRecords());
    // The defaults are shared by the whole process, so they must be put back for later tests. The
    // checks above are EXPECT, which lets the test reach this line after a failure.
    setDefaultReadLimits(old);
    EXPECT_EQ(ReadBudget().limits().records, old.records);
}

}  // namespace read_budget_test
