#pragma once

#include "scene/light.h"

class MemberClassRegistry;

// The light that scenes create and write (class token "LightX").
class LightX : public Light {
  public:
    // A POINT light of colour 1, intensity 1, no falloff, range 5000, spot cone 15 / 30 degrees,
    // no shadows (softness 6, darkness 0.8, maps of 512 x 512). The first one builds the shared
    // shadow sample tables.
    LightX(Scene* scene, const char* name);
    // Under a new name, and into another scene by merge mode: node, transform, camera and light
    // fields; no shadow map.
    LightX(Scene* scene, const char* newName, const LightX& source);
    LightX(Scene* scene, const LightX& source, MergeMode mode);
    static LightX* cloneNamed(Scene* scene, const char* newName, const LightX& source);
    static LightX* copyFrom(Scene* scene, const LightX& source, MergeMode mode);

    LightX& operator=(const LightX& other) {
        assign(other);
        return *this;
    }

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override { return lightTable(); }
    const char* className() const override { return "LightX"; }
    // Equal flags, type and falloff, colours within 0.001 per channel, and intensity, range,
    // cone cosines and shadow settings each within 0.001. Placement and map sizes do not count.
    bool isEqual(const SceneMember* other) override;
    void markWithDependencies() override { setMarked(1); }
    void registerCommands() override;
    // The camera part, then the light fields (when the other is a light); no shadow map.
    Camera& assign(const Camera& other) override;

    // The light's range, not the camera's distance.
    void setDistance(double distance) override;
    double distance() const override;

    float shadowFactor(const Vector3& point, const Vector3& normal) const override;
    float diffuseIntensity(const Vector3& point, const Vector3& normal) const override;
    void specularColor(float out[4], const Vector3& eyePoint, const Vector3& point,
                       const Vector3& normal, double sharpness, const float* color) const override;
    LightType lightType() const override { return type_; }

    // Captures the world placement that the shading operations read, and for SPOT and
    // DIRECTIONAL lights refreshes the direction (the world z axis, normalised). Main thread,
    // before every frame.
    void updateDirection();

    // An INVERSE_SQUARE light closer than this to a point shades it as if from this distance,
    // instead of dividing by zero.
    static constexpr double kMinFalloffDistance = 1e-3;

  private:
    static NameTable& lightTable();

    // The intensity after the distance falloff from the light position; <= 0: no contribution.
    double attenuatedIntensity(const Vector3& lightPosition, const Vector3& point) const;
    // The spot's smooth-step factor at the point for a light at lightPoint: 0 outside the outer
    // cone, 1 inside the inner one.
    double coneFactor(const Vector3& lightPoint, const Vector3& point) const;
    float shadowFromMap(const Vector3& point) const;
    float shadowFromRays(const Vector3& point, const Vector3& normal) const;
};

// Registers "LightX" with the scene's factory, cloning and merging.
void registerLightXClass(MemberClassRegistry& registry);
