#pragma once

// The size of the picture a material channel is sampled into for OpenGL. The software renderer
// reads it too: its bumps differentiate over the same texels, so both show them alike.

// The size used when a material asks for none (its shaderTextureWidth below 1).
struct MaterialTextureDefaults {
    int width = 256;   // ShaderTextureWidth
    int height = 256;  // ShaderTextureHeight
};
MaterialTextureDefaults& materialTextureDefaults();

// The size of a texture for images of width x height: within the defaults, or within the
// material's own size capped at 2048; never below 8. False (no texture) when either is 0.
bool limitMaterialTextureSize(int& width, int& height, int materialWidth, int materialHeight);
