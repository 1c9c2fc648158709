#pragma once

#include <memory>

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "geometry/shape2_db.h"

class PackedObjDB;

// The flattened outline of a profile: the contour store a profile's flattened-profile ports fill,
// optionally carrying a triangle mesh with the contours.
class ProfileGeometry : public Shape2DB {
  public:
    ProfileGeometry();
    // The mesh is copied whole when present.
    ProfileGeometry(const ProfileGeometry& other);
    ProfileGeometry& operator=(const ProfileGeometry& other);
    ~ProfileGeometry() override;

    // Removes the contours whose entry in drop is non-zero (entries past the end of drop keep
    // theirs); the later records move down and keep their order. Points, normals and texture
    // coordinates stay in their lists. Lengths already computed are computed again for the kept
    // contours. The number of contours removed.
    int removeContours(const DynArray<uint8_t>& drop);

    // An optional mesh carried with the contours; owned, null on construction and left alone by
    // clear. The flattened-profile ports never fill it.
    std::unique_ptr<PackedObjDB> mesh;
};

// The area enclosed by the polygon through points[indices[0]], points[indices[1]], ... (closed
// implicitly, either orientation): half the absolute shoelace sum. Fewer than three vertices give
// 0; an index outside the points reads as (0, 0).
double polygonArea(const DynArray<int32_t>& indices, const DynArray<Vector2>& points);
