/*
 * Checks the cubic smoothing curve, its table of samples, the transform made from four such
 * curves, and the text block of the smoothing amounts. A curve starts as four control points;
 * buildSamples then fills parallel tables of length fractions, points, tangents and normals, and
 * evaluate looks a fraction up in them. Without samples, evaluate works directly on the Bezier.
 * Expected values come from separate helpers here: the Bernstein form, a fine polyline for arc
 * length, and a plain bisection lookup. The alert text is caught through a handler that writes to
 * a string shared with the test.
 */
#include "anim/smoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "scene/node_transform.h"
#include "tests/anim/anim_path_test_io.h"

namespace smoothing_test {

using anim_path_test_io::linesOf;
using anim_path_test_io::readInto;

SmoothingCurve curveOf(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    SmoothingCurve curve;
    curve.setControlPoint(0, a);
    curve.setControlPoint(1, b);
    curve.setControlPoint(2, c);
    curve.setControlPoint(3, d);
    return curve;
}

// In x the control points run 0, 1, 4, 5 and only increase, so the derivative is never zero and
// the tangent can be normalised along the whole curve. In y and z they swing both ways, which
// makes the speed uneven.
SmoothingCurve bentCurve() {
    return curveOf({0, 0, 0}, {1, 3, -1}, {4, -2, 2}, {5, 1, 0});
}

// The cubic by its Bernstein form, independent of the reduction under test.
Vector3 bernstein(const SmoothingCurve& c, double s) {
    // At s = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, which puts the bent curve at (2.5, 0.5,
    // 0.375).
    const double u = 1 - s;
    const double w[4] = {u * u * u, 3 * u * u * s, 3 * u * s * s, s * s * s};
    Vector3 p;
    for (int i = 0; i < 4; ++i)
        p = p + *c.controlPoint(i) * w[i];
    return p;
}

Vector3 derivative(const SmoothingCurve& c, double s) {
    const double u = 1 - s;
    // Indexing from the pointer to the first control point relies on the four points lying next to
    // each other in memory.
    const Vector3* p = c.controlPoint(0);
    return (p[1] - p[0]) * (3 * u * u) + (p[2] - p[1]) * (6 * u * s) + (p[3] - p[2]) * (3 * s * s);
}

// Arc length from 0 to s by a fine polyline.
double arcLength(const SmoothingCurve& c, double s) {
    // Chords are never longer than the arc they span, so the sum can only fall short, apart from
    // rounding; the many steps keep that error small.
    const int steps = 20000;
    double length = 0;
    Vector3 previous = bernstein(c, 0);
    for (int i = 1; i <= steps; ++i) {
        // The product s * i is already a double, so the division by steps is not an integer
        // division.
        const Vector3 p = bernstein(c, s * i / steps);
        length += (p - previous).length();
        previous = p;
    }
    return length;
}

void expectNear(const Vector3& a, const Vector3& b, double tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(SmoothingCurveTest, ConstructionAndClearing) {
    SmoothingCurve curve;
    EXPECT_EQ(curve.controlPoints.count(), 4);
    EXPECT_EQ(curve.sampleParams.count(), 0);
    curve = bentCurve();
    curve.buildSamples(5);
    // Five inner samples plus one for the end of the curve make six entries, and the four tables
    // have the same length.
    EXPECT_EQ(curve.sampleParams.count(), 6);
    EXPECT_EQ(curve.samplePoints.count(), 6);
    EXPECT_EQ(curve.sampleTangents.count(), 6);
    EXPECT_EQ(curve.sampleNormals.count(), 6);
    curve.clearSamples();
    EXPECT_EQ(curve.sampleParams.count(), 0);
    EXPECT_EQ(curve.samplePoints.count(), 0);
    // Clearing drops the samples only; the control points stay.
    EXPECT_EQ(*curve.controlPoint(3), (Vector3{5, 1, 0}));
    // Without samples evaluate is the Bezier at the parameter.
    Vector3 p;
    curve.evaluate(&p, 0.3, nullptr, nullptr);
    expectNear(p, bernstein(curve, 0.3), 1e-12, "unsampled");
}

TEST(SmoothingCurveTest, BezierPointTangentAndNormal) {
    const SmoothingCurve curve = bentCurve();
    const Vector3 up{0, 1, 0};
    for (double s : {0.0, 0.1, 0.25, 0.5, 0.77, 1.0}) {
        Vector3 p;
        Vector3 t;
        Vector3 n;
        curve.evaluateBezier(&p, s, &t, &n);
        expectNear(p, bernstein(curve, s), 1e-12, "point " + std::to_string(s));
        expectNear(t, derivative(curve, s).normalized(), 1e-12, "tangent " + std::to_string(s));
        // The downward part of the vertical across the tangent.
        const Vector3 across = up - t * Vector3::dot(up, t);
        // This normal is not of unit length. For a tangent (0.6, 0.8, 0) the part across it is (0,
        // 1, 0) - 0.8 * (0.6, 0.8, 0) = (-0.48, 0.36, 0), so the normal is (0.48, -0.36, 0) with
        // length 0.6.
        expectNear(n, -across, 1e-12, "normal " + std::to_string(s));
    }
    // A level tangent has the straight-down normal.
    const SmoothingCurve level = curveOf({0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 0});
    Vector3 p;
    Vector3 t;
    Vector3 n;
    level.evaluateBezier(&p, 0.4, &t, &n);
    EXPECT_EQ(t, (Vector3{1, 0, 0}));
    EXPECT_EQ(n, (Vector3{0, -1, 0}));
    // Without out-vectors only the point is written.
    level.evaluateBezier(&p, 0.5, nullptr, nullptr);
    expectNear(p, {1.5, 2, 0}, 1e-15, "level");
}

TEST(SmoothingCurveTest, StraightEvenCurveSamplesAtItsParameters) {
    // Evenly spaced control points on a line give constant speed, so the length fraction equals
    // the parameter. With n = 2 the table holds 1/3, 2/3 and 1.
    SmoothingCurve curve = curveOf({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3});
    for (int n : {1, 2, 9, 30}) {
        curve.buildSamples(n);
        ASSERT_EQ(curve.sampleParams.count(), n + 1);
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(curve.sampleParams[k], (k + 1.0) / (n + 1.0), 1e-12) << n << " " << k;
        }
        // The last entry is compared exactly, as it has to be 1 itself and not a sum of lengths
        // that rounds to nearly 1.
        EXPECT_EQ(curve.sampleParams[n], 1.0);
        EXPECT_EQ(curve.samplePoints[n], (Vector3{3, 3, 3}));
    }
}

// The sample table against a fine numeric arc length: each sample's fraction, and the points that
// evaluate finds for evenly spaced fractions.
TEST(SmoothingCurveTest, ArcLengthAgainstAFineReference) {
    SmoothingCurve curve = bentCurve();
    const int n = 120;
    curve.buildSamples(n);
    const double total = arcLength(curve, 1.0);
    // Only every seventh sample is checked, because each check walks the 20000 steps of the
    // reference again.
    for (int k = 0; k < n; k += 7) {
        // Samples sit at even steps of the curve parameter, not of length: the first at 1/121 and
        // the last inner one at 120/121. The table stores the length fraction reached there.
        const double s = (k + 1.0) / (n + 1.0);
        EXPECT_NEAR(curve.sampleParams[k], arcLength(curve, s) / total, 2e-4) << k;
        expectNear(curve.samplePoints[k], bernstein(curve, s), 1e-12, "sample");
    }
    // Evaluating at fraction f lands where the arc length is f of the whole.
    for (double f : {0.05, 0.2, 0.5, 0.63, 0.9}) {
        Vector3 p;
        Vector3 t;
        Vector3 nrm;
        curve.evaluate(&p, f, &t, &nrm);
        // The parameter of that point, by bisection on the reference length.
        double lo = 0;
        double hi = 1;
        // Length grows with the parameter, so a midpoint that falls short of f becomes the new
        // lower bound. Thirty halvings narrow the interval to about 1e-9.
        for (int i = 0; i < 30; ++i) {
            const double mid = 0.5 * (lo + hi);
            (arcLength(curve, mid) / total < f ? lo : hi) = mid;
        }
        const Vector3 expected = bernstein(curve, 0.5 * (lo + hi));
        // The point found is a linear blend of two samples and lies on the chord between them, not
        // on the curve, so the tolerance is much wider than for the samples themselves.
        expectNear(p, expected, 2e-3, "fraction " + std::to_string(f));
        EXPECT_NEAR(t.length(), 1.0, 1e-12);
        EXPECT_NEAR(nrm.length(), 1.0, 1e-12);
    }
}

TEST(SmoothingCurveTest, SampledEnds) {
    SmoothingCurve curve = bentCurve();
    const int n = 24;
    curve.buildSamples(n);
    // s = 0 gives the first sample, which lies at 1 / (n + 1), not at the start.
    Vector3 p;
    Vector3 t;
    Vector3 nrm;
    curve.evaluate(&p, 0.0, &t, &nrm);
    Vector3 bp;
    Vector3 bt;
    Vector3 bn;
    curve.evaluateBezier(&bp, 1.0 / (n + 1), &bt, &bn);
    // A fraction at or below the first entry returns that sample as stored, without blending, so
    // the comparison can be exact and the normal is not rescaled.
    EXPECT_EQ(p, bp);
    EXPECT_EQ(t, bt);
    EXPECT_EQ(nrm, bn);
    // s = 1 gives the last control point with the Bezier's direction there.
    curve.evaluate(&p, 1.0, &t, &nrm);
    curve.evaluateBezier(&bp, 1.0, &bt, &bn);
    expectNear(p, *curve.controlPoint(3), 1e-12, "end");
    expectNear(t, bt, 1e-12, "end tangent");
    // Here the result has gone through the blend, which normalises it, while evaluateBezier
    // returns the normal at its raw length.
    expectNear(nrm, bn.normalized(), 1e-12, "end normal");
    // Past the end: the last point, the out-vectors untouched.
    Vector3 keptT{7, 7, 7};
    Vector3 keptN{8, 8, 8};
    curve.evaluate(&p, 1.5, &keptT, &keptN);
    EXPECT_EQ(p, *curve.controlPoint(3));
    EXPECT_EQ(keptT, (Vector3{7, 7, 7}));
    EXPECT_EQ(keptN, (Vector3{8, 8, 8}));
}

TEST(SmoothingCurveTest, DegenerateAndTinyTables) {
    // All control points equal: the lengths stay unnormalised (zero) and the tangent is zero.
    SmoothingCurve still = curveOf({2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2});
    // With no length to divide by, the ten inner entries are 0 and only the end is 1. The lookup
    // of 0.5 below therefore falls between the last two entries and blends two equal points.
    still.buildSamples(10);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(still.sampleParams[k], 0.0) << k;
        EXPECT_EQ(still.sampleTangents[k], (Vector3{0, 0, 0})) << k;
    }
    EXPECT_EQ(still.sampleParams[10], 1.0);
    Vector3 p;
    // Starts as a nonzero vector, so the zero tangent checked below must have been written by
    // evaluate.
    Vector3 t{1, 1, 1};
    still.evaluate(&p, 0.5, &t, nullptr);
    EXPECT_EQ(p, (Vector3{2, 2, 2}));
    EXPECT_EQ(t, (Vector3{0, 0, 0}));

