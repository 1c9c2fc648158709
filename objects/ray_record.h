#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/vector3.h"
#include "geometry/vector3f.h"

class Object;
class PackedObjDB;

// One ray of the ray tracer and what it hit: the part of the renderer's ray record that an
// object's element test reads and writes.
struct RayRecord {
    Vector3 origin;
    Vector3 direction;
    uint8_t occlusionOnly = 0;  // set: only t, object and element are written
    double t = 0.0;
    Object* object = nullptr;
    int element = -1;
    bool frontFacing = false;
    Vector3 hitPoint;
    Vector3 normal;    // world space, interpolated
    Vector3 texCoord;  // (u, v, 0)
    Vector3 uGradient;
    Vector3 vGradient;
    double vertexValue = -1.0;  // -1 when the mesh has no per-vertex scalars
};

// What the element test reads of an object besides its element boxes: the Render mesh, whose
// world-space copy it meets, and the stored Render Gradients output (none when the object has no
// such port). Asked of the ports once, on the thread that owns them, then read by every hit.
struct ElementSurfaceSource {
    const PackedObjDB* mesh = nullptr;
    const DynArray<Vector3f>* uGradients = nullptr;
    const DynArray<Vector3f>* vGradients = nullptr;
};

// The object's source, through its ports: the calling thread must be free to ask them.
ElementSurfaceSource elementSurfaceSourceOf(Object* object);

// Whether the ray meets the object's Render element before tMax (none, or 1e6 and more, means no
// limit); fills the record for a hit. Reads only the element boxes and what the source holds, so
// ray-tracing threads may call it while the ports are held; the source must be the object's.
bool rayHitsElement(Object* object, const ElementSurfaceSource& source, int element, RayRecord& ray,
                    const double* tMax);
// The same with the object's source asked of its ports first.
inline bool rayHitsElement(Object* object, int element, RayRecord& ray, const double* tMax) {
    return rayHitsElement(object, elementSurfaceSourceOf(object), element, ray, tMax);
}
