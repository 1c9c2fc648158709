#pragma once

#include <vector>

#include "core/matrix4.h"

class Light;

// A shadow-casting light's view over the scene for one OpenGL pass: where the light's camera
// stands, the matrix from world into its space, the depth range the depth texture holds and the
// normalised filter of the light's softness. Only directional and spot lights have one.
struct GLShadowMap {
    // Fits the light's camera around the scene's renderable objects. False, with nothing set, for
    // a light of another type or a scene with nothing to shade; a flat extent (all objects in
    // one plane across the light) is widened to a minimum so the camera stays usable.
    bool build(Light& light, int maxFilterSize, bool oddSoftness);

    bool directional = false;
    Matrix4 lightMatrix = Matrix4::identity();  // world to the light's camera (it looks down -z)
    // Directional: the light-space box left, bottom, right, top that the map covers.
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
    double top = 0.0;
    double clipNear = 1.0;
    double clipFar = 1.0;
    double lensFactor = 1.0;  // spot lights: texture coordinate per unit of x / depth
    int filterSize = 1;       // taps across, odd
    std::vector<float> filter;
};

// Spacing of the program's filter taps in texture coordinates of a depth texture width texels
// wide: the taps, at most 11 across, spread over the 2 softness - 1 texels the light's softness
// blurs, so a filter clamped or narrowed below that width keeps the shadow's softness; taps that
// cover it already stand one texel apart.
double shadowTapStep(int filterSize, int softness, int width);

// Smallest light-space width, height and depth of a shadow camera, in scene units.
inline constexpr double kMinShadowExtent = 1.0;
