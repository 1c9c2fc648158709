#include "core/simplex_minimizer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace simplex_minimizer_test {

struct Quadratic {
    float cx = 0, cy = 0, floor = 0;
    int evaluations = 0;
};

float quadratic(void* context, const SimplexVertex& v) {
    auto* q = static_cast<Quadratic*>(context);
    ++q->evaluations;
    const float dx = v.coordinates[0] - q->cx, dy = v.coordinates[1] - q->cy;
    return dx * dx + 2.0f * dy * dy + q->floor;
}

DynArray<float> floats(std::initializer_list<float> values) {
    DynArray<float> a;
    for (float v : values)
        a.append(v);
    return a;
}

TEST(SimplexMinimizer, StartBuildsOneVertexPerStep) {
    Quadratic q;
    SimplexMinimizer s(&q, quadratic, floats({1, 2}), floats({0.5f, -1}));
    EXPECT_EQ(s.vertexCount(), 3);
    EXPECT_EQ(s.dimension(), 2);
    EXPECT_EQ(q.evaluations, 3);
    EXPECT_EQ(s.vertex(0).coordinates[0], 1.5f);
    EXPECT_EQ(s.vertex(0).coordinates[1], 2.0f);
    EXPECT_EQ(s.vertex(1).coordinates[1], 1.0f);
    EXPECT_EQ(s.vertex(2).coordinates[0], 1.0f);
    EXPECT_EQ(s.vertex(2).value, 1.0f + 8.0f);
    // Fewer steps than coordinates: the missing ones count as 0.
    SimplexMinimizer t(&q, quadratic, floats({1, 2}), floats({0.5f}));
    EXPECT_EQ(t.vertex(1).coordinates[1], 2.0f);
}

TEST(SimplexMinimizer, FindsTheMinimumOfAQuadratic) {
    Quadratic q{3.0f, -2.0f, 1.0f};
    SimplexMinimizer s(&q, quadratic, floats({0, 0}), floats({1, 1}));
    const int steps = s.minimize(1e-6f, 50000);
    EXPECT_GT(steps, 0);
    EXPECT_LT(steps, 50000);
    EXPECT_NEAR(s.best().coordinates[0], 3.0f, 2e-3);
    EXPECT_NEAR(s.best().coordinates[1], -2.0f, 2e-3);
    EXPECT_NEAR(s.best().value, 1.0f, 1e-5);
}

TEST(SimplexMinimizer, StopsAtTheIterationLimit) {
    Quadratic q{100.0f, 100.0f, 1.0f};
    SimplexMinimizer s(&q, quadratic, floats({0, 0}), floats({1, 1}));
    EXPECT_EQ(s.minimize(1e-6f, 3), 3);
}

TEST(SimplexMinimizer, AlreadyConvergedReturnsZero) {
    // Values 1, 1 and 1.0000001: the spread is within the tolerance before any step.
    Quadratic q{0.0f, 0.0f, 1.0f};
    SimplexMinimizer s(&q, quadratic, floats({0, 0}), floats({1e-4f, 1e-4f}));
    const int before = q.evaluations;
    EXPECT_EQ(s.minimize(1e-5f, 50000), 0);
    EXPECT_EQ(q.evaluations, before);

    // All values 0: the spread is not a number and counts as converged.
    Quadratic zero;
    SimplexMinimizer z(&zero, quadratic, floats({0, 0}), floats({0, 0}));
    EXPECT_EQ(z.minimize(1e-5f, 50000), 0);
}

TEST(SimplexMinimizer, CoefficientsDefaultAndCustom) {
    Quadratic q1{-1.0f, 0.5f, 2.0f}, q2 = q1, q3 = q1;
    const float defaults[4] = {2.0f, 2.0f, 0.5f, 0.5f};
    SimplexMinimizer a(&q1, quadratic, floats({2, 2}), floats({0.5f, 0.5f}));
    SimplexMinimizer b(&q2, quadratic, floats({2, 2}), floats({0.5f, 0.5f}));
    EXPECT_EQ(a.minimize(1e-7f, 50000), b.minimize(1e-7f, 50000, defaults));
    EXPECT_EQ(a.best().coordinates[0], b.best().coordinates[0]);
    EXPECT_EQ(q1.evaluations, q2.evaluations);

    // A longer expansion and a stronger shrink still reach the minimum.
    const float custom[4] = {2.0f, 3.0f, 0.5f, 0.25f};
    SimplexMinimizer c(&q3, quadratic, floats({2, 2}), floats({0.5f, 0.5f}));
    c.minimize(1e-7f, 50000, custom);
    EXPECT_NE(q3.evaluations, q1.evaluations);
    EXPECT_NEAR(c.best().coordinates[0], -1.0f, 5e-3);
    EXPECT_NEAR(c.best().coordinates[1], 0.5f, 5e-3);
}

