#pragma once

// Bakes a shader over a square of texture space, on one thread or split into bands over several,
// the way the renderers and the texture baking sample shaders in parallel.

#include <cstdint>
#include <thread>
#include <vector>

#include "materials/shaders/shader.h"

namespace noise_bake {

// size x size samples over [0, extent) squared, RGBA floats row by row.
inline std::vector<float> bake(const Shader& shader, int size, int threads, double extent = 1.0,
                               bool grey = false) {
    std::vector<float> pixels(static_cast<size_t>(size) * size * 4);
    auto rows = [&](int first, int step) {
        for (int y = first; y < size; y += step) {
            for (int x = 0; x < size; ++x) {
                const double u = extent * (x + 0.5) / size;
                const double v = extent * (y + 0.5) / size;
                float* out = &pixels[(static_cast<size_t>(y) * size + x) * 4];
                shader.evaluate(out, grey, u, v, u, v, 0.0, true, 0, 0);
            }
        }
    };
    if (threads <= 1) {
        rows(0, 1);
        return pixels;
    }
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back(rows, t, threads);
    }
    for (auto& t : pool) {
        t.join();
    }
    return pixels;
}

}  // namespace noise_bake
