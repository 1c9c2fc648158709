#pragma once

#include "core/vector3.h"

class PackedObjDB;

// Vertex normals of a packed mesh under a hard shading angle: faces meeting at a vertex at less
// than the angle share one averaged normal there; across a sharper edge the vertex is split so
// that each side keeps its own. All state belongs to the call, so different stores may be
// processed on several threads at once.
class MeshNormals {
  public:
    // Unit Newell normal of element i's positions; (0, 0, 0) for fewer than three vertices, a
    // zero normal or an index outside the elements.
    static Vector3 elementNormal(const PackedObjDB& store, int i);
    // Rebuilds the weld map and splits vertices across hard edges; angle in degrees, below 0
    // taken as 89.9. Returns true.
    static bool smoothNormals(PackedObjDB& store, double angle);
    // Fills every vertex normal from the weld map, negated when flip is set, and marks the store
    // as having normals. False, changing nothing, when the weld map is out of step with the
    // vertices.
    static bool accumulateNormals(PackedObjDB& store, bool flip);
    // smoothNormals then accumulateNormals; returns 1.
    static int computeNormals(PackedObjDB& store, double angle, bool flip);
};
