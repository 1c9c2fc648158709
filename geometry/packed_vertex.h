#pragma once

// One vertex of the packed mesh: everything a renderer needs at a corner in eight floats.
struct PackedVertex {
    float u = 0.0f;  // texture coordinate
    float v = 0.0f;
    float nx = 0.0f;  // normal
    float ny = 0.0f;
    float nz = 0.0f;
    float x = 0.0f;  // position
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const PackedVertex& o) const = default;
};
