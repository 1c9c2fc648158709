#include "geometry/poly_shape2.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <numbers>

namespace poly_shape2_bench {

constexpr double kPi = std::numbers::pi;

// GEOS is the peer, measured in the same run, reached through one table of its functions.
struct Geos {
    decltype(&GEOS_init_r) init = &GEOS_init_r;
    decltype(&GEOS_finish_r) finish = &GEOS_finish_r;
    decltype(&GEOSCoordSeq_create_r) coordSeqCreate = &GEOSCoordSeq_create_r;
    decltype(&GEOSCoordSeq_setXY_r) coordSeqSetXY = &GEOSCoordSeq_setXY_r;
    decltype(&GEOSGeom_createLinearRing_r) createLinearRing = &GEOSGeom_createLinearRing_r;
    decltype(&GEOSGeom_createPolygon_r) createPolygon = &GEOSGeom_createPolygon_r;
    decltype(&GEOSGeom_createCollection_r) createCollection = &GEOSGeom_createCollection_r;
    decltype(&GEOSConstrainedDelaunayTriangulation_r) constrainedDelaunay =
        &GEOSConstrainedDelaunayTriangulation_r;
    decltype(&GEOSGetNumGeometries_r) numGeometries = &GEOSGetNumGeometries_r;
    decltype(&GEOSGeom_destroy_r) destroy = &GEOSGeom_destroy_r;
    bool ok = true;
};

const Geos& geos() {
    static const Geos loaded;
    return loaded;
}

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

// One wavy loop of n vertices, 200 waves round: many reflex corners in a single outline.
PolyShape2 wavyLoop(int n) {
    PolyShape2 shape;
    DynArray<Vector2> loop;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * kPi * i / n;
        const double r = 10.0 + 0.5 * std::sin(200.0 * t);
        loop.append({r * std::cos(t), r * std::sin(t)});
    }
    add(shape, loop);
    return shape;
}

// One loop of n vertices with every other vertex pulled in: a bridge for about every second piece.
PolyShape2 zigzagLoop(int n) {
    PolyShape2 shape;
    DynArray<Vector2> loop;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * kPi * i / n;
        const double r = 10.0 + (i % 2 != 0 ? 0.3 : 0.0);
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
    state.SetComplexityN(prototype.vertices.count());
    // Pieces per run, and loops handed out whole (0 when every cap came out convex).
    state.counters["pieces"] =
        static_cast<double>(pieces) / static_cast<double>(state.iterations());
    state.counters["whole"] = static_cast<double>(whole);
}

// The peer: GEOS's constrained Delaunay triangulation of the same loops, the outer loops as
// polygons and the loops inside them as their holes, from the shape's coordinates each time.
void triangulateWithGeos(benchmark::State& state, const PolyShape2& prototype) {
    const Geos& g = geos();
    if (!g.ok) {
        state.SkipWithError("libgeos_c.so.1 not found");
        return;
    }
    GEOSContextHandle_t ctx = g.init();
    // Loops in list order; findLoops gives the depth that sorts outlines from holes.
    PolyShape2 shape = prototype;
    DynArray<int> starts;
    DynArray<int> depths;
    shape.findLoops(starts, depths, true);
    int64_t triangles = 0;
    for (auto _ : state) {
        GEOSGeometry* shell = nullptr;
        DynArray<GEOSGeometry*> holes;
        DynArray<GEOSGeometry*> polygons;
        const auto flush = [&] {
            if (shell == nullptr) return;
            polygons.append(
                g.createPolygon(ctx, shell, holes.data(), static_cast<unsigned>(holes.count())));
            shell = nullptr;
            holes.setCount(0);
        };
        for (int l = 0; l < starts.count(); ++l) {
            int n = 0;
            for (int e = starts[l]; n == 0 || e != starts[l]; e = shape.prec[e].next)
                ++n;
            GEOSCoordSequence* seq = g.coordSeqCreate(ctx, static_cast<unsigned>(n + 1), 2);
            int k = 0;
            for (int e = starts[l]; k <= n; e = shape.prec[e].next, ++k) {
                const Vector2& p = shape.vertices[shape.prec[e].vertexID];
                g.coordSeqSetXY(ctx, seq, static_cast<unsigned>(k), p.x, p.y);
            }
            GEOSGeometry* ring = g.createLinearRing(ctx, seq);
            if (depths[l] % 2 == 0) {
                flush();
                shell = ring;
            } else {
                holes.append(ring);
            }
        }
        flush();
        GEOSGeometry* all = g.createCollection(ctx, GEOS_MULTIPOLYGON, polygons.data(),
                                               static_cast<unsigned>(polygons.count()));
        GEOSGeometry* result = g.constrainedDelaunay(ctx, all);
        triangles = result != nullptr ? g.numGeometries(ctx, result) : -1;
        g.destroy(ctx, result);
        g.destroy(ctx, all);
        benchmark::DoNotOptimize(triangles);
    }
    g.finish(ctx);
    state.SetItemsProcessed(state.iterations() * prototype.vertices.count());
    state.SetComplexityN(prototype.vertices.count());
    state.counters["pieces"] = static_cast<double>(triangles);
}

// The glyph caps hold their loops in the order outline, counters; findLoops reorders nothing, so
// each outline is followed by its holes as the peer expects.
void triangulateGlyphB(benchmark::State& state) {
    triangulate(state, glyphB());
}
void triangulateGlyph8(benchmark::State& state) {
    triangulate(state, glyph8());
}
void triangulateGlyphAt(benchmark::State& state) {
    triangulate(state, glyphAt());
}
void geosGlyphB(benchmark::State& state) {
    triangulateWithGeos(state, glyphB());
}
void geosGlyph8(benchmark::State& state) {
    triangulateWithGeos(state, glyph8());
}
void geosGlyphAt(benchmark::State& state) {
    triangulateWithGeos(state, glyphAt());
}
BENCHMARK(triangulateGlyphB)->Unit(benchmark::kMicrosecond);
BENCHMARK(geosGlyphB)->Unit(benchmark::kMicrosecond);
BENCHMARK(triangulateGlyph8)->Unit(benchmark::kMicrosecond);
BENCHMARK(geosGlyph8)->Unit(benchmark::kMicrosecond);
BENCHMARK(triangulateGlyphAt)->Unit(benchmark::kMicrosecond);
BENCHMARK(geosGlyphAt)->Unit(benchmark::kMicrosecond);

// Loops of 2,500, 10,000 and 40,000 vertices; the fitted complexity shows how the time grows.
void triangulateWavyLoop(benchmark::State& state) {
    triangulate(state, wavyLoop(static_cast<int>(state.range(0))));
}
void geosWavyLoop(benchmark::State& state) {
    triangulateWithGeos(state, wavyLoop(static_cast<int>(state.range(0))));
}
void triangulateZigzagLoop(benchmark::State& state) {
    triangulate(state, zigzagLoop(static_cast<int>(state.range(0))));
}
BENCHMARK(triangulateWavyLoop)
    ->Arg(2500)
    ->Arg(10000)
    ->Arg(40000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(geosWavyLoop)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(triangulateZigzagLoop)
    ->Arg(2500)
    ->Arg(10000)
    ->Arg(40000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);

}  // namespace poly_shape2_bench
