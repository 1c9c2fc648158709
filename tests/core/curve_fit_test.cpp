/*
 * Exercises the fitting of cubic Bezier chains to point lists, from the whole path down to its
 * steps. Most tests build a list of points from a formula, pass it to fitCurvesToPolyline and
 * judge the runs that come back by their number, their end points and their distance from the
 * input. The others drive FitRun and FitCurve directly, filling points and counts by hand so that
 * smoothing, cutting, splitting and parameter layout can be checked apart. Two rules recur
 * throughout: neighbouring segments share their end point, so the counts of a run add up to its
 * points plus the number of joins, and a chain has one knot more than it has segments.
 */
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
    // With no input the result stays 0, so a bound on it holds trivially. With input but no
    // segments it is 1e300, so an empty fit fails the bound instead of slipping through.
    double worst = 0.0;
    for (const Vector2& p : input) {
        double nearest = 1e300;
        for (const FitRun& run : runs) {
            for (int i = 0; i < run.curve.segments.count(); ++i) {
                double d = 0.0;
                // The distance comes back through the last argument; the parameter itself is not
                // needed here.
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
    // The list starts with a stale run, so the count of 0 below also shows that the call empties
    // the list it is given.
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
    // The steps of 1 and 0.5 are exact in binary, which lets the last point be compared as exactly
    // (99, 49.5) below.
    for (int i = 0; i < 100; ++i)
        line.append({i * 1.0, i * 0.5});
    DynArray<FitRun> runs;
    fitCurvesToPolyline(runs, line, 2.0, 0.0);
    // ASSERT rather than EXPECT, because the lines below index runs[0] and must not run on an
    // empty list.
    ASSERT_EQ(runs.count(), 1);
    ASSERT_EQ(runs[0].counts.count(), 1);
    EXPECT_EQ(runs[0].curve.segments.count(), 1);
    EXPECT_EQ(runs[0].curve.knots.count(), 2);
    EXPECT_LE(worstDistance(runs, line), 2.0);
    const BezierSegment2 b = runs[0].curve.bezier(0);
    // No tolerance: the outer ends of a run have to be the input's own end points, not fitted
    // values.
    EXPECT_EQ(b.p0, (Vector2{0, 0}));
    EXPECT_EQ(b.p3, (Vector2{99, 49.5}));
}

TEST(CurveFit, SampledBezierIsRecovered) {
    BezierSegment2 known;
    known.set({0, 0}, {30, 60}, {90, 60}, {120, 0});
    DynArray<Vector2> samples;
    // i runs to 80 inclusive, so both ends of the known curve, t = 0 and t = 1, are among the
    // samples.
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
    // The bows take about 0.1 degree off each turn, so the 60 case really turns by about 59.9 and
    // stays whole, while the 62 case turns by about 61.9 and splits. The limit is thus pinned
    // between those two.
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
        // Starts at 1 because the corner at (40, 0) is already the last point of the first arm.
        // Starting at 0 would put it in twice.
        for (int i = 1; i <= 40; ++i) {
            const double bow = -0.01 * std::sin(i * 3.14159265358979323846 / 40);
            // The point (i, bow) is turned by a and moved to the corner. For 90 degrees and i = 40
            // this gives about (40, 40).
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
            // The sine of the rounded pi is about 1.2e-16, not 0, so y at the corner is a tiny
            // nonzero value and needs a tolerance, while x is exact.
            EXPECT_NEAR(first[first.count() - 1].y, 0.0, 1e-15);
            EXPECT_EQ(second[0].x, 40.0);
            EXPECT_NEAR(second[0].y, 0.0, 1e-15);
            EXPECT_LE(worstDistance(runs, outline), 2.0);
        }
    }
}

TEST(CurveFit, SmoothingWidth) {
    DynArray<Vector2> wave;
    // Neighbours are about 1.28 apart, far more than the thinning distance of 0.01, and y jumps
    // between 0 and 0.8 around a middle of 0.4.
    for (int i = 0; i < 30; ++i)
        wave.append({i * 1.0, (i % 2) * 0.8});
    const ArcPolyline thin = thinPolyline(wave, 0.01);
    // Repeats by hand the two subdivisions a FitRun is expected to apply to its points, to give
    // the unsmoothed reference for both runs below.
    const ArcPolyline dense = thin.subdivideCubic().subdivideCubic();

    // A smoothing width of 0 must leave the subdivided points exactly as they are, hence the
    // comparison without tolerance.
    FitRun raw(thin, 2.0, 0.0);
    ASSERT_EQ(raw.points.count(), dense.count());
    for (int i = 0; i < dense.count(); ++i)
        EXPECT_EQ(raw.points[i].y, dense[i].y) << i;

    FitRun smooth(thin, 2.0, 4.0);
    ASSERT_EQ(smooth.points.count(), dense.count());
    // Smoothing may move inner points but must hold both ends, since the run has to start and stop
    // where the stroke does.
    EXPECT_EQ(smooth.points[0].y, dense[0].y);
    EXPECT_EQ(smooth.points[dense.count() - 1].x, dense[dense.count() - 1].x);
    double rawSpread = 0, smoothSpread = 0;
    // Ten points at each end are skipped: the first point is held at y = 0, a full 0.4 from the
    // middle, and would hide the flattening of the inner points.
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
    // A split of n points gives n / 2 + 1 and n - n / 2, in whole numbers: 10 gives 6 and 5, 13
    // gives 7 and 7. They add up to n + 1 because the middle point counts in both. Nine points
    // stay whole even though the error is too large.
    const Case cases[] = {{9, 9, 0}, {10, 6, 5}, {13, 7, 7}};
    for (const Case& c : cases) {
        FitRun run;
        // A zigzag no single cubic can follow within 0.01.
        for (int i = 0; i < c.points; ++i)
            run.points.append(i * 1.0, (i % 2) * 3.0);
        run.counts.append(c.points);
        // The curve must be built from the points and counts before a refine pass, which measures
        // the error of the existing segments.
        run.curve.build(run.points, run.counts);
        // The return value tells whether the pass split anything.
        EXPECT_EQ(run.refinePass(0.01), c.wantSecond != 0) << c.points;
        ASSERT_EQ(run.counts.count(), c.wantSecond != 0 ? 2 : 1);
        EXPECT_EQ(run.counts[0], c.wantFirst);
        if (c.wantSecond) {
            EXPECT_EQ(run.counts[1], c.wantSecond);
            EXPECT_EQ(run.curve.segments.count(), 2);
            EXPECT_EQ(run.curve.knots.count(), 3);
            // The halves share the middle point.
            EXPECT_EQ(run.curve.segments[0].samples.count(), c.wantFirst);
            // Each point's x is its index, so the knot's x names the shared point: for 10 points
            // it is index 5, the last of the first six.
            EXPECT_EQ(run.curve.knots[1].x, c.wantFirst - 1.0);
        }
    }
}

TEST(CurveFit, InitSegmentsCutsLongRuns) {
    struct Case {
        int points, limit;
        std::vector<int> counts;
    };
    // For 25 points, the first cut takes 10 and leaves 16 counting the shared one. That is more
    // than 12, so another 10 are taken, and the 7 left form the last segment.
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
        // Cutting also builds the curve, so no separate call to build is made here.
        EXPECT_EQ(run.curve.segments.count(), run.counts.count());
        EXPECT_EQ(run.curve.knots.count(), run.counts.count() + 1);
    }
}

