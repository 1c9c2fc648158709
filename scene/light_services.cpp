#include "scene/light_services.h"

#include <cmath>

namespace light_services_detail {

// Without a ray tracer there is no scene tree, and a ray into no tree hits nothing.
bool noRayHit(ShadowRay& /*ray*/, Scene* /*scene*/, double /*maxDistance*/) {
    return false;
}

void opaqueSurface(const ShadowRay& /*ray*/, float rgba[4]) {
    rgba[0] = 0.0f;
    rgba[1] = 0.0f;
    rgba[2] = 0.0f;
    rgba[3] = 1.0f;
}

LightServices& installed() {
    static LightServices services{noRayHit, opaqueSurface};
    return services;
}

}  // namespace light_services_detail

const LightServices& lightServices() {
    return light_services_detail::installed();
}

void setLightServices(const LightServices& services) {
    LightServices& target = light_services_detail::installed();
    target.castRay = services.castRay ? services.castRay : light_services_detail::noRayHit;
    target.shadeSurfacePoint = services.shadeSurfacePoint ? services.shadeSurfacePoint
                                                          : light_services_detail::opaqueSurface;
}

bool colorsNearlyEqual(const float a[4], const float b[4]) {
    for (int i = 0; i < 4; ++i) {
        const float difference = a[i] - b[i];
        if (static_cast<double>(std::fabs(difference)) > 0.001) return false;
    }
    return true;
}
