#pragma once

#include "core/dyn_array.h"
#include "core/vector3.h"
#include "geometry/vector3f.h"

class PackedObjDB;
struct HitShadingData;

// What the object classes that shade hits on packed meshes share: filling the shading record from
// the three corners of the hit triangle.
namespace hit_corners {

Vector3 toVector(const Vector3f& v);
// A position as the packed mesh stores it (floats), widened back.
Vector3 singlePrecision(const Vector3& v);
// e0 = c0 - c2, e1 = c1 - c2, base c2.
void fillBase(Vector3 out[3], const Vector3& c0, const Vector3& c1, const Vector3& c2);
// True when every corner indexes a list of count entries.
bool cornersInside(const int corner[3], int count);
// The texture coordinates of the corners (request bit 0x1) and their u and v gradients (bit 0x2),
// when the mesh has texture coordinates and the record holds gradients for every corner; zero
// texture coordinates and v gradients otherwise. The packed mesh has no per-vertex values:
// vertexValue[0] is -1.
void fillSurfaceCoordinates(const PackedObjDB& mesh, const DynArray<Vector3f>* uGradients,
                            const DynArray<Vector3f>* vGradients, const int corner[3],
                            HitShadingData& data);

}  // namespace hit_corners
