#pragma once

#include "core/dyn_array.h"
#include "core/vector2.h"

class PackedObjDB;

// Joins two rings of vertices already in the mesh (point i of each at previousRingStart + i and
// ringStart + i, one ring per point of ringOutline) into a band of quadrilaterals, one per outline
// edge, as polygons of the material. Corners that coincide are dropped, so a collapsed edge gives
// a triangle and a band of no width gives nothing. An open outline (first and last points apart)
// does not wrap round. Returns 0.
int stitchBevelBand(const DynArray<Vector2>& ringOutline, int material, int previousRingStart,
                    int ringStart, PackedObjDB& mesh);