TEST(FitCurve, BuildKnotsAndErrors) {
    ArcPolyline p;
    for (int i = 0; i < 7; ++i)
        p.append(i * 1.0, 0.0);
    DynArray<int> counts;
    // Two segments of 4 points cover all 7, as they share index 3. That is why the middle knot is
    // expected at x = 3.
    counts.append(4);
    counts.append(4);
    counts.append(1);  // too short to build anything
    FitCurve c;
    c.build(p, counts);
    ASSERT_EQ(c.segments.count(), 2);
    ASSERT_EQ(c.knots.count(), 3);
    EXPECT_EQ(c.knots[1].x, 3.0);
    EXPECT_EQ(c.knots[1].flags, 1);
    // The first segment's chord is 3 long, so the starting handle of 0.75 is a quarter of it.
    EXPECT_EQ(c.segments[0].handle0, 0.75);
    // Along a straight chord with handles of a third the fit is exact.
    c.segments[0].handle0 = c.segments[0].handle1 = 1.0;
    EXPECT_NEAR(c.squaredError(0), 0.0, 1e-20);
    EXPECT_NEAR(c.maxDistance(0), 0.0, 1e-6);
    // Counts that reach past the points build nothing.
    counts.append(50);
    // Building again starts afresh: still two segments, not the earlier two plus two more.
    c.build(p, counts);
    EXPECT_EQ(c.segments.count(), 2);

    // Fixed angles are left out of the parameter vector.
    c.knots[0].flags |= FitKnot::kFixedAngle;
    DynArray<double> params;
    // The free angles come first, in knot order, then two handles for each segment. With knot 0
    // fixed that makes 2 + 4 = 6 values; 0.5 goes to knot 1, and -3.0 is the second handle of
    // segment 0.
    for (double v : {0.5, 0.25, 2.0, -3.0, 4.0, 5.0})
        params.append(v);
    c.setParameters(params);
    EXPECT_EQ(c.knots[0].angle, 0.0);
    EXPECT_EQ(c.knots[1].angle, 0.5);
    EXPECT_EQ(c.knots[2].angle, 0.25);
    EXPECT_EQ(c.segments[0].handle1, 3.0);  // lengths as absolute values
    EXPECT_EQ(c.segments[1].handle1, 5.0);
}

