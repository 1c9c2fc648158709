/*
 * Collects the line segments of one polygon, either from the edge list its tag names or from its
 * outline. A tag that names a list decides alone: an empty list gives no lines and does not fall
 * back to the outline.
 */
#include "render/gl/wireframe_edges.h"

#include "geometry/packed_element.h"

namespace {

bool isVertex(int32_t index, int vertexCount) {
    return index >= 0 && index < vertexCount;
}

}  // namespace

std::vector<uint32_t> wireframeEdgePairs(const PackedElement& element, const int32_t* indices,
                                         int indexCount, int vertexCount,
                                         const std::vector<std::vector<int32_t>>* edgeLists) {
    std::vector<uint32_t> pairs;
    const auto add = [&](int32_t a, int32_t b) {
        if (!isVertex(a, vertexCount) || !isVertex(b, vertexCount)) return;
        pairs.push_back(static_cast<uint32_t>(a));
        pairs.push_back(static_cast<uint32_t>(b));
    };
    const int32_t list = element.tag;
    if (edgeLists != nullptr && list >= 0 && static_cast<size_t>(list) < edgeLists->size()) {
        const std::vector<int32_t>& edges = (*edgeLists)[static_cast<size_t>(list)];
        for (size_t i = 0; i + 1 < edges.size(); i += 2)
            add(edges[i], edges[i + 1]);
        return pairs;
    }
    const int64_t first = element.first;
    const int count = element.count;
    // first is widened to 64 bits, so first + count cannot overflow before it is compared.
    if (first < 0 || count < 2 || first + count > indexCount) return pairs;
    const int32_t* run = indices + first;
    // The closing edge comes first: a run 4, 7, 9 gives 9-4, 4-7, 7-9.
    add(run[count - 1], run[0]);
    for (int k = 0; k + 1 < count; ++k)
        add(run[k], run[k + 1]);
    return pairs;
}
