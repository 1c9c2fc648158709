/*
 * Holds the state lights share and the geometry behind their soft shadows. concentricDiscSamples
 * maps a square grid onto a disc or hemisphere, and buildShadowSampleTables uses its disc form to
 * fill the shared tables once; a table is later picked through forRayCount. Light keeps its cone
 * angles as cosines and copies its fields without refreshing the direction, which the concrete
 * light must do afterwards. shadowLightSpace updates the scene's world matrices first, then
 * gathers object bounds in light space.
 */
#include "scene/light.h"

#include <algorithm>
#include <cmath>

#include "core/math_constants.h"
#include "scene/light_services.h"
#include "scene/object.h"
#include "scene/scene.h"

namespace light_detail {

const char* const kTypeNames[] = {"POINT", "DIRECTIONAL", "SPOT", "AMBIENT"};
const char* const kFalloffNames[] = {"ABRUPT", "LINEAR", "INVERSE_SQUARE", "NONE"};

// The sample maths runs in full double precision, unlike the degree conversions.
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;

Vector3 normalizedIfNonZero(const Vector3& v) {
    return v.normalized();
}

// One disc offset of the grid point (s, t) in [-1, 1]^2, by the concentric mapping.
Vector3 discOffset(double s, double t) {
    double r = 0.0;
    double phi = 0.0;
    // Each branch below divides by the coordinate of larger magnitude, so only this point could
    // give 0 / 0.
    if (s == 0.0 && t == 0.0) return {0.0, 0.0, 0.0};  // the centre of an odd grid
    if (s >= -t) {
        if (s >= t) {
            // The larger coordinate becomes the radius, so squares turn into circles. For (1, 1),
            // r = 1 and phi is 45 degrees, giving the offset (0.354, 0.354).
            r = s;
            phi = (t * kQuarterPi) / s;
        } else {
            r = t;
            phi = kQuarterPi * (2.0 - s / t);
        }
    } else if (s <= t) {
        r = -s;
        phi = kQuarterPi * (4.0 + t / s);
    } else {
        r = -t;
        phi = kQuarterPi * (6.0 - s / t);
    }
    return {0.5 * r * std::cos(phi), 0.5 * r * std::sin(phi), 0.0};
}

Vector3 hemisphereOffset(int i, int j, int m, int n) {
    // With n = 4 the grid is 2 x 2, so k runs from 0 to 3 and picks one of the fixed directions.
    if (n == 4) {
        static const Vector3 kFixed[4] = {
            {0.0, 1.0, 0.0}, {0.0, 1.0, 1.0}, {1.0, 1.0, -1.0}, {-1.0, 1.0, -1.0}};
        const int k = i * 2 + j;
        return k == 0 ? kFixed[0] : normalizedIfNonZero(kFixed[k]);
    }
    // Counting from i + 1 keeps the first ring off the pole, where its points would coincide. With
    // m = 6 the rings lie at 15, 30, ... 90 degrees.
    const double theta = (static_cast<double>(i + 1) / m) * kHalfPi;
    double alpha = j * kTwoPi / m;
    // Odd rings are turned by half a step so that their points fall between those of the
    // neighbouring rings.
    if (i % 2 == 1) alpha += kPi / m;
    return {std::sin(alpha) * std::sin(theta), 0.9 * std::cos(theta) + 0.1,
            std::cos(alpha) * std::sin(theta)};
}

}  // namespace light_detail

const char* lightTypeName(LightType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < 4 ? light_detail::kTypeNames[i] : nullptr;
}

const char* lightFalloffName(LightFalloff falloff) {
    const int i = static_cast<int>(falloff);
    return i >= 0 && i < 4 ? light_detail::kFalloffNames[i] : nullptr;
}

