#include "platform/clock.h"

#include <gtest/gtest.h>

namespace clock_test {

TEST(Clock, SteadyNeverGoesBack) {
    int64_t previous = plat::steadyMillis();
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = plat::steadyMillis();
        EXPECT_GE(now, previous);
        previous = now;
    }
}

TEST(Clock, CpuTimeAdvancesWithWork) {
    const int64_t start = plat::cpuTimeMillis();
    EXPECT_GE(start, 0);
    // Spin until the process has used some CPU time; bounded so a broken clock fails, not hangs.
    volatile double sink = 0.0;
    int64_t now = start;
    for (long i = 0; i < 4000000000L && now <= start; ++i) {
        sink = sink + 1.0;
        if (i % 100000 == 0) now = plat::cpuTimeMillis();
    }
    EXPECT_GT(now, start);
}

}  // namespace clock_test
