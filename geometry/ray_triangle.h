#pragma once

#include <cmath>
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

// The element hit test's triangle arithmetic in floats (Moller-Trumbore), shared by every ray
// caster so that they all decide alike: origin o, direction d, corner a, edges e1 = b - a and
// e2 = c - a. True with the distance t and the weights u, v of b and c when the ray meets the
// triangle at t >= 0.001; nearly edge-on triangles (|det| < 1e-4) are missed.
inline bool rayMeetsTriangle(const float o[3], const float d[3], const float a[3],
                             const float e1[3], const float e2[3], float& t, float& u, float& v) {
    const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                        d[0] * e2[1] - d[1] * e2[0]};
    const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    if (std::fabs(det) < 0.0001f) return false;
    const float inv = 1.0f / det;
    const float s[3] = {o[0] - a[0], o[1] - a[1], o[2] - a[2]};
    u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                        s[0] * e1[1] - s[1] * e1[0]};
    v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
    return t >= 0.001f;
}
