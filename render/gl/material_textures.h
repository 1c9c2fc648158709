#pragma once

#include <cstdint>
#include <vector>

class MaterialStackItem;
class MaterialX;

// Materials reach OpenGL as textures: each channel a picture needs is sampled once over the unit
// square and kept until the material changes (its change stamp), its media move on in time, the
// style stops needing it or the context family is rebuilt.

// The texture units the GLSL program reads: colour, specular, bump and reflection of the first
// set, the shadow map, then the same four of the edge set.
inline constexpr int kColorUnit = 0;
inline constexpr int kSpecularUnit = 1;
inline constexpr int kBumpUnit = 2;
inline constexpr int kReflectionUnit = 3;
inline constexpr int kShadowUnit = 4;
inline constexpr int kEdgeColorUnit = 5;

// Which channels a style's textures come from (0 Color, 1 Specular, 2 Bump, 4 Reflectivity; 5, 6,
// 7, 9 of the edge set) and which it gives up.
struct MaterialTexturePlan {
    std::vector<int> build;
    std::vector<int> release;
};
MaterialTexturePlan materialTexturePlan(int style, bool shaders);

// The size used when a material asks for none (its shaderTextureWidth below 1).
struct MaterialTextureDefaults {
    int width = 256;   // ShaderTextureWidth
    int height = 256;  // ShaderTextureHeight
};
MaterialTextureDefaults& materialTextureDefaults();

// The size of a texture for images of width x height: within the defaults, or within the
// material's own size capped at 2048; never below 8. False (no texture) when either is 0.
bool limitMaterialTextureSize(int& width, int& height, int materialWidth, int materialHeight);

struct MaterialTexture {
    uint32_t texture = 0;
    int width = 0;
    int height = 0;
    bool oneDimensional = false;  // the Cartoon colour ramp
};
// Entries of the Cartoon colour ramp.
inline constexpr int kCartoonRampSize = 64;

// Makes sure the item's material has the textures its style needs in the current context of the
// family (sampled when missing, stale or when its media have moved on in time by more than a
// millisecond) and frees those the style gives up.
void prepareMaterialTextures(const MaterialStackItem& item, const MaterialX& material,
                             bool shaders);
// The material's texture of a channel, or none.
const MaterialTexture* findMaterialTexture(const MaterialX& material, int channel);
// Binds a texture (none: texture 0) to a unit with trilinear filtering and the wrap mode of the
// item's tiling: Mirror mirrored repeat, Repeat repeat, NoneClip the border, otherwise the edge.
// Leaves that unit active.
void bindMaterialTextureUnit(int unit, const MaterialStackItem& item,
                             const MaterialTexture* texture);

// How many channel pictures have been sampled in this process (tests see the cache work).
int materialTextureSamplings();
// Frees the textures of materials not drawn since the last call: those of freed materials go
// with them.
void dropUnusedMaterialTextures();
// Frees every material texture (in the master context).
void releaseMaterialTextures();
