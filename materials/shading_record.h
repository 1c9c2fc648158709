#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/vector3.h"

class Object;

// The needs bits that materials and stack items add to an object part's needs word.
enum ShadingNeedBits : int32_t {
    kNeedTexCoords = 0x1,
    kNeedSurfaceVectors = 0x2,
    kNeedLayerNormals = 0x4,     // the bump channel perturbs the four layer normals too
    kNeedProjectedCoords = 0x8,  // added by a stack item with a projected mapping
};

// What the materials of one object part need from the mesh builders before any shading: the
// material clears `reserved` and `reservedByte`, the stack clears `stackWord`, and both OR their
// bits into `flags`.
struct ShadingNeeds {
    int32_t reservedWord = 0;
    int32_t reserved = 0;
    uint8_t reservedByte = 0;
    int32_t stackWord = 0;
    int32_t flags = 0;
};

// One surface sample as every material evaluation reads it. The caller owns it (a local of the
// renderer or of shadeSurfacePoint) and fills it once; shading reads it, and only the bump
// channels write into it (objectNormal, normal, layerNormals). Fields not listed for the
// construction are the filler's to set.
struct ShadingRecord {
    uint8_t meshOnly = 0;  // set by the stack item's sampler: channels sample layers at a point
    int32_t depth = 0;     // 0 for a primary ray, one more per secondary ray
    uint8_t rayTraced = 0;
    uint8_t noShadows = 0;  // lights are taken as unshadowed
    int32_t elementIndex[2] = {0, 0};
    uint8_t frontFacing = 0;
    // 0 or more for a normal sample; negative for a sample of a hidden surface, which no style
    // lights and the HiddenLine style fills with its hidden fill colour.
    int32_t fillMarker = 0;
    Vector3 rayOrigin;
    Matrix4 mappingMatrix = Matrix4::identity();

    // Mapped texture coordinates of the footprint (corner a and corner b); a copy of the mesh
    // coordinates when meshOnly is set. In texture mode (ua, va) is the lookup position.
    double ua = 0.0, va = 0.0, wa = 0.0;
    double ub = 0.0, vb = 0.0, wb = 0.0;

    // Projection values copied from the stack item.
    uint8_t applySpread = 1;
    double applyWidth = 0.0;
    double applyHeight = 0.0;
    double inverseWidth = 1.0;
    double inverseHeight = 1.0;
    Vector3 applyCenter;
    Matrix4 applyMatrix = Matrix4::identity();

    // Point and normal in object coordinates; filled only for the projected mapping styles.
    Vector3 objectPoint;
    Vector3 objectNormal;
    // World space; the normal is unit length and does not point along the ray.
    Vector3 point;
    Vector3 normal;
    // The mesh's texture coordinates of the footprint, two corners.
    Vector3 meshA;
    Vector3 meshB;
    // The surface direction vectors of the hit, read by the bump channel.
    Vector3 surfaceU;
    Vector3 surfaceV;
    Vector3 layerPoints[4];
    Vector3 layerNormals[4];
    double fade = 1.0;  // the object's fade: 1 fully present
    // Objects the secondary rays from this sample must not hit while they are faded.
    DynArray<Object*> exclusion{0, 10};
    // The needs word of the object part (ShadingNeeds::flags).
    int32_t needs = 0;
    // The mesh's interpolated per-vertex ambient value; -1 when it has none.
    double vertexAmbient = -1.0;

    // Sets the four layer points and normals to copies of point and normal.
    void copyLayers() {
        for (int i = 0; i < 4; ++i) {
            layerPoints[i] = point;
            layerNormals[i] = normal;
        }
    }
};