    // A curve shorter than the 0.0001 limit also keeps its raw lengths.
    SmoothingCurve tiny = curveOf({0, 0, 0}, {1e-5, 0, 0}, {2e-5, 0, 0}, {3e-5, 0, 0});
    // The whole curve is 3e-5 long and the samples lie at a third and two thirds of it. Normalised
    // entries would be 1/3 and 2/3, not 1e-5 and 2e-5.
    tiny.buildSamples(2);
    EXPECT_NEAR(tiny.sampleParams[0], 1e-5, 1e-15);
    EXPECT_NEAR(tiny.sampleParams[1], 2e-5, 1e-15);

    // No inner samples: the end alone, with fraction 1; a negative count is the same.
    for (int n : {0, -4}) {
        SmoothingCurve curve = bentCurve();
        curve.buildSamples(n);
        ASSERT_EQ(curve.sampleParams.count(), 1) << n;
        EXPECT_EQ(curve.sampleParams[0], 1.0);
        EXPECT_EQ(curve.samplePoints[0], (Vector3{5, 1, 0}));
        // With a single entry in the table, a fraction such as 0.3 finds the end point and there
        // is nothing to blend it with.
        curve.evaluate(&p, 0.3, nullptr, nullptr);
        EXPECT_EQ(p, (Vector3{5, 1, 0}));
    }
}

