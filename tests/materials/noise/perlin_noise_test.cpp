#include "materials/noise/perlin_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

// The first outputs of the table generator for seed 1 are 16838, 5758, 10113, ...: gradient
// components (r mod 2048 - 1024) / 1024 of -570, 638 and 897 sixteenths of a 1024th.
TEST(PerlinNoiseTables, FirstDrawsFollowTheSeed) {
    const PerlinNoise noise;
    EXPECT_FLOAT_EQ(noise.grad1(0), -570.0f / 1024.0f);
    const float* g = noise.grad2(0);
    const float len = std::sqrt(638.0f * 638.0f + 897.0f * 897.0f);
    EXPECT_NEAR(g[0], 638.0f / len, 1e-6);
    EXPECT_NEAR(g[1], 897.0f / len, 1e-6);
}

TEST(PerlinNoiseTables, PermutationGradientsAndRepeat) {
    for (int seed : {1, 50, 72, -5, 123456789}) {
        const PerlinNoise noise(1, 3, 1.0f, 1.0f, 0.5f, seed);
        std::set<int> seen;
        for (int i = 0; i < PerlinNoise::kLatticeSize; ++i) {
            seen.insert(noise.perm(i));
            const float* g2 = noise.grad2(i);
            const float* g3 = noise.grad3(i);
            EXPECT_NEAR(g2[0] * g2[0] + g2[1] * g2[1], 1.0f, 1e-5) << seed << " " << i;
            EXPECT_NEAR(g3[0] * g3[0] + g3[1] * g3[1] + g3[2] * g3[2], 1.0f, 1e-5);
            EXPECT_GE(noise.grad1(i), -1.0f);
            EXPECT_LE(noise.grad1(i), 1023.0f / 1024.0f);
            // Steps of 1/1024.
            EXPECT_EQ(noise.grad1(i) * 1024.0f, std::floor(noise.grad1(i) * 1024.0f));
        }
        EXPECT_EQ(seen.size(), 1024u);
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), 1023);
        for (int i = 0; i < PerlinNoise::kLatticeSize + 2; ++i) {
            const int k = PerlinNoise::kLatticeSize + i;
            ASSERT_EQ(noise.perm(k), noise.perm(i));
            ASSERT_EQ(noise.grad1(k), noise.grad1(i));
            ASSERT_EQ(noise.grad2(k)[1], noise.grad2(i)[1]);
            ASSERT_EQ(noise.grad3(k)[2], noise.grad3(i)[2]);
        }
    }
}

TEST(PerlinNoiseTables, DependOnTheSeedAlone) {
    const PerlinNoise a(1, 3, 1.0f, 1.0f, 0.5f, 50);
    const PerlinNoise b(2, 9, 7.5f, 3.0f, 0.25f, 50);
    const PerlinNoise c(1, 3, 1.0f, 1.0f, 0.5f, 51);
    bool differs = false;
    for (int i = 0; i < PerlinNoise::kTableSize; ++i) {
        ASSERT_EQ(a.perm(i), b.perm(i));
        ASSERT_EQ(a.grad2(i)[0], b.grad2(i)[0]);
        ASSERT_EQ(a.grad3(i)[1], b.grad3(i)[1]);
        differs = differs || a.perm(i) != c.perm(i);
    }
    EXPECT_TRUE(differs);
}

TEST(PerlinNoise, DefaultsAndLacunarity) {
    const PerlinNoise d;
    EXPECT_EQ(d.mode(), 1);
    EXPECT_EQ(d.octaves(), 3);
    EXPECT_EQ(d.frequency(), 1.0f);
    EXPECT_EQ(d.amplitude(), 1.0f);
    EXPECT_EQ(d.persistence(), 0.5f);
    EXPECT_EQ(d.lacunarity(), 2.0f);
    EXPECT_EQ(d.seed(), 1);
    const PerlinNoise p(2, 4, 3.0f, 1.0f, 0.3f, 7);
    EXPECT_EQ(p.lacunarity(), 1.0f / 0.3f);
}

