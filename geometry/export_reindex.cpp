/*
 * Converts meshes by reading each element into an ElementLists and appending a changed form of it
 * to the target: split into smaller pieces, filtered by material, or with close positions merged.
 * Renumbering goes through index maps in which -1 means no target index yet. Attributes are added
 * before the elements that refer to them. Where source indices are carried over unchanged, the
 * target has to start without attributes of that sort for the numbers to match.
 */
#include "geometry/export_reindex.h"

#include <cstdint>
#include <cstdio>

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "core/vector3.h"
#include "geometry/diagnostic_print.h"
#include "geometry/element_lists.h"
#include "geometry/interval_sweep.h"

namespace export_reindex {

// The indices returned by the adders are ignored. Source index 7 therefore still names the same
// vertex in the target only if the target held no vertices before.
void copyAttributes(const GeometryInterface& source, GeometryInterface& target) {
    for (int i = 0, n = source.vertexCount(); i < n; ++i)
        target.addVertex(source.vertex(i));
    for (int i = 0, n = source.texCoordCount(); i < n; ++i)
        target.addTexCoord(source.texCoord(i));
    for (int i = 0, n = source.normalCount(); i < n; ++i)
        target.addNormal(source.normal(i));
}

DynArray<int> filledWith(int count, int value) {
    DynArray<int> out;
    out.setCount(count);
    for (int i = 0; i < count; ++i)
        out[i] = value;
    return out;
}

// Appends the attributes a list uses that the map has not seen yet, numbered in order of use.
template <typename Fetch, typename Add>
void mapFirstUse(const DynArray<int>& list, int count, DynArray<int>& map, Fetch fetch, Add add) {
    for (int k = 0; k < count; ++k) {
        // The slot is a reference into the map, so the new index is recorded at once and a later
        // use of the same attribute finds it. List entries index the map directly, so callers must
        // have range-checked them.
        int& slot = map[list[k]];
        if (slot == -1) slot = add(fetch(list[k]));
    }
}

bool sameMaterialAndSound(const GeometryInterface& source, const ElementLists& e, int material) {
    // Each list is checked over its own count, so an element without texture coordinates or
    // normals still passes.
    return e.material == material && indicesInRange(e.positions, e.count, source.vertexCount()) &&
           indicesInRange(e.texCoords, e.texCount, source.texCoordCount()) &&
           indicesInRange(e.normals, e.normalCount, source.normalCount());
}

}  // namespace export_reindex

int quadrangulateMesh(const GeometryInterface& source, GeometryInterface& target, int maxSides) {
    using namespace export_reindex;
    diagnosticPrint("quadrangulating to %d sides.\n", maxSides);
    copyAttributes(source, target);
    if (maxSides < 3) return 0;  // every piece would have fewer than 3 corners

    ElementLists e;
    DynArray<int> piecePositions;
    DynArray<int> pieceTexCoords;
    DynArray<int> pieceNormals;
    // With maxSides 4 the run is 2, and a six-corner element gives the pieces 0,1,2,3 and 0,3,4,5:
    // neighbours share a corner besides corner 0. The 64-bit type keeps first + run from
    // overflowing when maxSides is near the int limit.
    const int64_t run = int64_t{maxSides} - 2;  // new corners each piece takes after corner 0
    for (int i = 0, n = source.elementCount(); i < n; ++i) {
        e.read(source, i);
        // Texture coordinates and normals are carried over only when there is one for each corner;
        // with any other count they are left off the pieces.
        const bool hasTex = e.texCount == e.count;
        const bool hasNormals = e.normalCount == e.count;
        for (int64_t first = 1; first < e.count; first += run) {
            const int64_t last = first + run <= e.count - 1 ? first + run : e.count - 1;
            const int size = static_cast<int>(last - first + 2);
            // This ends the fan when only the previous piece's last corner remains. In the
            // six-corner example first reaches 5, last is 5 and the size is 2.
            if (size < 3) break;
            piecePositions.setCount(size);
            pieceTexCoords.setCount(size);
            pieceNormals.setCount(size);
            for (int k = 0; k < size; ++k) {
                const int c = k == 0 ? 0 : static_cast<int>(first + k - 1);
                piecePositions[k] = e.positions[c];
                pieceTexCoords[k] = hasTex ? e.texCoords[c] : 0;
                pieceNormals[k] = hasNormals ? e.normals[c] : 0;
            }
            target.addElement(e.kind, e.material, size, piecePositions.data(), hasTex ? size : 0,
                              pieceTexCoords.data(), hasNormals ? size : 0, pieceNormals.data(),
                              -1);
        }
    }
    return 0;
}

