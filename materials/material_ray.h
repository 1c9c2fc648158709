#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/vector3.h"

class Object;
class Scene;

// One ray of the software renderer and its nearest hit: what the material channels fill before a
// cast and what shadeSurfacePoint reads after it. It lives on the stack of the call that casts it,
// so threads never share one.
struct Ray {
    int32_t depth = 0;        // bounce level: 0 for primary rays
    uint8_t active = 1;       // carried into the shading record of the hit (rayTraced)
    uint8_t surfaceless = 0;  // only the distance is needed
    uint8_t extra = 0;        // carried into the shading record of the hit (noShadows)
    Vector3 origin;
    Vector3 direction;  // unit length

    // Written by the cast on a hit.
    double t = 0.0;
    Object* hitObject = nullptr;  // cleared before the cast; stays empty on a miss
    int32_t hitObjectIndex = -1;
    int32_t hitElement = -1;
    uint8_t frontFacing = 0;
    Vector3 point;
    Vector3 normal;
    Vector3 texCoord;
    Vector3 surfaceU;
    Vector3 surfaceV;
    double vertexAmbient = -1.0;  // -1 when the mesh carries none

    // Objects the ray must not hit while they are not fully opaque.
    DynArray<Object*> exclusion{0, 10};
};

// Casts the secondary rays of the channels; the ray tracer builds it and the start-up unit
// registers it before any render thread runs. Render threads call it concurrently.
class MaterialRayCaster {
  public:
    virtual ~MaterialRayCaster() = default;

    // Finds the nearest hit within maxDistance (0 or less: unlimited): true with the hit fields
    // set.
    virtual bool castRay(Ray& ray, Scene* scene, double maxDistance) const = 0;

  protected:
    MaterialRayCaster() = default;
    MaterialRayCaster(const MaterialRayCaster&) = default;
    MaterialRayCaster& operator=(const MaterialRayCaster&) = default;
};

// The registered caster, or none (nothing is ever hit, so secondary rays see the background).
// Set on the main thread before rendering starts.
const MaterialRayCaster* materialRayCaster();
void setMaterialRayCaster(const MaterialRayCaster* caster);
// Through the registered caster; false without one.
bool castRay(Ray& ray, Scene* scene, double maxDistance);
