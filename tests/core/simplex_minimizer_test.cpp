#include "core/simplex_minimizer.h"

#include <gtest/gtest.h>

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

}  // namespace simplex_minimizer_test
