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
        if (i < dimension_ && i < steps.count()) v.coordinates[i] += steps[i];
        evaluate(v);
    }
    centroid_.setCount(dimension_);
    for (SimplexVertex* trial : {&reflection_, &expansion_, &contraction_}) {
        trial->coordinates.setCount(dimension_);
    }
    rank();
    computeCentroid();
}

void SimplexMinimizer::rank() {
    hi_ = 0;
    lo_ = 0;
    for (int i = 1; i < vertexCount_; ++i) {
        if (vertices_[i].value > vertices_[hi_].value) hi_ = i;
        if (vertices_[i].value < vertices_[lo_].value) lo_ = i;
    }
    nextHi_ = lo_;
    for (int i = 0; i < vertexCount_; ++i) {
        if (i != hi_ && vertices_[i].value > vertices_[nextHi_].value) nextHi_ = i;
    }
}

void SimplexMinimizer::computeCentroid() {
    // The mean of the vertices other than the worst: a mean that includes the worst pulls every
    // reflection back into the simplex, which then shrinks onto a point that is no minimum.
    const float scale = vertexCount_ > 1 ? 1.0f / static_cast<float>(vertexCount_ - 1) : 1.0f;
    for (int j = 0; j < dimension_; ++j) {
        float sum = 0.0f;
        for (int i = 0; i < vertexCount_; ++i) {
            if (i != hi_) sum += vertices_[i].coordinates[j];
        }
        centroid_[j] = sum * scale;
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
    SimplexVertex& worst = vertices_[hi_];

    combine(worst.coordinates, 1.0f - c[0], centroid_, c[0], reflection_);
    if (reflection_.value < best) {
        combine(reflection_.coordinates, c[1], centroid_, 1.0f - c[1], expansion_);
        worst = expansion_.value < reflection_.value ? expansion_ : reflection_;
    } else if (reflection_.value >= second) {
        combine(reflection_.coordinates, 1.0f - c[2], centroid_, c[2], contraction_);
        if (contraction_.value < reflection_.value && contraction_.value < second) {
            worst = contraction_;
        } else {
            // Shrink every vertex toward the best one.
            const DynArray<float>& low = vertices_[lo_].coordinates;
            for (int i = 0; i < vertexCount_; ++i) {
                if (i == lo_) continue;
                DynArray<float>& v = vertices_[i].coordinates;
                for (int j = 0; j < dimension_; ++j)
                    v[j] = low[j] + (v[j] - low[j]) * c[3];
                evaluate(vertices_[i]);
            }
        }
    } else {
        worst = reflection_;
    }
    rank();
    computeCentroid();
}

float SimplexMinimizer::spread() const {
    const float h = vertices_[hi_].value;
    const float l = vertices_[lo_].value;
    return 2.0f * std::fabs(h - l) / (std::fabs(h) + std::fabs(l));
}

int SimplexMinimizer::minimize(float tolerance, int maxIterations, const float* coefficients) {
    static constexpr float kDefaults[4] = {2.0f, 2.0f, 0.5f, 0.5f};
    const float* c = coefficients ? coefficients : kDefaults;
    // A spread that is not a number (both values 0) counts as converged.
    if (!(spread() > tolerance)) return 0;
    int steps = 0;
    while (steps < maxIterations) {
        rank();
        step(c);
        ++steps;
        if (!(spread() > tolerance)) break;
    }
    return steps;
}
