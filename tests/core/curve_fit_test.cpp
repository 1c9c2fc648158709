#include "core/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace curve_fit_test {

DynArray<Vector2> points(std::initializer_list<Vector2> list) {
    DynArray<Vector2> a;
    for (const Vector2& v : list)
        a.append(v);
    return a;
}

// Largest distance from any input point to the nearest piece of any run.
double worstDistance(const DynArray<FitRun>& runs, const DynArray<Vector2>& input) {
    double worst = 0.0;
    for (const Vector2& p : input) {
        double nearest = 1e300;
        for (const FitRun& run : runs) {
            for (int i = 0; i < run.curve.segments.count(); ++i) {
                double d = 0.0;
                run.curve.bezier(i).nearestParameter(p.x, p.y, &d);
                nearest = std::min(nearest, d);
            }
        }
        worst = std::max(worst, nearest);
    }
    return worst;
}

TEST(CurveFit, TooFewPointsAfterThinningGiveNoRun) {
    DynArray<FitRun> runs;
    runs.append(FitRun());
    // Six points, one within 0.01 of its predecessor: five remain.
    fitCurvesToPolyline(runs, points({{0, 0}, {1, 0}, {1.005, 0}, {2, 1}, {3, 1}, {4, 0}}), 2.0,
                        0.0);
    EXPECT_EQ(runs.count(), 0);
    fitCurvesToPolyline(runs, DynArray<Vector2>(), 2.0, 0.0);
    EXPECT_EQ(runs.count(), 0);
}

TEST(CurveFit, StraightLineIsOneUnsplitSegment) {
    DynArray<Vector2> line;
    for (int i = 0; i < 100; ++i)
        line.append({i * 1.0, i * 0.5});
    DynArray<FitRun> runs;
    fitCurvesToPolyline(runs, line, 2.0, 0.0);
    ASSERT_EQ(runs.count(), 1);
    ASSERT_EQ(runs[0].counts.count(), 1);
    EXPECT_EQ(runs[0].curve.segments.count(), 1);
    EXPECT_EQ(runs[0].curve.knots.count(), 2);
    EXPECT_LE(worstDistance(runs, line), 2.0);
    const BezierSegment2 b = runs[0].curve.bezier(0);
    EXPECT_EQ(b.p0, (Vector2{0, 0}));
    EXPECT_EQ(b.p3, (Vector2{99, 49.5}));
}

TEST(CurveFit, SampledBezierIsRecovered) {
    BezierSegment2 known;
    known.set({0, 0}, {30, 60}, {90, 60}, {120, 0});
    DynArray<Vector2> samples;
    for (int i = 0; i <= 80; ++i)
        samples.append(known.evaluate(i / 80.0));
    DynArray<FitRun> runs;
    fitCurvesToPolyline(runs, samples, 2.0, 0.0);
    ASSERT_EQ(runs.count(), 1);
    EXPECT_LE(worstDistance(runs, samples), 2.0);
    // And the fitted chain follows the known curve everywhere, not only at the samples.
    DynArray<Vector2> dense;
    for (int i = 0; i <= 400; ++i)
        dense.append(known.evaluate(i / 400.0));
    EXPECT_LE(worstDistance(runs, dense), 2.0);
    const FitCurve& c = runs[0].curve;
    EXPECT_EQ(c.knots[0].x, 0.0);
    EXPECT_EQ(c.knots[c.knots.count() - 1].x, 120.0);
}

TEST(CurveFit, CornersSplitRunsOnlyAboveSixtyDegrees) {
    struct Case {
        double turnDegrees;
        int runs;
    };
    const Case cases[] = {{90.0, 2}, {62.0, 2}, {60.0, 1}, {30.0, 1}};
    for (const Case& c : cases) {
        const double a = c.turnDegrees * 3.14159265358979323846 / 180.0;
        // Two arms of 40 units, each bowed by 0.01 so that no piece fits exactly (an exact fit
        // only stops at the minimiser's iteration limit); the bows make the turn 0.1 degree
        // smaller.
        DynArray<Vector2> outline;
        for (int i = 0; i <= 40; ++i) {
            outline.append({i * 1.0, -0.01 * std::sin(i * 3.14159265358979323846 / 40)});
        }
        for (int i = 1; i <= 40; ++i) {
            const double bow = -0.01 * std::sin(i * 3.14159265358979323846 / 40);
            outline.append(
                {40.0 + i * std::cos(a) - bow * std::sin(a), i * std::sin(a) + bow * std::cos(a)});
        }
        DynArray<FitRun> runs;
        fitCurvesToPolyline(runs, outline, 2.0, 0.0);
        ASSERT_EQ(runs.count(), c.runs) << c.turnDegrees;
        if (c.runs == 2) {
            // The corner point ends the first run and starts the second.
            const ArcPolyline& first = runs[0].points;
            const ArcPolyline& second = runs[1].points;
            EXPECT_EQ(first[first.count() - 1].x, 40.0);
            EXPECT_NEAR(first[first.count() - 1].y, 0.0, 1e-15);
            EXPECT_EQ(second[0].x, 40.0);
            EXPECT_NEAR(second[0].y, 0.0, 1e-15);
            EXPECT_LE(worstDistance(runs, outline), 2.0);
        }
    }
}

