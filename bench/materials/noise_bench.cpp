// Baking 1024 x 1024 samples of the noise shaders at their default and at the editors' largest
// settings, on one thread and on all, against a reference implementation of improved gradient
// noise written from Perlin's 2002 paper (the same octave sum, sampled at z = 0).

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <vector>

#include "materials/noise/cellular_noise.h"
#include "materials/noise/perlin_noise.h"
#include "materials/noise/shader_noise_perlin.h"
#include "materials/noise/shader_noise_worley.h"

namespace {

constexpr int kSide = 1024;

// CPU times are of the whole process: equal CPU times on one thread and on all show that the
// threads share the work without waiting on each other, whatever else the machine runs.
//
// Runs sample(x, y, out) over the square, rows spread over the threads the way the renderers
// spread pixel blocks (dynamic schedule).
template <class Sample>
void bake(std::vector<float>& pixels, int threads, const Sample& sample) {
#pragma omp parallel for schedule(dynamic) num_threads(threads)
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const double u = (x + 0.5) / kSide;
            const double v = (y + 0.5) / kSide;
            sample(u, v, &pixels[(static_cast<size_t>(y) * kSide + x) * 4]);
        }
    }
}

void runBake(benchmark::State& state, const Shader& shader) {
    const int threads = static_cast<int>(state.range(1));
    std::vector<float> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        bake(pixels, threads, [&](double u, double v, float* out) {
            shader.evaluate(out, false, u, v, u, v, 0.0, true, 0, 0);
        });
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// range(0): 0 the defaults, 1 the editors' largest Size and Complexity, the slowest Persistence
// and marble stripes.
void BM_CloudyNoiseShader(benchmark::State& state) {
    ShaderNoisePerlin shader;
    if (state.range(0) == 1) {
        PerlinParams p = shader.params();
        p.Type = 2;
        p.Size = 200;
        p.Complexity = 20;
        p.Persistence = 0.9;
        p.NumStripes = 100;
        p.Gamma = 1;
        p.PointSmooth = 1;
        shader.setParams(p);
    }
    runBake(state, shader);
}

// range(0): 0 soft cells (defaults), 1 hard cells, 2 ring cells at the largest ring complexity,
// 3 flat cells at the largest quality (25 samples), each at the largest Size from 1 on.
void BM_CellularNoiseShader(benchmark::State& state) {
    ShaderNoiseWorley shader;
    CellularParams p = shader.params();
    switch (state.range(0)) {
        case 1:
            p.Type = 2;
            p.Size = 200;
            break;
        case 2:
            p.Type = 3;
            p.Size = 200;
            p.RingComplexity = 20;
            break;
        case 3:
            p.Type = 4;
            p.Size = 200;
            p.FlatQuality = 5;
            break;
        default:
            break;
    }
    shader.setParams(p);
    runBake(state, shader);
}

// Hard cells the way they were computed before: one search per distance.
void BM_CellularHardCellsTwoSearches(benchmark::State& state) {
    const CellularNoise noise(2, 1, static_cast<float>(1.0 / 200.0), 50, 5.0f, 5.0f, 1);
    const int threads = static_cast<int>(state.range(1));
    std::vector<float> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        bake(pixels, threads, [&](double u, double v, float* out) {
            const double q[3] = {static_cast<float>(u) / 0.005f, static_cast<float>(v) / 0.005f,
                                 0.0};
            out[0] = static_cast<float>(noise.distance(q, 2, 3.0) - noise.distance(q, 1, 3.0));
        });
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// --- the generators alone: ours against the reference ---

// Improved noise as published: a 256-entry permutation doubled, a quintic fade and gradients
// chosen from the low four bits of the hash.
class ReferenceImprovedNoise {
  public:
    ReferenceImprovedNoise() {
        static const int permutation[256] = {
            151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225,
            140, 36,  103, 30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148,
            247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203, 117, 35,  11,  32,
            57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175,
            74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
            60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,
            65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169,
            200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,
            52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212,
            207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
            119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
            129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104,
            218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241,
            81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157,
            184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
            222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
        for (int i = 0; i < 256; ++i) {
            p_[i] = permutation[i];
            p_[256 + i] = permutation[i];
        }
    }

    double noise(double x, double y, double z) const {
        const double fx = std::floor(x);
        const double fy = std::floor(y);
        const double fz = std::floor(z);
        const int X = static_cast<int>(fx) & 255;
        const int Y = static_cast<int>(fy) & 255;
        const int Z = static_cast<int>(fz) & 255;
        x -= fx;
        y -= fy;
        z -= fz;
        const double u = fade(x);
        const double v = fade(y);
        const double w = fade(z);
        const int A = p_[X] + Y;
        const int AA = p_[A] + Z;
        const int AB = p_[A + 1] + Z;
        const int B = p_[X + 1] + Y;
        const int BA = p_[B] + Z;
        const int BB = p_[B + 1] + Z;
        return lerp(
            w,
            lerp(v, lerp(u, grad(p_[AA], x, y, z), grad(p_[BA], x - 1, y, z)),
                 lerp(u, grad(p_[AB], x, y - 1, z), grad(p_[BB], x - 1, y - 1, z))),
            lerp(
                v, lerp(u, grad(p_[AA + 1], x, y, z - 1), grad(p_[BA + 1], x - 1, y, z - 1)),
                lerp(u, grad(p_[AB + 1], x, y - 1, z - 1), grad(p_[BB + 1], x - 1, y - 1, z - 1))));
    }

  private:
    static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static double lerp(double t, double a, double b) { return a + t * (b - a); }
    static double grad(int hash, double x, double y, double z) {
        const int h = hash & 15;
        const double u = h < 8 ? x : y;
        const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
        return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
    }

    int p_[512];
};

// range(0): octaves.
void BM_PerlinNoiseFbm(benchmark::State& state) {
    const int octaves = static_cast<int>(state.range(0));
    const PerlinNoise noise(1, octaves, 5.0f, 1.0f, 0.5f, 50);
    const int threads = static_cast<int>(state.range(1));
    std::vector<float> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        bake(pixels, threads, [&](double u, double v, float* out) {
            float p[2] = {static_cast<float>(u), static_cast<float>(v)};
            out[0] = noise.fbm2(p);
        });
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_ReferenceImprovedNoiseFbm(benchmark::State& state) {
    const int octaves = static_cast<int>(state.range(0));
    const ReferenceImprovedNoise noise;
    const int threads = static_cast<int>(state.range(1));
    std::vector<float> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        bake(pixels, threads, [&](double u, double v, float* out) {
            double x = u * 5.0;
            double y = v * 5.0;
            double sum = 0.0;
            double weight = 1.0;
            for (int o = 0; o < octaves; ++o) {
                sum += noise.noise(x, y, 0.0) * weight;
                x *= 2.0;
                y *= 2.0;
                weight *= 0.5;
            }
            out[0] = static_cast<float>(sum);
        });
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void settingsAndThreads(benchmark::internal::Benchmark* b, int settings) {
    const int all = omp_get_max_threads();
    for (int s = 0; s < settings; ++s) {
        b->Args({s, 1});
        if (all > 1) {
            b->Args({s, all});
        }
    }
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

}  // namespace

BENCHMARK(BM_CloudyNoiseShader)->Apply([](auto* b) { settingsAndThreads(b, 2); });
BENCHMARK(BM_CellularNoiseShader)->Apply([](auto* b) { settingsAndThreads(b, 4); });
BENCHMARK(BM_CellularHardCellsTwoSearches)->Apply([](auto* b) { settingsAndThreads(b, 1); });
BENCHMARK(BM_PerlinNoiseFbm)->Apply([](auto* b) {
    for (int octaves : {5, 20}) {
        b->Args({octaves, 1});
    }
    b->Args({5, omp_get_max_threads()});
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
});
BENCHMARK(BM_ReferenceImprovedNoiseFbm)->Apply([](auto* b) {
    for (int octaves : {5, 20}) {
        b->Args({octaves, 1});
    }
    b->Args({5, omp_get_max_threads()});
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
});
