/*
 * Shades points for a light and reads, writes and copies its settings. updateDirection must run
 * after the placement or type changes, since the const shading methods read the matrix and axis it
 * captured. Diffuse and specular light both start from attenuatedIntensity, with coneFactor
 * applied for spots, while shadowFactor chooses between the frame's shadow map and shadow rays by
 * global settings. The keyword handlers registered by registerCommands take back what
 * writeCommands prints, and the functions handed to the class registry create, clone, copy and
 * assign lights.
 */
#include "scene/light_x.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/command_enabler.h"
#include "core/command_io.h"
#include "core/global_settings.h"
#include "core/name_table.h"
#include "scene/light_services.h"
#include "scene/member_class_registry.h"
#include "scene/scene_x.h"

namespace light_x_detail {

// The sums of three products run in a fixed order, so that results repeat bit for bit.
double dotZYX(const Vector3& a, const Vector3& b) {
    return a.z * b.z + a.y * b.y + a.x * b.x;
}

double dotZXY(const Vector3& a, const Vector3& b) {
    return a.z * b.z + a.x * b.x + a.y * b.y;
}

// v by the rotation-and-scale part of the row-vector matrix m.
Vector3 applyLinear(const Matrix4& m, const Vector3& v) {
    return {v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8], v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9],
            v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10]};
}

LightX* asLight(CommandEnabler* object) {
    // The cast is unchecked. It holds because LightX::registerCommands registers these handlers
    // for its own object.
    return static_cast<LightX*>(object);
}

// Handlers: a value the stream cannot read leaves the light as it was and fails the command.
// A type or falloff name other than the four fails as well.
int readType(CommandIO* io, CommandEnabler* object) {
    char token[CommandIO::kTokenMax];
    if (io->readToken(token, CommandIO::kTokenMax) != 0) return -1;
    for (int i = 0; i < 4; ++i) {
        // Comparing with the names used for writing keeps both directions in step, and the loop
        // index is the enumeration value itself.
        if (std::strcmp(token, lightTypeName(static_cast<LightType>(i))) == 0) {
            asLight(object)->setType(i);
            return 0;
        }
    }
    return -1;
}

int readFalloff(CommandIO* io, CommandEnabler* object) {
    char token[CommandIO::kTokenMax];
    if (io->readToken(token, CommandIO::kTokenMax) != 0) return -1;
    for (int i = 0; i < 4; ++i) {
        if (std::strcmp(token, lightFalloffName(static_cast<LightFalloff>(i))) == 0) {
            asLight(object)->setFalloff(i);
            return 0;
        }
    }
    return -1;
}

int readColor(CommandIO* io, CommandEnabler* object) {
    float rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (io->readColor(rgba, 4) != 0) return -1;
    asLight(object)->setColor(rgba);
    return 0;
}

int readIntensity(CommandIO* io, CommandEnabler* object) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    asLight(object)->setIntensity(value);
    return 0;
}

int readDistance(CommandIO* io, CommandEnabler* object) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    asLight(object)->setDistance(value);
    return 0;
}

int readAngles(CommandIO* io, CommandEnabler* object) {
    double values[2] = {0.0, 0.0};
    if (io->readVector2(values) != 0) return -1;
    // Units 0 means degrees, matching what writeCommands prints. setAngles may still limit the
    // pair or widen the outer cone.
    asLight(object)->setAngles(0, values[0], values[1]);
    return 0;
}

int readShadow(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    // Exactly 1 turns shadows on; any other value that was read turns them off.
    asLight(object)->setCastsShadow(value == 1);
    return 0;
}

int readShadowSoftness(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    asLight(object)->setShadowSoftness(value);
    return 0;
}

int readShadowDarkness(CommandIO* io, CommandEnabler* object) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    asLight(object)->setShadowDarkness(value);
    return 0;
}

