#include "materials/noise/cellular_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The distances of one cube's feature points, ascending, up to ten.
int cubeDistances(const CellularNoise& n, int x, int y, int z, const double q[3], double list[10]) {
    for (int i = 0; i < 10; ++i) {
        list[i] = kInf;
    }
    n.addCubeSamples(x, y, z, q, CellularNoise::kDensity, 10, list);
    int count = 0;
    while (count < 10 && list[count] < kInf) {
        ++count;
    }
    return count;
}

// The nearest and second-nearest distances over all 27 cubes around the point, without any
// pruning: what the bounded search must find.
void bruteForce(const CellularNoise& n, const double point[3], double& f1, double& f2) {
    const double q[3] = {point[0] + 1e-7, point[1] + 1e-7, point[2] + 1e-7};
    double best[2] = {kInf, kInf};
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dz = -1; dz <= 1; ++dz) {
                n.addCubeSamples(static_cast<int>(std::floor(q[0])) + dx,
                                 static_cast<int>(std::floor(q[1])) + dy,
                                 static_cast<int>(std::floor(q[2])) + dz, q,
                                 CellularNoise::kDensity, 2, best);
            }
        }
    }
    f1 = best[0];
    f2 = best[1];
}

// A fixed spread of points, negative coordinates included.
double spread(int i, int axis) {
    const double a = std::sin(i * 12.9898 + axis * 78.233) * 43758.5453;
    return (a - std::floor(a)) * 9.0 - 4.5;
}

TEST(CellularNoise, DefaultsAndConstruction) {
    const CellularNoise d;
    EXPECT_EQ(d.mode(), 1);
    EXPECT_EQ(d.metric(), 1);
    EXPECT_EQ(d.scale(), 0.5f);
    EXPECT_EQ(d.seed(), 1);
    EXPECT_EQ(d.octaves(), 5);
    EXPECT_EQ(d.exponent(), 0.5f);
    EXPECT_EQ(d.samples(), 1);
    const CellularNoise c(3, 4, 0.2f, 50, 7.9f, 2.0f, 3);
    EXPECT_EQ(c.octaves(), 7);
    EXPECT_EQ(c.exponent(), 0.4f);  // 2 / 20 + 0.3
    EXPECT_EQ(c.perlin().mode(), 1);
    EXPECT_EQ(c.perlin().octaves(), 7);
    EXPECT_EQ(c.perlin().frequency(), 7.0f);
    EXPECT_EQ(c.perlin().persistence(), 0.5f);
    EXPECT_EQ(c.perlin().seed(), 50);
}

TEST(CellularNoise, CubesHoldTwoToSixPointsInside) {
    const CellularNoise n(1, 3, 1.0f, 50, 5.0f, 5.0f, 1);
    std::set<int> counts;
    for (int x = -6; x <= 6; ++x) {
        for (int y = -6; y <= 6; ++y) {
            for (int z = -1; z <= 1; ++z) {
                // Chebyshev distance from the cube's centre: every point lies inside.
                const double centre[3] = {x + 0.5, y + 0.5, z + 0.5};
                double list[10];
                const int count = cubeDistances(n, x, y, z, centre, list);
                counts.insert(count);
                EXPECT_LE(list[count - 1], 0.5);
                double again[10];
                EXPECT_EQ(cubeDistances(n, x, y, z, centre, again), count);
                for (int i = 0; i < count; ++i) {
                    EXPECT_EQ(again[i], list[i]);
                }
            }
        }
    }
    EXPECT_EQ(counts, (std::set<int>{2, 3, 4, 5, 6}));
}

TEST(CellularNoise, SearchFindsTheNearestOfAllNeighbours) {
    struct Case {
        int metric;
        float exponentControl;
    };
    const Case cases[] = {{1, 5}, {2, 5}, {3, 5}, {4, 0}, {4, 5}, {4, 10}};
    for (const Case& c : cases) {
        const CellularNoise soft(1, c.metric, 1.0f, 50, 5.0f, c.exponentControl, 1);
        const CellularNoise hard(2, c.metric, 1.0f, 50, 5.0f, c.exponentControl, 1);
        for (int i = 0; i < 3000; ++i) {
            const double p[3] = {spread(i, 0), spread(i, 1), i % 3 == 0 ? 0.0 : spread(i, 2)};
            double r[3] = {p[0], p[1], p[2]};
            const float gap = hard.value(r);
            // Squared gaps do not bound Chebyshev distances across edges and corners: that
            // measure may miss a nearer point there, as it always has.
            if (c.metric != 3) {
                double f1 = 0;
                double f2 = 0;
                bruteForce(soft, p, f1, f2);
                double q[3] = {p[0], p[1], p[2]};
                ASSERT_EQ(soft.value(q), static_cast<float>(std::sqrt(f1))) << c.metric << " " << i;
                ASSERT_EQ(gap, static_cast<float>(std::sqrt(f2) - std::sqrt(f1)));
            }
            // The one search for both distances gives what two searches give.
            ASSERT_EQ(gap, static_cast<float>(hard.distance(p, 2, 3.0) - hard.distance(p, 1, 3.0)));
            ASSERT_GE(gap, 0.0f);
        }
    }
}

