#pragma once

// Closedness of a polygon mesh as a mesh checker sees it: vertices within a weld distance of each
// other are one, and every directed edge must be matched by as many uses the other way round.

#include <cmath>
#include <map>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

#include "core/vector3.h"

namespace welded_edges {

// Edges used unevenly in the two directions once positions within weld are merged; 0 for a
// closed, consistently oriented mesh. Polygons the weld leaves without area are left out.
inline int openEdges(const std::vector<Vector3>& positions,
                     const std::vector<std::vector<int>>& polygons, double weld) {
    std::vector<size_t> root(positions.size());
    std::iota(root.begin(), root.end(), size_t{0});
    const auto find = [&](size_t v) {
        while (root[v] != v)
            v = root[v] = root[root[v]];
        return v;
    };
    using Cell = std::tuple<long, long, long>;
    std::map<Cell, std::vector<size_t>> cells;
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vector3& p = positions[i];
        const long cx = std::lround(std::floor(p.x / weld));
        const long cy = std::lround(std::floor(p.y / weld));
        const long cz = std::lround(std::floor(p.z / weld));
        for (long dx = -1; dx <= 1; ++dx) {
            for (long dy = -1; dy <= 1; ++dy) {
                for (long dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find({cx + dx, cy + dy, cz + dz});
                    if (it == cells.end()) continue;
                    for (const size_t j : it->second) {
                        if ((p - positions[j]).length() <= weld) root[find(i)] = find(j);
                    }
                }
            }
        }
        cells[{cx, cy, cz}].push_back(i);
    }
    std::map<std::pair<size_t, size_t>, int> edges;
    for (const std::vector<int>& polygon : polygons) {
        std::vector<size_t> ids;
        for (const int v : polygon) {
            const size_t id = find(static_cast<size_t>(v));
            if (ids.empty() || ids.back() != id) ids.push_back(id);
        }
        while (ids.size() > 1 && ids.back() == ids.front())
            ids.pop_back();
        if (ids.size() < 3) continue;
        for (size_t k = 0; k < ids.size(); ++k)
            ++edges[{ids[k], ids[(k + 1) % ids.size()]}];
    }
    int open = 0;
    for (const auto& [edge, n] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        if (back == edges.end() || back->second != n) ++open;
    }
    return open;
}

}  // namespace welded_edges
