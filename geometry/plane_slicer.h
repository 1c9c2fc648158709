#pragma once

#include <cstdint>

#include "geometry/packed_obj_db.h"
#include "geometry/plane.h"

// Cuts a packed mesh in two along a plane and closes each half with cap polygons along the cut,
// for breaking objects into pieces.
class PlaneSlicer {
  public:
    // Squared distance within which the ends of cut segments chain into a cap's loop.
    static constexpr double kSameSquared = 0.001;

    // Clears both results and fills them with the parts of source's elements on the positive side
    // (n.p + d >= 0) and on the negative side, each part as a polygon of its own vertices. With
    // caps, the cut is closed by one cap element per result (material capMaterial, tag -1, cap
    // flag set). True when some edge of the source crossed the plane. The source is unchanged.
    // A zero plane, or a result that is the source or the other result, is refused: false, and
    // the distinct results are left empty.
    static bool sliceByPlane(const PackedObjDB& source, bool caps, int16_t capMaterial,
                             const Plane& plane, PackedObjDB& positive, PackedObjDB& negative);

    // Gives every cap element of at least three vertices an orientation facing away from the
    // centre of the store's box, its flat normal and texture coordinates across its own box.
    static void finishCaps(PackedObjDB& store);
};
