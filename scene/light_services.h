#pragma once

#include <cstdint>

#include "core/matrix4.h"
#include "core/vector3.h"

class Object;
class Scene;

// What a light's shadow factor needs from the renderers, which live in later libraries: shadow
// maps and a shadow-ray caster. Without them a scene shades as if nothing blocked its lights.

// The per-frame depth image of one light. The shadow pass of a renderer derives its maps from
// this, attaches one to the light for the frame (Light::setShadowMap) and destroys it afterwards;
// the light only reads it, never owns, copies or deletes it. Worker threads call the readers
// concurrently, so they must not write the map.
class ShadowMap {
  public:
    virtual ~ShadowMap() = default;

    // World-to-light matrix: a transformed point has its viewing depth in -z.
    virtual Matrix4 viewMatrix() const = 0;
    // The light-space box of a DIRECTIONAL light's map: x min, y min, z min, x max, y max, z max.
    virtual void bounds(double out[6]) const = 0;
    // 1 unless the light is a SPOT light; then the lens of the camera the map was rendered from.
    virtual double focalFactor() const = 0;
    // Size of the depth image in pixels, -1 when it has no pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The filtered fraction of light that reaches the depth at that pixel: 1 fully lit.
    virtual double lookup(int x, int y, double depth) const = 0;

  protected:
    ShadowMap() = default;
    ShadowMap(const ShadowMap&) = default;
    ShadowMap& operator=(const ShadowMap&) = default;
};

// One shadow ray, on the stack of the shading call that casts it, so threads never share one.
struct ShadowRay {
    int32_t depth = 0;
    // The light sets the first and third; the second exactly when transparent shadows are off.
    uint8_t options[3] = {1, 0, 1};
    Vector3 origin;
    Vector3 direction;

    // Filled by castRay on a hit, for castRay's caller and for shadeSurfacePoint.
    double hitDistance = 0.0;
    Object* hitObject = nullptr;
    int hitElement = -1;
    Vector3 hitPoint;
    Vector3 hitNormal;
    Vector3 hitTexCoord;
};

// Casts the shadow rays of lights through the scene's ray tree and shades what they hit; the ray
// tracer builds it and the start-up unit registers it before any render thread runs. Render
// threads call it concurrently.
class ShadowRayCaster {
  public:
    virtual ~ShadowRayCaster() = default;

    // True on a hit within maxDistance (0 or less: no limit), with the hit fields of the ray set.
    virtual bool castShadowRay(ShadowRay& ray, Scene* scene, double maxDistance) const = 0;
    // The colour of the surface a ray hit, as material shading sees it; alpha is its opacity.
    virtual void shadeShadowHit(const ShadowRay& ray, float rgba[4]) const = 0;

  protected:
    ShadowRayCaster() = default;
    ShadowRayCaster(const ShadowRayCaster&) = default;
    ShadowRayCaster& operator=(const ShadowRayCaster&) = default;
};

// The registered caster, or none: lights then shade as if nothing blocked them (no ray hits, and
// a hit surface would count as opaque black). Set on the main thread before rendering starts.
const ShadowRayCaster* shadowRayCaster();
void setShadowRayCaster(const ShadowRayCaster* caster);

// Two RGBA colours within 0.001 per channel, each difference taken in single precision.
bool colorsNearlyEqual(const float a[4], const float b[4]);