// Recorded strokes: a slightly wobbly line, one period of a sine, a spiral that tightens toward
// its centre, and a 1,000-point scribble as a mouse drag records it.
DynArray<Vector2> wobblyLine() {
    DynArray<Vector2> p;
    for (int i = 0; i < 40; ++i)
        p.append({i * 1.5, i * 0.75 + 0.02 * std::sin(i * 0.4)});
    return p;
}

DynArray<Vector2> sCurve() {
    DynArray<Vector2> p;
    for (int i = 0; i <= 60; ++i) {
        const double t = i / 60.0;
        p.append({t * 120.0, 30.0 * std::sin(t * 2 * 3.14159265358979323846)});
    }
    return p;
}

DynArray<Vector2> spiral() {
    DynArray<Vector2> p;
    for (int i = 0; i <= 160; ++i) {
        // The radius is 5 + 3a, so the points run outward, from 5 at the start to 53 at a = 16.
        const double a = i * 0.1;
        p.append({(5 + 3 * a) * std::cos(a), (5 + 3 * a) * std::sin(a)});
    }
    return p;
}

DynArray<Vector2> scribble() {
    DynArray<Vector2> p;
    for (int i = 0; i < 1000; ++i) {
        // t reaches 699.3, and everything is computed from i, so the scribble is the same on each
        // run.
        const double t = i * 0.7;
        p.append(
            {t + 8.0 * std::sin(t * 0.03), 30.0 * std::sin(t * 0.015) + 5.0 * std::cos(t * 0.07)});
    }
    return p;
}

