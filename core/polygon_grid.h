#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/vector3.h"

// A polygon being cut into grid cells, with optional per-vertex texture coordinates and
// normals (each list is empty or has one entry per vertex). The lists grow as needed: cutting
// adds vertices, and source elements may have thousands.
struct TilePolygon {
    uint32_t attributeA = 0;  // words of the source element, copied to every piece
    uint32_t attributeB = 0;
    DynArray<Vector3> positions;
    DynArray<Vector3> texCoords;
    DynArray<Vector3> normals;

    int vertexCount() const { return positions.count(); }
    bool hasTexCoords() const {
        return texCoords.count() != 0 && texCoords.count() == positions.count();
    }
    bool hasNormals() const { return normals.count() != 0 && normals.count() == positions.count(); }
    // Empties the three lists, keeping their storage.
    void clear();

    // Appends vertex i of the source unless it lies within squared distance 0.001 of the last.
    void appendVertex(const TilePolygon& source, int i);
    // Appends the point where the source edge i -> i + 1 crosses coordinate[axis] == value,
    // with texture coordinate and (renormalised) normal interpolated alike.
    void appendCrossing(int axis, const TilePolygon& source, int i, double value);
};

// The grid: cell i on an axis spans [origin + i * size, origin + (i + 1) * size); a size of 0
// leaves that axis uncut. The callback gets every piece; the piece is overwritten by the next
// cell, so the callback copies what it keeps.
struct TileGrid {
    double cellSize[3] = {0.0, 0.0, 0.0};
    double origin[3] = {0.0, 0.0, 0.0};
    void (*callback)(void* context, const TilePolygon& piece) = nullptr;
    void* context = nullptr;
};

// Cuts the polygon along axis and the axes after it (callers start with 0) and hands every
// piece of three or more vertices to the grid's callback. A closing vertex that repeats the
// first is dropped from the polygon.
void tilePolygon(int axis, TilePolygon& polygon, const TileGrid& grid);
