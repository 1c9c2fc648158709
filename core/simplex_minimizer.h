#pragma once

#include "core/dyn_array.h"

// One corner of the simplex: its coordinates and the objective's value there.
struct SimplexVertex {
    DynArray<float> coordinates;
    float value = 0.0f;
};

// Nelder-Mead minimiser over single-precision coordinates.
class SimplexMinimizer {
  public:
    using Objective = float (*)(void* context, const SimplexVertex& vertex);

    // Vertex i (i < n) is start with steps[i] added to coordinate i; vertex n is start itself.
    // A missing step counts as 0.
    SimplexMinimizer(void* context, Objective objective, const DynArray<float>& start,
                     const DynArray<float>& steps);

    // Runs steps until the relative spread of the values is within tolerance or maxIterations
    // steps are done; returns the number of steps. coefficients are reflection, expansion,
    // contraction and shrink; null means 2, 2, 0.5, 0.5.
    int minimize(float tolerance, int maxIterations, const float* coefficients = nullptr);

    // Up to this many coordinates the centroid is summed afresh in float, vertex by vertex, as
    // it always was: that rounding steers the path of the search, so fits of that size keep
    // exactly their old answers. Past it a fresh sum (the dimension squared per step) would
    // outweigh the rest of a step, and running sums in double take over.
    static constexpr int kFreshSumLimit = 128;

    const SimplexVertex& vertex(int i) const { return vertices_[i]; }
    const SimplexVertex& best() const { return vertices_[lo_]; }
    int vertexCount() const { return vertexCount_; }
    int dimension() const { return dimension_; }

  private:
    void rank();
    bool keepsRunningSums() const { return dimension_ > kFreshSumLimit; }
    // Sums every coordinate over all vertices afresh. Floats within 2^29 of each other add up
    // exactly in double, so the running sums seldom drift; this bounds what drift there is.
    void resum();
    // Puts with in place of the worst vertex, keeping the running sums.
    void replaceWorst(const SimplexVertex& with);
    void computeCentroid();
    void evaluate(SimplexVertex& v) { v.value = objective_(context_, v); }
    // out = b * fb + a * fa, then evaluated.
    void combine(const DynArray<float>& a, float fa, const DynArray<float>& b, float fb,
                 SimplexVertex& out);
    void step(const float* c);
    float spread() const;

    DynArray<SimplexVertex> vertices_;
    DynArray<float> centroid_;
    DynArray<double> sums_;  // per coordinate over all vertices, past kFreshSumLimit only
    int stepsSinceResum_ = 0;
    SimplexVertex reflection_;
    SimplexVertex expansion_;
    SimplexVertex contraction_;
    int vertexCount_ = 0;
    int dimension_ = 0;
    int hi_ = 0;
    int nextHi_ = 0;
    int lo_ = 0;
    Objective objective_;
    void* context_;
};
