#pragma once

#include <cstdint>

// The ray tracer's triangle. The mesh store only holds, copies and frees these records; their
// numbers mean something to the ray tracer alone.
struct RayTriangle {
    int32_t vertices[3] = {0, 0, 0};  // packed-vertex indices
    int32_t element = 0;              // index of the element it came from
    uint8_t flags = 0;
    double leadValues[4] = {0.0, 0.0, 0.0, 0.0};
    float values[15] = {};
    double trailValues[4] = {0.0, 0.0, 0.0, 0.0};
};