// A shadow map of no pixels cannot be built: a size below 1 keeps the one the light has.
bool isShadowMapSize(CommandIO* io, CommandEnabler* object, const char* keyword, int value) {
    if (value >= 1) return true;
    Light* light = asLight(object);
    noteMemberReadWarning(light,
                          "Warning: Ignoring %s %d of <<%.80s>> at byte %d: a shadow map needs "
                          "at least one pixel.",
                          keyword, value, light->name(), io->bytePosition());
    return false;
}

int readShadowMapWidth(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    if (isShadowMapSize(io, object, "shadowmap-xres", value))
        asLight(object)->setShadowMapWidth(value);
    // A rejected size still counts as success, so the warning does not stop the rest of the light
    // from being read.
    return 0;
}

int readShadowMapHeight(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    if (isShadowMapSize(io, object, "shadowmap-yres", value))
        asLight(object)->setShadowMapHeight(value);
    return 0;
}

int readEnd(CommandIO* io, CommandEnabler* object) {
    char token[65];
    if (io->readToken(token, static_cast<int>(sizeof token)) != 0) return -1;
    // The object is popped only once the closing name matches its class; a mismatch fails the
    // command and leaves it in place.
    if (std::strcmp(token, object->className()) != 0) return -1;
    io->popObject();
    return 0;
}

SceneMember* createLight(Scene* scene, const char* name) {
    return new LightX(scene, name);
}

SceneMember* cloneLight(Scene* scene, const char* newName, SceneMember* source) {
    // The cast also gives null for a null source, so both a missing and a foreign member end in a
    // null result.
    auto* light = dynamic_cast<LightX*>(source);
    return light != nullptr ? LightX::cloneNamed(scene, newName, *light) : nullptr;
}

SceneMember* copyLight(Scene* scene, SceneMember* source, MergeMode mode) {
    auto* light = dynamic_cast<LightX*>(source);
    return light != nullptr ? LightX::copyFrom(scene, *light, mode) : nullptr;
}

int assignLight(SceneMember* target, SceneMember* source, MergeMode /*mode*/) {
    auto* to = dynamic_cast<LightX*>(target);
    auto* from = dynamic_cast<LightX*>(source);
    // Both casts are checked before anything is written, so a failed assignment leaves the target
    // unchanged.
    if (to == nullptr || from == nullptr) return -1;
    to->assign(*from);
    return 0;
}

}  // namespace light_x_detail

LightX::LightX(Scene* scene, const char* name) : Light(scene, name) {
    buildShadowSampleTables();
    LightX::registerCommands();
    // A new light is of type POINT, so this captures the placement and leaves the direction at its
    // default (0, 0, 1).
    updateDirection();
}

LightX::LightX(Scene* scene, const char* newName, const LightX& source)
    : Light(scene, newName, source) {
    // Must precede updateDirection, which derives an axis only for spot and directional types. The
    // base constructors do not copy the type, so a copied spot would otherwise keep the default
    // axis.
    copyLightFields(source);
    buildShadowSampleTables();
    LightX::registerCommands();
    updateDirection();
}

LightX::LightX(Scene* scene, const LightX& source, MergeMode mode) : Light(scene, source, mode) {
    copyLightFields(source);
    buildShadowSampleTables();
    LightX::registerCommands();
    updateDirection();
}

LightX* LightX::cloneNamed(Scene* scene, const char* newName, const LightX& source) {
    return new LightX(scene, newName, source);
}

LightX* LightX::copyFrom(Scene* scene, const LightX& source, MergeMode mode) {
    return new LightX(scene, source, mode);
}

NameTable& LightX::lightTable() {
    // A function-local static, so one table is shared by the whole class and exists before its
    // first use.
    static NameTable table(kCommandTableBuckets);
    return table;
}

