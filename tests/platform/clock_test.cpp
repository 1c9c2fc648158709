#include "platform/clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace clock_test {

int64_t monotonicMillis() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

// The steady clock is the system's monotonic clock (a wall clock, which can be set back, would be
// some decades of milliseconds away from it) and counts time that passes while asleep.
TEST(Clock, SteadyIsTheMonotonicClock) {
    const int64_t before = monotonicMillis();
    const int64_t steady = plat::steadyMillis();
    const int64_t after = monotonicMillis();
    EXPECT_GE(steady, before);
    EXPECT_LE(steady, after);

    int64_t previous = plat::steadyMillis();
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = plat::steadyMillis();
        EXPECT_GE(now, previous);
        previous = now;
    }
    const int64_t start = plat::steadyMillis();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_GE(plat::steadyMillis() - start, 60);
}

// The CPU clock counts what the process computes, not time passing: sleeping leaves it nearly
// still, a busy loop moves it.
TEST(Clock, CpuTimeCountsWorkNotSleep) {
    const int64_t beforeSleep = plat::cpuTimeMillis();
    EXPECT_GE(beforeSleep, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(plat::cpuTimeMillis() - beforeSleep, 50);

    const int64_t beforeWork = plat::cpuTimeMillis();
    const int64_t wallStart = plat::steadyMillis();
    volatile double sink = 0.0;
    // Busy until the clock has counted 40 ms of work. On a busy machine that takes longer than
    // 40 ms of wall time; the wall-time bound only makes a stuck clock fail instead of hanging.
    while (plat::cpuTimeMillis() - beforeWork < 40 && plat::steadyMillis() - wallStart < 30000) {
        for (int i = 0; i < 10000; ++i)
            sink = sink + 1.0;
    }
    EXPECT_GE(plat::cpuTimeMillis() - beforeWork, 40);
}

}  // namespace clock_test
