#include "materials/noise/perlin_noise.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr int kMask = PerlinNoise::kLatticeSize - 1;

// The generator the tables are drawn from: a 32-bit linear congruential step, output 0..32767.
struct TableRandom {
    uint32_t state;
    int next() {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
    // A gradient component in -1 .. 1023/1024, steps of 1/1024.
    float component() { return static_cast<float>((next() % 2048) - 1024) * 0.0009765625f; }
};

// Scales v[0..n) to unit length. A zero vector (all draws landed on 0) stays zero instead of
// turning into NaN, so no seed can poison the tables.
void normalize(float* v, int n) {
    float sum = 0.0f;
    for (int k = 0; k < n; ++k) {
        sum += v[k] * v[k];
    }
    if (!(sum > 0.0f)) {
        return;
    }
    const float inv = 1.0f / std::sqrt(sum);
    for (int k = 0; k < n; ++k) {
        v[k] *= inv;
    }
}

// One axis of the lattice: the two lattice indices around the coordinate and the offsets from
// them. t is held in single precision, truncated toward zero.
struct AxisCell {
    int b0;
    int b1;
    float r0;
    float r1;
};

AxisCell splitAxis(float coordinate) {
    const float t = coordinate + 4096.0f;
    AxisCell cell;
    if (std::fabs(t) < 2147483648.0f) {
        const int n = static_cast<int>(t);
        cell.b0 = n & kMask;
        cell.r0 = t - static_cast<float>(n);
    } else {
        // Past the int range every float is an integer: the offset is 0, and beyond 2^62 (and
        // for infinities and NaN) the low ten bits are 0 as well.
        const bool representable = std::fabs(t) < 4.611686e18f;
        cell.b0 = representable ? static_cast<int>(static_cast<int64_t>(t) & kMask) : 0;
        cell.r0 = 0.0f;
    }
    cell.b1 = (cell.b0 + 1) & kMask;
    cell.r1 = cell.r0 - 1.0f;
    return cell;
}

inline float fade(float s) {
    return s * s * s * (s * (s * 6.0f - 15.0f) + 10.0f);
}

inline float dot2(const float* g, float x, float y) {
    return g[0] * x + g[1] * y;
}

}  // namespace

PerlinNoise::PerlinNoise() {
    buildTables();
}

PerlinNoise::PerlinNoise(int mode, int octaves, float frequency, float amplitude, float persistence,
                         int seed)
    : mode_(mode),
      octaves_(octaves),
      frequency_(frequency),
      amplitude_(amplitude),
      persistence_(persistence),
      lacunarity_(1.0f / persistence),
      seed_(seed) {
    buildTables();
}

void PerlinNoise::buildTables() {
    TableRandom random{static_cast<uint32_t>(seed_)};
    // The order of the draws defines the tables: the same seed always gives the same tables.
    for (int i = 0; i < kLatticeSize; ++i) {
        perm_[i] = i;
        grad1_[i] = random.component();
        grad2_[i][0] = random.component();
        grad2_[i][1] = random.component();
        normalize(grad2_[i], 2);
        grad3_[i][0] = random.component();
        grad3_[i][1] = random.component();
        grad3_[i][2] = random.component();
        normalize(grad3_[i], 3);
    }
    for (int i = kLatticeSize - 1; i > 0; --i) {
        const int j = random.next() % kLatticeSize;
        std::swap(perm_[i], perm_[j]);
    }
    // The repeat lets a permutation value plus a lattice index address the tables unmasked.
    for (int i = 0; i < kLatticeSize + 2; ++i) {
        const int k = kLatticeSize + i;
        perm_[k] = perm_[i];
        grad1_[k] = grad1_[i];
        grad2_[k][0] = grad2_[i][0];
        grad2_[k][1] = grad2_[i][1];
        grad3_[k][0] = grad3_[i][0];
        grad3_[k][1] = grad3_[i][1];
        grad3_[k][2] = grad3_[i][2];
    }
}

float PerlinNoise::noise2(const float point[2]) const {
    const AxisCell x = splitAxis(point[0]);
    const AxisCell y = splitAxis(point[1]);

    const int i = perm_[x.b0];
    const int j = perm_[x.b1];
    const int b00 = perm_[i + y.b0];
    const int b10 = perm_[j + y.b0];
    const int b01 = perm_[i + y.b1];
    const int b11 = perm_[j + y.b1];

    const float sx = fade(x.r0);
    const float sy = fade(y.r0);

    float u = dot2(grad2_[b00], x.r0, y.r0);
    float v = dot2(grad2_[b10], x.r1, y.r0);
    const float a = u + sx * (v - u);

    u = dot2(grad2_[b01], x.r0, y.r1);
    v = dot2(grad2_[b11], x.r1, y.r1);
    const float b = u + sx * (v - u);

    return a + sy * (b - a);
}

float PerlinNoise::fbm2(float point[2]) const {
    point[0] *= frequency_;
    point[1] *= frequency_;
    float sum = 0.0f;
    float weight = amplitude_;
    for (int octave = 0; octave < octaves_; ++octave) {
        const float n = noise2(point);
        if (mode_ == 1) {
            sum += n * weight;
        } else if (mode_ == 2 || mode_ == 3) {
            sum += std::fabs(n) * weight;
        }
        point[0] *= lacunarity_;
        point[1] *= lacunarity_;
        weight *= persistence_;
    }
    return sum;
}
