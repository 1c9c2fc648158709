#pragma once

#include <cmath>
#include <cstdint>

#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "scene/camera.h"
#include "scene/merge_mode.h"

class ShadowMap;

// Written to files by name ("POINT" ...).
enum class LightType : int32_t { point = 0, directional = 1, spot = 2, ambient = 3 };
enum class LightFalloff : int32_t { abrupt = 0, linear = 1, inverseSquare = 2, none = 3 };

// The names written to files; null for a value outside the enumeration.
const char* lightTypeName(LightType type);
const char* lightFalloffName(LightFalloff falloff);

// The shared soft-shadow sample offsets: one table of the single offset (0, 1, 0) and the
// concentric disc samples of 4, 16, 36, 64, 144 and 256 points (radius 0.5, z 0).
struct ShadowSampleTables {
    static constexpr int kTableCount = 7;
    static constexpr int kSizes[kTableCount] = {1, 4, 16, 36, 64, 144, 256};

    // The table for a soft-shadow ray count: 1, 4, 16, 64, 144 and 256 have their own, any other
    // count takes the table of 36.
    const DynArray<Vector3>& forRayCount(int count) const;

    DynArray<Vector3> tables[kTableCount];
};

// Builds the tables on the first call and returns them; they never change afterwards. The first
// light constructed calls it, on the main thread, so render threads only ever read finished
// tables (and a first call from several threads at once would still build them once).
const ShadowSampleTables& buildShadowSampleTables();

// Replaces the list by n offsets on an m x m grid (m = trunc(sqrt(n))), mapped concentrically
// onto a disc of radius 0.5 in the x-y plane, or spread over the upper hemisphere (y up). With a
// spread > 0 the offsets are narrowed by spread / 1000 and normalised. A grid of one point gives
// the centre.
void concentricDiscSamples(DynArray<Vector3>& list, int n, bool hemisphere, double spread);

// The lighting node of a scene (member kind 3). It is a camera, so it can be placed, aimed and
// looked through; its mode is TRANSFORM, so its node transform places it. On top it carries the
// light's type, colour, intensity, falloff, spot cone and shadow settings.
//
// Threads: the renderer's worker threads call shadowFactor, diffuseIntensity and specularColor
// for many points at once. They only read: the light fields, the placement and direction captured
// by the last LightX::updateDirection (which the renderer calls on the main thread before its
// parallel part), the shadow map attached for the frame and the shared sample tables, which were
// built before any light existed to be shaded.
class Light : public Camera {
  public:
    // The camera (kind 3), then setDefaults(). Concrete lights are LightX.
    Light(Scene* scene, const char* name);
    Light(Scene* scene, const char* newName, const Light& source);
    Light(Scene* scene, const Light& source, MergeMode mode);
    ~Light() override;

    int32_t typeId() const override { return kMemberLight; }
    void registerCommands() override;
    // The camera defaults, then rotate order "zyx" and mode TRANSFORM.
    void setDefaults() override;

    // How much of the light reaches the point: 1 unshadowed, 0 fully blocked.
    virtual float shadowFactor(const Vector3& point, const Vector3& normal) const = 0;
    // The light arriving at the point, >= 0.
    virtual float diffuseIntensity(const Vector3& point, const Vector3& normal) const = 0;
    // The highlight seen from the eye point with that sharpness, in colour (or the light's colour
    // when none): RGBA.
    virtual void specularColor(float out[4], const Vector3& eyePoint, const Vector3& point,
                               const Vector3& normal, double sharpness,
                               const float* color) const = 0;
    virtual LightType lightType() const = 0;

    // Values outside 0-3 are ignored.
    void setType(int type);
    void setFalloff(int falloff);
    LightFalloff falloff() const { return falloff_; }
    void color(float out[4]) const;
    void setColor(const float rgba[4]);
    double intensity() const { return intensity_; }
    void setIntensity(double intensity) { intensity_ = intensity; }
    // The spot's half-angles: radians for units 1, else degrees.
    void angles(int units, double& inner, double& outer) const;
    // Each angle at most 90 degrees (a right angle in radians for units 1), stored as its cosine;
    // the outer cone is widened to the inner one when narrower.
    void setAngles(int units, double inner, double outer);
    double cosInner() const { return cosInner_; }
    double cosOuter() const { return cosOuter_; }
    bool castsShadow() const { return (flags_ & 1u) != 0; }
    void setCastsShadow(bool on);
    int shadowSoftness() const { return shadowSoftness_; }
    void setShadowSoftness(int softness) { shadowSoftness_ = softness; }
    double shadowDarkness() const { return shadowDarkness_; }
    void setShadowDarkness(double darkness) { shadowDarkness_ = darkness; }
    int setShadowMapWidth(int width) { return shadowMapWidth_ = width; }
    int setShadowMapHeight(int height) { return shadowMapHeight_ = height; }
    // The renderer's map for the current frame; none outside a frame. Not owned.
    const ShadowMap* shadowMap() const { return shadowMap_; }
    void setShadowMap(const ShadowMap* map) { shadowMap_ = map; }
    // The world direction of the light's z axis as last refreshed.
    Vector3 direction() const { return direction_; }

  protected:
    // Type, colour, intensity, falloff, distance, cone, flags and shadow settings; the map is not
    // taken and the direction not copied.
    void copyLightFields(const Light& source);
    // Flags, type and falloff equal; colour, intensity, range, cone cosines and shadow settings
    // within 0.001.
    bool hasEqualLightFields(const Light& other) const;

    uint32_t flags_ = 0;  // bit 0: casts shadows
    LightType type_ = LightType::point;
    float color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    double intensity_ = 1.0;
    LightFalloff falloff_ = LightFalloff::none;
    // Range of the ABRUPT and LINEAR falloffs; the camera's own distance keeps its default.
    double lightDistance_ = 5000.0;
    // Cosines of the spot's half-angles, 15 and 30 degrees by default; cosOuter_ <= cosInner_.
    double cosInner_ = std::cos(0.2617993917);
    double cosOuter_ = std::cos(0.5235987834);
    Vector3 direction_{0.0, 0.0, 1.0};
    const ShadowMap* shadowMap_ = nullptr;
    int32_t shadowSoftness_ = 6;
    double shadowDarkness_ = 0.8;
    int32_t shadowMapWidth_ = 512;
    int32_t shadowMapHeight_ = 512;
    // The world matrix the shading operations read, captured on the main thread.
    Matrix4 shadingPlacement_ = Matrix4::identity();
};

// What a shadow map of the light sees: world to light space (a directional light's rotation
// alone, a spot light's whole placement) and the bounds of the scene's renderable objects there
// (empty when there are none). Both shadow-map builders start from it.
void shadowLightSpace(Light& light, Matrix4& worldToLight, Box3& extent);
