#pragma once

#include "geometry/geometry_interface.h"

// Mesh-to-mesh conversions for the model writers. Each reads source through the interface only
// and appends to target; neither store is otherwise changed.

// Splits every element into fans of at most maxSides corners sharing its first corner; all
// attributes carry over with their indices. Pieces of fewer than 3 corners are dropped, so
// maxSides below 3 yields no elements. Returns 0.
int quadrangulateMesh(const GeometryInterface& source, GeometryInterface& target, int maxSides);

// Copies the elements of one material (as material 0) with only the attributes they use,
// numbered in order of first use. An element with an index outside the source's attributes is
// left out. Returns 0.
int extractMaterialMesh(const GeometryInterface& source, GeometryInterface& target, int material);

// Copies the mesh with positions within tolerance of each other merged; corners that land on the
// place of their element's last corner are dropped and every element becomes a polygon. An
// element with a position index outside the source is left out. Returns 0.
int weldMesh(const GeometryInterface& source, GeometryInterface& target, double tolerance);
