/*
 * Loads one mesh element into arrays that can be reused from read to read. The store is first
 * asked for pointers to its own lists; when that gives no positions, it fills buffers of fixed
 * size instead. Either way the arrays end up sized to the three counts. Loading does not check the
 * index values, so callers apply the separate range test before using them.
 */
#include "geometry/element_lists.h"

namespace element_lists {

constexpr int kBuffer = GeometryInterface::kElementBufferSize;

void copyList(DynArray<int>& to, const int* from, int n) {
    to.setCount(n);
    for (int k = 0; k < n; ++k)
        to[k] = from[k];
}

int clampCount(int n) {
    return n < 0 ? 0 : (n > kBuffer ? kBuffer : n);
}

}  // namespace element_lists

void ElementLists::read(const GeometryInterface& source, int i) {
    using namespace element_lists;
    // The reset comes before the call because a store may leave the tag and list pointers
    // untouched, and results of an earlier read would then survive.
    kind = material = -1;
    count = texCount = normalCount = 0;
    tag = -1;
    const int* ownPositions = nullptr;
    const int* ownTexCoords = nullptr;
    const int* ownNormals = nullptr;
    source.elementLists(i, kind, material, count, ownPositions, texCount, ownTexCoords, normalCount,
                        ownNormals, &tag);
    if (ownPositions != nullptr && count > 0) {
        copyList(positions, ownPositions, count);
        texCount = ownTexCoords != nullptr && texCount > 0 ? texCount : 0;
        normalCount = ownNormals != nullptr && normalCount > 0 ? normalCount : 0;
        copyList(texCoords, ownTexCoords, texCount);
        copyList(normals, ownNormals, normalCount);
        return;
    }
    kind = material = -1;
    count = texCount = normalCount = 0;
    tag = -1;
    // The store writes through raw pointers, so the arrays need their full size before the call.
    positions.setCount(kBuffer);
    texCoords.setCount(kBuffer);
    normals.setCount(kBuffer);
    source.element(i, kind, material, count, positions.data(), texCount, texCoords.data(),
                   normalCount, normals.data(), &tag);
    // A store reporting more than it can hand out is not trusted beyond the buffer.
    count = clampCount(count);
    texCount = clampCount(texCount);
    normalCount = clampCount(normalCount);
    positions.setCount(count);
    texCoords.setCount(texCount);
    normals.setCount(normalCount);
}

bool indicesInRange(const DynArray<int>& list, int count, int limit) {
    if (count > list.count()) return false;
    for (int k = 0; k < count; ++k)
        if (list[k] < 0 || list[k] >= limit) return false;
    return true;
}
