/*
 * Checks the width of a light's shadow filter for given softness, cap and oddness, and the shape
 * of the square weight table for a given width. The two are tested apart: the widths come from a
 * table of cases, the weights from ratios that hold at each width tried.
 */
#include "scene/shadow_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "scene/light_x.h"
#include "scene/scene_x.h"

namespace shadow_filter_test {

TEST(ShadowFilter, SizesFromSoftnessOddnessAndCap) {
    struct Case {
        int softness;
        int cap;
        bool odd;
        int size;
    };
    // A cap of -1 means no limit. The plain rows fit 2 * softness - 1, so 4 gives 7, with 1 as the
    // floor. The odd rows fit the softness lowered to an odd number, so 4 gives 3. The cap wins
    // over oddness: 8 capped at 4 stays 4.
    const Case cases[] = {{0, -1, false, 1}, {1, -1, false, 1}, {4, -1, false, 7},
                          {4, -1, true, 3},  {5, -1, true, 5},  {8, 11, false, 11},
                          {8, 0, false, 1},  {8, 4, true, 4},   {-3, -1, false, 1}};
    SceneX scene;
    auto* light = new LightX(&scene, "sun");
    for (const Case& c : cases) {
        light->setShadowSoftness(c.softness);
        EXPECT_EQ(shadowFilterSize(*light, c.cap, c.odd), c.size)
            << c.softness << " " << c.cap << " " << c.odd;
    }
}

// The weights fall to a quarter at the middle of each edge and to a sixteenth in the corners,
// whatever the width, and sum to one.
TEST(ShadowFilter, WeightsFallToAQuarterAtTheEdges) {
    for (int n : {1, 3, 5, 11}) {
        const std::vector<float> w = shadowFilterWeights(n);
        ASSERT_EQ(w.size(), static_cast<size_t>(n * n));
        EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-6) << n;
        // Centre, edge and corner are one cell here, so the ratios below would not hold.
        if (n == 1) {
            EXPECT_EQ(w[0], 1.0f);
            continue;
        }
        // The widths are odd, so this is a true middle cell: for n = 3, h is 1 and the index is 4.
        const int h = n / 2;
        const double centre = w[static_cast<size_t>(h * n + h)];
        const auto at = [&](int r, int q) { return w[static_cast<size_t>(r * n + q)]; };
        for (int r = 0; r < n; ++r)
            for (int q = 0; q < n; ++q)
                EXPECT_LE(at(r, q), centre) << n;
        // Dividing by the centre removes the scaling that makes the sum one. For n = 3 the
        // unscaled sum is 1 + 4/4 + 4/16 = 2.25, so the centre weighs about 0.444.
        EXPECT_NEAR(at(0, h) / centre, 0.25, 1e-6) << n;
        EXPECT_NEAR(at(h, n - 1) / centre, 0.25, 1e-6) << n;
        EXPECT_NEAR(at(0, 0) / centre, 1.0 / 16.0, 1e-6) << n;
        EXPECT_NEAR(at(n - 1, n - 1) / centre, 1.0 / 16.0, 1e-6) << n;
        // Symmetric about both axes.
        EXPECT_EQ(at(1, 0), at(n - 2, n - 1)) << n;
        EXPECT_EQ(at(0, 1), at(1, 0)) << n;
    }
}

}  // namespace shadow_filter_test
