#pragma once

#include <cstdint>

#include "core/vector2.h"
#include "geometry/poly_shape2.h"
#include "objects/bevel_sampling.h"
#include "objects/bevelled_sides.h"

class PackedObjDB;

// One shaped end of a lathe: which end, its cap type, scale (percent) and offset, and where the
// perimeter profile ends there (x the ring's radius in the 100-unit fit of the face, y its
// height).
struct HeadTailCap {
    bool tail = false;  // false: the head, at the profile's lower end, facing down
    int32_t type = 2;   // CapType; only 3 to 8 build anything
    double scale = 100.0;
    double offset = 0.0;
    int32_t material = 0;
    Vector2 end{0.0, 0.0};
};

// The cap cross-section of a shaped cap type as (x along the axis, y the ring's scale) samples
// with their v, and its depth and slope scales for a face of half-size h. False for the types
// that build nothing here (None, Flat and unknown values).
bool headTailCrossSection(int32_t type, double scale, double h, BevelCrossSection& out,
                          double& depthScale, double& slopeScale);

// Appends one shaped cap of a lathe: rings of the face's contours along the cap cross-section,
// each scaled about its contour's centre, stitched like the sides; the first ring of the head
// and the last of the tail coincide with the sides' ring at that end of the profile. The head is
// built when bit 2 of the request's parts is set, the tail when bit 1 is. False when a ring was
// clipped to nothing or the sector cut cannot close a hole of the face.
bool buildHeadTailCap(const SideRequest& request, const PolyShape2& face, const HeadTailCap& cap,
                      PackedObjDB& mesh);
