/*
 * Limits a texture size in place, by the material's own size when it has one, otherwise by shared
 * defaults, then lifts each side to a minimum.
 */
#include "materials/material_texture_size.h"

#include <algorithm>

namespace {

constexpr int kLargestSide = 2048;
constexpr int kSmallestSide = 8;

}  // namespace

MaterialTextureDefaults& materialTextureDefaults() {
    static MaterialTextureDefaults defaults;
    return defaults;
}

bool limitMaterialTextureSize(int& width, int& height, int materialWidth, int materialHeight) {
    if (width <= 0 || height <= 0) return false;
    if (materialWidth < 1) {
        width = std::min(width, materialTextureDefaults().width);
        height = std::min(height, materialTextureDefaults().height);
    } else {
        width = std::min({width, materialWidth, kLargestSide});
        // A material height of 0 counts as 1 here, so the final height is 8.
        height = std::min({height, std::max(materialHeight, 1), kLargestSide});
    }
    width = std::max(width, kSmallestSide);
    height = std::max(height, kSmallestSide);
    return true;
}