TEST(SmoothingCurveTest, SmoothingTransformFromTheCurveEnds) {
    // The list below holds pointers into this vector, so it must not grow after they are taken.
    std::vector<SmoothingCurve> curves(4);
    const Vector3 starts[4] = {{1, 2, 3}, {4, 5, 6}, {10, 20, 30}, {1, 2, 0.5}};
    const Vector3 ends[4] = {{-1, -2, -3}, {7, 8, 9}, {45, 0, -90}, {2, 2, 2}};
    for (int i = 0; i < 4; ++i) {
        curves[static_cast<size_t>(i)].setControlPoint(0, starts[i]);
        curves[static_cast<size_t>(i)].setControlPoint(3, ends[i]);
    }
    const SmoothingCurve* list[4] = {&curves[0], &curves[1], &curves[2], &curves[3]};

    // Starts with other orders than the expected "trs" and "xyz", which shows that the call sets
    // the orders as well as the values.
    NodeTransform atStart("srt", "zyx");
    // The position in the list decides the meaning: origin, translate, rotate, scale. The flag
    // picks control point 0 of each curve when true and control point 3 when false.
    smoothingTransform(&atStart, list, 4, true);
    EXPECT_STREQ(atStart.transformOrder(), "trs");
    EXPECT_STREQ(atStart.rotateOrder(), "xyz");
    EXPECT_EQ(atStart.origin(), starts[0]);
    EXPECT_EQ(atStart.translate(), starts[1]);
    EXPECT_EQ(atStart.rotate(), starts[2]);
    EXPECT_EQ(atStart.scale(), starts[3]);

    NodeTransform atEnd;
    smoothingTransform(&atEnd, list, 4, false);
    EXPECT_EQ(atEnd.origin(), ends[0]);
    EXPECT_EQ(atEnd.translate(), ends[1]);
    EXPECT_EQ(atEnd.rotate(), ends[2]);
    EXPECT_EQ(atEnd.scale(), ends[3]);

    // Any other number of curves gives the identity.
    for (int count : {0, 3, 5}) {
        NodeTransform t;
        // A translation set beforehand must be gone afterwards, so a wrong count resets the
        // transform and does not merely leave it alone.
        t.setTranslate(3, 3, 3);
        // Five entries are supplied so that the largest count tried stays within the array.
        const SmoothingCurve* five[5] = {&curves[0], &curves[1], &curves[2], &curves[3],
                                         &curves[0]};
        smoothingTransform(&t, five, count, true);
        EXPECT_EQ(t.translate(), (Vector3{0, 0, 0})) << count;
        EXPECT_EQ(t.scale(), (Vector3{1, 1, 1})) << count;
        EXPECT_EQ(t.origin(), (Vector3{0, 0, 0})) << count;
    }
}

