/*
 * Draws three grey pictures by formula and keeps them as raster images in one array of slots. The
 * byte tables are computed once, on first use, and createBuiltinPictures fills the empty slots
 * from them through the raster image factory, after making sure the library scene is there.
 * Releasing deletes the library scene and then the pictures, leaving the slots null. The paired
 * get, set and forget functions handle just the first two slots and take no part in ownership.
 */
#include "scene/default_scene_pictures.h"

#include <array>
#include <cmath>

#include "scene/default_scene_services.h"
#include "scene/raster_image_factory.h"

namespace default_scene_pictures_detail {

constexpr int kSmall = 50;
constexpr int kDisc = 45;

// A lit ball with a soft shadow on a light ground that fades from top to bottom: the figure of
// the material preview's background.
std::array<uint8_t, kSmall * kSmall> figureTable() {
    std::array<uint8_t, kSmall * kSmall> t{};
    for (int y = 0; y < kSmall; ++y) {
        for (int x = 0; x < kSmall; ++x) {
            // The ground runs from 250 at the top left to 210.8 at the bottom right, so it fits a
            // byte.
            double v = 250.0 - 0.6 * y - 0.2 * x;
            const double dx = x - 24.5;
            const double dy = y - 22.5;
            const double r2 = dx * dx + dy * dy;
            const double sx = x - 29.0;
            const double sy = y - 40.0;
            // The shadow: an ellipse under the ball, darkest at its centre.
            const double shadow = sx * sx / 200.0 + sy * sy / 16.0;
            // The factor is 0.55 at the centre and reaches 1 at the ellipse's edge, so the shadow
            // fades out without a seam.
            if (shadow < 1.0) v *= 0.55 + 0.45 * shadow;
            if (r2 < 17.0 * 17.0) {
                const double z = std::sqrt(17.0 * 17.0 - r2) / 17.0;
                const double light = (-0.5 * dx / 17.0 - 0.6 * dy / 17.0 + 0.62 * z);
                // The light vector is just under unit length (0.997), so the brightest point stays
                // near 249; parts turned away from it are held at 18.
                v = 18.0 + 232.0 * (light > 0.0 ? light : 0.0);
            }
            t[static_cast<size_t>(y * kSmall + x)] = static_cast<uint8_t>(std::lround(v));
        }
    }
    return t;
}

// A dark, grainy texture (values 2-205) from a fixed integer hash and two slow waves.
std::array<uint8_t, kSmall * kSmall> textureTable() {
    std::array<uint8_t, kSmall * kSmall> t{};
    for (int y = 0; y < kSmall; ++y) {
        for (int x = 0; x < kSmall; ++x) {
            // Unsigned arithmetic wraps, which gives the same grain on each run. Pixel (0, 0)
            // hashes to 0, so its value is 2.
            uint32_t h =
                static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            h ^= h >> 15;
            const double grain = static_cast<double>(h % 1000u) / 999.0;
            const double wave = 0.5 + 0.25 * std::sin(x * 0.31) + 0.25 * std::cos(y * 0.23);
            // Grain and wave both lie in 0 to 1 and the weights add up to 1, which gives the range
            // 2 to 205.
            const double v = 2.0 + 203.0 * (0.6 * grain * wave + 0.4 * grain * grain);
            t[static_cast<size_t>(y * kSmall + x)] = static_cast<uint8_t>(std::lround(v));
        }
    }
    return t;
}

// A disc of 255 on a ground of 238.
std::array<uint8_t, kDisc * kDisc> discTable() {
    std::array<uint8_t, kDisc * kDisc> t{};
    for (int y = 0; y < kDisc; ++y) {
        for (int x = 0; x < kDisc; ++x) {
            const int dx = x - kDisc / 2;
            const int dy = y - kDisc / 2;
            // The centre is 22, so the middle row is white from column 4 to column 40.
            t[static_cast<size_t>(y * kDisc + x)] = dx * dx + dy * dy <= 18 * 18 ? 255 : 238;
        }
    }
    return t;
}

const BuiltinPictureTable* tables() {
    // Static because the entries below point into these arrays for the rest of the run.
    static const auto figure = figureTable();
    static const auto texture = textureTable();
    static const auto disc = discTable();
    static const BuiltinPictureTable all[BuiltinPictureTable::kCount] = {
        {kSmall, kSmall, figure.data()},
        {kSmall, kSmall, texture.data()},
        {kDisc, kDisc, disc.data()},
    };
    return all;
}

RasterImage* pictures[BuiltinPictureTable::kCount] = {nullptr, nullptr, nullptr};

constexpr int kFloatPixels = 0;
constexpr int kBytePixels = 1;

RasterImage* makePicture(const BuiltinPictureTable& table) {
    RasterImageFactory* factory = rasterImageFactory();
    if (factory == nullptr) return nullptr;
    RasterImage* image = factory->createImage(table.width, table.height);
    if (image == nullptr) return nullptr;
    const int format = factory->pixelFormat(image);
    // Both setters share one signature, so the format is tested once and not for each pixel.
    auto setter = format == kFloatPixels  ? &RasterImageFactory::setPixelFloat
                  : format == kBytePixels ? &RasterImageFactory::setPixel8
                                          : nullptr;
    // Other pixel layouts are left as the image made them.
    if (setter == nullptr) return image;
    for (int y = 0; y < table.height; ++y) {
        for (int x = 0; x < table.width; ++x) {
            // The factor is 1 / 255: byte 255 becomes 1.0 and 238 about 0.933.
            const float grey =
                static_cast<float>(table.luminance[y * table.width + x] * 0.00392156862745098);
            const float rgba[4] = {grey, grey, grey, 1.0f};
            (factory->*setter)(image, x, y, rgba);
        }
    }
    return image;
}

void deletePicture(int index) {
    // A reference, so that clearing it empties the slot itself and a second call deletes nothing.
    RasterImage*& picture = pictures[index];
    RasterImageFactory* factory = rasterImageFactory();
    if (picture != nullptr && factory != nullptr) factory->deleteImage(picture);
    picture = nullptr;
}

}  // namespace default_scene_pictures_detail

