/*
 * Builds the polygons between two vertex rings that the mesh already holds, walking the outline
 * edge by edge and dropping coincident corners before a polygon is appended.
 */
#include "objects/band_stitching.h"

#include <cmath>

#include "geometry/packed_obj_db.h"

namespace band_stitching_detail {

inline bool samePosition(const PackedObjDB& mesh, int a, int b) {
    const PackedVertex& p = mesh.vertices()[a];
    const PackedVertex& q = mesh.vertices()[b];
    constexpr float kSame = 0.000001f;
    return std::fabs(p.x - q.x) < kSame && std::fabs(p.y - q.y) < kSame &&
           std::fabs(p.z - q.z) < kSame;
}

}  // namespace band_stitching_detail

int stitchBevelBand(const DynArray<Vector2>& ringOutline, int material, int previousRingStart,
                    int ringStart, PackedObjDB& mesh) {
    using band_stitching_detail::samePosition;
    const int m = ringOutline.count();
    if (m < 1) return 0;
    const Vector2 gap = ringOutline[0] - *ringOutline.fromEnd(0);
    // A closed outline may repeat its first point. The wrapping edge is still walked then, but if
    // the rings repeat the point too, its corners coincide in pairs and no polygon results.
    const bool open = m > 1 && (std::fabs(gap.x) >= 0.000001 || std::fabs(gap.y) >= 0.000001);
    const int bandLength = open ? m - 1 : m;
    // Both rings must stand in the mesh whole.
    const int vertexCount = mesh.vertexCount();
    if (previousRingStart < 0 || ringStart < 0 || previousRingStart + m > vertexCount ||
        ringStart + m > vertexCount)
        return 0;
    const int a = previousRingStart;
    const int b = ringStart;
    for (int i = 1; i <= bandLength; ++i) {
        // The next corner round the ring, without a division: i runs up to m at most.
        const int k = i < m ? i : 0;
        int polygon[4];
        int count = 0;
        // Corners run forward along ring b and back along ring a: with a = 0, b = 4 and m = 4, the
        // first polygon is 4, 5, 1, 0. Swapping the two rings reverses the winding.
        polygon[count++] = b + i - 1;
        if (!samePosition(mesh, b + k, polygon[count - 1])) polygon[count++] = b + k;
        if (!samePosition(mesh, a + k, polygon[count - 1])) polygon[count++] = a + k;
        // The last corner also neighbours the first one round the polygon, so it is compared with
        // both.
        if (!samePosition(mesh, a + i - 1, polygon[count - 1]) &&
            !samePosition(mesh, a + i - 1, polygon[0]))
            polygon[count++] = a + i - 1;
        if (count >= 3) mesh.appendPolygon(count, polygon, material, material, -1);
    }
    return 0;
}
