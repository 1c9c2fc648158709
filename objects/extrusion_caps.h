#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "geometry/poly_shape2.h"

class PackedObjDB;

// A grid finer than this many lines per axis across a face is coarsened to it: tile sizes come
// from files and may be tiny, and every line multiplies the mesh.
inline constexpr int kMaxTileLinesPerAxis = 64;

// The tile size the face is actually cut with: the requested one, raised so that neither axis of
// the face's bounds needs more than kMaxTileLinesPerAxis lines. A size that is not a positive
// number becomes the face's extent (one tile).
Vector2 effectiveTileSize(const PolyShape2& face, const Vector2& tile);

// What the flat caps are built under.
struct CapRequest {
    bool meshingOn = false;
    Vector2 tile{25.0, 25.0};  // effective tile size (effectiveTileSize)
    int32_t caps = 1;          // bit 0 front, bit 1 back
    bool hasDepth = false;
    double depth = 0.0;
    int32_t frontMtlIdx = 0;
    int32_t backMtlIdx = 0;
    int32_t extrusionStyle = 0;  // 0 standard, 1 noodle (no caps), 2 lathe
    double buildAngleStart = 0.0;
    double buildAngleEnd = 360.0;
    int32_t buildAxis = 3;
    // Lathe with depth: the lower and upper end points of the perimeter profile's open shapes;
    // one pair of caps per shape.
    DynArray<Vector2> latheStarts;
    DynArray<Vector2> latheEnds;
};

// A face record made ready for capping: welded (points within 0.001 merged, repeated entries
// dropped) and, with meshing on, cut along the tile grid through the origin.
void prepareCapFace(const PolyShape2& face, const CapRequest& request, PolyShape2& out);

// Appends the front cap (z = depth / 2, normal +z) and, with depth, the back cap (z = -depth / 2,
// normal -z, polygons reversed) of the prepared faces: one vertex per face point, polygons from
// the triangulation of the loops, so no polygon spans a hole. A lathe's caps close its rings
// from outside: the lower one faces down, the upper one up. Returns 0.
int buildCapMesh(const CapRequest& request, const PolyShape2& front, const PolyShape2& back,
                 PackedObjDB& mesh);

// The lathe's turn of a point or normal for build axis 1 (X) or 2 (Y); axis 3 leaves it.
void rotateForBuildAxis(int axis, double& x, double& y, double& z);