// The outlines these strokes have always been fitted with (maximum error 2, smoothing width
// 0.5). The minimiser's path hangs on the rounding of every sum it takes, so a change in how the
// fitting computes shows here as moved handles or other anchors long before it shows as a worse
// fit.
TEST(CurveFit, RecordedStrokesKeepTheirFittedOutlines) {
    // Leaving out p0 also makes the table state that the pieces join without gaps.
    struct Piece {
        double p1x, p1y, p2x, p2y, p3x, p3y;  // p0 is the previous piece's p3
    };
    struct Case {
        const char* name;
        DynArray<Vector2> (*stroke)();
        // Points per segment after two subdivisions, which turn n points into 4(n - 1) + 1. The
        // line's 40 become 157 and stay whole; the S curve's 61 become 241, halved to 121 and 121
        // and again to four of 61. The scribble's 1,000 become 3,997, and its final 5 are too few
        // to split.
        std::vector<int> counts;
        Vector2 start;
        std::vector<Piece> pieces;
    };
    // clang-format off
    const Case cases[] = {
        {"line", wobblyLine,
         {157},
         {0, 0},
         {
             {19.499550538476267, 9.7520750850300875, 39.001852388194393, 19.497390400267427, 58.5, 29.252155073045987},
         }},
        {"S curve", sCurve,
         {61, 61, 61, 61},
         {0, 0},
         {
             {8.1480984073779581, 9.2561297671217595, 14.767257514656228, 30.028177535990707, 29.999999999999051, 29.997299826346705},
             {45.20992205950887, 29.966468375115031, 51.866090311599592, 9.3142767689215731, 59.999999999915467, -5.381544515570269e-11},
             {68.13687930825597, -9.3176773308583805, 74.805358626567724, -29.97463352960953, 89.999999999993463, -29.997299832650228},
             {105.21632981059173, -30.019998488984257, 111.86043423665379, -9.2659710551386887, 120, -7.3478807948841199e-15},
         }},
        {"spiral", spiral,
         {64, 63, 64, 63, 126, 125, 37, 36, 71},
         {5, 0},
         {
             {7.2683280685225711, 3.9949283363980692, 3.8743876263502051, 8.5817986603904313, -0.043930280868710696, 9.7240655046428088},
             {-6.644934406310254, 11.648388219084513, -12.958501601707667, 6.5657939270534333, -14.372011532948658, 0.2354719615398044},
             {-16.438821748645289, -9.0206173080174388, -9.1780819277363985, -17.616053745960347, -0.23635466604442784, -19.096950261073246},
             {10.860713377568441, -20.934806517790186, 22.678015280960018, -12.197742282388031, 23.735891116294205, -0.78409577327064506},
             {27.189786224380423, 36.480710290488652, -29.349426718030529, 37.262930224793145, -33.082759813324138, 1.6452256673866836},
             {-38.154274384284612, -46.739341965961891, 37.502853909568614, -50.855179596850398, 42.246877887634284, -3.8679864203004586},
             {43.603451412910935, 9.568198258588442, 40.58899820453572, 22.503066968575755, 31.155295815599771, 32.641745165571429},
             {21.653953017326298, 42.853118505482627, 8.4352224108861869, 47.826883528804835, -5.3799862064011688, 47.444502719089797},
             {-35.903002939120753, 46.59967900512877, -58.922470341290989, 13.912246521654234, -50.755952457139387, -15.258875783248461},
         }},
        {"scribble", scribble,
         {251, 250, 251, 250, 251, 250, 251, 250, 251, 250, 251, 250, 251, 250, 251, 250, 5},
         {0, 5},
         {
             {16.57511569987415, 11.200140153375534, 34.562556743742306, 8.7799969673854541, 51.484506223656901, 13.320343919006122},
             {66.230928175956279, 17.276972677288676, 76.671492216012112, 30.031343818811827, 91.312484273189568, 33.911506819063483},
             {103.63731950049397, 37.177840783758235, 114.31128206820945, 26.053143686709841, 125.38854667573287, 22.841246035743115},
             {139.28675300448589, 18.811404929514193, 153.78696472813368, 23.398575131900987, 167.73656179402036, 19.666252230228043},
             {187.31741959103744, 14.427241838384674, 202.67177581787084, 0.36704902505267079, 220.5247816367866, -8.58546277361358},
             {236.04762909096613, -16.369500732935673, 253.1180488253394, -15.759740766466379, 269.97464368026834, -16.908667507435911},
             {284.39823803868001, -17.891763642918509, 294.7327022988319, -29.291042548764921, 307.72753420971742, -33.91327356834018},
             {320.32420065406023, -38.393878071851333, 332.03915018038674, -27.637577357466242, 342.34396066539392, -22.045713845544316},
             {356.39037896916079, -14.423482063571708, 372.25189577307333, -17.07515248177333, 387.45345936306467, -14.955498009455384},
             {407.42719683221134, -12.17042779580604, 423.98036391479303, 0.92209259333140814, 440.68538808307397, 11.183119670596536},
             {455.04722397141165, 20.004848118573747, 471.4420302375006, 22.746120859046435, 488.07645038971043, 20.92838665808619},
             {501.28101443597535, 19.485451620012313, 512.46347011752812, 27.521381726674704, 523.86549830285867, 32.604785151406546},
             {536.83638395895389, 38.387637420692357, 549.76863713293574, 28.516260844187705, 559.94437949092674, 21.41157963333356},
             {573.94480692949105, 11.636511607109247, 590.81499526594337, 10.139240761773081, 607.36072150798952, 9.4303453789262655},
             {627.26040738454708, 8.577750864087422, 644.81650709191808, -2.2320617207544089, 660.7693650428256, -13.169740951595806},
             {673.78854576358378, -22.096017547941127, 689.42479914921989, -28.77765316048351, 705.47129414917663, -25.056096779883436},
             {705.8424449052759, -24.97001826463574, 705.73634207792259, -25.124927734567439, 706.08378105448503, -24.972043767275068},
         }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynArray<FitRun> runs;
        fitCurvesToPolyline(runs, c.stroke(), 2.0, 0.5);
        ASSERT_EQ(runs.count(), 1);
        const FitRun& run = runs[0];
        // Both sizes are asserted before the loops, since a different number of segments would
        // read past the recorded tables.
        ASSERT_EQ(run.counts.count(), static_cast<int>(c.counts.size()));
        for (int i = 0; i < run.counts.count(); ++i)
            EXPECT_EQ(run.counts[i], c.counts[i]) << "segment " << i;
        ASSERT_EQ(run.curve.segments.count(), static_cast<int>(c.pieces.size()));
        Vector2 p0 = c.start;
        for (int i = 0; i < run.curve.segments.count(); ++i) {
            const BezierSegment2 b = run.curve.bezier(i);
            const Piece& want = c.pieces[i];
            const double got[8] = {b.p0.x, b.p0.y, b.p1.x, b.p1.y, b.p2.x, b.p2.y, b.p3.x, b.p3.y};
            const double expected[8] = {p0.x,     p0.y,     want.p1x, want.p1y,
                                        want.p2x, want.p2y, want.p3x, want.p3y};
            for (int k = 0; k < 8; ++k)
                EXPECT_NEAR(got[k], expected[k], 1e-9) << "segment " << i << " value " << k;
            // Carries the recorded end point on, not the fitted one, so each piece is held to the
            // table and a drift cannot build up from piece to piece.
            p0 = {want.p3x, want.p3y};
        }
    }
}

}  // namespace curve_fit_test
