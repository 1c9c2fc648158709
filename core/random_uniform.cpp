#include "core/random_uniform.h"

#include <cmath>
#include <cstdlib>

namespace random_uniform_detail {

constexpr int32_t kBig = 1000000000;
constexpr int32_t kSeed = 161803398;

// The draw for a start value m in [0, kBig): a 55-entry subtractive table filled from m, stirred
// four times, then stepped once.
constexpr int32_t tableDraw(int32_t m) {
    int32_t t[56] = {};
    int32_t mj = m;
    t[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i <= 54; ++i) {
        const int ii = (21 * i) % 55;
        t[ii] = mk;
        mk = mj - mk;
        if (mk < 0) mk += kBig;
        mj = t[ii];
    }
    for (int round = 0; round < 4; ++round) {
        for (int i = 1; i <= 55; ++i) {
            t[i] -= t[1 + (i + 30) % 55];
            if (t[i] < 0) t[i] += kBig;
        }
    }
    mj = t[1] - t[32];
    if (mj < 0) mj += kBig;
    return mj;
}

// Every step of the table is a subtraction modulo kBig from m and constants, so the draw is
// (kSlope * m + kOffset) mod kBig: one multiply instead of rebuilding the table on every call.
constexpr int64_t kOffset = tableDraw(0);
constexpr int64_t kSlope = (tableDraw(1) - kOffset + kBig) % kBig;
static_assert((kSlope * 2 + kOffset) % kBig == tableDraw(2));
static_assert((kSlope * (kBig - 1) + kOffset) % kBig == tableDraw(kBig - 1));

RandomSequence shared;

}  // namespace random_uniform_detail

float RandomSequence::next(int32_t seed) {
    namespace rud = random_uniform_detail;
    const int32_t s = (seed == 0 && initialised_) ? chain_ : seed;
    initialised_ = true;

    // Summed in 64 bits: the 32-bit sum overflowed for |seed| above 1985680249 and then gave a
    // negative draw, outside [0, 1).
    const int64_t magnitude = std::llabs(int64_t{s});
    const int64_t m = (magnitude + rud::kSeed) % rud::kBig;
    const int32_t mj = static_cast<int32_t>((rud::kSlope * m + rud::kOffset) % rud::kBig);

    const double value = mj * 1e-9;
    chain_ = static_cast<int32_t>(value * 1000000);
    // Draws within 3e-8 of 1 would round up to 1.0f; keep the result below 1.
    const float result = static_cast<float>(value);
    return result < 1.0f ? result : std::nextafter(1.0f, 0.0f);
}

float randomUniform(int32_t seed) {
    return random_uniform_detail::shared.next(seed);
}

void resetRandomUniform() {
    random_uniform_detail::shared = RandomSequence{};
}
