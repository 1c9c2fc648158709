#include "core/fit_error_terms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/curve_fit_curve.h"

namespace fit_error_terms_test {

double directError(const FitCurve& c) {
    double sum = 0.0;
    for (int i = 0; i < c.segments.count(); ++i)
        sum += c.squaredError(i);
    return sum;
}

FitCurve curveOver(const ArcPolyline& points, std::vector<int> counts) {
    DynArray<int> a;
    for (int n : counts)
        a.append(n);
    FitCurve c;
    c.build(points, a);
    return c;
}

// The sums stand in for the samples at any angles and handle lengths: they must give the error
// that walking the samples gives.
TEST(FitErrorTerms, MatchTheSampleByPieceError) {
    ArcPolyline wave;
    for (int i = 0; i < 29; ++i)
        wave.append(i * 2.0, 10.0 * std::sin(i * 0.35) + (i % 3) * 0.4);
    FitCurve curve = curveOver(wave, {10, 12, 9});
    ASSERT_EQ(curve.segments.count(), 3);
    curve.knots[2].flags |= FitKnot::kFixedAngle;  // one angle left out of the parameters
    FitErrorTerms terms(curve);

    // Three free angles, then two handle lengths per piece.
    const std::vector<std::vector<double>> parameters = {
        {0.0, 0.3, 0.0, 4.5, 4.5, 5.5, 5.5, 4.0, 4.0},
        {1.2, -0.4, -2.0, 7.0, 1.0, 0.5, 9.0, 3.0, 12.0},
        {0.7, 0.7, 0.7, -6.0, -2.5, 4.0, -4.0, 0.0, 0.0},  // negative lengths count as absolute
        {-3.0, 2.5, 6.0, 60.0, 45.0, 80.0, 0.1, 50.0, 70.0},
    };
    EXPECT_NEAR(terms.squaredError(curve), directError(curve), 1e-9 * directError(curve));
    for (const std::vector<double>& p : parameters) {
        DynArray<double> a;
        for (double v : p)
            a.append(v);
        curve.setParameters(a);
        const double want = directError(curve);
        EXPECT_NEAR(terms.squaredError(curve), want, 1e-9 * (1.0 + want)) << p[0];
    }
}

TEST(FitErrorTerms, ExactFitsAndEmptyPiecesGiveZero) {
    // Along a straight chord with handles of a third the fit is exact, whatever the handles were
    // when the terms were taken.
    ArcPolyline line;
    for (int i = 0; i < 7; ++i)
        line.append(i * 1.0, 0.5 * i);
    FitCurve straight = curveOver(line, {7});
    FitErrorTerms terms(straight);
    straight.segments[0].handle0 = straight.segments[0].handle1 = line[6].s / 3.0;
    EXPECT_NEAR(terms.squaredError(straight), 0.0, 1e-20);
    EXPECT_GE(terms.squaredError(straight), 0.0);

    // A piece over one point twice has both ends on one knot and no error.
    ArcPolyline repeated;
    repeated.appendRecord({3.0, 4.0, 0.0});
    repeated.appendRecord({3.0, 4.0, 0.0});
    FitCurve point = curveOver(repeated, {2});
    ASSERT_EQ(point.knots.count(), 1);
    FitErrorTerms none(point);
    point.segments[0].handle0 = 5.0;
    EXPECT_EQ(none.squaredError(point), 0.0);
    EXPECT_EQ(directError(point), 0.0);
}

}  // namespace fit_error_terms_test