// Sums of squares in any number of coordinates, counting their evaluations.
struct Landscape {
    int evaluations = 0;
};

float rosenbrock(void* context, const SimplexVertex& v) {
    ++static_cast<Landscape*>(context)->evaluations;
    float sum = 0.0f;
    for (int i = 0; i + 1 < v.coordinates.count(); ++i) {
        const float a = v.coordinates[i], b = v.coordinates[i + 1];
        sum += 100.0f * (b - a * a) * (b - a * a) + (1.0f - a) * (1.0f - a);
    }
    return sum;
}

// A bowl with its floor at 1 and its minimum at 0.25 * (i mod 7), steeper on every third axis.
float bowl(void* context, const SimplexVertex& v) {
    ++static_cast<Landscape*>(context)->evaluations;
    float sum = 1.0f;
    for (int i = 0; i < v.coordinates.count(); ++i) {
        const float d = v.coordinates[i] - 0.25f * static_cast<float>(i % 7);
        sum += static_cast<float>(1 + i % 3) * d * d;
    }
    return sum;
}

// Starts at (-1.2, 1, -1.2, 1 ...) with steps of 0.5.
DynArray<float> alternating(int n, float value) {
    DynArray<float> a;
    for (int i = 0; i < n; ++i)
        a.append(value != 0.0f ? value : (i % 2 ? 1.0f : -1.2f));
    return a;
}

// Every rounding of the search steers its path, so the answers are held to their bits: the
// steps, the evaluations and the best vertex the minimiser has always given.
TEST(SimplexMinimizer, AnswersOnKnownLandscapes) {
    struct Case {
        const char* name;
        SimplexMinimizer::Objective objective;
        int dimension;
        float tolerance;
        int steps, evaluations;
        float value, first, second, last;
    };
    const Case cases[] = {
        {"rosenbrock 2", rosenbrock, 2, 1e-7f, 152, 354, 0.0f, 1.0f, 1.0f, 1.0f},
        {"rosenbrock 4", rosenbrock, 4, 1e-7f, 278, 523, 4.21209734e-11f, 1.00000143f, 1.00000262f,
         1.00001049f},
        {"bowl 6", bowl, 6, 1e-7f, 262, 428, 1.0f, 7.38671079e-05f, 0.250000298f, 1.250108f},
        {"bowl 40", bowl, 40, 1e-6f, 18787, 21549, 1.00005221f, -0.00157523563f, 0.251397431f,
         0.999602318f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Landscape l;
        SimplexMinimizer s(&l, c.objective, alternating(c.dimension, 0.0f),
                           alternating(c.dimension, 0.5f));
        EXPECT_EQ(s.minimize(c.tolerance, 50000), c.steps);
        EXPECT_EQ(l.evaluations, c.evaluations);
        EXPECT_EQ(s.best().value, c.value);
        EXPECT_EQ(s.best().coordinates[0], c.first);
        EXPECT_EQ(s.best().coordinates[1], c.second);
        EXPECT_EQ(s.best().coordinates[c.dimension - 1], c.last);
    }
}

// Past kFreshSumLimit coordinates the centroid comes from running sums; a slip in keeping them
// (a replaced vertex or a shrink left out) would stall the search far from the floor.
TEST(SimplexMinimizer, ManyCoordinatesStillReachTheMinimum) {
    const int n = SimplexMinimizer::kFreshSumLimit + 1;
    Landscape l;
    SimplexMinimizer s(&l, bowl, alternating(n, 0.0f), alternating(n, 0.5f));
    const int steps = s.minimize(1e-6f, 400000);
    EXPECT_LT(steps, 400000);
    EXPECT_NEAR(s.best().value, 1.0f, 1e-3);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(s.best().coordinates[i], 0.25f * static_cast<float>(i % 7), 0.01f) << i;
}

// A V-shaped valley, on which the search shrinks its simplex again and again: sums left stale by
// a shrink send the next reflections astray and the simplex collapses within a few steps.
TEST(SimplexMinimizer, ManyCoordinatesShrinkAndGoOn) {
    const auto vee = [](void* context, const SimplexVertex& v) {
        ++static_cast<Landscape*>(context)->evaluations;
        float sum = 1.0f;
        for (int i = 0; i < v.coordinates.count(); ++i)
            sum += std::fabs(v.coordinates[i] - 0.25f * static_cast<float>(i % 7));
        return sum;
    };
    const int n = SimplexMinimizer::kFreshSumLimit + 1;
    Landscape l;
    SimplexMinimizer s(&l, vee, alternating(n, 0.0f), alternating(n, 0.5f));
    const float start = s.vertex(n).value;
    EXPECT_GT(s.minimize(1e-6f, 50000), 1000);
    EXPECT_LT(s.best().value, 0.9f * start);
}

}  // namespace simplex_minimizer_test
