/*
 * Reads the process's clocks in milliseconds; monotonicMillis asks a replaceable clock first.
 */
#include "platform/clock.h"

#include <time.h>

#include <chrono>

namespace plat {

int64_t steadyMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {
const MonotonicClock* gClock = nullptr;
}

void setMonotonicClock(const MonotonicClock* clock) {
    // Only the pointer is kept, so the clock must outlive its use.
    gClock = clock;
}

int64_t monotonicMillis() {
    return gClock != nullptr ? gClock->nowMillis() : steadyMillis();
}

int64_t cpuTimeMillis() {
    timespec ts{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
    // Fractions are cut off: 1 s and 2,999,999 ns give 1002.
    return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace plat
