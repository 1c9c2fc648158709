#pragma once

#include <cstdint>

// Two-dimensional gradient noise on a 1024-point lattice with a quintic fade, summed over octaves.
//
// The permutation and gradient tables follow from the seed alone and are built by the
// constructors, so a state is always ready: sampling only reads it and any number of threads may
// sample one state at once. A state is a plain value (about 57 KB); copies carry the tables.
class PerlinNoise {
  public:
    // Lattice points per axis; the tables repeat their first B + 2 entries after B.
    static constexpr int kLatticeSize = 1024;
    static constexpr int kTableSize = kLatticeSize + kLatticeSize + 2;

    // Mode 1 (signed sum), 3 octaves, frequency 1, amplitude 1, persistence 0.5, seed 1.
    PerlinNoise();
    // lacunarity = 1 / persistence. mode: 1 signed octave sum, 2 and 3 absolute values, any other
    // value sums nothing.
    PerlinNoise(int mode, int octaves, float frequency, float amplitude, float persistence,
                int seed);

    // Gradient noise at a point: 0 at every lattice point, roughly -1..1 elsewhere. Coordinates
    // are resolved through single-precision t = coordinate + 4096; points that are not finite
    // give 0.
    float noise2(const float point[2]) const;
    // The octave sum of noise2. The point is scaled in place (by frequency, then by lacunarity per
    // octave), so callers pass a temporary. 0 when octaves <= 0.
    float fbm2(float point[2]) const;

    int mode() const { return mode_; }
    int octaves() const { return octaves_; }
    float frequency() const { return frequency_; }
    float amplitude() const { return amplitude_; }
    float persistence() const { return persistence_; }
    float lacunarity() const { return lacunarity_; }
    int seed() const { return seed_; }

    // The tables, for tests: perm holds a permutation of 0..1023 and its repeat.
    int perm(int i) const { return perm_[i]; }
    float grad1(int i) const { return grad1_[i]; }
    const float* grad2(int i) const { return grad2_[i]; }
    const float* grad3(int i) const { return grad3_[i]; }

  private:
    void buildTables();

    int mode_ = 1;
    int octaves_ = 3;
    float frequency_ = 1.0f;
    float amplitude_ = 1.0f;
    float persistence_ = 0.5f;
    float lacunarity_ = 2.0f;
    int seed_ = 1;
    int perm_[kTableSize];
    float grad3_[kTableSize][3];
    float grad2_[kTableSize][2];
    float grad1_[kTableSize];
};
