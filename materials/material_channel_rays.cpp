/*
 * Casts the reflection and transmission rays that leave a shaded sample and adds up the colours
 * they bring back. castSecondaryRays first polls for an abort, then works out a direction per
 * pass, casts through the registered caster and has the hit shaded. The caster is one process-wide
 * pointer, and until one is set every cast misses. The poll state is likewise shared by all calls.
 */
#include "materials/material_channel_rays.h"

#include <atomic>
#include <cmath>
#include <cstdint>

#include "materials/material_ray.h"
#include "materials/material_shading.h"
#include "materials/shading_record.h"
#include "platform/clock.h"
#include "scene/progress.h"

namespace {

// Shared by all render threads; a skipped or doubled poll does no harm, so relaxed order will do.
std::atomic<int32_t> pollCounter{0};
std::atomic<int64_t> lastPollMillis{0};

// Returns a reference to the pointer itself, so that setMaterialRayCaster can assign through it.
const MaterialRayCaster*& registeredCaster() {
    static const MaterialRayCaster* caster = nullptr;
    return caster;
}

// True when the user asked to abort.
bool pollAbort() {
    const int32_t count = pollCounter.load(std::memory_order_relaxed);
    const int64_t now = plat::steadyMillis();
    if (count % 10000 == 0 || now - lastPollMillis.load(std::memory_order_relaxed) > 200) {
        lastPollMillis.store(now, std::memory_order_relaxed);
        if (reportProgress(0, 0)) return true;
        pollCounter.fetch_add(1, std::memory_order_relaxed);
    }
    return false;
}

Vector3 transmittedDirection(const Vector3& d, Vector3 n, double index, const Vector3* jitter) {
    // An index of zero or below counts as 1, which also keeps the division below away from zero.
    if (index <= 0.0) index = 1.0;
    if (index == 1.0) return jitter != nullptr ? *jitter : d;
    double cosI = -Vector3::dot(n, d);
    // Entering uses 1/index and leaving uses index, so index 1.5 gives 0.667 on the way in and 1.5
    // on the way out.
    double eta = 1.0 / index;
    if (cosI < 0.0) {
        // Leaving the surface: the normal turns to the side the ray comes from.
        eta = index;
        n = -n;
        cosI = -Vector3::dot(n, d);
    }
    // The absolute value stands in for total internal reflection: the ray always bends.
    const double k = std::sqrt(std::fabs(1.0 - eta * eta * (1.0 - cosI * cosI)));
    // Head-on at index 1.5, cosI and k are both 1, and d * 0.667 - n * 0.333 with d = -n gives d
    // again: no bend. Leaving with cosI 0.5, the term under the root is 1 - 2.25 * 0.75 = -0.6875,
    // and k becomes 0.829.
    Vector3 t = (d * eta + n * (eta * cosI - k)).normalized();
    if (jitter != nullptr) {
        // Jitter directions are laid out around +Y, so the rotation that takes +Y to t centres
        // them on the bent ray.
        const Matrix4 m = Matrix4::rotationBetween(Vector3{0.0, 1.0, 0.0}, t);
        t = Matrix4::transformPoint(m, *jitter);
    }
    return t;
}

}  // namespace

const MaterialRayCaster* materialRayCaster() {
    return registeredCaster();
}

void setMaterialRayCaster(const MaterialRayCaster* caster) {
    registeredCaster() = caster;
}

bool castRay(Ray& ray, Scene* scene, double maxDistance) {
    const MaterialRayCaster* caster = registeredCaster();
    return caster != nullptr && caster->castRay(ray, scene, maxDistance);
}

void resetSecondaryRayPoll() {
    // A count of 0 is a multiple of 10000, so the next poll happens whatever the clock says.
    pollCounter.store(0, std::memory_order_relaxed);
    lastPollMillis.store(0, std::memory_order_relaxed);
}

float* castSecondaryRays(float result[4], Scene* scene, const ShadingRecord& record,
                         double reflectionWeight, double transmissionWeight,
                         double indexOfRefraction, double fadeStart, double maxDistance,
                         const Vector3* jitter, const Matrix4* /*matrix*/,
                         const Vector3* incoming) {
    for (int i = 0; i < 4; ++i)
        result[i] = 0.0f;
    if (pollAbort()) return result;

    const Vector3 d =
        incoming != nullptr ? *incoming : (record.point - record.rayOrigin).normalized();
    const Vector3& n = record.normal;
    for (int pass = 0; pass < 2; ++pass) {
        const bool reflect = pass == 0;
        if ((reflect ? reflectionWeight : transmissionWeight) <= 0.0) continue;

        Vector3 direction;
        if (reflect) {
            // With d = (0.6, -0.8, 0) and n = (0, 1, 0), cosI is 0.8 and the mirrored direction is
            // (0.6, 0.8, 0).
            const double cosI = -Vector3::dot(n, d);
            // A ray from behind the surface goes on unreflected.
            direction = cosI >= 0.0 ? d + n * (2.0 * cosI) : d;
            direction = direction.normalized();
        } else {
            direction = transmittedDirection(d, n, indexOfRefraction, jitter);
        }

        Ray ray;
        ray.depth = record.depth + 1;
        ray.active = reflect ? 1 : record.rayTraced;
        ray.surfaceless = 0;
        ray.extra = record.noShadows;
        // The offset keeps the ray from hitting the surface it leaves.
        ray.origin = record.point + direction * 0.1;
        ray.direction = direction;
        ray.hitObject = nullptr;
        // Only the transmitted ray inherits the record's exclusion; a reflected ray keeps the
        // default.
        if (!reflect) ray.exclusion = record.exclusion;

        if (castRay(ray, scene, maxDistance) && ray.hitObject != nullptr) {
            float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            shadeSurfacePoint(ray, colour);
            // A negative alpha from the shading drops the hit; otherwise its colour is added.
            if (colour[3] >= 0.0f) {
                // With fadeStart 10 and maxDistance 20, a hit at 15 keeps half its colour. Equal
                // distances skip the fade, which would otherwise divide by zero.
                if (maxDistance > 0.0 && fadeStart != maxDistance && ray.t > fadeStart) {
                    const double k = 1.0 - (ray.t - fadeStart) / (maxDistance - fadeStart);
                    scaleRGBA(colour, k, colour);
                }
                for (int i = 0; i < 4; ++i)
                    result[i] += colour[i];
            }
        }
    }
    return result;
}