// The handler is a plain function without state of its own, so the text it receives is passed to
// the test through this variable.
std::string lastAlert;

void recordAlert(const char* text, vlWindow*) {
    lastAlert = text;
}

TEST(AnimSmoothingParamsTest, BlockRoundTrip) {
    AnimSmoothingParams params;
    EXPECT_EQ(linesOf(params), "startSmooth 100.000000\nendSmooth 100.000000\n");
    // Values are written with six decimals, so 37.25 comes back unchanged from the text.
    ASSERT_EQ(readInto(params, "startSmooth 37.25\nendSmooth 0\n"), 0);
    EXPECT_EQ(params.startSmooth, 37.25);
    EXPECT_EQ(params.endSmooth, 0.0);
    const std::string lines = linesOf(params);
    EXPECT_EQ(lines, "startSmooth 37.250000\nendSmooth 0.000000\n");
    AnimSmoothingParams again;
    ASSERT_EQ(readInto(again, lines), 0);
    EXPECT_EQ(linesOf(again), lines);

    AnimSmoothingParams copy(params);
    EXPECT_EQ(copy.startSmooth, 37.25);
    copy.reset();
    EXPECT_EQ(copy.startSmooth, 100.0);
    EXPECT_EQ(copy.endSmooth, 100.0);
    // Values are kept as read, in double precision.
    ASSERT_EQ(readInto(copy, "startSmooth 0.1\n"), 0);
    EXPECT_EQ(copy.startSmooth, 0.1);
}

