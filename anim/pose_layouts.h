#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/vector3.h"

// The line, circle, square and filled layouts of a pose's distribution pass, over plain element
// inputs: each element's box about its pivot in, each element's pivot point and rotation out. The
// pose turns a placement into the member's new local transform: T's origin kept, translate :=
// position - origin, the rotation, scale 1 and the default rotate order.

// One placed element, as its object reports it about its pivot (the plain box for the line
// layouts, the typographic box of a text character for the others).
struct LayoutElement {
    Vector3 boxMin;  // the box relative to the pivot
    Vector3 boxMax;
    Vector3 centre;  // the centre point returned with the box
};

// The layout settings of the pose: the distribution type id, size, first and second parameter,
// end angle and seed.
struct LayoutSettings {
    int32_t type = 10205;
    double size = 50;
    double param1 = 50;
    double param2 = 0;
    double param2b = 360;
    int32_t seed = 0;
};

struct LayoutPlacement {
    bool placed = false;  // false: the layout leaves this member as it is
    Vector3 position;     // where the pivot goes
    Vector3 rotation;     // Euler angles in degrees
};

// The shape radii of the circles, squares and filled layouts: a positive first parameter flattens
// the shape along the axis of ra, a negative one along the axis of rb.
struct LayoutRadii {
    double ra = 0;
    double rb = 0;
};
LayoutRadii layoutRadii(double size, double param1);

// True for the types this pass places (lines, circles, squares, filled circles and squares).
bool isShapeLayout(int32_t type);

// The current placement of every element, in order. Types without a placement here (none, the
// spheres, the scatter layouts and unnamed ids) give unplaced entries. The circles, squares and
// filled layouts restart the shared generator from seed + 1 and the filled ones draw their jitter
// from it.
//
// Sizes outside the layouts' reach are clamped instead of failing: a line layout has at least
// one row (rows beyond the elements stay empty); grids have at least one row and column; zero
// sums, sizes and one-element rows or columns place at the middle of their span.
std::vector<LayoutPlacement> placeShapeLayout(const LayoutSettings& settings,
                                              std::span<const LayoutElement> elements);

// The older placement (records written before version 4): only lines, circles and squares place,
// from the extents of the members' local bounding boxes instead of boxes about their pivots; the
// depth line is laid out as a vertical line, the X square is laid out as the current one turned
// like the X circle. It draws no random numbers.
std::vector<LayoutPlacement> placeShapeLayoutLegacy(const LayoutSettings& settings,
                                                    std::span<const Vector3> extents);

// The shuffle of the animated elements' layout positions: restarts the shared generator from
// seed + 1, then moves entries only within consecutive blocks of shuffleType entries (1 moves
// nothing), or through the whole list when shuffleType is negative; 0 leaves the list alone.
void shuffleLayoutOrder(std::span<int> positions, int32_t shuffleType, int32_t seed);
