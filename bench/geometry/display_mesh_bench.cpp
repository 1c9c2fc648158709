#include <benchmark/benchmark.h>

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

// Display mesh of a 1 M vertex wave grid: state.range(0) is the tile size (0: no tiles, every
// quad welded whole; 8: a cut every eight quads in x and y).
void BM_BuildDisplayMesh(benchmark::State& state) {
    const PackedObjDB source = mesh_grid::waveGrid(1000);
    const double tile = static_cast<double>(state.range(0));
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
BENCHMARK(BM_BuildDisplayMesh)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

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