TEST(AnimSmoothingParamsTest, VersionAndDamagedBlocks) {
    setAlertMessageHandler(recordAlert);
    struct Case {
        const char* text;
        const char* end;
        int result;
        bool alert;
        double start;
    };
    // Only a version that is too new raises the alert; malformed numbers and the wrong end name
    // fail without one. In the last case startSmooth is already 20 although the read fails,
    // because values are stored as their lines are read.
    const Case cases[] = {
        {"animVersion 5.5\nstartSmooth 20\n", nullptr, 0, false, 20},
        {"animVersion 4.2\nstartSmooth 20\n", nullptr, 0, false, 20},
        {"animVersion 5\n", nullptr, 0, false, 50},
        {"animVersion 5.59\n", nullptr, 0, false, 50},
        {"animVersion 5.6\n", nullptr, 0, false, 50},  // just below 5.6 in binary: read as 5.5
        {"animVersion 5.7\n", nullptr, -1, true, 50},
        {"animVersion 6.0\n", nullptr, -1, true, 50},
        {"animVersion 1e300\n", nullptr, -1, true, 50},
        {"animVersion five\n", nullptr, -1, false, 50},
        {"startSmooth abc\n", nullptr, -1, false, 50},
        {"startSmooth inf\n", nullptr, -1, false, 50},
        {"startSmooth 20\n", "AnimPath", -1, false, 20},
    };
    for (const Case& c : cases) {
        lastAlert.clear();
        AnimSmoothingParams params;
        // Differs from both the default of 100 and the 20 in the texts, so a 50 afterwards means
        // that the field was not touched.
        params.startSmooth = 50;
        EXPECT_EQ(readInto(params, c.text, c.end), c.result) << c.text;
        EXPECT_EQ(params.startSmooth, c.start) << c.text;
        if (c.alert) {
            EXPECT_EQ(lastAlert,
                      "The animation information in this file is incompatible with this "
                      "version of the software.")
                << c.text;
        } else {
            EXPECT_EQ(lastAlert, "") << c.text;
        }
    }
    // Takes the handler out again, so that later tests do not report into lastAlert.
    setAlertMessageHandler(nullptr);
}

