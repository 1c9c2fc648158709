#pragma once

#include <cstdint>

#include "geometry/packed_obj_db.h"

// One fan triangle of a mesh element on the world copy: its corners (indices into the vertex
// lists), the world vertices, and the first corner with the two edges from it in single
// precision - the numbers the element test hands to the ray-triangle test. The element test and
// the ray tracer's prepared triangles both come from here, so they agree bit for bit.
struct FanTriangle {
    int32_t corners[3];
    const PackedVertex* world[3];
    float a[3];
    float e1[3];
    float e2[3];
};

// Visits the fan triangles (run[0], run[k + 1], run[k + 2]) of the element in fan order,
// skipping those with a corner outside the world vertices; visit(const FanTriangle&) returns
// true to stop. False when the element's record does not describe a run of the index list.
template <class Visit>
bool forEachFanTriangle(const PackedObjDB& mesh, int element, Visit&& visit) {
    const PackedElement* record = mesh.elementRecord(element);
    const DynArray<int32_t>& indexList = mesh.indexList();
    if (record == nullptr || record->first < 0 || record->count == 0xFFFF ||
        int64_t{record->first} + record->count > indexList.count()) {
        return false;
    }
    const DynArray<PackedVertex>& world = mesh.worldVertices();
    const int32_t* run = indexList.data() + record->first;
    for (int k = 0; k + 2 < record->count; ++k) {
        FanTriangle tri{{run[0], run[k + 1], run[k + 2]}, {}, {}, {}, {}};
        bool inside = true;
        for (int32_t c : tri.corners) {
            if (c < 0 || c >= world.count()) inside = false;
        }
        if (!inside) continue;
        const PackedVertex& a = world[tri.corners[0]];
        const PackedVertex& b = world[tri.corners[1]];
        const PackedVertex& c = world[tri.corners[2]];
        tri.world[0] = &a;
        tri.world[1] = &b;
        tri.world[2] = &c;
        tri.a[0] = a.x;
        tri.a[1] = a.y;
        tri.a[2] = a.z;
        tri.e1[0] = b.x - a.x;
        tri.e1[1] = b.y - a.y;
        tri.e1[2] = b.z - a.z;
        tri.e2[0] = c.x - a.x;
        tri.e2[1] = c.y - a.y;
        tri.e2[2] = c.z - a.z;
        if (visit(static_cast<const FanTriangle&>(tri))) break;
    }
    return true;
}
