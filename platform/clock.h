#pragma once

#include <cstdint>

namespace plat {

// Milliseconds of a monotonic clock with an arbitrary start; never goes back.
int64_t steadyMillis();
// CPU time used by the whole process so far, in milliseconds; 0 when it cannot be read.
int64_t cpuTimeMillis();

// The monotonic clock the event pump's timers run on: steadyMillis unless another one (a test's
// fake clock) is put in its place. 64-bit milliseconds, so no wrap in a program's life.
class MonotonicClock {
  public:
    virtual ~MonotonicClock() = default;
    virtual int64_t nowMillis() const = 0;

  protected:
    MonotonicClock() = default;
    MonotonicClock(const MonotonicClock&) = default;
    MonotonicClock& operator=(const MonotonicClock&) = default;
};
// Puts the clock in place (not owned; null gives the steady clock back). Main thread.
void setMonotonicClock(const MonotonicClock* clock);
int64_t monotonicMillis();

}  // namespace plat
