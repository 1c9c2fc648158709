#include <benchmark/benchmark.h>

#include <vector>

#include <meshoptimizer.h>

#include "bench/geometry/mesh_grid.h"
#include "core/matrix4.h"
#include "geometry/material_stack_owner.h"
#include "geometry/packed_obj_db.h"

namespace display_mesh_bench {

// Part 1 uses the Cartoon style, so a third of the polygons get cartoon coordinates.
class CartoonOwner : public MaterialStackOwner {
  public:
    int materialStackCount() const override { return 3; }
    bool usesMaterialStyle(int part, int style) const override {
        return part == 1 && style == kCartoon;
    }
};

// Display mesh of a wave grid of about state.range(0) vertices: state.range(1) is the tile size
// (0: no tiles, every quad welded whole; 8: a cut every eight quads in x and y). The result
// store is reused, as a display port reuses its own; the first iteration also pays for its
// memory.
void BM_BuildDisplayMesh(benchmark::State& state) {
    const PackedObjDB source =
        mesh_grid::waveGrid(mesh_grid::sideFor(static_cast<int>(state.range(0))));
    const double tile = static_cast<double>(state.range(1));
    const CartoonOwner owner;
    const Vector3 light{0.0, 0.6, 0.8};
    const Matrix4 normalMatrix = Matrix4::identity();
    PackedObjDB result;
    for (auto _ : state) {
        benchmark::DoNotOptimize(result.buildDisplayMesh(source, {tile, tile, 0.0}, {0.5, 0.5, 0.0},
                                                         &owner, &light, normalMatrix));
    }
    state.counters["vertices"] = result.vertexCount();
    state.counters["elements"] = result.elementCount();
    state.SetItemsProcessed(state.iterations() * source.vertexCount());
}
BENCHMARK(BM_BuildDisplayMesh)
    ->ArgsProduct({{5000, 500000, 1000000}, {0, 8}})
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

// Peer of the untiled display mesh: every polygon corner gathered as a packed vertex (cartoon
// coordinates included), then welded with meshoptimizer, its remap table being the new index
// list.
void BM_BuildDisplayMeshPeerMeshopt(benchmark::State& state) {
    const PackedObjDB source =
        mesh_grid::waveGrid(mesh_grid::sideFor(static_cast<int>(state.range(0))));
    const CartoonOwner owner;
    const Vector3 light{0.0, 0.6, 0.8};
    const DynArray<int32_t>& runs = source.indexList();
    std::vector<PackedVertex> corners(static_cast<size_t>(runs.count()));
    std::vector<unsigned int> remap(corners.size());
    std::vector<PackedVertex> unique(corners.size());
    size_t count = 0;
    for (auto _ : state) {
        size_t at = 0;
        for (int i = 0; i < source.elementCount(); ++i) {
            const PackedElement& e = *source.elementRecord(i);
            const bool cartoon = owner.usesMaterialStyle(e.material, MaterialStackOwner::kCartoon);
            for (int k = 0; k < e.count; ++k) {
                PackedVertex v = source.vertices()[runs[e.first + k]];
                if (cartoon) {
                    const Vector3 n = Vector3{v.nx, v.ny, v.nz}.normalized();
                    const double d = Vector3::dot(light, n);
                    v.u = v.v = static_cast<float>(d < 0.01 ? 0.01 : (d > 0.99 ? 0.99 : d));
                }
                corners[at++] = v;
            }
        }
        count = meshopt_generateVertexRemap(remap.data(), nullptr, corners.size(), corners.data(),
                                            corners.size(), sizeof(PackedVertex));
        meshopt_remapVertexBuffer(unique.data(), corners.data(), corners.size(),
                                  sizeof(PackedVertex), remap.data());
        // Without an index buffer the remap table is the new index list itself.
        benchmark::DoNotOptimize(remap.data());
    }
    state.counters["vertices"] = static_cast<double>(count);
    state.SetItemsProcessed(state.iterations() * source.vertexCount());
}
BENCHMARK(BM_BuildDisplayMeshPeerMeshopt)
    ->Arg(5000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// Back-to-front order of the 1 M vertex grid's elements.
void BM_SortElementsByDistance(benchmark::State& state) {
    PackedObjDB db = mesh_grid::waveGrid(1000);
    const Matrix4 world = Matrix4::translationMatrix(-500.0, -500.0, 0.0);
    for (auto _ : state)
        db.sortElementsByDistance({100.0, 200.0, 300.0}, world);
    state.SetItemsProcessed(state.iterations() * db.elementCount());
}
BENCHMARK(BM_SortElementsByDistance)->Unit(benchmark::kMillisecond);

}  // namespace display_mesh_bench
