#pragma once

// Fixed test meshes for the geometry benchmarks, and the plain hash-map peers they are measured
// against.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/packed_obj_db.h"

namespace mesh_grid {

// A side x side grid of unit-spaced vertices on a gentle wave, shared by (side - 1)^2 quads;
// u, v run 0..1 and the normals are left for the code under test.
inline PackedObjDB waveGrid(int side) {
    PackedObjDB db;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const double z = 0.5 * std::sin(0.3 * i) * std::cos(0.2 * j);
            db.addPackedVertex(static_cast<float>(i), static_cast<float>(j), static_cast<float>(z),
                               static_cast<float>(i) / static_cast<float>(side),
                               static_cast<float>(j) / static_cast<float>(side), 0.0f, 0.0f, 1.0f);
        }
    }
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            const int v = j * side + i;
            const int quad[4] = {v, v + 1, v + side + 1, v + side};
            db.appendElement(0, (i / 16 + j / 16) % 3, 4, quad, -1);
        }
    }
    return db;
}

// Side of the square grid with about n vertices.
inline int sideFor(int n) {
    return static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
}

// Every corner of every element as its own packed vertex, in element order.
inline std::vector<PackedVertex> cornerStream(const PackedObjDB& db) {
    std::vector<PackedVertex> corners;
    corners.reserve(static_cast<size_t>(db.indexList().count()));
    for (int32_t v : db.indexList())
        corners.push_back(db.vertices()[v]);
    return corners;
}

// Hash of all 32 bytes of a packed vertex, for the std::unordered_map peers.
struct VertexBytesHash {
    size_t operator()(const PackedVertex& v) const {
        uint64_t words[4];
        std::memcpy(words, &v, sizeof words);
        uint64_t h = 0;
        for (uint64_t w : words)
            h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h ^ (h >> 32));
    }
};

}  // namespace mesh_grid
