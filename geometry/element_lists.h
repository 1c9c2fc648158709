#pragma once

#include "core/dyn_array.h"
#include "geometry/geometry_interface.h"

// One element of a mesh store read whole: its kind, material, tag and index lists. The store's
// own lists are copied whatever their length; a store that hands out none is read through
// `element`, which stops at GeometryInterface::kElementBufferSize indices.
struct ElementLists {
    int kind = -1;
    int material = -1;
    int count = 0;
    int texCount = 0;
    int normalCount = 0;
    int tag = -1;
    DynArray<int> positions;
    DynArray<int> texCoords;
    DynArray<int> normals;

    void read(const GeometryInterface& source, int i);
};

// True when the first count entries of the list all lie in [0, limit).
bool indicesInRange(const DynArray<int>& list, int count, int limit);
