#pragma once

#include "core/dyn_array.h"
#include "core/vector3.h"
#include "geometry/plane.h"

class PackedObjDB;

// A convex volume of eight corners (0-3 the near face, 4-7 the far face, corner k of one face
// opposite corner k of the other) and the six planes through them; a point is inside a plane when
// normal . p + d <= 0. The 3D view builds one from the corner rays of a selection rectangle.
class BoxVolume {
  public:
    // Planes zeroed; the corners are the caller's to set.
    BoxVolume();
    // Planes zeroed, then every corner and plane copied.
    void copy(const BoxVolume& other);

    // Plane i through the corner triple of row i of the fixed table.
    void computePlanes();
    // Each ray is (near point, far point): the near points make corners 0-3, the far ones 4-7.
    void fromRays(const Vector3 r0[2], const Vector3 r1[2], const Vector3 r2[2],
                  const Vector3 r3[2]);
    // Whether anything of the polygon is left after clipping it against the six planes.
    bool clipPolygon(const DynArray<Vector3>& points) const;
    // Whether some vertex lies inside, or some polygon reaches into the volume.
    bool touchesGeometry(const PackedObjDB* mesh) const;

    Vector3 corners[8];
    Plane planes[6];
};
