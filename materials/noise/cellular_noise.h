#pragma once

#include "materials/noise/perlin_noise.h"

// Cellular (Worley) noise: every unit cube holds a few feature points placed by a hash of its
// integer coordinates, and a point's value comes from its distances to the nearest of them.
//
// Nothing is stored per cube: the points are regenerated from the hash on each visit. The state
// never changes after construction (the ring generator's tables included), so any number of
// threads may sample one state at once.
class CellularNoise {
  public:
    // Room of the sorted distance list; every caller here asks for 1 or 2.
    static constexpr int kMaxOrder = 10;
    // The density every caller passes: 2 to 6 points per cube.
    static constexpr double kDensity = 3.0;

    // mode 1, metric 1, scale 0.5, seed 1, 5 octaves, exponent 0.5, 1 sample.
    CellularNoise();
    // mode: 1 nearest distance, 2 second minus nearest, 3 rings, 4 flat cells (other: 0).
    // metric: 1 squared Euclidean, 2 Manhattan, 3 Chebyshev, 4 Minkowski sum without root
    // (other: every distance 0). exponent = exponentControl / 20 + 0.3; the ring generator sums
    // octaveCount octaves at frequency octaveCount.
    CellularNoise(int mode, int metric, float scale, int seed, float octaveCount,
                  float exponentControl, int samples);

    // The noise value at a point, roughly 0..1. The point is divided by scale in place, so
    // callers pass a temporary. Points that are not finite or lie beyond +-1e9 cells give 0.
    float value(double point[3]) const;

    // The maxOrder-th smallest distance around the point, in the units of the measure (no root);
    // in flat-cell mode the random value of the cube that holds the nearest point instead.
    double search(const double point[3], double density, int maxOrder) const;
    // search, then its square root (except in flat-cell mode).
    double distance(const double point[3], int maxOrder, double density) const;
    // The feature points of one cube into the ascending list of maxOrder distances; true when
    // at least one of them entered.
    bool addCubeSamples(int x, int y, int z, const double point[3], double density, int maxOrder,
                        double* list) const;

    int mode() const { return mode_; }
    int metric() const { return metric_; }
    float scale() const { return scale_; }
    int seed() const { return seed_; }
    int octaves() const { return octaves_; }
    float exponent() const { return exponent_; }
    int samples() const { return samples_; }
    const PerlinNoise& perlin() const { return perlin_; }

  private:
    // The distance list of a search and the cube that last entered it.
    struct SearchResult {
        double list[kMaxOrder];
        int cube[3];
    };
    // The bounded search, compiled once per measure (0 for the unknown ones).
    void searchCubes(const double point[3], double density, int maxOrder,
                     SearchResult& result) const;
    template <int Metric>
    void searchCubesBy(const double point[3], double density, int maxOrder,
                       SearchResult& result) const;
    template <int Metric>
    bool addCubeSamplesBy(int x, int y, int z, const double point[3], double density, int maxOrder,
                          double* list) const;
    // The nearest and second-nearest distances (roots taken) from one search where that gives
    // the same numbers as two.
    double hardCellValue(const double point[3]) const;

    PerlinNoise perlin_;
    int mode_ = 1;
    int metric_ = 1;
    float scale_ = 0.5f;
    int seed_ = 1;
    int octaves_ = 5;
    float exponent_ = 0.5f;
    int samples_ = 1;
};