TEST(PerlinNoise, ZeroAtEveryLatticePoint) {
    const PerlinNoise noise(1, 3, 1.0f, 1.0f, 0.5f, 50);
    for (int x : {-4095, -1025, -1024, -3, -1, 0, 1, 2, 17, 1023, 1024, 1025, 4095, 60000}) {
        for (int y : {-4000, -1, 0, 1, 5, 1000, 3000}) {
            const float p[2] = {static_cast<float>(x), static_cast<float>(y)};
            EXPECT_EQ(noise.noise2(p), 0.0f) << x << " " << y;
        }
    }
}

// Next to a lattice point the fade is flat, so the noise is the corner's gradient dotted with the
// offset, whichever cell the offset falls in: this pins the table lookups of all four corners,
// the 4096 shift and the ten-bit wrap.
TEST(PerlinNoise, SlopeAtALatticePointIsItsGradient) {
    const PerlinNoise noise(1, 3, 1.0f, 1.0f, 0.5f, 50);
    const float e = 1.0f / 256.0f;
    for (int x : {-4000, -7, 0, 3, 1020, 1023, 2047}) {
        for (int y : {-1, 0, 9, 1023}) {
            const int bx = (x + 4096) & 1023;
            const int by = (y + 4096) & 1023;
            const float* g = noise.grad2(noise.perm(noise.perm(bx) + by));
            // From every side: a negative offset makes the lattice point the far corner of the
            // cell it lies in, so each of the four corner terms is met.
            for (const auto& d :
                 {std::pair{e, 0.0f}, std::pair{0.0f, e}, std::pair{-e, -e}, std::pair{-e, e},
                  std::pair{e, -e}, std::pair{-e, 0.0f}, std::pair{0.0f, -e}}) {
                const float p[2] = {static_cast<float>(x) + d.first,
                                    static_cast<float>(y) + d.second};
                const float expected = g[0] * d.first + g[1] * d.second;
                // Single precision leaves about 1e-6; a wrong corner term is off by ~e.
                EXPECT_NEAR(noise.noise2(p), expected, 1e-5)
                    << x << " " << y << " " << d.first << " " << d.second;
            }
        }
    }
}

TEST(PerlinNoise, ValuesAreBoundedAndResolvedInSinglePrecision) {
    const PerlinNoise noise(1, 3, 1.0f, 1.0f, 0.5f, 9);
    float lo = 0.0f;
    float hi = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const float p[2] = {-50.0f + static_cast<float>(i) * 0.0071f,
                            30.0f - static_cast<float>(i) * 0.0043f};
        const float n = noise.noise2(p);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    EXPECT_GT(lo, -1.0f);
    EXPECT_LT(hi, 1.0f);
    EXPECT_LT(lo, -0.3f);
    EXPECT_GT(hi, 0.3f);
    // Near 100 the shifted coordinate 4196.x is held in steps of 1/2048: an offset of a quarter
    // step rounds to the same t.
    const float a[2] = {100.25f, 2.7f};
    const float b[2] = {100.25f + 1.0f / 8192.0f, 2.7f};
    ASSERT_NE(a[0], b[0]);
    EXPECT_EQ(noise.noise2(a), noise.noise2(b));
}

TEST(PerlinNoise, PointsOutsideTheIntRangeGiveFiniteValues) {
    const PerlinNoise noise(1, 3, 1.0f, 1.0f, 0.5f, 9);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cases[][2] = {{3e9f, 0.5f}, {-3e9f, 0.25f}, {1e30f, 1e30f}, {inf, 0.5f},
                              {0.5f, -inf}, {nan, 0.5f},    {0.5f, nan},    {-5000.25f, 0.5f}};
    for (const auto& p : cases) {
        const float n = noise.noise2(p);
        EXPECT_TRUE(std::isfinite(n)) << p[0] << " " << p[1];
        EXPECT_LE(std::fabs(n), 1.0f);
    }
    // Past 2^31 every float is an integer: the offset along that axis is 0.
    const float huge[2] = {3e9f, 0.0f};
    EXPECT_EQ(noise.noise2(huge), 0.0f);
}

