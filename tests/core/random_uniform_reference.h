#pragma once

// The generator as it first was: every call rebuilds and stirs its 55-entry table from the seed.
// Kept as the reference that the shortened computation must match draw for draw.

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace random_uniform_reference {

class ReferenceSequence {
  public:
    float next(int32_t seed) {
        constexpr int32_t kBig = 1000000000;
        constexpr int32_t kSeed = 161803398;
        int32_t* t = table_;
        const int32_t s = (seed == 0 && initialised_) ? chain_ : seed;
        initialised_ = true;
        const int64_t magnitude = std::llabs(int64_t{s});
        int32_t mj = static_cast<int32_t>((magnitude + kSeed) % kBig);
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
        t[1] = mj;
        const double value = mj * 1e-9;
        chain_ = static_cast<int32_t>(value * 1000000);
        const float result = static_cast<float>(value);
        return result < 1.0f ? result : std::nextafter(1.0f, 0.0f);
    }

  private:
    bool initialised_ = false;
    int32_t chain_ = 0;
    int32_t table_[56] = {};
};

}  // namespace random_uniform_reference
