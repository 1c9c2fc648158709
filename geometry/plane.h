#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/vector3.h"

// The plane a x + b y + c z + d = 0 with (a, b, c) a unit normal. All four zero
// stands for "no plane".
struct Plane {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;

    // Scales normal and distance by the normal's length; 0, or -1 and the zero
    // plane for a zero (or non-finite) normal.
    int set(const Vector3& normal, double distance);
    int set(double na, double nb, double nc, double nd);

    bool isZero() const { return a == 0.0 && b == 0.0 && c == 0.0 && d == 0.0; }
};

// Plane through three points, its normal (p1 - p0) x (p2 - p0); 0, or -1 and the
// zero plane when the points are on a line.
int planeFromPoints(Plane& plane, const Vector3& p0, const Vector3& p1, const Vector3& p2);

// Newell plane of a closed polygon, facing the side from which it runs
// counter-clockwise, through the mean of its points; 0, or -1 and the zero plane
// for fewer than 3 points or a zero normal.
int planeOfPoints(Plane& plane, const DynArray<Vector3>& points);

// Where the segment a-b meets the plane. An end within 0.0001 of the plane counts
// as on it; a segment ending on the plane reports false, so that of two segments
// meeting there only the one starting there reports the point. point is left
// untouched when the segment misses the plane.
bool intersectSegmentPlane(const Plane& plane, const float (&a)[3], const float (&b)[3],
                           float (&point)[3], float& t, uint8_t& aFront, uint8_t& aOnPlane,
                           uint8_t& bOnPlane);