TEST(PerlinNoiseFbm, OctaveSumsByMode) {
    const float start[2] = {0.37f, -1.91f};
    const PerlinNoise basis(1, 1, 1.0f, 1.0f, 0.5f, 50);
    // The first two octaves of a frequency 3, amplitude 2, persistence 0.25 sum.
    const float p1[2] = {start[0] * 3.0f, start[1] * 3.0f};
    const float p2[2] = {p1[0] * 4.0f, p1[1] * 4.0f};
    const float n1 = basis.noise2(p1);
    const float n2 = basis.noise2(p2);
    struct Case {
        int mode;
        float expected;
    };
    const Case cases[] = {{1, n1 * 2.0f + n2 * 0.5f},
                          {2, std::fabs(n1) * 2.0f + std::fabs(n2) * 0.5f},
                          {3, std::fabs(n1) * 2.0f + std::fabs(n2) * 0.5f},
                          {0, 0.0f},
                          {4, 0.0f}};
    for (const Case& c : cases) {
        const PerlinNoise noise(c.mode, 2, 3.0f, 2.0f, 0.25f, 50);
        float p[2] = {start[0], start[1]};
        EXPECT_FLOAT_EQ(noise.fbm2(p), c.expected) << c.mode;
        // Scaled by the frequency and by the lacunarity once per octave.
        EXPECT_FLOAT_EQ(p[0], start[0] * 3.0f * 16.0f);
    }
}

TEST(PerlinNoiseFbm, NoOctavesStillScaleThePoint) {
    for (int octaves : {0, -3}) {
        const PerlinNoise noise(1, octaves, 5.0f, 1.0f, 0.5f, 50);
        float p[2] = {0.3f, 0.7f};
        EXPECT_EQ(noise.fbm2(p), 0.0f);
        EXPECT_FLOAT_EQ(p[0], 1.5f);
        EXPECT_FLOAT_EQ(p[1], 3.5f);
    }
}

TEST(PerlinNoise, CopiesCarryTheTables) {
    const PerlinNoise a(1, 5, 5.0f, 1.0f, 0.5f, 77);
    PerlinNoise b;
    b = a;
    for (int i = 0; i < 100; ++i) {
        float p[2] = {static_cast<float>(i) * 0.013f, static_cast<float>(i) * 0.029f};
        float q[2] = {p[0], p[1]};
        EXPECT_EQ(a.fbm2(p), b.fbm2(q));
    }
}

}  // namespace

// Away from lattice points every corner term weighs in: the noise must not jump when a point
// crosses a cell edge, whichever edge and whichever corner owns it.
TEST(PerlinNoise, ContinuousAcrossCellEdgesBetweenLatticePoints) {
    const PerlinNoise noise(1, 3, 1.0f, 1.0f, 0.5f, 50);
    const float e = 1.0f / 4096.0f;
    for (int x : {-7, 0, 3, 1023}) {
        for (int y : {-1, 0, 9, 1023}) {
            for (float t : {0.25f, 0.5f, 0.8f}) {
                const float fx = static_cast<float>(x);
                const float fy = static_cast<float>(y);
                // Crossing the vertical edge x, then the horizontal edge y.
                const float l[2] = {fx - e, fy + t};
                const float r[2] = {fx + e, fy + t};
                const float b[2] = {fx + t, fy - e};
                const float a[2] = {fx + t, fy + e};
                // The slope is at most ~2, so a step of 2e moves the noise by under 1e-3.
                EXPECT_NEAR(noise.noise2(l), noise.noise2(r), 1e-3) << x << " " << y << " " << t;
                EXPECT_NEAR(noise.noise2(b), noise.noise2(a), 1e-3) << x << " " << y << " " << t;
            }
        }
    }
}
