#pragma once

#include "geometry/poly_shape2.h"

class Geo2Interface;

// What the face of an extruded object is built under.
struct FaceLoopRequest {
    double shadingAngle = 40.0;  // degrees: corners turning by more are doubled
    double spikeAngle = 0.0;     // degrees; 0 leaves spikes alone
    double pullBackDistance = 0.1;
    double frontFaceOffset = 0.0;
    bool noodle = false;
};

// The face of an extruded object as closed loops (entries chained into cycles): every contour of
// the flattened outline (any length) starting at its lowest, then leftmost point; loops that cross
// united (uniteCrossingLoops) unless noodle; outer loops
// counter-clockwise and holes clockwise by nesting; then, unless noodle, every loop offset
// outward by the face offset (raised to 0.03 when smaller in size), cleaned of near-duplicate
// points, welded where loops touch, with each corner sharper than the shading angle doubled;
// finally spikes are cut back when spikeAngle is not 0. Contours whose normal list does not
// match their points print "missing normals on profile.\n" and are left out. Returns 0.
int buildFaceLoops(const Geo2Interface* outline, const FaceLoopRequest& request, PolyShape2& face);

// Step of buildFaceLoops: when edges of the loops cross, replaces them by the boundary of the
// region they fill by the non-zero rule (loops turned first so that filled parts run
// counter-clockwise). Returns 1 when it united, 0 when nothing crossed.
int uniteCrossingLoops(PolyShape2& face);

// Step of buildFaceLoops: offsets, cleans, welds (uniting loops the offset made cross) and
// doubles the sharp corners of the loops.
int offsetFaceLoops(PolyShape2& face, double offset, double shadingAngle);

// The points of the loop through entry start, in chain order; stops at a broken or repeated link.
void loopPoints(const PolyShape2& shape, int start, DynArray<Vector2>& out);
