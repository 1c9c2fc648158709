#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "geometry/ray_triangle.h"

// One element of the packed mesh: a run of `count` packed-vertex indices starting at `first` in
// the mesh's shared index list.
struct PackedElement {
    uint16_t kind = 0xFFFF;  // 0 polygon, 1 polyline, 2 point set
    uint16_t count = 0xFFFF;
    int32_t first = -1;
    int16_t material = -1;        // object part or material index, -1 none; read sign-extended
    int16_t secondMaterial = -1;  // a second part index; equal to material unless given apart
    int32_t tag = -1;
    uint8_t cap = 0;                  // 1 for a cap polygon made by slicing
    uint8_t severalLoops = 0;         // 1 when such a cap was joined from more than one loop
    DynArray<RayTriangle> triangles;  // filled by the ray tracer only
};