TEST(CurveFit, SmoothingWidth) {
    DynArray<Vector2> wave;
    for (int i = 0; i < 30; ++i)
        wave.append({i * 1.0, (i % 2) * 0.8});
    const ArcPolyline thin = thinPolyline(wave, 0.01);
    const ArcPolyline dense = thin.subdivideCubic().subdivideCubic();

    FitRun raw(thin, 2.0, 0.0);
    ASSERT_EQ(raw.points.count(), dense.count());
    for (int i = 0; i < dense.count(); ++i)
        EXPECT_EQ(raw.points[i].y, dense[i].y) << i;

    FitRun smooth(thin, 2.0, 4.0);
    ASSERT_EQ(smooth.points.count(), dense.count());
    EXPECT_EQ(smooth.points[0].y, dense[0].y);
    EXPECT_EQ(smooth.points[dense.count() - 1].x, dense[dense.count() - 1].x);
    double rawSpread = 0, smoothSpread = 0;
    for (int i = 10; i < dense.count() - 10; ++i) {
        rawSpread = std::max(rawSpread, std::fabs(dense[i].y - 0.4));
        smoothSpread = std::max(smoothSpread, std::fabs(smooth.points[i].y - 0.4));
    }
    EXPECT_LT(smoothSpread, rawSpread / 2);
}

TEST(CurveFit, RefineSplitsOnlySegmentsOfTenOrMorePoints) {
    struct Case {
        int points;
        int wantFirst, wantSecond;  // 0: not split
    };
    const Case cases[] = {{9, 9, 0}, {10, 6, 5}, {13, 7, 7}};
    for (const Case& c : cases) {
        FitRun run;
        // A zigzag no single cubic can follow within 0.01.
        for (int i = 0; i < c.points; ++i)
            run.points.append(i * 1.0, (i % 2) * 3.0);
        run.counts.append(c.points);
        run.curve.build(run.points, run.counts);
        EXPECT_EQ(run.refinePass(0.01), c.wantSecond != 0) << c.points;
        ASSERT_EQ(run.counts.count(), c.wantSecond != 0 ? 2 : 1);
        EXPECT_EQ(run.counts[0], c.wantFirst);
        if (c.wantSecond) {
            EXPECT_EQ(run.counts[1], c.wantSecond);
            EXPECT_EQ(run.curve.segments.count(), 2);
            EXPECT_EQ(run.curve.knots.count(), 3);
            // The halves share the middle point.
            EXPECT_EQ(run.curve.segments[0].samples.count(), c.wantFirst);
            EXPECT_EQ(run.curve.knots[1].x, c.wantFirst - 1.0);
        }
    }
}

TEST(CurveFit, InitSegmentsCutsLongRuns) {
    struct Case {
        int points, limit;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {25, 10, {10, 10, 7}},  // neighbours share their end points: 10 + 10 + 7 - 2 = 25
        {12, 10, {12}},         // up to limit + 2 points stay one segment
        {13, 10, {10, 4}},
    };
    for (const Case& c : cases) {
        FitRun run;
        for (int i = 0; i < c.points; ++i)
            run.points.append(i * 1.0, std::sin(i * 0.3));
        run.initSegments(c.limit);
        ASSERT_EQ(run.counts.count(), static_cast<int>(c.counts.size())) << c.points;
        for (int i = 0; i < run.counts.count(); ++i)
            EXPECT_EQ(run.counts[i], c.counts[i]);
        EXPECT_EQ(run.curve.segments.count(), run.counts.count());
        EXPECT_EQ(run.curve.knots.count(), run.counts.count() + 1);
    }
}

TEST(FitCurve, BuildKnotsAndErrors) {
    ArcPolyline p;
    for (int i = 0; i < 7; ++i)
        p.append(i * 1.0, 0.0);
    DynArray<int> counts;
    counts.append(4);
    counts.append(4);
    counts.append(1);  // too short to build anything
    FitCurve c;
    c.build(p, counts);
    ASSERT_EQ(c.segments.count(), 2);
    ASSERT_EQ(c.knots.count(), 3);
    EXPECT_EQ(c.knots[1].x, 3.0);
    EXPECT_EQ(c.knots[1].flags, 1);
    EXPECT_EQ(c.segments[0].handle0, 0.75);
    // Along a straight chord with handles of a third the fit is exact.
    c.segments[0].handle0 = c.segments[0].handle1 = 1.0;
    EXPECT_NEAR(c.squaredError(0), 0.0, 1e-20);
    EXPECT_NEAR(c.maxDistance(0), 0.0, 1e-6);
    // Counts that reach past the points build nothing.
    counts.append(50);
    c.build(p, counts);
    EXPECT_EQ(c.segments.count(), 2);

    // Fixed angles are left out of the parameter vector.
    c.knots[0].flags |= FitKnot::kFixedAngle;
    DynArray<double> params;
    for (double v : {0.5, 0.25, 2.0, -3.0, 4.0, 5.0})
        params.append(v);
    c.setParameters(params);
    EXPECT_EQ(c.knots[0].angle, 0.0);
    EXPECT_EQ(c.knots[1].angle, 0.5);
    EXPECT_EQ(c.knots[2].angle, 0.25);
    EXPECT_EQ(c.segments[0].handle1, 3.0);  // lengths as absolute values
    EXPECT_EQ(c.segments[1].handle1, 5.0);
}

}  // namespace curve_fit_test
