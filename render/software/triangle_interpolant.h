#pragma once

#include <cstdint>

#include "core/vector3.h"

struct RasterObject;

// The surface at one spot of a rasterised triangle, as material shading reads it.
struct SurfaceSample {
    int32_t status = 0;
    uint8_t statusFlag = 0;
    int32_t backFacing = 0;
    Vector3 position;
    Vector3 normal;
    Vector3 objectPosition;
    Vector3 objectNormal;
    Vector3 tangentA;
    Vector3 tangentB;
    // The texture footprint; the two further values are kept at 0.
    double uMin = 0.0, vMin = 0.0, uMax = 0.0, vMax = 0.0;
    double spare[2] = {0.0, 0.0};
    Vector3 cornerPositions[4];
    Vector3 cornerNormals[4];
    double scalar = -1.0;
};

// One fan triangle (P, Q, R) of a polygon prepared for blending: every attribute is held as two
// edges and a base, value(u, v) = u (X_P - X_R) + v (X_Q - X_R) + X_R, in single precision.
struct TriangleInterpolant {
    static constexpr int32_t kTexCoords = 1;
    static constexpr int32_t kTangents = 2;
    static constexpr int32_t kFootprint = 4;
    static constexpr int32_t kObjectSpace = 8;

    float position[3][3] = {};
    float normal[3][3] = {};
    float objectPosition[3][3] = {};
    float objectNormal[3][3] = {};
    uint8_t backFacing = 0;
    float uv[3][3] = {};
    float tangentA[3][3] = {};
    float tangentB[3][3] = {};
    double scalar[3] = {-1.0, 0.0, 0.0};
    // Whether the mesh has the per-vertex value (an edge of exactly -1 is a real value then).
    uint8_t hasScalar = 0;
    int32_t features = 0;

    // Fills the interpolant of fan triangle `fan` of polygon `face` of a gathered object: world
    // positions and normals (the vertex normals when the mesh has them, else the face normal;
    // turned towards the camera when the polygon faces away), object-space ones, texture
    // coordinates when asked for and the mesh's per-vertex value when it has one. False for a
    // polygon that is not there.
    bool prepare(const RasterObject& object, int face, int fan, int32_t features);

    // Blends the attributes at the centroid weights (u, v) and, for the footprint, at the four
    // pixel corners.
    void evaluate(SurfaceSample& sample, double u, double v, const double cornerU[4],
                  const double cornerV[4]) const;
};
