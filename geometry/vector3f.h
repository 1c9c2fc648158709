#pragma once

#include <cmath>

// Three floats: the single-precision vector of the packed mesh.
struct Vector3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Unit vector in single precision; a zero vector comes back unchanged. The length is written
    // when asked for.
    Vector3f normalized(float* length = nullptr) const {
        const float len = std::sqrt(x * x + y * y + z * z);
        if (length != nullptr) *length = len;
        if (len == 0.0f) return *this;
        return {x / len, y / len, z / len};
    }

    bool operator==(const Vector3f& o) const = default;
};
