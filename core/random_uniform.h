#pragma once

#include <cstdint>

// A float in [0, 1) from a subtractive generator that is re-seeded on every call: a non-zero
// seed always gives the same value, seed 0 continues a chain from the previous call. The state
// is process-wide and unlocked; call it from one thread.
float randomUniform(int32_t seed);

// Returns the generator to its state at program start (for tests that depend on the first call).
void resetRandomUniform();
