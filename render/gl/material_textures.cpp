/*
 * Keeps a process-wide cache of GL textures sampled from materials, one entry per material address
 * with a slot for each channel that can have a texture. prepareMaterialTextures fills the slots a
 * style needs, findMaterialTexture looks them up and bindMaterialTextureUnit puts one on a texture
 * unit. An entry counts while its change stamp and context family generation match the present
 * ones; preparing replaces an outdated entry, finding just reports none. So preparation has to
 * come before lookup in each drawing, and it also marks the entry as used for
 * dropUnusedMaterialTextures.
 */
#include "render/gl/material_textures.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "materials/images/image_services.h"
#include "materials/material_mapping.h"
#include "materials/material_shading.h"
#include "materials/material_stack_item.h"
#include "materials/material_x.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/texture_functions.h"

namespace {

constexpr int kSlotCount = 8;
constexpr int kLargestSide = 2048;
constexpr int kSmallestSide = 8;
constexpr double kMediaTimeSlack = 0.001;

// The slot of a channel: 0, 1, 2, 4 of the first set, 5, 6, 7, 9 of the edge set; -1 for others.
int slotOfChannel(int channel) {
    // The slots are packed, so from channel 4 on they differ from the channel number: 4 goes to
    // slot 3, 5 to slot 4 and 9 to slot 7. Channels 3 and 8 have none.
    constexpr int slots[10] = {0, 1, 2, -1, 3, 4, 5, 6, -1, 7};
    return channel >= 0 && channel < 10 ? slots[channel] : -1;
}

// A new entry needs no special case: its slots hold texture 0, which prepareMaterialTextures takes
// as "to be built" whether or not the stamps happen to match.
struct MaterialEntry {
    uint64_t stamp = 0;
    int generation = 0;
    double mediaTime = 0.0;
    bool used = true;
    MaterialTexture slots[kSlotCount];
};

struct TextureStore {
    // The key is compared but never followed, so an entry may outlive its material until it is
    // dropped.
    std::unordered_map<const MaterialX*, MaterialEntry> entries;
    int samplings = 0;
};

TextureStore& store() {
    static TextureStore s;
    return s;
}

// Texture names of an older family died with its contexts, and the same numbers may now name other
// textures; hence the generation test before deleting. The slot is cleared either way, so that it
// counts as missing.
void freeSlot(MaterialEntry& entry, int slot) {
    MaterialTexture& t = entry.slots[slot];
    if (t.texture != 0 && entry.generation == glFamilyGeneration()) deleteTexture(t.texture);
    t = MaterialTexture();
}

void freeEntry(MaterialEntry& entry) {
    for (int slot = 0; slot < kSlotCount; ++slot)
        freeSlot(entry, slot);
}

// The Cartoon colour: the material's three-tone ramp as a one-dimensional texture that the
// vertices' light coordinate indexes, nearest entries so the bands stay hard.
void buildCartoonRamp(MaterialTexture& t, const MaterialX& material) {
    float color[4];
    material.color(color);
    float ramp[kCartoonRampSize * 3];
    cartoonRamp(color, kCartoonRampSize, ramp);
    t.texture = genTexture();
    t.width = kCartoonRampSize;
    t.height = 1;
    // Tells users of the slot that this name belongs to GL_TEXTURE_1D; GL refuses to bind it to
    // the two-dimensional target.
    t.oneDimensional = true;
    glBindTexture(GL_TEXTURE_1D, t.texture);
    // GL's default minifying filter expects mipmaps. The ramp has a single level and would count
    // as incomplete without this line.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, kCartoonRampSize, 0, GL_RGB, GL_FLOAT, ramp);
    glBindTexture(GL_TEXTURE_1D, 0);
}

// Samples the channel into a new mipmapped 8-bit texture; an empty slot when the channel has no
// picture.
void buildSlot(MaterialEntry& entry, int slot, const MaterialStackItem& item,
               const MaterialX& material, int channel) {
    // The ramp is computed from the material's colour, so it is not counted as a sampling.
    if (channel == 0 && material.materialStyle() == kStyleCartoon) {
        buildCartoonRamp(entry.slots[slot], material);
        return;
    }
    int width = 0;
    int height = 0;
    material.textureSizeFor(width, height, channel);
    // On failure the slot keeps texture 0, so each later preparation asks for the size again and
    // picks up a picture once there is one.
    if (!limitMaterialTextureSize(width, height, material.shaderTextureWidth(),
                                  material.shaderTextureHeight()))
        return;
    // Four bytes per pixel, 16 MiB at 2048 x 2048. The sides are widened before multiplying so
    // that the product cannot overflow an int.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    item.renderToPixels(width, height, channel, pixels.data());
    ++store().samplings;
    MaterialTexture& t = entry.slots[slot];
    t.texture = genTexture();
    t.width = width;
    t.height = height;
    glBindTexture(GL_TEXTURE_2D, t.texture);
    uploadRgba8WithMipmaps(GL_RGBA8, width, height, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

MaterialTexturePlan materialTexturePlan(int style, bool shaders) {
    // Nothing is released here, so specular and bump textures built for the shaders survive a
    // drawing without them and need no new sampling afterwards.
    if (!shaders) return {{0, 4}, {}};
    switch (style) {
        case kStyleStandard:
            return {{0, 1, 2, 4}, {}};
        case kStyleAbsolute:
            return {{0, 2, 4}, {1}};
        case kStyleShadowCatcher:
            return {{}, {0}};
        case kStyleFresnel:
            return {{0, 1, 2, 4, 5, 6, 7, 9}, {}};
        default:
            return {{0, 4}, {}};
    }
}

MaterialTextureDefaults& materialTextureDefaults() {
    static MaterialTextureDefaults defaults;
    return defaults;
}

// materialWidth alone chooses the limits, and each side is cut by itself, so proportions may
// change. An image of 1000 x 4 with a material size of 512 x 0 becomes 512 x 1, then 512 x 8 by
// the lower limit. With materialWidth 0 and defaults of 256 it becomes 256 x 8. On false the sizes
// are left as they were.
bool limitMaterialTextureSize(int& width, int& height, int materialWidth, int materialHeight) {
    if (width <= 0 || height <= 0) return false;
    if (materialWidth < 1) {
        width = std::min(width, materialTextureDefaults().width);
        height = std::min(height, materialTextureDefaults().height);
    } else {
        width = std::min({width, materialWidth, kLargestSide});
        height = std::min({height, std::max(materialHeight, 1), kLargestSide});
    }
    width = std::max(width, kSmallestSide);
    height = std::max(height, kSmallestSide);
    return true;
}

void prepareMaterialTextures(const MaterialStackItem& item, const MaterialX& material,
                             bool shaders) {
    MaterialEntry& entry = store().entries[&material];
    entry.used = true;
    const int generation = glFamilyGeneration();
    const bool animated = material.mediaDuration() > 0.0;
    const double now = sceneTimeSeconds();
    // The time is compared by distance, so moving backwards resamples animated media just as
    // moving forwards does.
    const bool stale = entry.stamp != material.changeStamp() || entry.generation != generation ||
                       (animated && std::fabs(now - entry.mediaTime) > kMediaTimeSlack);
    if (stale) {
        // Must come before the new generation is stored: freeSlot compares the entry's old
        // generation to tell whether its names are still alive.
        freeEntry(entry);
        entry.stamp = material.changeStamp();
        entry.generation = generation;
        entry.mediaTime = now;
    }
    const MaterialTexturePlan plan = materialTexturePlan(material.materialStyle(), shaders);
    // The slot is not checked here, so a plan may release only channels that slotOfChannel knows.
    for (const int channel : plan.release)
        freeSlot(entry, slotOfChannel(channel));
    for (const int channel : plan.build) {
        const int slot = slotOfChannel(channel);
        if (slot < 0) continue;
        // Filled slots are kept, so preparing an unchanged material again costs little more than
        // the map lookup.
        if (entry.slots[slot].texture == 0) buildSlot(entry, slot, item, material, channel);
    }
}

// Neither marks the entry as used nor looks at the media time; both are left to
// prepareMaterialTextures. The pointer survives the adding of other materials, since the map does
// not move its elements, but not the dropping of this entry.
const MaterialTexture* findMaterialTexture(const MaterialX& material, int channel) {
    const int slot = slotOfChannel(channel);
    const auto found = store().entries.find(&material);
    if (slot < 0 || found == store().entries.end()) return nullptr;
    const MaterialEntry& entry = found->second;
    if (entry.generation != glFamilyGeneration() || entry.stamp != material.changeStamp())
        return nullptr;
    const MaterialTexture& t = entry.slots[slot];
    return t.texture != 0 ? &t : nullptr;
}

// Takes two-dimensional textures only, so not the Cartoon ramp. Filter and wrap mode belong to the
// texture, not to the unit: they are set at each bind because items with different tiling may
// share one material, and the last bind decides.
void bindMaterialTextureUnit(int unit, const MaterialStackItem& item,
                             const MaterialTexture* texture) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    if (texture == nullptr) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = GL_CLAMP_TO_EDGE;
    if (item.tilingStyle == kTilingMirror)
        wrap = GL_MIRRORED_REPEAT;
    else if (item.tilingStyle == kTilingRepeat)
        wrap = GL_REPEAT;
    else if (item.tilingStyle == kTilingNoneClip)
        wrap = GL_CLAMP_TO_BORDER;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

int materialTextureSamplings() {
    return store().samplings;
}

// An entry outlives the first call after its last preparation, which clears the mark, and goes at
// the second if it was not prepared in between. The textures are deleted in the current context,
// which must belong to the family.
void dropUnusedMaterialTextures() {
    auto& entries = store().entries;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
            continue;
        }
        freeEntry(it->second);
        it = entries.erase(it);
    }
}

void releaseMaterialTextures() {
    auto& entries = store().entries;
    if (entries.empty()) return;
    GLContextScope scope;
    // Without a context no GL call is made, and the entries are merely forgotten.
    const bool current = makeSharedCurrent() != nullptr;
    for (auto& [material, entry] : entries) {
        if (current) freeEntry(entry);
    }
    entries.clear();
}
