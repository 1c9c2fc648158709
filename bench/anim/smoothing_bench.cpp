/*
 * Compares ways of evaluating the smoothing curves of a transition's elements. One benchmark
 * builds the arc-length tables; the other three read the curves at the same 300 values, through
 * the tables' own lookup, through a linear scan of the same tables, and directly from the control
 * points. The curves come from one deterministic generator, so the timings differ by method and
 * not by data. The table readers must call buildSamples before their timed loop.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "anim/smoothing.h"

namespace smoothing_bench {

constexpr int kElements = 1000;
constexpr int kCurves = 4;  // origin, translation, rotation, scale
constexpr int kFrames = 300;

std::vector<SmoothingCurve> elementCurves() {
    std::vector<SmoothingCurve> curves(kElements * kCurves);
    for (size_t i = 0; i < curves.size(); ++i) {
        // The curve's index drives the control points, giving each curve its own shape without a
        // random generator; the growing third coordinate keeps curves apart even where sine and
        // cosine nearly repeat.
        const double a = static_cast<double>(i);
        curves[i].setControlPoint(0, {std::sin(a), std::cos(a), 0.1 * a});
        curves[i].setControlPoint(1, {std::sin(a) + 2.0, std::cos(a) * 3.0, 0.1 * a + 1.0});
        curves[i].setControlPoint(2, {5.0 - std::cos(a), -2.0, 0.1 * a + 2.0});
        curves[i].setControlPoint(3, {6.0, std::sin(2.0 * a), 0.1 * a + 2.5});
    }
    return curves;
}

// Building the arc-length tables of 1,000 elements for a 300-frame transition (into tables that
// already have their storage, as on a recompute of the same transition).
void buildSamples(benchmark::State& state) {
    std::vector<SmoothingCurve> curves = elementCurves();
    // This untimed first build allocates the storage, so the loop below measures the computation
    // rather than the allocations.
    for (SmoothingCurve& c : curves)
        c.buildSamples(kFrames);
    for (auto _ : state) {
        for (SmoothingCurve& c : curves)
            c.buildSamples(kFrames);
        benchmark::DoNotOptimize(curves.data());
    }
    state.SetItemsProcessed(state.iterations() * kElements * kCurves);
}
BENCHMARK(buildSamples)->Unit(benchmark::kMillisecond);

// Every frame of 300 for 1,000 elements, four curves each, by arc length.
void evaluateSampled(benchmark::State& state) {
    std::vector<SmoothingCurve> curves = elementCurves();
    for (SmoothingCurve& c : curves)
        c.buildSamples(kFrames);
    for (auto _ : state) {
        double sum = 0.0;
        for (int f = 0; f < kFrames; ++f) {
            // Runs from 1/301 to 300/301, so the curve's exact ends are left out.
            const double s = (f + 1.0) / (kFrames + 1.0);
            for (const SmoothingCurve& c : curves) {
                Vector3 p;
                Vector3 t;
                Vector3 n;
                c.evaluate(&p, s, &t, &n);
                sum += p.x + t.y + n.z;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kElements * kCurves * kFrames);
    state.counters["ms/frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrames * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(evaluateSampled)->Unit(benchmark::kMillisecond);

// Reference: the same lookups with a scan from the table's start for the first sample at or past
// s, the plain reading of the lookup, to show what the bisection saves.
void evaluateSampledByScan(benchmark::State& state) {
    std::vector<SmoothingCurve> curves = elementCurves();
    for (SmoothingCurve& c : curves)
        c.buildSamples(kFrames);
    for (auto _ : state) {
        double sum = 0.0;
        for (int f = 0; f < kFrames; ++f) {
            const double s = (f + 1.0) / (kFrames + 1.0);
            for (const SmoothingCurve& c : curves) {
                const int n = c.sampleParams.count();
                int k = 0;
                while (k < n && c.sampleParams[k] < s)
                    ++k;
                // Outside the table's range the nearest end sample answers. Past this test k - 1
                // and k are both valid, and sample k - 1 lies below s while sample k does not, so
                // the divisor below is positive.
                if (k == 0 || k == n) {
                    sum += c.samplePoints[k == n ? n - 1 : 0].x;
                    continue;
                }
                // With samples at 0.2 and 0.4 and s = 0.25, u is 0.25: three quarters of the
                // earlier sample and one quarter of the later.
                const double u =
                    (s - c.sampleParams[k - 1]) / (c.sampleParams[k] - c.sampleParams[k - 1]);
                const Vector3 p = c.samplePoints[k - 1] * (1.0 - u) + c.samplePoints[k] * u;
                // A blend of two unit vectors is shorter than 1 unless they agree: halfway between
                // perpendicular ones it is about 0.71 long, hence the normalizing here and for the
                // normal.
                const Vector3 t =
                    (c.sampleTangents[k - 1] * (1.0 - u) + c.sampleTangents[k] * u).normalized();
                const Vector3 nm =
                    (c.sampleNormals[k - 1] * (1.0 - u) + c.sampleNormals[k] * u).normalized();
                sum += p.x + t.y + nm.z;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kElements * kCurves * kFrames);
}
BENCHMARK(evaluateSampledByScan)->Unit(benchmark::kMillisecond);

// Without tables: the Bezier at the parameter, for comparison with the table lookup.
void evaluateBezierDirect(benchmark::State& state) {
    // No tables are built, and s is taken as the Bezier parameter instead of an arc length. The
    // points therefore differ from those of the table lookups; compare the times, not the sums.
    const std::vector<SmoothingCurve> curves = elementCurves();
    for (auto _ : state) {
        double sum = 0.0;
        for (int f = 0; f < kFrames; ++f) {
            const double s = (f + 1.0) / (kFrames + 1.0);
            for (const SmoothingCurve& c : curves) {
                Vector3 p;
                Vector3 t;
                Vector3 n;
                c.evaluateBezier(&p, s, &t, &n);
                sum += p.x + t.y + n.z;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kElements * kCurves * kFrames);
}
BENCHMARK(evaluateBezierDirect)->Unit(benchmark::kMillisecond);

}  // namespace smoothing_bench
