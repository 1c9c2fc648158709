#include "geometry/poly_shape2.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace poly_shape2_bench {

constexpr double kPi = std::numbers::pi;

// Appends an arc about (cx, cy) from angle a0 to a1 (radians) in n steps, ends included.
void arc(DynArray<Vector2>& loop, double cx, double cy, double rx, double ry, double a0, double a1,
         int n) {
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        loop.append({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
}

DynArray<Vector2> ellipse(double cx, double cy, double rx, double ry, int n) {
    DynArray<Vector2> loop;
    arc(loop, cx, cy, rx, ry, 0.0, 2.0 * kPi * (n - 1) / n, n - 1);
    return loop;
}

void add(PolyShape2& shape, const DynArray<Vector2>& loop) {
    shape.addLoop(loop, DynArray<Vector2>());
}

// A "B": a stem with two bowls, each with a D-shaped counter (about 500 vertices).
PolyShape2 glyphB() {
    PolyShape2 shape;
    DynArray<Vector2> outer;
    outer.append({0.0, 0.0});
    arc(outer, 0.5, 0.5, 0.5, 0.5, -kPi / 2, kPi / 2, 120);
    outer.append({0.35, 1.0});
    arc(outer, 0.45, 1.45, 0.45, 0.45, -kPi / 2, kPi / 2, 110);
    outer.append({0.0, 1.9});
    add(shape, outer);
    for (const double lower : {1.0, 0.0}) {
        const double cy = lower != 0.0 ? 0.5 : 1.45;
        const double r = lower != 0.0 ? 0.3 : 0.25;
        DynArray<Vector2> counter;
        counter.append({0.2, cy - r});
        arc(counter, lower != 0.0 ? 0.5 : 0.45, cy, r, r, -kPi / 2, kPi / 2, 80);
        counter.append({0.2, cy + r});
        add(shape, counter);
    }
    return shape;
}

// An "8": a waisted outline with two oval counters (about 600 vertices).
PolyShape2 glyph8() {
    PolyShape2 shape;
    DynArray<Vector2> outer;
    for (int i = 0; i < 360; ++i) {
        const double t = 2.0 * kPi * i / 360;
        const double r = 1.0 - 0.5 * std::cos(2.0 * t);
        outer.append({1.2 * r * std::cos(t), r * std::sin(t)});
    }
    add(shape, outer);
    add(shape, ellipse(0.0, 0.75, 0.3, 0.35, 120));
    add(shape, ellipse(0.0, -0.75, 0.3, 0.35, 120));
    return shape;
}

// An "@": a ring around a ring, nested two deep (about 800 vertices).
PolyShape2 glyphAt() {
    PolyShape2 shape;
    add(shape, ellipse(0.0, 0.0, 1.0, 1.0, 300));
    add(shape, ellipse(0.0, 0.0, 0.8, 0.8, 250));
    add(shape, ellipse(0.05, 0.0, 0.45, 0.5, 150));
    add(shape, ellipse(0.05, 0.0, 0.25, 0.3, 100));
    return shape;
}

// One wavy loop of 10,000 vertices: many reflex corners in a single outline.
PolyShape2 wavyLoop() {
    PolyShape2 shape;
    DynArray<Vector2> loop;
    for (int i = 0; i < 10000; ++i) {
        const double t = 2.0 * kPi * i / 10000;
        const double r = 10.0 + 0.5 * std::sin(200.0 * t);
        loop.append({r * std::cos(t), r * std::sin(t)});
    }
    add(shape, loop);
    return shape;
}

// Orients and triangulates a copy of the shape in the order every caller uses.
void triangulate(benchmark::State& state, const PolyShape2& prototype) {
    int64_t pieces = 0;
    int64_t whole = 0;
    for (auto _ : state) {
        PolyShape2 shape = prototype;
        shape.orientLoops();
        shape.buildVertexGrid();
        DynArray<int> out;
        while (shape.extractConvexPolygon(out, 4096) == 1)
            ++pieces;
        while (shape.extractLoop(out, 4096) != 0)
            whole += out.isEmpty() ? 0 : 1;
        benchmark::DoNotOptimize(pieces);
    }
    state.SetItemsProcessed(state.iterations() * prototype.vertices.count());
    // Pieces per run, and loops handed out whole (0 when every cap came out convex).
    state.counters["pieces"] =
        static_cast<double>(pieces) / static_cast<double>(state.iterations());
    state.counters["whole"] = static_cast<double>(whole);
}

void triangulateGlyphB(benchmark::State& state) {
    triangulate(state, glyphB());
}
void triangulateGlyph8(benchmark::State& state) {
    triangulate(state, glyph8());
}
void triangulateGlyphAt(benchmark::State& state) {
    triangulate(state, glyphAt());
}
void triangulateWavyLoop10k(benchmark::State& state) {
    triangulate(state, wavyLoop());
}
BENCHMARK(triangulateGlyphB)->Unit(benchmark::kMicrosecond);
BENCHMARK(triangulateGlyph8)->Unit(benchmark::kMicrosecond);
BENCHMARK(triangulateGlyphAt)->Unit(benchmark::kMicrosecond);
BENCHMARK(triangulateWavyLoop10k)->Unit(benchmark::kMillisecond);

}  // namespace poly_shape2_bench