void concentricDiscSamples(DynArray<Vector3>& list, int n, bool hemisphere, double spread) {
    // Emptied before the check, so a count of 0 or less leaves an empty list rather than the old
    // samples.
    list.setCount(0);
    if (n <= 0) return;
    // A count that is no square yields fewer samples than asked for: n = 10 gives m = 3 and nine
    // offsets.
    const int m = static_cast<int>(static_cast<float>(std::sqrt(static_cast<double>(n))));
    const double k = spread * 0.001;
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j) {
            Vector3 offset;
            if (hemisphere) {
                offset = light_detail::hemisphereOffset(i, j, m, n);
                // The height is replaced by 1 before normalising, so a small spread gives a narrow
                // bundle around the y axis.
                if (spread > 0.0) offset = Vector3{offset.x * k, 1.0, offset.z * k}.normalized();
            } else {
                // A one-point grid has no spacing to divide by: its point is the centre.
                if (m > 1) {
                    // Maps the index range onto [-1, 1] with both ends included: m = 4 gives -1,
                    // -1/3, 1/3 and 1.
                    const double t = 2.0 * (static_cast<double>(i) / (m - 1)) - 1.0;
                    const double s = 2.0 * (static_cast<double>(j) / (m - 1)) - 1.0;
                    offset = light_detail::discOffset(s, t);
                }
                if (spread > 0.0) offset = Vector3{offset.x * k, offset.y * k, 0.0}.normalized();
            }
            list.append(offset);
        }
    }
}

const DynArray<Vector3>& ShadowSampleTables::forRayCount(int count) const {
    // The indices follow the order of kSizes; adding a size there means changing these cases too.
    switch (count) {
        case 1:
            return tables[0];
        case 4:
            return tables[1];
        case 16:
            return tables[2];
        case 64:
            return tables[4];
        case 144:
            return tables[5];
        case 256:
            return tables[6];
        default:
            return tables[3];
    }
}

const ShadowSampleTables& buildShadowSampleTables() {
    // A function-local static: built once, thread-safe, never changed afterwards.
    static const ShadowSampleTables shared = [] {
        ShadowSampleTables t;
        // Set by hand, because the disc sampler would give (0, 0, 0) for a single point.
        t.tables[0].append(Vector3{0.0, 1.0, 0.0});
        for (int i = 1; i < ShadowSampleTables::kTableCount; ++i) {
            // A spread of 0 keeps the plain offsets, which the ray shadows scale by the light's
            // own softness.
            concentricDiscSamples(t.tables[i], ShadowSampleTables::kSizes[i], false, 0.0);
        }
        return t;
    }();
    return shared;
}

Light::Light(Scene* scene, const char* name) : Camera(scene, kMemberLight, name) {
    Light::setDefaults();
}

// The light fields keep their in-class defaults here; the derived constructor must call
// copyLightFields to take them from the source.
Light::Light(Scene* scene, const char* newName, const Light& source)
    : Camera(scene, kMemberLight, newName, source) {}

Light::Light(Scene* scene, const Light& source, MergeMode mode)
    : Camera(scene, kMemberLight, source, mode) {}

Light::~Light() = default;

void Light::registerCommands() {
    Camera::registerCommands();
}

void Light::setDefaults() {
    Camera::setDefaults();
    // Set after the camera defaults so that these values are the ones that remain.
    DAGNode::localTransform().setRotateOrder("zyx");
    setMode(CameraMode::transform);
}

void Light::copyLightFields(const Light& source) {
    type_ = source.type_;
    std::copy(source.color_, source.color_ + 4, color_);
    intensity_ = source.intensity_;
    falloff_ = source.falloff_;
    lightDistance_ = source.lightDistance_;
    cosInner_ = source.cosInner_;
    cosOuter_ = source.cosOuter_;
    flags_ = source.flags_;
    shadowSoftness_ = source.shadowSoftness_;
    shadowDarkness_ = source.shadowDarkness_;
    shadowMapWidth_ = source.shadowMapWidth_;
    shadowMapHeight_ = source.shadowMapHeight_;
    // A map belongs to one light for one frame and is destroyed afterwards, so a copied pointer
    // could outlive it.
    shadowMap_ = nullptr;
}

