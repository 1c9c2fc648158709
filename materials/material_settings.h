#pragma once

// Process-wide values that material shading reads. The preference and project keys set them on
// the main thread; render threads only read them. The scene time is sceneTimeSeconds()
// (materials/images/image_services.h).

// Secondary rays deeper than this are not cast.
extern int MaxBounces;
// Shading computes shadows only for samples whose depth is below this value plus 1.
extern int MaxShadowBounces;
// The blend mode (a number of BlendMode) with which reflections are laid over the surface colour.
extern int ReflectivityBlendingStyle;

// The time channels are evaluated at when shading asks for a time-independent result.
inline constexpr double kStaticShadingTime = -10.0;
// Whether the interactive views shade with the GLSL program; the texture mode of material shading
// then leaves refraction to the program.
extern bool InteractiveGLShaders;