void LightX::registerCommands() {
    using namespace light_x_detail;
    Light::registerCommands();
    // Apart from "end", these are the keywords writeCommands prints. A new setting needs an entry
    // in both places to survive saving and loading.
    registerCommand("type", readType);
    registerCommand("color", readColor);
    registerCommand("intensity", readIntensity);
    registerCommand("falloff", readFalloff);
    registerCommand("distance", readDistance);
    registerCommand("angles", readAngles);
    registerCommand("shadow", readShadow);
    registerCommand("shadow-softness", readShadowSoftness);
    registerCommand("shadow-darkness", readShadowDarkness);
    registerCommand("shadowmap-xres", readShadowMapWidth);
    registerCommand("shadowmap-yres", readShadowMapHeight);
    registerCommand("end", readEnd);
}

Camera& LightX::assign(const Camera& other) {
    // Returning early also keeps the attached shadow map, which a real assignment drops.
    if (&other == this) return *this;
    Camera::assign(other);
    // A source that is a plain camera passes on only its camera part; the light fields then stay
    // as they are.
    if (const auto* light = dynamic_cast<const Light*>(&other)) copyLightFields(*light);
    shadowMap_ = nullptr;
    updateDirection();  // shade from the new placement
    return *this;
}

bool LightX::isEqual(const SceneMember* other) {
    const auto* light = dynamic_cast<const Light*>(other);
    // Only the light fields decide: two lights in different places can be equal, and null or a
    // member that is no light is not.
    return light != nullptr && hasEqualLightFields(*light);
}

void LightX::setDistance(double distance) {
    lightDistance_ = distance;
}

double LightX::distance() const {
    return lightDistance_;
}

void LightX::updateDirection() {
    const Matrix4 world = worldMatrix();
    shadingPlacement_ = world;
    // Point and ambient lights keep their previous direction, since their shading does not use it.
    // After setType makes one a spot, updateDirection has to run again.
    if (type_ == LightType::spot || type_ == LightType::directional) {
        const Matrix4 inverse = Matrix4::inverseOf(world);
        // For a pure rotation the inverse is the transpose, so these elements are the light's z
        // axis in world space. Under uneven scaling they still give the normal of its x-y plane.
        // The vector points back towards the light, which therefore shines along its local -z.
        direction_ = Vector3{inverse.m[2], inverse.m[6], inverse.m[10]}.normalized();
    }
}

double LightX::attenuatedIntensity(const Vector3& lightPosition, const Vector3& point) const {
    // Leaves before the distance is computed, which this falloff does not need.
    if (falloff_ == LightFalloff::none) return intensity_;
    const double d = (lightPosition - point).length();
    switch (falloff_) {
        case LightFalloff::abrupt:
            return d <= lightDistance_ ? intensity_ : 0.0;
        case LightFalloff::linear:
            // A range of 0 or less lights nothing (and 0 / 0 at the light itself is no value).
            if (!(lightDistance_ > 0.0) || d > lightDistance_) return 0.0;
            // Falls evenly to 0 at the range: with intensity 1 and a range of 5000, a point 1250
            // away gets 0.75.
            return (1.0 - d / lightDistance_) * intensity_;
        case LightFalloff::inverseSquare: {
            // The floor on the distance keeps the result finite at the light itself. Beyond it,
            // doubling the distance quarters the light.
            const double r = std::max(d, kMinFalloffDistance);
            return (1.0 / r) * intensity_ * (1.0 / r);
        }
        default:
            return intensity_;
    }
}

double LightX::coneFactor(const Vector3& lightPoint, const Vector3& point) const {
    const Vector3 v = (point - lightPoint).normalized();
    // The direction points towards the light and v away from it, so the minus sign makes q the
    // cosine of the angle off the spot's axis.
    const double q = -light_x_detail::dotZYX(direction_, v);
    if (q < cosOuter_) return 0.0;
    if (q >= cosInner_) return 1.0;
    // A smooth step between the cones. With the default 15 and 30 degrees the cosines are 0.966
    // and 0.866; q = 0.916 gives t = 0.5 and a factor of 0.5. When both cones are equal, the two
    // returns above cover every real q, so the zero divisor is not reached.
    const double t = 1.0 - (q - cosInner_) / (cosOuter_ - cosInner_);
    return 3.0 * t * t - 2.0 * t * t * t;
}

