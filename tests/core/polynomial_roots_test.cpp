/*
 * Solves polynomials whose roots are known and compares both the number of roots and their values.
 * Roots are expected in ascending order, coinciding ones once and complex ones not at all, since
 * the results are compared by index. The caller provides the array, and the returned count is
 * asserted before entries are read.
 */
#include "core/polynomial_roots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace polynomial_roots_test {

TEST(PolynomialRoots, Quadratic) {
    struct Case {
        double a, b, c;
        std::vector<double> roots;
    };
    const Case cases[] = {
        {1, -3, 2, {1, 2}},
        {2, 0, -8, {-2, 2}},
        {1, -2, 1, {1}},             // coinciding roots
        {1, 0, 0, {0}},              // b = 0 with a zero discriminant: no division by zero
        {0, 2, -4, {2}},             // degenerate: linear
        {1, 1e8, 1, {-1e8, -1e-8}},  // no cancellation in the small root
    };
    for (const Case& c : cases) {
        double r[2];
        // The caller passes the discriminant: for 1, -3, 2 it is 9 - 8 = 1, giving (3 - 1) / 2 = 1
        // and (3 + 1) / 2 = 2.
        const int n = solveQuadratic(c.a, c.b, c.c, c.b * c.b - 4 * c.a * c.c, r);
        ASSERT_EQ(n, static_cast<int>(c.roots.size())) << c.a << " " << c.b << " " << c.c;
        // The tolerance grows with large roots, to 1e-4 for -1e8, but stays at 1e-12 for -1e-8, so
        // a small root lost to cancellation fails.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(r[i], c.roots[i], 1e-12 * std::max(1.0, std::abs(c.roots[i]))) << i;
    }
}

TEST(PolynomialRoots, QuadraticWithHalvedMiddle) {
    struct Case {
        double a, b, c;
        std::vector<double> roots;
    };
    // a t^2 + 2 b t + c
    const Case cases[] = {{1, -1.5, 2, {1, 2}}, {1, -1, 1, {1}}, {1, 0, 1, {}}, {0, 1, -4, {2}}};
    // The middle coefficient is half the usual one: -1.5 stands for -3t, and 0, 1, -4 means 2t - 4
    // = 0.
    for (const Case& c : cases) {
        double r[2];
        const int n = solveQuadraticHalf(c.a, c.b, c.c, r);
        ASSERT_EQ(n, static_cast<int>(c.roots.size())) << c.b;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(r[i], c.roots[i], 1e-12);
    }
}

TEST(PolynomialRoots, Cubic) {
    struct Case {
        double a, b, c, d;
        std::vector<double> roots;
    };
    const Case cases[] = {
        {1, -6, 11, -6, {1, 2, 3}}, {1, 0, 0, -8, {2}},     {1, -3, 3, -1, {1}},  // triple root
        {1, -4, 5, -2, {1, 2}},                              // double root at 1
        {2, 0, -2, 0, {-1, 0, 1}},  {0, 1, 0, -4, {-2, 2}},  // leading zero: a quadratic
        {-1, 0, 0, 1e-3, {0.1}},
    };
    for (const Case& c : cases) {
        double r[3];
        const int n = solveCubic(c.a, c.b, c.c, c.d, r);
        ASSERT_EQ(n, static_cast<int>(c.roots.size()))
            << c.a << " " << c.b << " " << c.c << " " << c.d;
        // Looser than for quadratics because rounding moves repeated roots much further: an error
        // of 1e-16 can shift a triple root by its cube root, about 5e-6.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(r[i], c.roots[i], 1e-5) << i;
    }
    // Coefficients run from the constant term upwards, so degree 4 needs five of them.
    const double quartic[5] = {4, 0, -5, 0, 1};  // (t^2 - 1)(t^2 - 4)
    double r[4];
    ASSERT_EQ(polynomialRealRoots(quartic, 4, r), 4);
    EXPECT_NEAR(r[0], -2, 1e-12);
    EXPECT_NEAR(r[3], 2, 1e-12);
}

}  // namespace polynomial_roots_test
