#pragma once

#include <cstdint>
#include <vector>

struct PackedElement;

// The lines of one polygon element drawn in a line style, as pairs of 32-bit vertex indices. The
// element's edge list (its tag, -1 for none) picks one of `edgeLists`; without one, or when it
// names no list, the polygon's edges from the last index to the first, then consecutively. Runs
// past the index list and pairs naming no vertex are dropped, as is an unpaired last index.
std::vector<uint32_t> wireframeEdgePairs(const PackedElement& element, const int32_t* indices,
                                         int indexCount, int vertexCount,
                                         const std::vector<std::vector<int32_t>>* edgeLists);
