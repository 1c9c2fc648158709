#pragma once

// What a caller learns about one element of a mesh store through GeometryInterface::element,
// with every field and buffer pre-filled with a marker so that untouched outputs show.

#include <numeric>
#include <vector>

#include "geometry/geometry_interface.h"

namespace geometry_test {

struct ElementView {
    int kind = -7;
    int material = -7;
    int count = -7;
    int texCoordCount = -7;
    int normalCount = -7;
    int tag = -7;
    std::vector<int> positions = std::vector<int>(GeometryInterface::kElementBufferSize, -5);
    std::vector<int> texCoords = std::vector<int>(GeometryInterface::kElementBufferSize, -5);
    std::vector<int> normals = std::vector<int>(GeometryInterface::kElementBufferSize, -5);
};

inline ElementView readElement(const GeometryInterface& store, int i) {
    ElementView v;
    store.element(i, v.kind, v.material, v.count, v.positions.data(), v.texCoordCount,
                  v.texCoords.data(), v.normalCount, v.normals.data(), &v.tag);
    return v;
}

// The first n entries of a list.
inline std::vector<int> head(const std::vector<int>& list, int n) {
    return {list.begin(), list.begin() + n};
}

// from, from + 1, ... (n numbers).
inline std::vector<int> iota(int n, int from = 0) {
    std::vector<int> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), from);
    return v;
}

// One element's kind, material and whole index lists as the store hands them out through
// elementLists (any length); comparable, for round-trip checks.
struct ElementLists {
    int kind = -1;
    int material = -1;
    std::vector<int> positions;
    std::vector<int> texCoords;
    std::vector<int> normals;
    bool operator==(const ElementLists&) const = default;
};

inline ElementLists elementListsOf(const GeometryInterface& store, int i) {
    ElementLists e;
    int count = 0;
    int texCount = 0;
    int normalCount = 0;
    const int* p = nullptr;
    const int* t = nullptr;
    const int* n = nullptr;
    store.elementLists(i, e.kind, e.material, count, p, texCount, t, normalCount, n, nullptr);
    if (p != nullptr) e.positions.assign(p, p + count);
    if (t != nullptr) e.texCoords.assign(t, t + texCount);
    if (n != nullptr) e.normals.assign(n, n + normalCount);
    return e;
}

}  // namespace geometry_test
