#pragma once

#include "geometry/geometry_interface.h"

// Copies the mesh with every polygon that is not strictly convex replaced by convex pieces cut off
// its outline; all attributes carry over with their indices. Polygons whose corners lie on a line,
// or that name attributes the source does not have, are dropped; every element arrives as a
// polygon. Elements of any length are split when the store hands out its own lists. Returns 0.
int splitConcavePolygons(const GeometryInterface& source, GeometryInterface& target);
