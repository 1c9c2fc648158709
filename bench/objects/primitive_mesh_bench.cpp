/*
 * Times building a sphere and a torus mesh at resolutions 20 and 50; both benchmarks hand their
 * type and sizes to one shared loop, which takes the resolution from the benchmark argument.
 */
#include <benchmark/benchmark.h>

#include "geometry/packed_obj_db.h"
#include "objects/primitive_mesh.h"
#include "objects/primitive_settings.h"

namespace primitive_mesh_bench {

void buildLoop(benchmark::State& state, int type, double w, double h, double d) {
    PrimitiveSettings r;
    r.primitiveType = type;
    r.primVal1 = w;
    r.primVal2 = h;
    r.primVal3 = d;
    r.resolution = static_cast<int>(state.range(0));
    // Declared outside the loop so that its construction is not timed; every iteration builds into
    // it.
    PackedObjDB mesh;
    for (auto _ : state) {
        buildPrimitiveMesh(r, mesh, nullptr);
        benchmark::DoNotOptimize(mesh.vertexCount());
    }
    state.counters["vertices"] = mesh.vertexCount();
}

void BM_BuildSphere(benchmark::State& state) {
    buildLoop(state, kPrimitiveSphere, 50, 50, 50);
}
void BM_BuildTorus(benchmark::State& state) {
    buildLoop(state, kPrimitiveTorus, 50, 50, 12);
}

BENCHMARK(BM_BuildSphere)->Arg(20)->Arg(50);
BENCHMARK(BM_BuildTorus)->Arg(20)->Arg(50);

}  // namespace primitive_mesh_bench