int extractMaterialMesh(const GeometryInterface& source, GeometryInterface& target, int material) {
    using namespace export_reindex;
    // There is one slot for each source attribute, so the maps can be indexed directly by source
    // index.
    DynArray<int> positionMap = filledWith(source.vertexCount(), -1);
    DynArray<int> texMap = filledWith(source.texCoordCount(), -1);
    DynArray<int> normalMap = filledWith(source.normalCount(), -1);

    ElementLists e;
    const int n = source.elementCount();
    // Pass 1: number the attributes in order of first use.
    for (int i = 0; i < n; ++i) {
        e.read(source, i);
        if (!sameMaterialAndSound(source, e, material)) continue;
        mapFirstUse(
            e.positions, e.count, positionMap, [&](int k) { return source.vertex(k); },
            [&](const Vector3& v) { return target.addVertex(v); });
        mapFirstUse(
            e.texCoords, e.texCount, texMap, [&](int k) { return source.texCoord(k); },
            [&](const Vector3& v) { return target.addTexCoord(v); });
        mapFirstUse(
            e.normals, e.normalCount, normalMap, [&](int k) { return source.normal(k); },
            [&](const Vector3& v) { return target.addNormal(v); });
    }
    // Pass 2: the elements over the new numbers.
    for (int i = 0; i < n; ++i) {
        e.read(source, i);
        // This must be the same test as in the first pass: it ensures that each index looked up
        // below already went through the maps.
        if (!sameMaterialAndSound(source, e, material)) continue;
        for (int k = 0; k < e.count; ++k)
            e.positions[k] = positionMap[e.positions[k]];
        for (int k = 0; k < e.texCount; ++k)
            e.texCoords[k] = texMap[e.texCoords[k]];
        for (int k = 0; k < e.normalCount; ++k)
            e.normals[k] = normalMap[e.normals[k]];
        target.addElement(e.kind, 0, e.count, e.positions.data(), e.texCount, e.texCoords.data(),
                          e.normalCount, e.normals.data(), e.tag);
    }
    return 0;
}

int weldMesh(const GeometryInterface& source, GeometryInterface& target, double tolerance) {
    using namespace export_reindex;
    const int vertexCount = source.vertexCount();
    DynArray<Vector3> positions;
    DynArray<Vector2> intervals;
    DynArray<int> representative;
    positions.setCount(vertexCount);
    intervals.setCount(vertexCount);
    representative.setCount(vertexCount);
    for (int i = 0; i < vertexCount; ++i) {
        positions[i] = source.vertex(i);
        // Widening x by the tolerance on both sides makes any two positions within tolerance
        // overlap. Overlap alone proves little, as x may differ by up to twice the tolerance, so
        // the full distance is tested below.
        intervals[i] = Vector2{positions[i].x - tolerance, positions[i].x + tolerance};
        representative[i] = i;
    }

    // Merge close pairs into the lower-numbered one's representative; a representative always
    // precedes the position it stands for.
    const double tolerance2 = tolerance * tolerance;
    IntervalSweep sweep(intervals);
    int a = -1, b = -1;
    while (sweep.nextPair(a, b) == 1) {
        if (a < 0 || b < 0 || a >= vertexCount || b >= vertexCount || a == b) continue;
        const int lower = a < b ? a : b;
        const int higher = a < b ? b : a;
        // The distance is taken between the current representatives, not the two positions. With
        // tolerance 1 and x values 0, 0.8 and 1.6, once position 1 is represented by 0, the pair 1
        // and 2 compares 0 with 1.6 and stays apart. The result therefore depends on the order of
        // the pairs.
        const Vector3 d =
            Vector3::subtract(positions[representative[a]], positions[representative[b]]);
        if (Vector3::dot(d, d) <= tolerance2) representative[higher] = representative[lower];
    }

    DynArray<int> newIndex = filledWith(vertexCount, -1);
    // Ascending order is required: a representative has a lower number, so its new index is
    // already set. It also resolves chains: if 5 points to 2 and 2 was later merged into 0, all
    // three get the index of 0.
    for (int i = 0; i < vertexCount; ++i)
        newIndex[i] =
            representative[i] == i ? target.addVertex(positions[i]) : newIndex[representative[i]];
    for (int i = 0, n = source.texCoordCount(); i < n; ++i)
        target.addTexCoord(source.texCoord(i));
    for (int i = 0, n = source.normalCount(); i < n; ++i)
        target.addNormal(source.normal(i));

    ElementLists e;
    DynArray<int> keptPositions;
    DynArray<int> keptTexCoords;
    DynArray<int> keptNormals;
    for (int i = 0, n = source.elementCount(); i < n; ++i) {
        e.read(source, i);
        // An empty element has to be skipped here because the code below reads its last corner.
        if (e.count == 0 || !indicesInRange(e.positions, e.count, vertexCount)) continue;
        const bool hasTex = e.texCount == e.count;
        const bool hasNormals = e.normalCount == e.count;
        const int lastPlace = newIndex[e.positions[e.count - 1]];
        keptPositions.setCount(e.count);
        keptTexCoords.setCount(e.count);
        keptNormals.setCount(e.count);
        int kept = 0;
        for (int k = 0; k < e.count; ++k) {
            const int place = newIndex[e.positions[k]];
            // The last corner itself is kept, so at least one corner remains. Places 7,3,3,7
            // become 3,3,7: only matches with the last place are dropped, not other repeats.
            if (place == lastPlace && k != e.count - 1) continue;
            keptPositions[kept] = place;
            if (hasTex) keptTexCoords[kept] = e.texCoords[k];
            if (hasNormals) keptNormals[kept] = e.normals[k];
            ++kept;
        }
        // The arrays keep the element's full size; only their first kept entries are filled, and
        // the counts passed here limit the target to those.
        target.addElement(GeometryInterface::kPolygon, e.material, kept, keptPositions.data(),
                          hasTex ? kept : 0, keptTexCoords.data(), hasNormals ? kept : 0,
                          keptNormals.data(), -1);
    }
    return 0;
}
