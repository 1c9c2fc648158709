#pragma once

#include <cstdint>

#include "core/vector3.h"

class Object;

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

// Whether the ray meets the object's Render element before tMax (none, or 1e6 and more, means no
// limit); fills the record for a hit. Reads only the world-space copy, the element boxes and the
// stored Gradients output, so ray-tracing threads may call it while the ports are held.
bool rayHitsElement(Object* object, int element, RayRecord& ray, const double* tMax);
