#pragma once

// Closedness of a polygon mesh as a mesh checker sees it: vertices within a weld distance of each
// other are one, and every directed edge must be matched by as many uses the other way round.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>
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
    // Cells of the weld's width, keyed by their three coordinates packed into one number.
    const auto key = [](int64_t x, int64_t y, int64_t z) {
        return (static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^
               (static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full) ^
               (static_cast<uint64_t>(z) * 0x165667B19E3779F9ull);
    };
    struct Entry {
        int64_t x, y, z;
        size_t vertex;
    };
    std::unordered_map<uint64_t, std::vector<Entry>> cells;
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vector3& p = positions[i];
        const auto cx = static_cast<int64_t>(std::floor(p.x / weld));
        const auto cy = static_cast<int64_t>(std::floor(p.y / weld));
        const auto cz = static_cast<int64_t>(std::floor(p.z / weld));
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == cells.end()) continue;
                    for (const Entry& e : it->second) {
                        if (e.x != cx + dx || e.y != cy + dy || e.z != cz + dz) continue;
                        if ((p - positions[e.vertex]).length() <= weld)
                            root[find(i)] = find(e.vertex);
                    }
                }
            }
        }
        cells[key(cx, cy, cz)].push_back({cx, cy, cz, i});
    }
    std::vector<std::pair<size_t, size_t>> edges;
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
            edges.emplace_back(ids[k], ids[(k + 1) % ids.size()]);
    }
    std::sort(edges.begin(), edges.end());
    int open = 0;
    for (auto at = edges.begin(); at != edges.end();) {
        const auto end = std::upper_bound(at, edges.end(), *at);
        const auto back =
            std::equal_range(edges.begin(), edges.end(), std::make_pair(at->second, at->first));
        if (back.second - back.first != end - at) ++open;
        at = end;
    }
    return open;
}

}  // namespace welded_edges
