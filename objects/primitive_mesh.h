#pragma once

#include <cstdint>

#include "geometry/packed_obj_db.h"
#include "objects/primitive_settings.h"

// What the mesh builder asks of the object that owns the mesh: the image behind
// a part's proportional mapping, and the owner's material mapping of the fresh
// mesh.
class PrimitiveImageSize {
  public:
    virtual ~PrimitiveImageSize() = default;
    // True, with the image's width and height in pixels, when the top item of the
    // front material stack of the part uses the proportional "UVP" mapping.
    virtual bool imageSizeForPart(int part, int& width, int& height) const = 0;
    // Runs once the grids are built and before the normals are recomputed, so
    // that mappings see the generated normals. Does nothing unless overridden.
    virtual void applyMaterialMapping(PackedObjDB& mesh) const;
};

// Resolutions are clamped into 1..kMaxPrimitiveResolution before any count is
// derived, so that the ring and segment counts stay well inside int.
constexpr int32_t kMaxPrimitiveResolution = 1 << 20;
// A request whose mesh would exceed this many vertices (512 MB of packed
// vertices) builds nothing.
constexpr int64_t kMaxPrimitiveVertices = int64_t{1} << 24;

// Rebuilds mesh from the request: cleared, flags exactly texture coordinates
// and normals, then the grid of the primitive type with its part materials, the
// proportional image fit of each part, the owner's material mapping and, for a
// shading angle of 0 or more, the normals recomputed under that angle.
// imageSize may be null (no image fit, no mapping). DISK and the nulls give an
// empty mesh; types outside 1..13 build a sphere.
//
// Returns 0; -1 when the request cannot give a sound mesh (a size that is
// negative or not finite, or more than kMaxPrimitiveVertices vertices): the
// mesh is then left empty with flags 3.
//
// Values per type (W H D = primVal1 primVal2 primVal3): SPHERE radii along X,
// Y, Z; PLANE width and height; FLOOR width and depth; CUBE and SLAB width,
// height, depth; CYLINDER and CONE radius along X, height, radius along Z;
// TORUS ring radii along X and Z, tube radius; PYRAMID3 base size, height, base
// depth; PYRAMID4 base width, height, base depth.
int buildPrimitiveMesh(const PrimitiveSettings& request, PackedObjDB& mesh,
                       const PrimitiveImageSize* imageSize);
