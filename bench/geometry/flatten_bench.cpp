#include <benchmark/benchmark.h>

#include <cmath>

#include "core/math_constants.h"
#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/outline_flattener.h"
#include "geometry/shape2_db.h"

namespace flatten_bench {

// A closed contour of `pieces` quadratics raised to cubics around a wobbly ellipse, with every
// fifth piece straight, as in a TrueType glyph; clockwise outers and counter-clockwise holes.
CompositeCurve2 glyphContour(double cx, double cy, double rx, double ry, int pieces, bool hole) {
    CompositeCurve2 shape;
    const auto at = [&](double a, double wobble) {
        const double s = hole ? a : -a;
        return Vector2{cx + rx * wobble * std::cos(s), cy + ry * wobble * std::sin(s)};
    };
    for (int i = 0; i < pieces; ++i) {
        const double a0 = 2 * kPi * i / pieces;
        const double a1 = 2 * kPi * (i + 1) / pieces;
        const Vector2 p0 = at(a0, 1.0 + 0.08 * std::sin(3 * a0));
        const Vector2 p2 = at(a1, 1.0 + 0.08 * std::sin(3 * a1));
        Curve2 c;
        if (i % 5 == 4) {
            c.type = Curve2::Linear;
            c.appendPoint(p0);
            c.appendPoint(p2);
        } else {
            const Vector2 q = at((a0 + a1) / 2, 1.25 + 0.08 * std::sin(3 * (a0 + a1) / 2));
            c.type = Curve2::Bezier;
            c.appendPoint(p0);
            c.appendPoint(p0 + (q - p0) * (2.0 / 3.0));
            c.appendPoint(p2 + (q - p2) * (2.0 / 3.0));
            c.appendPoint(p2);
            c.point(1)->pType = CurvePoint2::HANDLE_BROKEN;
            c.point(2)->pType = CurvePoint2::HANDLE_BROKEN;
        }
        shape.baseCurves.append(c);
    }
    shape.updateLinks();
    return shape;
}

// Sixty glyphs of about 70 units a line of text: an outer contour of 24 pieces each, and a hole
// of 12 in every other one (about 1,800 curves).
DynArray<CompositeCurve2> textOutline() {
    DynArray<CompositeCurve2> shapes;
    for (int g = 0; g < 60; ++g) {
        const double cx = 60.0 * g + 30.0;
        shapes.append(glyphContour(cx, 35.0, 26.0, 35.0, 24, false));
        if (g % 2 == 0) shapes.append(glyphContour(cx, 35.0, 12.0, 18.0, 12, true));
    }
    return shapes;
}

}  // namespace flatten_bench

// Argument: tolerance in hundredths of an outline unit.
static void BM_FlattenTextOutline(benchmark::State& state) {
    DynArray<CompositeCurve2> shapes = flatten_bench::textOutline();
    const double tolerance = static_cast<double>(state.range(0)) / 100.0;
    Shape2DB store;
    for (auto _ : state) {
        store.clear();
        flattenOutline(shapes, false, false, true, false, tolerance, 30.0, &store);
        benchmark::DoNotOptimize(store.numPoints());
    }
    state.counters["points"] = store.numPoints();
    state.counters["contours"] = store.numContours();
}
BENCHMARK(BM_FlattenTextOutline)->Arg(10)->Arg(20)->Arg(150);

// Fixed steps as a port asks for them, 20 per curve.
static void BM_FlattenTextOutlineFixed(benchmark::State& state) {
    DynArray<CompositeCurve2> shapes = flatten_bench::textOutline();
    Shape2DB store;
    for (auto _ : state) {
        store.clear();
        flattenOutlineFixed(shapes, false, false, true, false, static_cast<int>(state.range(0)),
                            30.0, false, &store);
        benchmark::DoNotOptimize(store.numPoints());
    }
    state.counters["points"] = store.numPoints();
}
BENCHMARK(BM_FlattenTextOutlineFixed)->Arg(20);