float LightX::diffuseIntensity(const Vector3& point, const Vector3& normal) const {
    if (type_ == LightType::ambient) return 0.0f;
    const Vector3 lightPosition = shadingPlacement_.translation();
    // A directional light is attenuated too, by the distance from its node's position, unless its
    // falloff is NONE.
    double intensity = attenuatedIntensity(lightPosition, point);
    // Written as a negated test so that NaN is rejected along with zero and negative intensities.
    if (!(intensity > 0.0)) return 0.0f;
    Vector3 l = direction_;
    if (type_ != LightType::directional) {
        if (type_ == LightType::spot) intensity *= coneFactor(lightPosition, point);
        // Tested again because the cone factor is 0 outside the outer cone.
        if (!(intensity > 0.0)) return 0.0f;
        l = (lightPosition - point).normalized();
    }
    // Summed in single precision with the normal as passed in, so its length scales the result,
    // unlike in specularColor, which normalises it.
    const float nl = static_cast<float>(normal.z) * static_cast<float>(l.z) +
                     static_cast<float>(normal.y) * static_cast<float>(l.y) +
                     static_cast<float>(normal.x) * static_cast<float>(l.x);
    const float result = nl * static_cast<float>(intensity);
    // A surface facing away gives a negative product and gets no light.
    return result > 0.0f ? result : 0.0f;
}

void LightX::specularColor(float out[4], const Vector3& eyePoint, const Vector3& point,
                           const Vector3& normal, double sharpness, const float* color) const {
    // Cleared first, so each early return below leaves a colour of zeros, alpha included.
    std::fill(out, out + 4, 0.0f);
    if (type_ == LightType::ambient) return;
    const Vector3 lightPosition = shadingPlacement_.translation();
    double intensity = attenuatedIntensity(lightPosition, point);
    if (!(intensity > 0.0)) return;
    const Vector3 v = (eyePoint - point).normalized();
    Vector3 l = direction_;
    if (type_ == LightType::point) {
        l = (lightPosition - point).normalized();
    } else if (type_ == LightType::spot) {
        // A spot's highlight is taken along its axis.
        intensity *= coneFactor(lightPosition, point);
        if (!(intensity > 0.0)) return;
    }
    // The half vector between the eye and light directions: the highlight peaks where the normal
    // lines up with it.
    const Vector3 h = (v + l).normalized();
    const double s = light_x_detail::dotZXY(normal.normalized(), h);
    if (!(s > 0.0)) return;
    // Schlick's rational stand-in for s^k; a negative sharpness could zero the denominator.
    const double denominator = sharpness - s * sharpness + s;
    if (!(denominator > 0.0)) return;
    // At s = 1 the quotient is 1 for any finite sharpness. With s = 0.5 and sharpness 10 it is 0.5
    // / 5.5, about 0.09, so higher values narrow the highlight.
    const double value = s / denominator * intensity;
    const float* tint = color != nullptr ? color : color_;
    for (int c = 0; c < 4; ++c) {
        out[c] = static_cast<float>(static_cast<double>(tint[c]) * value);
    }
}

float LightX::shadowFactor(const Vector3& point, const Vector3& normal) const {
    // Any of these conditions means unshadowed, and is settled before a map or ray is touched.
    if (!RenderShadows || !castsShadow() || type_ == LightType::ambient) return 1.0f;
    if (!RayTraceShadows) return shadowFromMap(point);
    return shadowFromRays(point, normal);
}

