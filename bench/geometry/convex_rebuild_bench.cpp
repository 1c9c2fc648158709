// The convex rebuild of single large degenerate polygons such as a user's mesh hands to the
// fragmentation: a square whose sides are runs of n / 4 points a hair off their lines (a tilted
// plane, float positions), and a polygon of no area whose n points go back and forth over 64
// places on one line. The time should grow in step with n.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/vector3.h"
#include "geometry/packed_obj_db.h"

namespace convex_rebuild_bench {

// The point (x, y) of a plane tilted about two axes, as float positions.
int addPoint(PackedObjDB& db, double x, double y) {
    const Vector3 p{x, 0.6 * y, 0.8 * y + 0.3 * x};
    return db.addPackedVertex(static_cast<float>(p.x), static_cast<float>(p.y),
                              static_cast<float>(p.z), 0, 0, 0, 0, 1);
}

PackedObjDB subdividedSquare(int n) {
    PackedObjDB db;
    std::vector<int> run;
    const int perSide = n / 4;
    const double corners[5][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    for (int side = 0; side < 4; ++side) {
        for (int k = 0; k < perSide; ++k) {
            const double t = static_cast<double>(k) / perSide;
            run.push_back(
                addPoint(db, corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                         corners[side][1] + t * (corners[side + 1][1] - corners[side][1])));
        }
    }
    db.appendElement(0, 0, static_cast<int>(run.size()), run.data(), 0);
    return db;
}

PackedObjDB backAndForth(int n) {
    PackedObjDB db;
    std::vector<int> run;
    for (int k = 0; k < n; ++k) {
        const int place = k % 128 < 64 ? k % 64 : 63 - k % 64;
        run.push_back(addPoint(db, 1.5 * place, 1e-6 * (k % 7)));
    }
    db.appendElement(0, 0, static_cast<int>(run.size()), run.data(), 0);
    return db;
}

void rebuild(benchmark::State& state, const PackedObjDB& mesh) {
    int elements = 0;
    for (auto _ : state) {
        PackedObjDB out;
        mesh.convexifyElements(out, true);
        elements = out.elementCount();
        benchmark::DoNotOptimize(out.elementCount());
    }
    state.counters["pieces"] = elements;
    state.SetComplexityN(state.range(0));
}

void BM_ConvexRebuildSubdividedSquare(benchmark::State& state) {
    rebuild(state, subdividedSquare(static_cast<int>(state.range(0))));
}
void BM_ConvexRebuildBackAndForth(benchmark::State& state) {
    rebuild(state, backAndForth(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ConvexRebuildSubdividedSquare)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_ConvexRebuildBackAndForth)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace convex_rebuild_bench