// The lookup as first written: bisection over the whole table for the first parameter at or
// past s, then the blend.
void referenceEvaluate(const SmoothingCurve& c, Vector3* point, double s, Vector3* tangent,
                       Vector3* normal) {
    const int n = c.sampleParams.count();
    const double* params = c.sampleParams.data();
    // The search needs parameters that never decrease, which holds because they are growing
    // lengths closed by a 1. With repeated entries it returns the first one.
    const int k = static_cast<int>(std::lower_bound(params, params + n, s) - params);
    // Past the last parameter only the point is written; the caller's tangent and normal keep
    // their values.
    if (k == n) {
        *point = c.samplePoints[n - 1];
        return;
    }
    if (k == 0) {
        *point = c.samplePoints[0];
        *tangent = c.sampleTangents[0];
        *normal = c.sampleNormals[0];
        return;
    }
    // Here params[k - 1] < s <= params[k], so the divisor is above zero even where neighbouring
    // entries repeat, and u lies above 0 and at most at 1.
    const double u = (s - params[k - 1]) / (params[k] - params[k - 1]);
    // The results are compared without a tolerance, so the form of this arithmetic matters: a + u
    // * (b - a) could round differently.
    auto blend = [u](const Vector3& a, const Vector3& b) {
        return Vector3{(1.0 - u) * a.x + u * b.x, (1.0 - u) * a.y + u * b.y,
                       (1.0 - u) * a.z + u * b.z};
    };
    *point = blend(c.samplePoints[k - 1], c.samplePoints[k]);
    *tangent = blend(c.sampleTangents[k - 1], c.sampleTangents[k]).normalized();
    *normal = blend(c.sampleNormals[k - 1], c.sampleNormals[k]).normalized();
}

// The lookup that starts from a guess gives exactly what a bisection over the whole table gives,
// on even, uneven, stalled and unnormalised tables, at and between the samples and outside 0..1.
TEST(SmoothingCurveTest, LookupMatchesWholeTableBisection) {
    std::vector<SmoothingCurve> curves;
    curves.push_back(bentCurve());
    // Along this curve x = 9 * s^3, so the middle parameter has covered only 1/8 of the length. A
    // first guess that assumes even spacing lands far from the right entry.
    curves.push_back(curveOf({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {9, 0, 0}));  // slow start
    curves.push_back(curveOf({0, 0, 0}, {9, 0, 0}, {9, 0, 0}, {9, 0, 0}));  // slow end
    curves.push_back(curveOf({0, 0, 0}, {4, 4, 0}, {0, 4, 0}, {4, 0, 0}));  // a loop
    curves.push_back(curveOf({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}));  // unnormalised
    // Covers both sides of 0 and 1, including negative zero and values that miss 1 by 1e-12.
    std::vector<double> probes = {-1.0, -0.0, 0.0, 1e-9, 0.5, 1.0 - 1e-12, 1.0, 1.0 + 1e-12, 3.0};
    for (int i = 0; i <= 997; ++i)
        probes.push_back(i / 997.0);
    for (SmoothingCurve& curve : curves) {
        for (int n : {1, 2, 7, 64, 301}) {
            curve.buildSamples(n);
            std::vector<double> all = probes;
            // Adds the table's own entries as probes. On an exact hit the entry itself must be
            // chosen, not the one after it.
            for (int k = 0; k <= n; ++k)
                all.push_back(curve.sampleParams[k]);
            for (double s : all) {
                // Both sides start from the same filler, so vectors that are left unwritten past
                // the end compare equal, and a write by only one side shows up.
                Vector3 p{9, 9, 9}, t{9, 9, 9}, nm{9, 9, 9};
                Vector3 rp{9, 9, 9}, rt{9, 9, 9}, rn{9, 9, 9};
                curve.evaluate(&p, s, &t, &nm);
                referenceEvaluate(curve, &rp, s, &rt, &rn);
                ASSERT_EQ(p, rp) << n << " " << s;
                ASSERT_EQ(t, rt) << n << " " << s;
                ASSERT_EQ(nm, rn) << n << " " << s;
            }
        }
    }
}

}  // namespace smoothing_test
