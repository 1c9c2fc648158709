#include "objects/display_geometry.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace display_geometry_detail {

uint64_t edgeKey(int from, int to) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
}

}  // namespace display_geometry_detail

const DynArray<MeshEdge>* DisplayGeometry::tagOutline(int t) const {
    if (t < 0 || t >= tagOutlines.count()) return nullptr;
    return &tagOutlines[t];
}

void DisplayGeometry::release() {
    for (DynArray<MeshEdge>& outline : tagOutlines)
        outline.setCount(0);
    tagOutlines.setCount(0);
    silhouette.clear();
    mesh.clear();
    activeMesh = nullptr;
}

void DisplayGeometry::outlineOfElements(const PackedObjDB& source, const DynArray<int>& elements,
                                        DynArray<MeshEdge>& out) {
    using display_geometry_detail::edgeKey;
    // Edges in the order met; a cancelled one is marked dead instead of moving the rest down, and
    // a hash from edge to its live positions finds the partner without a scan.
    std::vector<MeshEdge> edges;
    std::vector<uint8_t> alive;
    std::unordered_map<uint64_t, std::vector<int>> live;
    DynArray<int> indices(0, 64);
    for (int e : elements) {
        int kind = 0;
        int material = 0;
        indices.setCount(0);
        source.elementVertexIndices(e, kind, material, indices);
        const int n = indices.count();
        if (n == 0) continue;
        int prev = indices[n - 1];
        for (int k = 0; k < n; ++k) {
            const int cur = indices[k];
            auto found = live.find(edgeKey(cur, prev));
            if (found != live.end() && !found->second.empty()) {
                // The earliest such edge goes, as a front-to-back search would find it.
                const auto first = std::min_element(found->second.begin(), found->second.end());
                alive[static_cast<size_t>(*first)] = 0;
                found->second.erase(first);
            } else {
                live[edgeKey(prev, cur)].push_back(static_cast<int>(edges.size()));
                edges.push_back({prev, cur});
                alive.push_back(1);
            }
            prev = cur;
        }
    }
    out.setCount(0);
    for (size_t i = 0; i < edges.size(); ++i) {
        if (alive[i] != 0) out.append(edges[i]);
    }
}

void DisplayGeometry::buildTagOutlines() {
    tagOutlines.setCount(0);
    // (tag, element) pairs, sorted by tag with equal tags kept in element order.
    std::vector<std::pair<int, int>> pairs;
    const PackedObjDB& own = mesh.view();
    for (int e = 0; e < own.elementCount(); ++e) {
        const PackedElement* record = own.elementRecord(e);
        if (record == nullptr || record->tag == -1) continue;
        if (record->tag < 0 || record->tag > kMaxOutlineTag) continue;
        pairs.emplace_back(record->tag, e);
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    DynArray<int> run(0, 16);
    size_t i = 0;
    while (i < pairs.size()) {
        const int tag = pairs[i].first;
        run.setCount(0);
        while (i < pairs.size() && pairs[i].first == tag) {
            run.append(pairs[i].second);
            ++i;
        }
        if (tagOutlines.count() < tag + 1) {
            // Slots between tags stay empty; setCount keeps whatever a shorter count left there.
            const int old = tagOutlines.count();
            tagOutlines.setCount(tag + 1);
            for (int t = old; t <= tag; ++t)
                tagOutlines[t].setCount(0);
        }
        outlineOfElements(own, run, tagOutlines[tag]);
    }
}