// Where a coordinate is an exact negative integer the lower face bound is wrong (1 instead of 0),
// so the second-minus-nearest value falls back to two searches.
TEST(CellularNoise, HardCellsOnNegativeIntegerFaces) {
    const CellularNoise hard(2, 1, 1.0f, 50, 5.0f, 5.0f, 1);
    const double offset = 1e-7;
    for (int x = -9; x <= -1; ++x) {
        for (double y : {0.3, -2.6}) {
            // Chosen so that x + 1e-7 is exactly the integer x in double.
            const double px = static_cast<double>(x) - offset;
            if (px + offset != static_cast<double>(x)) {
                continue;
            }
            const double p[3] = {px, y, 0.0};
            double q[3] = {p[0], p[1], p[2]};
            EXPECT_EQ(hard.value(q),
                      static_cast<float>(hard.distance(p, 2, 3.0) - hard.distance(p, 1, 3.0)));
        }
    }
}

TEST(CellularNoise, RingsFollowTheNearestDistance) {
    const CellularNoise soft(1, 1, 0.25f, 61, 4.0f, 5.0f, 1);
    const CellularNoise rings(3, 1, 0.25f, 61, 4.0f, 5.0f, 1);
    for (int i = 0; i < 200; ++i) {
        double a[3] = {spread(i, 0), spread(i, 1), 0.0};
        double b[3] = {a[0], a[1], a[2]};
        const float f = soft.value(a);
        float pf[2] = {f, f};
        EXPECT_EQ(rings.value(b), (rings.perlin().fbm2(pf) + 1.0f) * 0.5f);
    }
}

TEST(CellularNoise, FlatCells) {
    const CellularNoise flat(4, 1, 1.0f, 50, 5.0f, 5.0f, 1);
    int constant = 0;
    for (int i = 0; i < 500; ++i) {
        double a[3] = {spread(i, 0), spread(i, 1), 0.0};
        double b[3] = {a[0] + 1e-4, a[1], 0.0};
        const float va = flat.value(a);
        EXPECT_GE(va, 0.0f);
        EXPECT_LE(va, 1.0f);
        constant += va == flat.value(b) ? 1 : 0;
    }
    // One value per cell: nearly every tiny step stays inside its cell.
    EXPECT_GT(constant, 490);
    // Two samples per axis average the cells at offsets 0 and 0.005.
    const CellularNoise four(4, 1, 1.0f, 50, 5.0f, 5.0f, 2);
    const double step = 0.005f;
    for (int i = 0; i < 200; ++i) {
        const double x = spread(i, 0);
        const double y = spread(i, 1);
        double sum = 0;
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, std::pair{step, 0.0},
                                     std::pair{0.0, step}, std::pair{step, step}}) {
            const double p[3] = {x + dx, y + dy, 0.0};
            sum += flat.distance(p, 1, 3.0);
        }
        double q[3] = {x, y, 0.0};
        EXPECT_FLOAT_EQ(four.value(q), static_cast<float>(sum / 4.0));
    }
}

TEST(CellularNoise, UnknownModeOrMetric) {
    const CellularNoise badMode(7, 1, 1.0f, 50, 5.0f, 5.0f, 1);
    const CellularNoise badMetric(1, 9, 1.0f, 50, 5.0f, 5.0f, 1);
    for (int i = 0; i < 50; ++i) {
        double a[3] = {spread(i, 0), spread(i, 1), 0.0};
        double b[3] = {a[0], a[1], a[2]};
        EXPECT_EQ(badMode.value(a), 0.0f);
        EXPECT_EQ(badMetric.value(b), 0.0f);
    }
}

TEST(CellularNoise, ScaleDividesThePointInPlace) {
    const CellularNoise n(1, 1, 0.2f, 50, 5.0f, 5.0f, 1);
    const CellularNoise unit(1, 1, 1.0f, 50, 5.0f, 5.0f, 1);
    double a[3] = {0.3, 0.7, 0.0};
    const float v = n.value(a);
    EXPECT_DOUBLE_EQ(a[0], 0.3 / static_cast<double>(0.2f));
    double b[3] = {0.3 / static_cast<double>(0.2f), 0.7 / static_cast<double>(0.2f), 0.0};
    EXPECT_EQ(v, unit.value(b));
}

TEST(CellularNoise, WildPointsGiveZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int mode = 1; mode <= 4; ++mode) {
        const CellularNoise n(mode, 1, 0.2f, 50, 5.0f, 5.0f, 3);
        for (const auto& [x, y] : {std::pair{nan, 0.5}, std::pair{kInf, 0.5}, std::pair{0.5, -kInf},
                                   std::pair{3e9, 1.0}}) {
            double p[3] = {x, y, 0.0};
            EXPECT_EQ(n.value(p), 0.0f) << mode;
        }
    }
    // A scale of 0 (a Size too large for a float) sends every point to infinity.
    const CellularNoise zero(1, 1, 0.0f, 50, 5.0f, 5.0f, 1);
    double p[3] = {0.5, 0.5, 0.0};
    EXPECT_EQ(zero.value(p), 0.0f);
}

}  // namespace
