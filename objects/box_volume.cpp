/*
 * Tests whether mesh geometry reaches into a convex volume bounded by six planes. The corners come
 * first and computePlanes derives the planes from them; the tests read only the planes, so a
 * changed corner has no effect until computePlanes runs again. touchesGeometry settles the easy
 * cases with one bit per vertex and plane, and passes only the undecided elements to clipPolygon,
 * which cuts them down plane by plane.
 */
#include "objects/box_volume.h"

#include "geometry/packed_obj_db.h"

namespace box_volume_detail {

// The corner triples of the six planes, chosen so that every normal points out of the volume.
constexpr int kPlaneCorners[6][3] = {{1, 0, 2}, {7, 6, 4}, {6, 2, 0},
                                     {7, 5, 1}, {5, 4, 0}, {7, 3, 2}};
// Bit i stands for planes[i].
constexpr int kAllPlanes = 0x3F;

// Negative inside, positive outside; the callers need only the sign and the ratio of two values,
// so the normal's length does not matter.
double signedDistance(const Plane& plane, const Vector3& p) {
    return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}

}  // namespace box_volume_detail

BoxVolume::BoxVolume() = default;

void BoxVolume::copy(const BoxVolume& other) {
    for (Plane& plane : planes)
        plane = Plane{};
    for (int i = 0; i < 8; ++i)
        corners[i] = other.corners[i];
    for (int i = 0; i < 6; ++i)
        planes[i] = other.planes[i];
}

void BoxVolume::computePlanes() {
    using box_volume_detail::kPlaneCorners;
    for (int i = 0; i < 6; ++i) {
        planeFromPoints(planes[i], corners[kPlaneCorners[i][0]], corners[kPlaneCorners[i][1]],
                        corners[kPlaneCorners[i][2]]);
    }
}

void BoxVolume::fromRays(const Vector3 r0[2], const Vector3 r1[2], const Vector3 r2[2],
                         const Vector3 r3[2]) {
    const Vector3* rays[4] = {r0, r1, r2, r3};
    for (int k = 0; k < 4; ++k) {
        corners[k] = rays[k][0];
        corners[k + 4] = rays[k][1];
    }
    computePlanes();
}

bool BoxVolume::clipPolygon(const DynArray<Vector3>& points) const {
    using box_volume_detail::signedDistance;
    DynArray<Vector3> current(points);
    DynArray<Vector3> next(points.count() + 8, 16);
    for (const Plane& plane : planes) {
        next.setCount(0);
        const int n = current.count();
        for (int i = 0; i < n; ++i) {
            const Vector3& q0 = current[i == 0 ? n - 1 : i - 1];
            const Vector3& q1 = current[i];
            const double d0 = signedDistance(plane, q0);
            const double d1 = signedDistance(plane, q1);
            // The crossing goes in before q1 to keep the outline's order. With d0 = -1 and d1 = 3
            // the factor is -1 / -4 = 0.25, a quarter of the way from q0; opposite signs keep the
            // divisor from being zero.
            if (d0 * d1 < 0.0) next.append(q0 + (q1 - q0) * (d0 / (d0 - d1)));
            if (d1 < 0.0) next.append(q1);
        }
        if (next.count() < 3) return false;
        current = next;
    }
    return current.count() > 0;
}

bool BoxVolume::touchesGeometry(const PackedObjDB* mesh) const {
    using box_volume_detail::kAllPlanes;
    using box_volume_detail::signedDistance;
    if (mesh == nullptr || mesh->vertexCount() <= 0) return false;
    const int n = mesh->vertexCount();
    DynArray<uint8_t> codes(n, 10);
    int any = 0;
    for (int v = 0; v < n; ++v) {
        const Vector3 p = mesh->vertex(v);
        int code = 0;
        for (int i = 0; i < 6; ++i) {
            // A vertex exactly on a plane counts as inside here, whereas clipPolygon drops it.
            if (signedDistance(planes[i], p) <= 0.0) code |= 1 << i;
        }
        if (code == kAllPlanes) return true;
        codes.append(static_cast<uint8_t>(code));
        any |= code;
    }
    // A bit that no vertex has means the whole mesh lies beyond that plane.
    if (any != kAllPlanes) return false;

    // Elements are read whole (up to the mesh store's element size), never into a fixed buffer.
    DynArray<int> indices(0, 64);
    DynArray<Vector3> points(0, 64);
    for (int e = 0; e < mesh->elementCount(); ++e) {
        int kind = 0;
        int material = 0;
        indices.setCount(0);
        mesh->elementVertexIndices(e, kind, material, indices);
        int reach = 0;
        points.setCount(0);
        for (int index : indices) {
            if (index < 0 || index >= n) continue;
            reach |= codes[index];
            points.append(mesh->vertex(index));
        }
        // The same test for one element: a reach of 0x3B lacks bit 2, so all its corners are
        // outside planes[2].
        if (reach != kAllPlanes) continue;
        if (clipPolygon(points)) return true;
    }
    return false;
}
