#pragma once

// Adds the noise shaders to the shader classes created by name: "ShaderNoise" and
// "ShaderNoisePerlin" make a ShaderNoisePerlin, "ShaderNoiseWorley" a ShaderNoiseWorley. Main
// thread, at start-up (again is harmless).
void registerNoiseShaders();
