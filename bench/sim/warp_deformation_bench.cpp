// One warp of every style (BendFromCenter .. Adventure) on grids of 10k, 100k and 1M vertices,
// local warping with its per-vertex matrices, on all cores. The list of per-vertex matrices is
// kept between iterations and faulted in before them: at 1M its first fill (128 MB) costs more
// than the warp.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "anim/sim_records.h"
#include "geometry/packed_obj_db.h"
#include "sim/warp_deformation.h"
#include "sim/warp_unit.h"

namespace warp_deformation_bench {

// A square grid of about n vertices, 400 units across, centred on the origin.
PackedObjDB gridOf(int n) {
    const int side = static_cast<int>(std::sqrt(static_cast<double>(n)));
    PackedObjDB mesh;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            mesh.addPackedVertex(static_cast<float>(-200.0 + 400.0 * i / (side - 1)),
                                 static_cast<float>(-200.0 + 400.0 * j / (side - 1)), 0.0f, 0, 0, 0,
                                 0, 1);
    return mesh;
}

// Arguments: style, vertex count.
void BM_WarpStyle(benchmark::State& state) {
    const PackedObjDB source = gridOf(static_cast<int>(state.range(1)));
    PackedObjDB target = source;
    WarpInstance warp;
    warp.Style = static_cast<int32_t>(state.range(0));
    warp.Amount = 40.0;
    warp.Limits = 150.0;
    warp.Smoothing = 0.2;
    warp.WaveLength = 50.0;
    for (double& e : warp.extents)
        e = 200.0;
    std::vector<Matrix4> elements;
    // One untimed pass faults in the target and the matrix list.
    applyWarps(defaultWarpUnit(), warp, target, source, elements, Matrix4::identity(),
               Matrix4::identity(), Vector3{});
    for (auto _ : state) {
        elements.clear();
        applyWarps(defaultWarpUnit(), warp, target, source, elements, Matrix4::identity(),
                   Matrix4::identity(), Vector3{});
        benchmark::DoNotOptimize(target.vertex(0));
    }
    state.SetItemsProcessed(state.iterations() * source.vertexCount());
}
BENCHMARK(BM_WarpStyle)
    ->ArgsProduct({benchmark::CreateDenseRange(2, 17, 1), {10000, 100000, 1000000}})
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);

}  // namespace warp_deformation_bench
