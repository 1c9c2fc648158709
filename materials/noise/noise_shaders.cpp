/*
 * Ties three shader names to factories that return a new heap object on each call, with two names
 * sharing one class.
 */
#include "materials/noise/noise_shaders.h"

#include "materials/noise/shader_noise_perlin.h"
#include "materials/noise/shader_noise_worley.h"

void registerNoiseShaders() {
    registerShaderClass("ShaderNoise", []() -> Shader* { return new ShaderNoisePerlin(); });
    registerShaderClass("ShaderNoisePerlin", []() -> Shader* { return new ShaderNoisePerlin(); });
    registerShaderClass("ShaderNoiseWorley", []() -> Shader* { return new ShaderNoiseWorley(); });
}