const BuiltinPictureTable& BuiltinPictureTable::at(int index) {
    const BuiltinPictureTable* all = default_scene_pictures_detail::tables();
    return all[index >= 0 && index < kCount ? index : kCount - 1];
}

int createBuiltinPictures() {
    using namespace default_scene_pictures_detail;
    // The start-up unit builds the library early; the pictures come all the same.
    if (libraryScene() == nullptr && loadBuiltinLibrary() != 0) return -1;
    for (int i = 0; i < BuiltinPictureTable::kCount; ++i) {
        // Pictures already present are kept, so a repeated call only fills gaps; one that cannot
        // be made stays null and the result is still 0.
        if (pictures[i] == nullptr) pictures[i] = makePicture(BuiltinPictureTable::at(i));
    }
    return 0;
}

void releaseBuiltinPictures() {
    releaseLibraryScene();
    default_scene_pictures_detail::deletePicture(1);
    default_scene_pictures_detail::deletePicture(0);
    default_scene_pictures_detail::deletePicture(2);
}

void builtinPictures(RasterImage*& first, RasterImage*& second) {
    first = default_scene_pictures_detail::pictures[0];
    second = default_scene_pictures_detail::pictures[1];
}

void setBuiltinPictures(RasterImage* first, RasterImage* second) {
    // The previous pointers are dropped undeleted; a caller that still needs them must read them
    // first.
    default_scene_pictures_detail::pictures[0] = first;
    default_scene_pictures_detail::pictures[1] = second;
}

void forgetBuiltinPictures() {
    default_scene_pictures_detail::pictures[0] = nullptr;
    default_scene_pictures_detail::pictures[1] = nullptr;
}

RasterImage* builtinPicture(int index) {
    if (index < 0 || index >= BuiltinPictureTable::kCount) return nullptr;
    return default_scene_pictures_detail::pictures[index];
}
