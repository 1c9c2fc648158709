/*
 * Times normal generation and corner welding beside hash-map and meshoptimizer peers. Input meshes
 * are built before the timed loop, either as the wave grid or as a fan of triangles round one
 * vertex. The normals runs work on a fresh copy per iteration, made while the timer is paused,
 * whereas the weld runs only read their input and rebuild their output each round. Rates count
 * vertices for grid normals, corners for welds and triangles for the fan; the welds also report
 * their vertex count so that results can be compared.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <vector>

#include <meshoptimizer.h>

#include "bench/geometry/mesh_grid.h"
#include "geometry/mesh_normals.h"
#include "geometry/packed_obj_db.h"
#include "geometry/weld_table.h"

namespace mesh_normals_bench {

// Smooth normals under a 40 degree shading angle on a wave grid of about state.range(0)
// vertices (no splits, so every iteration sees the same mesh).
void BM_ComputeNormals(benchmark::State& state) {
    // The side is rounded, so the argument is approximate: 5000 gives side 71 and 5041 vertices.
    // The item count below therefore uses vertexCount() and not the argument.
    const PackedObjDB source =
        mesh_grid::waveGrid(mesh_grid::sideFor(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is untimed, but db is destroyed at the end of the body with the timer running,
        // here and in the peer alike.
        PackedObjDB db(source);
        state.ResumeTiming();
        benchmark::DoNotOptimize(db.computeNormals(40.0, false));
    }
    state.SetItemsProcessed(state.iterations() * source.vertexCount());
}
BENCHMARK(BM_ComputeNormals)->Arg(5000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

struct Position {
    float x, y, z;
    bool operator==(const Position&) const = default;
};
struct PositionHash {
    size_t operator()(const Position& p) const {
        uint32_t w[3];
        std::memcpy(w, &p, sizeof w);
        // x sits in the upper half, so through both multiplies it reaches only bits 32 and up; the
        // closing shift by 31 folds those down into the low bits.
        uint64_t h = (uint64_t{w[0]} << 32 | w[1]) * 0x9E3779B97F4A7C15ull;
        h = (h ^ w[2]) * 0xBF58476D1CE4E5B9ull;
        return static_cast<size_t>(h ^ (h >> 31));
    }
};

// Peer of BM_ComputeNormals: vertices welded by exact position in a std::unordered_map, then
// each face's unit Newell normal added to its corners' places and the sums made unit length.
void BM_ComputeNormalsPeerHashMap(benchmark::State& state) {
    const PackedObjDB source =
        mesh_grid::waveGrid(mesh_grid::sideFor(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        PackedObjDB db(source);
        state.ResumeTiming();
        DynArray<PackedVertex>& vertices = db.vertices();
        const int n = vertices.count();
        std::unordered_map<Position, int, PositionHash> places;
        places.reserve(static_cast<size_t>(n));
        std::vector<int> place(static_cast<size_t>(n));
        for (int v = 0; v < n; ++v) {
            const PackedVertex& p = vertices[v];
            // The size is read before the insertion, so a new position takes the next free number
            // and a repeated one returns the number it already has. Places thus run from 0 without
            // gaps and can index sums directly.
            place[static_cast<size_t>(v)] =
                places.emplace(Position{p.x, p.y, p.z}, static_cast<int>(places.size()))
                    .first->second;
        }
        std::vector<Vector3> sums(places.size());
        const DynArray<int32_t>& indices = db.indexList();
        for (int i = 0; i < db.elementCount(); ++i) {
            const PackedElement& e = *db.elementRecord(i);
            Vector3 normal;
            // Starting from the last corner brings the closing edge into the sum.
            Vector3 prev = db.vertex(indices[e.first + e.count - 1]);
            for (int k = 0; k < e.count; ++k) {
                const Vector3 cur = db.vertex(indices[e.first + k]);
                // Newell's sum needs no planar face, which suits the bent quads of the wave. For
                // the flat square (0,0), (1,0), (1,1), (0,1) only the edge from (1,1) to (0,1)
                // adds to z, giving 1 * 2 = 2: twice the area, pointing up.
                normal.x += (prev.y - cur.y) * (prev.z + cur.z);
                normal.y += (prev.z - cur.z) * (prev.x + cur.x);
                normal.z += (prev.x - cur.x) * (prev.y + cur.y);
                prev = cur;
            }
            // Made unit length before it is added, so a large face weighs no more than a small
            // one. No shading angle is tested: all faces at a place are blended.
            normal = normal.normalized();
            for (int k = 0; k < e.count; ++k) {
                Vector3& s =
                    sums[static_cast<size_t>(place[static_cast<size_t>(indices[e.first + k])])];
                s = s + normal;
            }
        }
        // Needs a pass of its own, since a sum is complete only after the last face has been
        // added.
        for (int v = 0; v < n; ++v) {
            const Vector3 unit =
                sums[static_cast<size_t>(place[static_cast<size_t>(v)])].normalized();
            vertices[v].nx = static_cast<float>(unit.x);
            vertices[v].ny = static_cast<float>(unit.y);
            vertices[v].nz = static_cast<float>(unit.z);
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * source.vertexCount());
}
BENCHMARK(BM_ComputeNormalsPeerHashMap)
    ->Arg(5000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// Welding every quad corner of the grid (four lookups per vertex, three of them hits).
void BM_WeldGridCorners(benchmark::State& state) {
    const PackedObjDB source =
        mesh_grid::waveGrid(mesh_grid::sideFor(static_cast<int>(state.range(0))));
    const DynArray<PackedVertex>& vertices = source.vertices();
    const DynArray<int32_t>& runs = source.indexList();
    // Allocated once outside the loop, so rounds reuse the table and only its reset is timed.
    auto weld = std::make_unique<WeldTable>();
    PackedObjDB db;
    for (auto _ : state) {
        db.clear();
        weld->resetWeld(db);
        for (int32_t v : runs) {
            const PackedVertex& p = vertices[v];
            // Normals go before u and v here, the reverse of the order in addPackedVertex.
            benchmark::DoNotOptimize(
                weld->addWeldedVertex(db, p.x, p.y, p.z, p.nx, p.ny, p.nz, p.u, p.v, 0.0));
        }
    }
    // Holds the result of the last round alone, as db is cleared at the start of each. Side 71
    // feeds 70 * 70 * 4 = 19600 corners for 5041 grid vertices.
    state.counters["vertices"] = db.vertexCount();
    state.SetItemsProcessed(state.iterations() * runs.count());
}
BENCHMARK(BM_WeldGridCorners)->Arg(5000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Peer: meshoptimizer's remap of the same corner stream (bytewise equality), plus the unique
// vertices gathered, which the weld table also produces.
void BM_WeldGridCornersPeerMeshopt(benchmark::State& state) {
    const PackedObjDB source =
        mesh_grid::waveGrid(mesh_grid::sideFor(static_cast<int>(state.range(0))));
    const std::vector<PackedVertex> corners = mesh_grid::cornerStream(source);
    std::vector<unsigned int> remap(corners.size());
    // Sized for the worst case, in which no two corners match, because the real count is known
    // only after the remap.
    std::vector<PackedVertex> unique(corners.size());
    size_t count = 0;
    for (auto _ : state) {
        // A null index buffer means the corners are unindexed, so the index count equals the
        // corner count. The remap must be filled before the next call gathers vertices through it.
        count = meshopt_generateVertexRemap(remap.data(), nullptr, corners.size(), corners.data(),
                                            corners.size(), sizeof(PackedVertex));
        meshopt_remapVertexBuffer(unique.data(), corners.data(), corners.size(),
                                  sizeof(PackedVertex), remap.data());
        benchmark::DoNotOptimize(unique.data());
    }
    state.counters["vertices"] = static_cast<double>(count);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(corners.size()));
}
BENCHMARK(BM_WeldGridCornersPeerMeshopt)
    ->Arg(5000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// Peer: the same corners welded through a std::unordered_map keyed by the vertex bytes.
void BM_WeldGridCornersPeerHashMap(benchmark::State& state) {
    const PackedObjDB source =
        mesh_grid::waveGrid(mesh_grid::sideFor(static_cast<int>(state.range(0))));
    const std::vector<PackedVertex> corners = mesh_grid::cornerStream(source);
    const auto same = [](const PackedVertex& a, const PackedVertex& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    size_t count = 0;
    for (auto _ : state) {
        // Built inside the loop with no buckets reserved, so allocation and rehashing are part of
        // the measured time.
        std::unordered_map<PackedVertex, int, mesh_grid::VertexBytesHash, decltype(same)> map(
            0, mesh_grid::VertexBytesHash{}, same);
        std::vector<PackedVertex> unique;
        std::vector<int> indices;
        indices.reserve(corners.size());
        for (const PackedVertex& c : corners) {
            // The candidate index is the size before push_back, so it matches the slot the vertex
            // then takes. With side 71 the first quad yields 0, 1, 2, 3 and the second, sharing an
            // edge, yields 1, 4, 5, 2.
            const auto [it, added] = map.emplace(c, static_cast<int>(unique.size()));
            if (added) unique.push_back(c);
            indices.push_back(it->second);
        }
        count = unique.size();
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["vertices"] = static_cast<double>(count);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(corners.size()));
}
BENCHMARK(BM_WeldGridCornersPeerHashMap)
    ->Arg(5000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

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
        // The first rim vertex has no predecessor and is only remembered, so the loop makes one
        // triangle fewer than it has steps.
        if (previous >= 0) {
            const int tri[3] = {centre, previous, rim};
            source.appendPolygon(3, tri, 0, 0, 0);
        } else {
            first = rim;
        }
        previous = rim;
    }
    // Closes the disc back to the first rim vertex: for 1000 steps this is triangle 1000, after
    // 999 from the loop.
    const int last[3] = {centre, previous, first};
    source.appendPolygon(3, last, 0, 0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        PackedObjDB db(source);
        state.ResumeTiming();
        benchmark::DoNotOptimize(MeshNormals::smoothNormals(db, 30.0));
    }
    // Counted per triangle, so the rate stays roughly level across sizes if the cost is linear and
    // falls if it is quadratic.
    state.SetItemsProcessed(state.iterations() * triangles);
}
BENCHMARK(BM_SmoothNormalsFanCentre)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace mesh_normals_bench