float LightX::shadowFromMap(const Vector3& point) const {
    const ShadowMap* map = shadowMap_;
    if (map == nullptr) return 1.0f;
    const Vector3 p = Matrix4::transformPoint(map->viewMatrix(), point);
    const double depth = -p.z;
    const double width = map->width();
    const double height = map->height();
    double px = 0.0;
    double py = 0.0;
    if (type_ == LightType::directional) {
        double b[6];
        map->bounds(b);
        // A map of no extent covers no point.
        if (b[3] - b[0] == 0.0 || b[4] - b[1] == 0.0) return 1.0f;
        const double u = (p.x - b[0]) / (b[3] - b[0]);
        const double v = (p.y - b[1]) / (b[4] - b[1]);
        // Adding a half before truncating rounds to the nearest pixel: width 512 and u = 0.25 give
        // 128. At u = 1 the result is 512, one past the last column, and the range test below
        // treats it as lit.
        px = std::trunc(width * u + 0.5);
        py = std::trunc(height * v + 0.5);
    } else {
        double f = map->focalFactor();
        // Dividing by depth gives the perspective; the guard avoids a division by zero near the
        // light. With width 512, factor 2, p.x = 1 and depth 8, f becomes 0.25 and px is 384.
        if (depth > 0.001) f /= depth;
        px = std::trunc(width * p.x * f + width * 0.5 + 0.5);
        py = std::trunc(height * p.y * f + height * 0.5 + 0.5);
    }
    // Tested in double before any conversion, so a far-off (or NaN) pixel never overflows an int.
    if (!(px >= 0.0 && px < width && py >= 0.0 && py < height)) return 1.0f;
    const double s = map->lookup(static_cast<int>(px), static_cast<int>(py), depth);
    if (s >= 1.0) return static_cast<float>(s);
    // Darkness scales the missing light: a lookup of 0.25 with darkness 0.8 gives 1 - 0.75 * 0.8 =
    // 0.4.
    return static_cast<float>(1.0 - (1.0 - s) * shadowDarkness_);
}

float LightX::shadowFromRays(const Vector3& point, const Vector3& normal) const {
    using light_x_detail::applyLinear;
    const float blocked = static_cast<float>(1.0 - shadowDarkness_);
    const DynArray<Vector3>* samples = nullptr;
    int n = 1;
    // A softness of 1 or less casts a single ray to the exact light position or along its axis,
    // whatever the ray count setting.
    if (shadowSoftness_ > 1) {
        samples = &buildShadowSampleTables().forRayCount(NumShadowRays);
        n = samples->count();
    }
    // Offsets reach 0.5 from the centre, so the default softness of 6 gives a spread of 30 and a
    // source of radius 15 in the light's own units.
    const double spread = 5.0 * shadowSoftness_;
    const Matrix4& world = shadingPlacement_;
    const Vector3 lightPosition = world.translation();
    const ShadowRayCaster* caster = shadowRayCaster();
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        Vector3 lightPoint = lightPosition;
        Vector3 lightDirection = direction_;
        // samples is set whenever n exceeds 1. A table of one entry is skipped, so its (0, 1, 0)
        // never shifts the light.
        if (n > 1) {
            const Vector3& offset = (*samples)[k];
            const double sx = offset.x * spread;
            const double sy = offset.y * spread;
            if (type_ == LightType::directional) {
                // A directional light has its direction tilted instead of its position moved. An
                // offset of 15 against 1000 is a tilt of about 0.9 degrees.
                lightDirection = applyLinear(world, {sx, sy, 1000.0}).normalized();
            } else {
                lightPoint = lightPosition + applyLinear(world, {sx, sy, 0.0});
            }
        }
        Vector3 l = lightDirection;
        double limit = 0.0;
        double cone = 1.0;
        if (type_ == LightType::spot) {
            const Vector3 v = (point - lightPoint).normalized();
            const double q = -light_x_detail::dotZYX(direction_, v);
            if (q < cosOuter_) return blocked;
            cone = coneFactor(lightPoint, point);
        }
        // normalized also stores the length in limit, so the ray stops at the light sample. A
        // directional light keeps 0, which castShadowRay takes as no limit.
        if (type_ != LightType::directional) l = (lightPoint - point).normalized(&limit);
        // A surface turned away from the light needs no ray. The return ends the whole call, not
        // just this sample.
        if (Vector3::dot(normal, l) <= 0.0) return blocked;

        ShadowRay ray;
        // Starting slightly along the ray keeps it from hitting the surface it leaves.
        ray.origin = point + l * 0.1;
        ray.direction = l;
        ray.options[1] = ShadowsHaveTransparency ? 0 : 1;
        double value = 1.0;
        if (caster != nullptr && caster->castShadowRay(ray, scene(), limit)) {
            const double t = ray.hitDistance;
            if (type_ == LightType::directional) {
                value = 1.0 - shadowDarkness_;
            } else if (t < limit) {
                value = (1.0 - shadowDarkness_) * cone;
            }
        }
        // Only a hit lowers the value, so the caster exists here.
        if (value < 1.0 && ShadowsHaveTransparency) {
            float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            caster->shadeShadowHit(ray, rgba);
            const double alpha = rgba[3];
            // A see-through blocker gives back part of the lost light: value 0.2 and alpha 0.5
            // give 0.2 + 0.8 * 0.5 = 0.6. Alpha 0 leaves the sample fully lit.
            value = alpha <= 0.0 ? 1.0 : value + (1.0 - value) * (1.0 - alpha);
        }
        sum += value;
    }
    // The mean of the samples: one of four rays blocked at 0.2 gives 3.2 / 4 = 0.8.
    return static_cast<float>(sum * (1.0 / n));
}

