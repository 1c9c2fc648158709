// The convex rebuild of single large degenerate polygons such as a user's mesh hands to the
// fragmentation: a square whose sides are runs of n / 4 points a hair off their lines (a tilted
// plane, float positions), and a polygon of no area whose n points go back and forth over 64
// places on one line. The time should grow in step with n. An element holds at most 65,535
// corners, so larger loops are cut into pieces by the same steps on the shape itself.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/vector2.h"
#include "core/vector3.h"
#include "geometry/packed_obj_db.h"
#include "geometry/poly_shape2.h"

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
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_ConvexRebuildBackAndForth)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The same loops straight in the plane's own coordinates: the tilted point stored as floats and
// taken back into the plane.
Vector2 planePoint(double x, double y) {
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(0.6 * y);
    const float pz = static_cast<float>(0.8 * y + 0.3 * x);
    const double k = 1.0 / std::sqrt(1.0 + 0.09);
    return {(px + 0.3 * pz) * k, 0.6 * py + 0.8 * pz - 0.3 * 0.8 * px};
}

DynArray<Vector2> squareLoop(int n) {
    DynArray<Vector2> loop;
    const int perSide = n / 4;
    const double corners[5][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    for (int side = 0; side < 4; ++side) {
        for (int k = 0; k < perSide; ++k) {
            const double t = static_cast<double>(k) / perSide;
            loop.append(
                planePoint(corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                           corners[side][1] + t * (corners[side + 1][1] - corners[side][1])));
        }
    }
    return loop;
}

DynArray<Vector2> backAndForthLoop(int n) {
    DynArray<Vector2> loop;
    for (int k = 0; k < n; ++k) {
        const int place = k % 128 < 64 ? k % 64 : 63 - k % 64;
        loop.append(planePoint(1.5 * place, 1e-6 * (k % 7)));
    }
    return loop;
}

// The rebuild's steps on one loop: orient, merge close vertices, cut convex pieces of up to 4,096
// corners, then hand out what is left whole.
void cutLoop(benchmark::State& state, const DynArray<Vector2>& loop) {
    const DynArray<Vector2> noNormals;
    PolyShape2 shape;
    DynArray<int> ids;
    int pieces = 0;
    for (auto _ : state) {
        shape.clear();
        shape.addLoop(loop, noNormals);
        shape.orientLoops();
        shape.mergeCloseVertices(0.001, 0.0);
        shape.buildVertexGrid();
        pieces = 0;
        for (int64_t rounds = 4 * int64_t{shape.prec.count()} + 16; rounds > 0; --rounds) {
            int got = shape.extractConvexPolygon(ids, 4096);
            if (got != 1 || ids.isEmpty()) {
                got = shape.extractLoop(ids, 4096);
                if (got == 0) break;
            }
            if (!ids.isEmpty()) ++pieces;
        }
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = pieces;
    state.SetComplexityN(state.range(0));
}

void BM_CapCutSubdividedSquare(benchmark::State& state) {
    cutLoop(state, squareLoop(static_cast<int>(state.range(0))));
}
void BM_CapCutBackAndForth(benchmark::State& state) {
    cutLoop(state, backAndForthLoop(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CapCutSubdividedSquare)
    ->Arg(16000)
    ->Arg(64000)
    ->Arg(256000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_CapCutBackAndForth)
    ->Arg(16000)
    ->Arg(64000)
    ->Arg(256000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace convex_rebuild_bench
