#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "bench/geometry/mesh_grid.h"
#include "geometry/mesh_normals.h"
#include "geometry/packed_obj_db.h"
#include "geometry/weld_table.h"

namespace mesh_normals_bench {

// Smooth normals under a 40 degree shading angle on a wave grid of about state.range(0)
// vertices (no splits, so every iteration sees the same mesh).
void BM_ComputeNormals(benchmark::State& state) {
    const PackedObjDB source =
        mesh_grid::waveGrid(mesh_grid::sideFor(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        PackedObjDB db(source);
        state.ResumeTiming();
        benchmark::DoNotOptimize(db.computeNormals(40.0, false));
    }
    state.SetItemsProcessed(state.iterations() * source.vertexCount());
}
BENCHMARK(BM_ComputeNormals)->Arg(5000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Welding every quad corner of the grid (four lookups per vertex, three of them hits).
void BM_WeldGridCorners(benchmark::State& state) {
    const PackedObjDB source =
        mesh_grid::waveGrid(mesh_grid::sideFor(static_cast<int>(state.range(0))));
    const DynArray<PackedVertex>& vertices = source.vertices();
    const DynArray<int32_t>& runs = source.indexList();
    auto weld = std::make_unique<WeldTable>();
    PackedObjDB db;
    for (auto _ : state) {
        db.clear();
        weld->resetWeld(db);
        for (int32_t v : runs) {
            const PackedVertex& p = vertices[v];
            benchmark::DoNotOptimize(
                weld->addWeldedVertex(db, p.x, p.y, p.z, p.nx, p.ny, p.nz, p.u, p.v, 0.0));
        }
    }
    state.SetItemsProcessed(state.iterations() * runs.count());
}
BENCHMARK(BM_WeldGridCorners)->Arg(5000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A flat disc fanned from one centre vertex: state.range(0) triangles meet at one place. The
// cost should grow with the triangles, not with their square.
void BM_SmoothNormalsFanCentre(benchmark::State& state) {
    const int triangles = static_cast<int>(state.range(0));
    PackedObjDB source;
    const int centre = source.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 0);
    int previous = -1, first = -1;
    for (int k = 0; k < triangles; ++k) {
        const double a = 2.0 * std::numbers::pi * k / triangles;
        const int rim = source.addPackedVertex(static_cast<float>(std::cos(a)),
                                               static_cast<float>(std::sin(a)), 0, 0, 0, 0, 0, 0);
        if (previous >= 0) {
            const int tri[3] = {centre, previous, rim};
            source.appendPolygon(3, tri, 0, 0, 0);
        } else {
            first = rim;
        }
        previous = rim;
    }
    const int last[3] = {centre, previous, first};
    source.appendPolygon(3, last, 0, 0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        PackedObjDB db(source);
        state.ResumeTiming();
        benchmark::DoNotOptimize(MeshNormals::smoothNormals(db, 30.0));
    }
    state.SetItemsProcessed(state.iterations() * triangles);
}
BENCHMARK(BM_SmoothNormalsFanCentre)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace mesh_normals_bench
