// Model file import against the same import by assimp in the same run, DXF reading and writing,
// 3DS at the edge of its 16-bit counts, and the vertex sharing of the LightWave and Cinema 4D
// writers at a million vertices.

#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <assimp/Importer.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "exchange/models/model_3ds_file.h"
#include "exchange/models/model_c4d_file.h"
#include "exchange/models/model_dxf_file.h"
#include "exchange/models/model_file_io.h"
#include "exchange/models/model_lwo_file.h"
#include "exchange/models/obj_model_file.h"

namespace model_formats_bench {

// A grid mesh of about `triangles` triangles, one group, with texture coordinates and normals.
PackedObjDB gridMesh(int triangles) {
    int side = 1;
    while (2 * side * side < triangles)
        ++side;
    PackedObjDB mesh;
    const int n = side + 1;
    mesh.reserve(n * n, 6 * side * side, 2 * side * side);
    const float step = 1.0f / static_cast<float>(side);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = static_cast<float>(x) * step;
            const float v = static_cast<float>(y) * step;
            mesh.addPackedVertex(u, v, 0.0f, u, v, 0.0f, 0.0f, 1.0f);
        }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int a = y * n + x;
            const int t1[3] = {a, a + 1, a + n + 1};
            const int t2[3] = {a, a + n + 1, a + n};
            mesh.appendElement(GeometryInterface::kPolygon, -1, 3, t1, -1);
            mesh.appendElement(GeometryInterface::kPolygon, -1, 3, t2, -1);
        }
    mesh.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    return mesh;
}

// The OBJ file of a grid, written once per size and process.
const std::string& objFile(int triangles) {
    // Removed when the run ends: a million triangles are over 100 MB of /tmp.
    static struct Files {
        std::string paths[2];
        ~Files() {
            for (const std::string& path : paths)
                if (!path.empty()) std::remove(path.c_str());
        }
    } files;
    std::string& path = files.paths[triangles > 100'000 ? 1 : 0];
    if (path.empty()) {
        path = "/tmp/ff_model_bench_" + std::to_string(getpid()) + "_" + std::to_string(triangles) +
               ".obj";
        const PackedObjDB mesh = gridMesh(triangles);
        OBJModelWriter writer("\r\n");
        ExportPass pass;
        pass.mesh = &mesh;
        pass.name = "grid";
        writer.add(pass);
        writeModelFileBytes(path.c_str(), writer.text());
    }
    return path;
}

void BM_OBJImportOurs(benchmark::State& state) {
    const std::string& path = objFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        readModelFileBytes(path.c_str(), bytes);
        std::vector<ImportedPiece> pieces;
        bool normals = false;
        // The sizes measured must fit the default read budget, or the figure means nothing.
        ReadBudget budget;
        if (!parseOBJModel(bytes.data(), bytes.size(), pieces, normals, budget)) {
            state.SkipWithError(budget.message().c_str());
            break;
        }
        benchmark::DoNotOptimize(pieces.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OBJImportOurs)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_OBJImportAssimp(benchmark::State& state) {
    const std::string& path = objFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        benchmark::DoNotOptimize(scene);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OBJImportAssimp)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_DXFWriteAndRead(benchmark::State& state) {
    const PackedObjDB mesh = gridMesh(static_cast<int>(state.range(0)));
    ExportPass pass;
    pass.mesh = &mesh;
    pass.name = "grid";
    for (auto _ : state) {
        DXFModelWriter writer("\r\n");
        writer.add(pass, nullptr, false);
        const std::string text = writer.finish();
        ModelDXF model;
        parseDXFModel(reinterpret_cast<const uint8_t*>(text.data()), text.size(), model);
        benchmark::DoNotOptimize(model.pieces.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DXFWriteAndRead)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Writing shares each used vertex once per layer: linear in the vertices.
void BM_LWOWriteVertices(benchmark::State& state) {
    const PackedObjDB mesh = gridMesh(static_cast<int>(state.range(0)) * 2);
    ExportPass pass;
    pass.mesh = &mesh;
    pass.name = "grid";
    for (auto _ : state) {
        LWOModelWriter writer(40.0);
        writer.add(pass, nullptr, false);
        benchmark::DoNotOptimize(writer.finish().size());
    }
    state.SetItemsProcessed(state.iterations() * mesh.vertexCount());
}
BENCHMARK(BM_LWOWriteVertices)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A strip of two rows of `columns` + 1 vertices and 2 x `columns` triangles: 32,766 columns
// give 65,534 vertices, just inside the 3DS counts.
PackedObjDB stripMesh(int columns) {
    PackedObjDB mesh;
    const int n = columns + 1;
    mesh.reserve(2 * n, 6 * columns, 2 * columns);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(columns);
            mesh.addPackedVertex(u, static_cast<float>(y), 0.0f, u, static_cast<float>(y), 0.0f,
                                 0.0f, 1.0f);
        }
    for (int x = 0; x < columns; ++x) {
        const int t1[3] = {x, x + 1, x + n + 1};
        const int t2[3] = {x, x + n + 1, x + n};
        mesh.appendElement(GeometryInterface::kPolygon, -1, 3, t1, -1);
        mesh.appendElement(GeometryInterface::kPolygon, -1, 3, t2, -1);
    }
    mesh.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    return mesh;
}

void BM_3DSWriteAndReadNearTheVertexLimit(benchmark::State& state) {
    const PackedObjDB mesh = stripMesh(static_cast<int>(state.range(0)) / 2 - 1);
    ExportPass pass;
    pass.mesh = &mesh;
    pass.name = "strip";
    const std::string noMaterials[6];
    for (auto _ : state) {
        Model3DSWriter writer;
        if (!writer.add(pass, noMaterials)) {
            state.SkipWithError("the strip does not fit the 3DS counts");
            break;
        }
        const std::vector<uint8_t> bytes = writer.finish();
        Model3DS model;
        parse3DSModel(bytes.data(), bytes.size(), model);
        benchmark::DoNotOptimize(model.pieces.data());
    }
    state.SetItemsProcessed(state.iterations() * mesh.vertexCount());
}
BENCHMARK(BM_3DSWriteAndReadNearTheVertexLimit)->Arg(65'534)->Unit(benchmark::kMillisecond);

// Writing shares each used vertex once per object: linear in the vertices.
void BM_C4DWriteVertices(benchmark::State& state) {
    const PackedObjDB mesh = gridMesh(static_cast<int>(state.range(0)) * 2);
    ExportPass pass;
    pass.mesh = &mesh;
    pass.name = "grid";
    const std::string noMaterials[6];
    for (auto _ : state) {
        C4DModelWriter writer(40.0);
        writer.add(pass, C4DPlacement(), noMaterials, false);
        benchmark::DoNotOptimize(writer.finish().size());
    }
    state.SetItemsProcessed(state.iterations() * mesh.vertexCount());
}
BENCHMARK(BM_C4DWriteVertices)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace model_formats_bench
