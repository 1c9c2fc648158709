/*
 * Turns a light's softness into a tap count, and a tap count into a square Gaussian kernel divided
 * by its own sum.
 */
#include "scene/shadow_filter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "scene/light.h"

int shadowFilterSize(const Light& light, int maxFilterSize, bool oddSoftness) {
    int n = 2 * light.shadowSoftness() - 1;
    // Softness 4 gives 3 taps here, against 7 from the line above.
    if (oddSoftness) {
        n = light.shadowSoftness();
        if (n % 2 == 0) --n;
    }
    if (maxFilterSize >= 0) n = std::min(n, maxFilterSize);
    return std::max(n, 1);
}

std::vector<float> shadowFilterWeights(int n) {
    n = std::max(n, 1);
    const int half = n / 2;
    std::vector<float> filter(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0f);
    // Spreads the taps over -1 to 1: n = 5 gives half 2, step 0.5 and offsets -1, -0.5, 0, 0.5, 1.
    const double step = half > 0 ? 1.0 / half : 0.0;
    double sum = 0.0;
    for (int r = 0; r < n; ++r) {
        for (int q = 0; q < n; ++q) {
            const double fy = n == 1 ? 0.0 : r * step - 1.0;
            const double fx = n == 1 ? 0.0 : q * step - 1.0;
            const auto w = static_cast<float>(std::pow(2.0, -2.0 * (fx * fx + fy * fy)));
            filter[static_cast<size_t>(r * n + q)] = w;
            sum += w;
        }
    }
    for (float& w : filter)
        w = static_cast<float>(w / sum);
    return filter;
}
