/*
 * Fits a shadow camera to a light and works out how far apart the shadow filter's taps stand.
 * build gets the light-space matrix and the box around the scene from shadowLightSpace and widens
 * thin sides. A directional light then gets a camera centred on that box, while a spot light keeps
 * its own position and gets a lens factor and far distance. The world-to-camera matrix and the
 * filter are set last, for both.
 */
#include "render/gl/gl_shadow_map.h"

#include <algorithm>
#include <cmath>

#include "core/box3.h"
#include "core/math_constants.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/scene.h"
#include "scene/shadow_filter.h"

// With 11 taps and softness 10 the blur is 19 texels, so taps stand 19 / 11, about 1.73, texels
// apart; 5 taps at softness 2 cover 3 texels already and stay 1 apart.
double shadowTapStep(int filterSize, int softness, int width) {
    if (width <= 0) return 0.0;
    const int m = std::min(filterSize, 11);
    const int f = 2 * softness - 1;
    const double s = m > 0 && m < f ? static_cast<double>(f) / m : 1.0;
    return s / width;
}

bool GLShadowMap::build(Light& light, int maxFilterSize, bool oddSoftness) {
    const LightType type = light.lightType();
    if (type != LightType::directional && type != LightType::spot) return false;
    const Matrix4 lightWorld = light.worldMatrix();
    Matrix4 m;
    Box3 extent;
    shadowLightSpace(light, m, extent);
    // Nothing to cast or receive a shadow: no map rather than a camera of no size.
    if (!(extent.xMin <= extent.xMax) || !std::isfinite(extent.xMin) || !std::isfinite(extent.zMax))
        return false;
    // Grows a thin range about its middle: 2.0 to 2.2 becomes 1.6 to 2.6.
    const auto widen = [](double& lo, double& hi) {
        if (hi - lo >= kMinShadowExtent) return;
        const double mid = (lo + hi) * 0.5;
        lo = mid - kMinShadowExtent * 0.5;
        hi = mid + kMinShadowExtent * 0.5;
    };
    widen(extent.xMin, extent.xMax);
    widen(extent.yMin, extent.yMax);
    widen(extent.zMin, extent.zMax);
    const double dx = extent.xMax - extent.xMin;
    const double dy = extent.yMax - extent.yMin;
    const double dz = extent.zMax - extent.zMin;
    Matrix4 cameraWorld = lightWorld;
    if (type == LightType::directional) {
        directional = true;
        // Margin of a twentieth of the depth at both ends. For dz = 10 the camera stands 0.5 in
        // front of the box and clipFar is 11, so the box fills depths 0.5 to 10.5.
        const double e = 0.05 * dz;
        const Matrix4 toCamera = Matrix4::multiply(
            m, Matrix4::translationMatrix(-(extent.xMin + dx / 2.0), -(extent.yMin + dy / 2.0),
                                          -(extent.zMax + e)));
        cameraWorld = Matrix4::inverseOf(toCamera);
        left = -dx / 2.0;
        right = dx / 2.0;
        bottom = -dy / 2.0;
        top = dy / 2.0;
        // The depth texture holds 0 at the camera and 1 at the far end, so depth x range is a
        // distance in front of the light.
        clipNear = 0.0;
        clipFar = dz + 2.0 * e;
    } else {
        double inner = 0.0;
        double outer = 0.0;
        light.angles(0, inner, outer);
        // An outer angle of 45 degrees gives 0.5, so x / depth = 1 spans half the texture. A zero
        // or negative tangent falls back to 1.
        const double t = std::tan(outer * kDegreesToRadians);
        lensFactor = t > 0.0 && std::isfinite(t) ? 0.5 / t : 1.0;
        clipNear = 1.0;
        // The light looks down -z, so the farthest point lies at -zMin: zMin = -20 gives 21. The
        // lower bound of 2 keeps far beyond near when nothing lies in front.
        clipFar = std::max(-1.05 * extent.zMin, clipNear + kMinShadowExtent);
    }
    lightMatrix = Matrix4::inverseOf(cameraWorld);

    filterSize = shadowFilterSize(light, maxFilterSize, oddSoftness);
    filter = shadowFilterWeights(filterSize);
    return true;
}
