// Fragmentation of a closed sphere of about 50k and 100k triangles: 4 x 4 x 4 = 64 and
// 11 x 11 x 11 = 1,331 Linear pieces, and Radial with 8 and 16 planes (16 or 32 wedges, each cut
// by 3 rings and 8 or 16 planes again), Solid (every cut capped).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "anim/sim_records.h"
#include "geometry/packed_obj_db.h"
#include "geometry/packed_vertex.h"
#include "sim/fragmentation.h"

namespace fragmentation_bench {

// A UV sphere of radius 100 with 2 * rings * (rings - 1) triangles, each of its own vertices.
PackedObjDB sphereOf(int triangles) {
    const int rings = static_cast<int>(std::sqrt(triangles / 2.0));
    const int segments = rings;
    auto at = [&](int r, int s) {
        const double theta = M_PI * r / rings;
        const double phi = 2.0 * M_PI * s / segments;
        return Vector3{100.0 * std::sin(theta) * std::cos(phi), 100.0 * std::cos(theta),
                       100.0 * std::sin(theta) * std::sin(phi)};
    };
    PackedObjDB mesh;
    auto tri = [&](const Vector3& a, const Vector3& b, const Vector3& c) {
        int idx[3];
        const Vector3 p[3] = {a, b, c};
        for (int k = 0; k < 3; ++k)
            idx[k] = mesh.addPackedVertex(static_cast<float>(p[k].x), static_cast<float>(p[k].y),
                                          static_cast<float>(p[k].z), 0, 0, 0, 0, 1);
        mesh.appendElement(0, 0, 3, idx, 0);
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const Vector3 a = at(r, s);
            const Vector3 b = at(r + 1, s);
            const Vector3 c = at(r + 1, s + 1);
            const Vector3 d = at(r, s + 1);
            if (r > 0) tri(a, d, c);
            if (r < rings - 1) tri(a, c, b);
        }
    }
    return mesh;
}

// Arguments: triangles, style (1 Linear, 2 Radial), slices per level.
void BM_Fragment(benchmark::State& state) {
    const PackedObjDB mesh = sphereOf(static_cast<int>(state.range(0)));
    FragmentationParams params;
    params.Enabled = true;
    params.Style = static_cast<int32_t>(state.range(1));
    for (ChopParams& level : params.levels) {
        level.Enabled = true;
        level.NumSlices = static_cast<int32_t>(state.range(2));
    }
    if (params.Style == 2) params.levels[1].NumSlices = 3;
    FragmentationRequest request;
    for (const PackedVertex& v : mesh.vertices())
        request.box.include(Vector3{v.x, v.y, v.z});
    request.centre = request.box.center();
    size_t pieces = 0;
    for (auto _ : state) {
        std::vector<PackedObjDB> out;
        fragmentObject(params, mesh, out, request);
        pieces = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["triangles"] = static_cast<double>(mesh.elementCount());
}
BENCHMARK(BM_Fragment)
    ->Args({50000, 1, 3})
    ->Args({50000, 1, 10})
    ->Args({50000, 2, 8})
    ->Args({100000, 1, 3})
    ->Args({100000, 1, 10})
    ->Args({100000, 2, 8})
    ->Args({50000, 2, 16})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace fragmentation_bench
