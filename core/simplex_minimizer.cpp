/*
 * Searches for a minimum by moving a simplex of n + 1 points through n-dimensional space, using
 * only the objective's values. Each step replaces the worst vertex with a better trial point, or
 * shrinks the whole simplex toward the best one. Steps rely on the ranking and on a centroid that
 * leaves out the worst vertex, so both are rebuilt, in that order, after every change. For large
 * dimensions the centroid comes from running sums, which must follow each vertex that moves.
 */
#include "core/simplex_minimizer.h"

#include <cmath>

SimplexMinimizer::SimplexMinimizer(void* context, Objective objective, const DynArray<float>& start,
                                   const DynArray<float>& steps)
    : objective_(objective), context_(context) {
    dimension_ = start.count();
    vertexCount_ = dimension_ + 1;
    vertices_.setCount(vertexCount_);
    for (int i = 0; i < vertexCount_; ++i) {
        SimplexVertex& v = vertices_[i];
        v.coordinates.assign(start);
        // Start (1, 2) with steps (0.5, 0.25) gives (1.5, 2), (1, 2.25) and (1, 2). A step of 0
        // leaves all vertices equal in that coordinate, and apart from rounding the search then
        // never moves along it.
        if (i < dimension_ && i < steps.count()) v.coordinates[i] += steps[i];
        evaluate(v);
    }
    centroid_.setCount(dimension_);
    for (SimplexVertex* trial : {&reflection_, &expansion_, &contraction_}) {
        trial->coordinates.setCount(dimension_);
    }
    resum();
    rank();
    computeCentroid();
}

void SimplexMinimizer::resum() {
    stepsSinceResum_ = 0;
    // Small dimensions leave sums_ empty, so any code that reads it must check keepsRunningSums()
    // first.
    if (!keepsRunningSums()) return;
    sums_.setCount(dimension_);
    double* sums = sums_.data();
    for (int j = 0; j < dimension_; ++j)
        sums[j] = 0.0;
    for (const SimplexVertex& v : vertices_) {
        const float* x = v.coordinates.data();
        for (int j = 0; j < dimension_; ++j)
            sums[j] += x[j];
    }
}

void SimplexMinimizer::replaceWorst(const SimplexVertex& with) {
    SimplexVertex& worst = vertices_[hi_];
    // The sums need the outgoing coordinates, so they are updated before the vertex is
    // overwritten.
    if (keepsRunningSums()) {
        double* sums = sums_.data();
        const float* in = with.coordinates.data();
        const float* out = worst.coordinates.data();
        for (int j = 0; j < dimension_; ++j)
            sums[j] += static_cast<double>(in[j]) - out[j];
    }
    worst = with;
}

// Values 5, 1, 3 give hi_ 0, lo_ 1 and nextHi_ 2. Strict comparisons let the lowest index win a
// tie, and when all values are equal the three indices are all 0.
void SimplexMinimizer::rank() {
    hi_ = 0;
    lo_ = 0;
    for (int i = 1; i < vertexCount_; ++i) {
        if (vertices_[i].value > vertices_[hi_].value) hi_ = i;
        if (vertices_[i].value < vertices_[lo_].value) lo_ = i;
    }
    // Starting from the best vertex keeps the worst out of the running whenever the values differ.
    nextHi_ = lo_;
    for (int i = 0; i < vertexCount_; ++i) {
        if (i != hi_ && vertices_[i].value > vertices_[nextHi_].value) nextHi_ = i;
    }
}

