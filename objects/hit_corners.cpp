/*
 * Packs the values at a hit triangle's three corners into two differences and a base, so that
 * shading can interpolate them with two weights. Texture coordinates and gradients share this
 * layout, and each is filled only when its request bit is set and its data is present.
 */
#include "objects/hit_corners.h"

#include "geometry/packed_obj_db.h"
#include "objects/object_p.h"

namespace hit_corners {

Vector3 toVector(const Vector3f& v) {
    return {v.x, v.y, v.z};
}

Vector3 singlePrecision(const Vector3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// With weights a and b for c0 and c1, the value is a*out[0] + b*out[1] + out[2]. Corners 5, 7, 4
// give 1, 3, 4; weights 0.5 and 0.25 give 5.25.
void fillBase(Vector3 out[3], const Vector3& c0, const Vector3& c1, const Vector3& c2) {
    out[0] = c0 - c2;
    out[1] = c1 - c2;
    out[2] = c2;
}

bool cornersInside(const int corner[3], int count) {
    return corner[0] < count && corner[1] < count && corner[2] < count;
}

void fillSurfaceCoordinates(const PackedObjDB& mesh, const DynArray<Vector3f>* du,
                            const DynArray<Vector3f>* dv, const int corner[3],
                            HitShadingData& data) {
    const bool hasTexCoords = (mesh.flags() & PackedObjDB::kHasTexCoords) != 0;
    if ((data.requestFlags & 0x1) != 0 && hasTexCoords) {
        Vector3 uv[3];
        for (int i = 0; i < 3; ++i) {
            const Vector3 t = mesh.texCoord(corner[i]);
            uv[i] = {t.x, t.y, 0.0};
        }
        fillBase(data.texCoord, uv[0], uv[1], uv[2]);
    } else {
        for (Vector3& v : data.texCoord)
            v = Vector3{};
    }

    // The null tests must precede the count checks, which dereference both lists.
    if ((data.requestFlags & 0x2) != 0 && hasTexCoords && du != nullptr && dv != nullptr &&
        cornersInside(corner, du->count()) && cornersInside(corner, dv->count())) {
        fillBase(data.uGradient, toVector((*du)[corner[0]]), toVector((*du)[corner[1]]),
                 toVector((*du)[corner[2]]));
        fillBase(data.vGradient, toVector((*dv)[corner[0]]), toVector((*dv)[corner[1]]),
                 toVector((*dv)[corner[2]]));
    } else {
        for (Vector3& v : data.vGradient)
            v = Vector3{};
    }

    data.vertexValue[0] = -1.0;
}

}  // namespace hit_corners
