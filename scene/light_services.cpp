/*
 * Keeps the one shadow-ray caster that lights look up while shading, and compares colours for
 * light equality.
 */
#include "scene/light_services.h"

#include <cmath>

namespace light_services_detail {

// Returning a reference lets the getter and setter share one pointer, null until set.
const ShadowRayCaster*& registered() {
    static const ShadowRayCaster* caster = nullptr;
    return caster;
}

}  // namespace light_services_detail

const ShadowRayCaster* shadowRayCaster() {
    return light_services_detail::registered();
}

void setShadowRayCaster(const ShadowRayCaster* caster) {
    light_services_detail::registered() = caster;
}

bool colorsNearlyEqual(const float a[4], const float b[4]) {
    for (int i = 0; i < 4; ++i) {
        const float difference = a[i] - b[i];
        if (static_cast<double>(std::fabs(difference)) > 0.001) return false;
    }
    return true;
}
