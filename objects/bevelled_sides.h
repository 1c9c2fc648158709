#pragma once

#include <cstdint>
#include <functional>

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "core/vector3.h"
#include "geometry/poly_shape2.h"
#include "objects/bevel_sampling.h"

class PackedObjDB;

// What the sides are built under (the mesh request's values, the style's kind).
struct SideRequest {
    bool meshingOn = false;
    Vector2 tile{25.0, 25.0};  // effective tile size (effectiveTileSize)
    int32_t parts = 15;        // bit 2 perimeter sides, bit 3 hole sides
    double depth = 0.0;
    double perimXScale = 1.0;
    double holeXScale = 1.0;
    int32_t mitreMethod = 0;  // 0 one offset per cross-section, blended; 1 one per sample
    int32_t extrusionStyle = 0;
    int32_t buildAxis = 3;
    double buildAngleStart = 0.0;
    double buildAngleEnd = 360.0;
    // Width and height of the image a material part shows, for the texture aspect; none keeps
    // the plain mapping.
    std::function<bool(int part, int& width, int& height)> imageSize;
};

// One contour of the face with what every ring of it shares.
struct SideContour {
    DynArray<Vector2> outline;   // first point repeated at the end
    DynArray<Vector3> normals;   // N, to the right of travel
    DynArray<Vector3> tangents;  // E
    DynArray<double> u;
    double length = 0.0;
};

// The contour's rows: vertex normals and tangents (a point where the outline doubles back gets
// (0, 1, 0)), the first point repeated at the end, and u by length, reversed for a contour at
// odd depth.
void contourRows(const DynArray<Vector2>& points, bool odd, SideContour& rows);

// The sum of the unit directions into and out of sample j, normalised.
Vector2 sampleDirection(const DynArray<Vector2>& samples, int j);

// Outcome of buildBevelledSides.
enum SideResult : int {
    kSidesBuilt = 0,
    kSidesRingEmpty = -1,      // a ring clipped to nothing ended the build
    kSidesSectorRefused = -2,  // the lathe's sector cannot close a hole of the face: nothing built
};

// Appends the bevelled sides: for every contour of the face (outer contours with the perimeter
// cross-sections, nested ones with the hole cross-sections; a lathe uses the perimeter for both)
// one ring of vertices per cross-section sample, each pair of rings stitched into a band.
// Standard style: the ring is the contour offset sideways by x · depth · xScale at
// z = depth / 2 - y · depth. Lathe: the face fitted into a 200-unit square, scaled by x / 100 at
// z = y, turned by the build axis. Outward normals, smooth along each cross-section except where
// the face or the bevel doubles a point.
int buildBevelledSides(const SideRequest& request, const PolyShape2& face,
                       const DynArray<BevelCrossSection>& perimeter,
                       const DynArray<BevelCrossSection>& hole, PackedObjDB& mesh);