int LightX::writeCommands(CommandIO* io) {
    const int r = Camera::writeCommands(io);
    if (r != 0) return r;
    const char* typeName = lightTypeName(type_);
    const char* falloffName = lightFalloffName(falloff_);
    // Checked before printing, since a null name must not reach the %s format.
    if (typeName == nullptr || falloffName == nullptr) return -1;
    // Failures are gathered rather than returned at once, so the remaining lines are still
    // attempted and a single -1 reports any of them.
    int failed = io->printLine("type %s\n", typeName);
    // An ambient light has no distance, cone, falloff or shadow lines, so a light read back from
    // its output keeps the values it already had for those.
    if (type_ != LightType::ambient) {
        failed |= io->printLine("distance %f\n", lightDistance_);
        if (type_ == LightType::spot) {
            double inner = 0.0;
            double outer = 0.0;
            // Converted from the stored cosines to degrees, the unit readAngles expects.
            angles(0, inner, outer);
            failed |= io->printLine("angles %f %f\n", inner, outer);
        }
        failed |= io->printLine("falloff %s\n", falloffName);
    }
    failed |= io->printLine("color %f %f %f %f\n", static_cast<double>(color_[0]),
                            static_cast<double>(color_[1]), static_cast<double>(color_[2]),
                            static_cast<double>(color_[3]));
    failed |= io->printLine("intensity %f\n", intensity_);
    if (type_ != LightType::ambient) {
        failed |= io->printLine("shadow %d\n", static_cast<int>(flags_ & 1u));
        failed |= io->printLine("shadow-softness %d\n", shadowSoftness_);
        failed |= io->printLine("shadow-darkness %f\n", shadowDarkness_);
        failed |= io->printLine("shadowmap-xres %d\n", shadowMapWidth_);
        failed |= io->printLine("shadowmap-yres %d\n", shadowMapHeight_);
    }
    return failed != 0 ? -1 : 0;
}

void registerLightXClass(MemberClassRegistry& registry) {
    MemberClass entry;
    // These pointers let the registry make and copy lights by class name without knowing their
    // type.
    entry.create = light_x_detail::createLight;
    entry.cloneNamed = light_x_detail::cloneLight;
    entry.copyFrom = light_x_detail::copyLight;
    entry.assign = light_x_detail::assignLight;
    registry.registerClass("LightX", entry);
}
