#include "core/random_uniform.h"

#include <gtest/gtest.h>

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

}  // namespace random_uniform_test