void SimplexMinimizer::computeCentroid() {
    // The mean of the vertices other than the worst: a mean that includes the worst pulls every
    // reflection back into the simplex, which then shrinks onto a point that is no minimum.
    const float scale = vertexCount_ > 1 ? 1.0f / static_cast<float>(vertexCount_ - 1) : 1.0f;
    // hi_ must be current here, as it decides which vertex is left out; with running sums the
    // worst is subtracted instead of skipped.
    float* centroid = centroid_.data();
    if (keepsRunningSums()) {
        const double* sums = sums_.data();
        const float* worst = vertices_[hi_].coordinates.data();
        for (int j = 0; j < dimension_; ++j)
            centroid[j] = static_cast<float>(sums[j] - worst[j]) * scale;
        return;
    }
    // Vertex by vertex over blocks of contiguous coordinates, added up in a local block of fixed
    // width that the compiler keeps in vector registers; each coordinate still adds its
    // vertices in the same order.
    constexpr int kBlock = 16;
    // With 40 dimensions the blocks start at 0 and 16, and the loop after them handles coordinates
    // 32 to 39.
    int j0 = 0;
    for (; j0 + kBlock <= dimension_; j0 += kBlock) {
        float block[kBlock] = {};
        for (int i = 0; i < vertexCount_; ++i) {
            if (i == hi_) continue;
            const float* x = vertices_[i].coordinates.data() + j0;
            for (int j = 0; j < kBlock; ++j)
                block[j] += x[j];
        }
        for (int j = 0; j < kBlock; ++j)
            centroid[j0 + j] = block[j] * scale;
    }
    for (int j = j0; j < dimension_; ++j) {
        float sum = 0.0f;
        for (int i = 0; i < vertexCount_; ++i) {
            if (i != hi_) sum += vertices_[i].coordinates[j];
        }
        centroid[j] = sum * scale;
    }
}

void SimplexMinimizer::combine(const DynArray<float>& a, float fa, const DynArray<float>& b,
                               float fb, SimplexVertex& out) {
    for (int j = 0; j < dimension_; ++j)
        out.coordinates[j] = b[j] * fb + a[j] * fa;
    evaluate(out);
}

void SimplexMinimizer::step(const float* c) {
    const float best = vertices_[lo_].value;
    const float second = vertices_[nextHi_].value;
    const SimplexVertex& worst = vertices_[hi_];

    // With c[0] = 2 this is 2 * centroid - worst, the mirror image of the worst vertex: worst 1
    // and centroid 4 give 7.
    combine(worst.coordinates, 1.0f - c[0], centroid_, c[0], reflection_);
    if (reflection_.value < best) {
        // Goes further the same way: with c[1] = 2, reflection 7 and centroid 4 give 10. The
        // better of the two points is kept.
        combine(reflection_.coordinates, c[1], centroid_, 1.0f - c[1], expansion_);
        replaceWorst(expansion_.value < reflection_.value ? expansion_ : reflection_);
    } else if (reflection_.value >= second) {
        // Pulls the reflected point back toward the centroid: with c[2] = 0.5, 7 and 4 give 5.5.
        combine(reflection_.coordinates, 1.0f - c[2], centroid_, c[2], contraction_);
        if (contraction_.value < reflection_.value && contraction_.value < second) {
            replaceWorst(contraction_);
        } else {
            // Shrink every vertex toward the best one.
            const DynArray<float>& low = vertices_[lo_].coordinates;
            for (int i = 0; i < vertexCount_; ++i) {
                // The best vertex is the fixed point of the shrink, so its coordinates and value
                // stay valid without a new evaluation.
                if (i == lo_) continue;
                DynArray<float>& v = vertices_[i].coordinates;
                for (int j = 0; j < dimension_; ++j)
                    v[j] = low[j] + (v[j] - low[j]) * c[3];
                evaluate(vertices_[i]);
            }
            // The shrink moved vertices without going through replaceWorst(), so the running sums
            // no longer match them.
            resum();
        }
    } else {
        replaceWorst(reflection_);
    }
    // Once per vertexCount steps: O(1) per coordinate and step.
    if (++stepsSinceResum_ >= vertexCount_) resum();
    rank();
    computeCentroid();
}

// Relative to the mean magnitude: 3 and 1 give 2 * 2 / 4 = 1. Values of opposite sign, or one of
// them 0, give 2 however close they are, so a tolerance below 2 is not met there.
float SimplexMinimizer::spread() const {
    const float h = vertices_[hi_].value;
    const float l = vertices_[lo_].value;
    return 2.0f * std::fabs(h - l) / (std::fabs(h) + std::fabs(l));
}

// A result equal to maxIterations may mean that the last step converged or that the steps ran out;
// spread() tells them apart only inside the class.
int SimplexMinimizer::minimize(float tolerance, int maxIterations, const float* coefficients) {
    static constexpr float kDefaults[4] = {2.0f, 2.0f, 0.5f, 0.5f};
    const float* c = coefficients ? coefficients : kDefaults;
    // A spread that is not a number (both values 0) counts as converged.
    if (!(spread() > tolerance)) return 0;
    int steps = 0;
    // The constructor and every step end ranked.
    while (steps < maxIterations) {
        step(c);
        ++steps;
        if (!(spread() > tolerance)) break;
    }
    return steps;
}
