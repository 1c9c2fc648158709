#pragma once

// Checks of a closed mesh for the extrusion tests: positions welded (exact float equality), every
// polygon edge counted in both directions, and the signed volume.

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/numbered_name.h"
#include "geometry/packed_obj_db.h"

namespace mesh_checks {

struct ClosedMeshReport {
    int openEdges = 0;      // undirected edges used by one polygon only
    int overusedEdges = 0;  // undirected edges used by more than two polygons
    int flippedEdges = 0;   // edges walked the same way by two polygons (inconsistent winding)
    int polygons = 0;
    double volume = 0.0;  // signed, positive for outward-facing polygons

    bool watertight() const { return openEdges == 0 && overusedEdges == 0 && flippedEdges == 0; }
    std::string describe() const {
        return numberedName("open ", openEdges) + numberedName(", overused ", overusedEdges) +
               numberedName(", flipped ", flippedEdges) + ", polygons " + std::to_string(polygons) +
               ", volume " + std::to_string(volume);
    }
};

// Welded position ids: vertices at the same float position share one id.
inline std::vector<int> weldedIds(const PackedObjDB& mesh) {
    std::map<std::array<float, 3>, int> ids;
    std::vector<int> out;
    for (const PackedVertex& v : mesh.vertices()) {
        auto [it, added] = ids.try_emplace({v.x, v.y, v.z}, static_cast<int>(ids.size()));
        out.push_back(it->second);
    }
    return out;
}

// The welded corner ids of every polygon, repeated corners dropped.
inline std::vector<std::vector<int>> weldedPolygons(const PackedObjDB& mesh) {
    const std::vector<int> ids = weldedIds(mesh);
    std::vector<std::vector<int>> out;
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const PackedElement* record = mesh.elementRecord(e);
        if (record == nullptr || record->kind != 0) continue;
        std::vector<int> polygon;
        for (int k = 0; k < record->count; ++k) {
            const int id = ids[mesh.indexList()[record->first + k]];
            if (polygon.empty() || polygon.back() != id) polygon.push_back(id);
        }
        while (polygon.size() > 1 && polygon.front() == polygon.back())
            polygon.pop_back();
        if (polygon.size() >= 3) out.push_back(polygon);
    }
    return out;
}

inline ClosedMeshReport checkClosedMesh(const PackedObjDB& mesh) {
    ClosedMeshReport report;
    std::map<std::pair<int, int>, int> directed;
    const std::vector<std::vector<int>> polygons = weldedPolygons(mesh);
    report.polygons = static_cast<int>(polygons.size());
    for (const std::vector<int>& polygon : polygons) {
        for (size_t k = 0; k < polygon.size(); ++k)
            ++directed[{polygon[k], polygon[(k + 1) % polygon.size()]}];
    }
    for (const auto& [edge, count] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        const int reverse = back == directed.end() ? 0 : back->second;
        if (edge.first > edge.second && reverse > 0) continue;  // counted from the other side
        const int uses = count + reverse;
        if (uses == 1) ++report.openEdges;
        if (uses > 2) ++report.overusedEdges;
        if (count > 1 || reverse > 1) ++report.flippedEdges;
    }
    // Signed volume from the fan triangles of every element (unwelded positions).
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const PackedElement* record = mesh.elementRecord(e);
        if (record == nullptr || record->kind != 0 || record->count < 3) continue;
        const Vector3 a = mesh.vertex(mesh.indexList()[record->first]);
        for (int k = 1; k + 1 < record->count; ++k) {
            const Vector3 b = mesh.vertex(mesh.indexList()[record->first + k]);
            const Vector3 c = mesh.vertex(mesh.indexList()[record->first + k + 1]);
            report.volume += Vector3::dot(a, Vector3::cross(b, c)) / 6.0;
        }
    }
    return report;
}

// Polygons whose stored vertex normals point against the polygon's own winding normal.
inline int normalsAgainstWinding(const PackedObjDB& mesh) {
    int against = 0;
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const PackedElement* record = mesh.elementRecord(e);
        if (record == nullptr || record->kind != 0 || record->count < 3) continue;
        Vector3 n{0.0, 0.0, 0.0};
        for (int k = 0; k < record->count; ++k) {
            const Vector3 p = mesh.vertex(mesh.indexList()[record->first + k]);
            const Vector3 q =
                mesh.vertex(mesh.indexList()[record->first + (k + 1) % record->count]);
            n = n + Vector3{(p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x),
                            (p.x - q.x) * (p.y + q.y)};
        }
        for (int k = 0; k < record->count; ++k) {
            if (Vector3::dot(n, mesh.normal(mesh.indexList()[record->first + k])) < 0.0) {
                ++against;
                break;
            }
        }
    }
    return against;
}

inline bool allFinite(const PackedObjDB& mesh) {
    for (const PackedVertex& v : mesh.vertices()) {
        for (float f : {v.x, v.y, v.z, v.u, v.v, v.nx, v.ny, v.nz})
            if (!std::isfinite(f)) return false;
    }
    return true;
}

}  // namespace mesh_checks
