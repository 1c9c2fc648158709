#pragma once

#include <cstdint>

// The subtractive generator behind randomUniform, as a value of its own: a caller that must not
// depend on draws made elsewhere (or on another thread) keeps one per call.
class RandomSequence {
  public:
    // A float in [0, 1) from the generator, re-seeded on every call: a non-zero seed always gives
    // the same value, seed 0 continues the chain from the previous call (or, on the first call,
    // starts it from seed 0).
    float next(int32_t seed);

  private:
    bool initialised_ = false;
    int32_t chain_ = 0;  // the seed a call with seed 0 uses
};

// randomUniform on one process-wide sequence, unlocked; call it from one thread.
float randomUniform(int32_t seed);

// Returns the generator to its state at program start (for tests that depend on the first call).
void resetRandomUniform();
