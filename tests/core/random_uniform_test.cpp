#include "core/random_uniform.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "tests/core/random_uniform_reference.h"

namespace random_uniform_test {

TEST(RandomUniform, FirstCallsOfTheProcess) {
    resetRandomUniform();
    // The first call with seed 0 seeds with 0 itself: draw 533923850, chain 533923.
    EXPECT_EQ(randomUniform(0), static_cast<float>(533923850 * 1e-9));
    EXPECT_FLOAT_EQ(randomUniform(0), 0.3173612f);
    // The second chained call equals a call seeded with the first's chain value.
    EXPECT_EQ(randomUniform(533923), static_cast<float>(317361196 * 1e-9));
}

TEST(RandomUniform, FixedSeedsRepeat) {
    struct Case {
        int32_t seed;
        int32_t draw;
    };
    const Case cases[] = {{7, 183799364}, {1, 769620352}, {-7, 183799364}};
    for (const Case& c : cases) {
        const float want = static_cast<float>(c.draw * 1e-9);
        EXPECT_EQ(randomUniform(c.seed), want) << c.seed;
        randomUniform(0);
        EXPECT_EQ(randomUniform(c.seed), want) << c.seed;
    }
    EXPECT_FLOAT_EQ(randomUniform(7), 0.18379937f);
}

TEST(RandomUniform, ChainsAndStaysInRange) {
    resetRandomUniform();
    float previous = randomUniform(0);
    for (int i = 0; i < 200; ++i) {
        const float v = randomUniform(0);
        EXPECT_NE(v, previous);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
        previous = v;
    }
    // Seeds whose 32-bit sum with the generator's constant overflowed stay in range.
    for (int32_t seed : {1985680250, 2147483647, -2147483647 - 1}) {
        const float v = randomUniform(seed);
        EXPECT_GE(v, 0.0f) << seed;
        EXPECT_LT(v, 1.0f) << seed;
    }
}

// Seeds around the edges of the arithmetic: zero, the sign, the 32-bit limits and the points where
// the start value |seed| + 161803398 wraps past 10^9.
std::vector<int32_t> edgeSeeds() {
    std::vector<int32_t> seeds;
    for (const int64_t centre :
         {int64_t{0}, int64_t{838196602}, int64_t{1838196602}, int64_t{1985680249},
          int64_t{INT32_MAX}, int64_t{-838196602}, int64_t{-1838196602}, int64_t{INT32_MIN} + 2})
        for (int64_t d = -2; d <= 2; ++d) {
            const int64_t s = centre + d;
            if (s >= INT32_MIN && s <= INT32_MAX) seeds.push_back(static_cast<int32_t>(s));
        }
    seeds.push_back(INT32_MIN);
    return seeds;
}

TEST(RandomUniform, SameDrawsAsTheTableReference) {
    using random_uniform_reference::ReferenceSequence;
    std::vector<int32_t> seeds = edgeSeeds();
    // A spread of seeds over the whole 32-bit range (a fixed multiplicative walk).
    uint32_t walk = 12345;
    for (int i = 0; i < 100000; ++i) {
        walk = walk * 2654435761u + 97u;
        seeds.push_back(static_cast<int32_t>(walk));
    }
    RandomSequence ours;
    ReferenceSequence reference;
    for (const int32_t seed : seeds) {
        ASSERT_EQ(std::bit_cast<uint32_t>(ours.next(seed)),
                  std::bit_cast<uint32_t>(reference.next(seed)))
            << "seed " << seed;
    }
    // Chains: seed 0 continues from the previous draw, also as the very first call.
    for (const int32_t start : {0, 1, 17, -5, 838196602, INT32_MAX}) {
        RandomSequence chained;
        ReferenceSequence chainedReference;
        if (start != 0) {
            ASSERT_EQ(std::bit_cast<uint32_t>(chained.next(start)),
                      std::bit_cast<uint32_t>(chainedReference.next(start)));
        }
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(chained.next(0)),
                      std::bit_cast<uint32_t>(chainedReference.next(0)))
                << "start " << start << " draw " << i;
    }
}

}  // namespace random_uniform_test