bool Light::hasEqualLightFields(const Light& other) const {
    // A NaN on either side compares as different, even against another NaN.
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 0.001; };
    return flags_ == other.flags_ && type_ == other.type_ && falloff_ == other.falloff_ &&
           colorsNearlyEqual(color_, other.color_) && near(intensity_, other.intensity_) &&
           near(lightDistance_, other.lightDistance_) && near(cosInner_, other.cosInner_) &&
           near(cosOuter_, other.cosOuter_) && near(shadowSoftness_, other.shadowSoftness_) &&
           near(shadowDarkness_, other.shadowDarkness_);
}

void Light::setType(int type) {
    if (type >= 0 && type <= 3) type_ = static_cast<LightType>(type);
}

void Light::setFalloff(int falloff) {
    if (falloff >= 0 && falloff <= 3) falloff_ = static_cast<LightFalloff>(falloff);
}

void Light::color(float out[4]) const {
    std::copy(color_, color_ + 4, out);
}

void Light::setColor(const float rgba[4]) {
    std::copy(rgba, rgba + 4, color_);
}

void Light::angles(int units, double& inner, double& outer) const {
    inner = std::acos(cosInner_);
    outer = std::acos(cosOuter_);
    if (units != 1) {
        inner *= kRadiansToDegrees;
        outer *= kRadiansToDegrees;
    }
}

void Light::setAngles(int units, double inner, double outer) {
    // A cosine of NaN would make every spot test fail silently; such angles are not taken.
    if (!std::isfinite(inner) || !std::isfinite(outer)) return;
    // Only the upper end is limited. Cosine is even, so an angle of -20 degrees reads back as 20.
    if (units == 1) {
        cosInner_ = std::cos(std::min(inner, light_detail::kHalfPi));
        cosOuter_ = std::cos(std::min(outer, light_detail::kHalfPi));
    } else {
        cosInner_ = std::cos(std::min(inner, 90.0) * kDegreesToRadians);
        cosOuter_ = std::cos(std::min(outer, 90.0) * kDegreesToRadians);
    }
    // A larger cosine means a narrower cone. Inner 40 and outer 30 degrees store 0.766 and 0.866,
    // so the outer becomes 0.766, or 40 degrees; the cone falloff relies on this order.
    if (cosOuter_ > cosInner_) cosOuter_ = cosInner_;
}

void Light::setCastsShadow(bool on) {
    if (on) {
        flags_ |= 1u;
    } else {
        flags_ &= ~1u;
    }
}

void shadowLightSpace(Light& light, Matrix4& worldToLight, Box3& extent) {
    const Matrix4 lightWorld = light.worldMatrix();
    if (light.lightType() == LightType::directional) {
        Matrix4 rotation = lightWorld;
        // These elements hold the translation. Without them a directional light's extent is
        // measured from the world origin, whatever the node's position.
        rotation.m[12] = rotation.m[13] = rotation.m[14] = 0.0;
        worldToLight = Matrix4::inverseOf(rotation);
    } else {
        worldToLight = Matrix4::inverseOf(lightWorld);
    }
    extent = Box3();
    Scene* scene = light.scene();
    // Without a scene the matrix is still valid and the extent stays empty.
    if (scene == nullptr) return;
    // Every world matrix and visibility at once, top down, rather than a walk up each object's
    // parents.
    DAGNode::updateWorldMatrices(*scene);
    for (int i = 0; i < scene->objectCount(); ++i) {
        Object* object = scene->object(i);
        if (object == nullptr || isNullObject(object) || !object->isRenderableInFrame()) continue;
        Box3 box;
        object->worldBoundsInFrame(box, kQualityRender);
        // An inverted range marks an object without bounds; its corners would distort the extent.
        if (box.xMin > box.xMax) continue;
        // Rotation can make any corner the extreme one in light space, so transforming just the
        // minimum and maximum would not do.
        for (const Vector3& corner : box.corners())
            extent.include(Matrix4::transformPoint(worldToLight, corner));
    }
}
