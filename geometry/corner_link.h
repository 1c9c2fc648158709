#pragma once

#include <cstdint>

// One (texture coordinate, normal) combination met at an input position, and the packed vertex
// made for it. Further combinations of the same position hang off `next` as a chain.
struct CornerLink {
    int32_t texCoord = -1;
    int32_t normal = -1;
    int32_t packed = -1;  // packed-vertex index, -1 until the position is first used
    int32_t next = -1;    // next extra link, -1 at the end of the chain

    bool matches(int32_t t, int32_t n) const { return texCoord == t && normal == n; }
};
