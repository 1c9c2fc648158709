/*
 * Computes small square RGBA float pictures pixel by pixel, so no image file has to be loaded for
 * them. Three share one checkerboard routine and differ in size, cell, tint and cross; the fourth
 * computes a hue ramp. Each call builds a new image and hands its ownership to the caller.
 */
#include "render/images/builtin_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/images/raster_image.h"

namespace builtin_pictures_detail {

// A checkerboard of two greys with a tinted border; the missing picture adds a red cross.
std::unique_ptr<RasterImage> draw(int size, int cell, const float tint[3], bool cross) {
    auto image = std::make_unique<RasterImage>(size, size, RasterImage::kFloat);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The parity of the cell indices picks the grey: with cell 25, pixel (30, 10) gives 1
            // + 0, so dark.
            const bool dark = ((x / cell) + (y / cell)) % 2 == 1;
            const float g = dark ? 0.55f : 0.8f;
            float px[4] = {g, g, g, 1.0f};
            const bool border = x < 4 || y < 4 || x >= size - 4 || y >= size - 4;
            if (border) {
                px[0] = tint[0];
                px[1] = tint[1];
                px[2] = tint[2];
            }
            // Tested after the border, so the cross covers the tint in the corners. Each arm spans
            // up to 11 pixels of a row.
            if (cross && (std::abs(x - y) < 6 || std::abs(x + y - (size - 1)) < 6)) {
                px[0] = 0.85f;
                px[1] = 0.1f;
                px[2] = 0.1f;
            }
            image->setPixel(x, y, px);
        }
    }
    return image;
}

}  // namespace builtin_pictures_detail

std::unique_ptr<RasterImage> missingMediaPicture() {
    static constexpr float kTint[3] = {0.4f, 0.4f, 0.4f};
    // 200 / 25, like 256 / 32 below, gives eight whole cells a side.
    return builtin_pictures_detail::draw(200, 25, kTint, true);
}

std::unique_ptr<RasterImage> imagePlaceholderPicture() {
    static constexpr float kTint[3] = {0.2f, 0.4f, 0.8f};
    return builtin_pictures_detail::draw(256, 32, kTint, false);
}

std::unique_ptr<RasterImage> layerMapPlaceholderPicture() {
    static constexpr float kTint[3] = {0.2f, 0.7f, 0.3f};
    return builtin_pictures_detail::draw(256, 32, kTint, false);
}

std::unique_ptr<RasterImage> previewPicture() {
    constexpr int kSize = 128;
    auto image = std::make_unique<RasterImage>(kSize, kSize, RasterImage::kFloat);
    for (int y = 0; y < kSize; ++y) {
        // Row 0 is the top line as drawn: white there, full colour at the bottom.
        const float white = 1.0f - static_cast<float>(y) / (kSize - 1);
        for (int x = 0; x < kSize; ++x) {
            // Stays below 6 (about 5.95 at x = 127), so the last column doesn't repeat the first
            // one's red.
            const float hue = 6.0f * static_cast<float>(x) / kSize;
            float px[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            for (int c = 0; c < 3; ++c) {
                // Each primary peaks a third of the way round from the previous one.
                const float d =
                    std::fabs(std::fmod(hue - 2.0f * static_cast<float>(c) + 6.0f, 6.0f) - 3.0f);
                // At x = 0, d is 3, 1, 1, which clamps to pure red.
                const float colour = std::clamp(d - 1.0f, 0.0f, 1.0f);
                const float checker = ((x / 16 + y / 16) % 2 == 0) ? 1.0f : 0.9f;
                px[c] = (colour + (1.0f - colour) * white) * checker;
            }
            image->setPixel(x, y, px);
        }
    }
    return image;
}
