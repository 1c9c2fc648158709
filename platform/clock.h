#pragma once

#include <cstdint>

namespace plat {

// Milliseconds of a monotonic clock with an arbitrary start; never goes back.
int64_t steadyMillis();
// CPU time used by the whole process so far, in milliseconds; 0 when it cannot be read.
int64_t cpuTimeMillis();

}  // namespace plat
