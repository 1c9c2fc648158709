#include "project/libraries/swatch_thumbnails.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "materials/material_settings.h"
#include "materials/material_x.h"
#include "project/lumi_scene_manager.h"
#include "render/images/raster_image.h"
#include "render/output/scene_renderer.h"
#include "scene/default_scene_pictures.h"
#include "scene/render_view.h"

namespace swatch_thumbnails_detail {

// The byte of a component: clamped to [0, 1] and rounded, so that an over-bright pixel (a glint
// of 1.2) stays white instead of wrapping round to a dark byte. NaN reads as 0.
uint8_t componentByte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return static_cast<uint8_t>(std::lround(static_cast<double>(value) * 255.0));
}

// Holds the ray bounces at most 3 for a thumbnail and puts the value back.
class BounceLimit {
  public:
    BounceLimit() : saved_(MaxBounces) { MaxBounces = std::min(MaxBounces, 3); }
    ~BounceLimit() { MaxBounces = saved_; }
    BounceLimit(const BounceLimit&) = delete;
    BounceLimit& operator=(const BounceLimit&) = delete;

  private:
    int saved_;
};

// The drawn bitmap of a material style that shows nothing of its own in a render, 50 x 50
// over the material backdrop's ground: Matte the ball's flat dark silhouette, ShadowCatcher the
// soft shadow the ball casts with the ball itself left out.
ImageThumbnail drawStyleBitmap(int style) {
    constexpr int kSize = kStyleBitmapSide;
    ImageThumbnail picture(kSize, kSize);
    const BuiltinPictureTable& ground = BuiltinPictureTable::at(0);
    uint8_t* out = picture.pixels();
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int gx = std::min(x, ground.width - 1);
            const int gy = std::min(y, ground.height - 1);
            double grey = ground.luminance[static_cast<size_t>(gy) * ground.width + gx] / 255.0;
            if (style == kStyleMatte) {
                // The ball's place, where the material hides what lies behind it.
                const double dx = x - 24.5;
                const double dy = y - 24.5;
                if (dx * dx + dy * dy <= 17.0 * 17.0) grey = 0.2;
            } else {
                // The ball's shadow on the floor below it, darkest at its centre.
                const double dx = (x - 24.5) / 16.0;
                const double dy = (y - 38.5) / 6.0;
                const double d = dx * dx + dy * dy;
                if (d < 1.0) grey *= 0.35 + 0.65 * d;
            }
            const auto byte = static_cast<uint8_t>(std::lround(std::clamp(grey, 0.0, 1.0) * 255.0));
            uint8_t* pixel = out + (static_cast<size_t>(y) * kSize + x) * 4;
            pixel[0] = pixel[1] = pixel[2] = byte;
            pixel[3] = 255;
        }
    }
    return picture;
}

}  // namespace swatch_thumbnails_detail

using namespace swatch_thumbnails_detail;

std::unique_ptr<ImageThumbnail> thumbnailFromImage(const RasterImage& image, int width,
                                                   int height) {
    auto picture = std::make_unique<ImageThumbnail>(width, height);
    if (!picture->hasPixels()) throw std::bad_alloc();
    const int imageWidth = image.width();
    const int imageHeight = image.height();
    uint8_t* out = picture->pixels();
    float rgba[4] = {0, 0, 0, 1};
    for (int y = 0; y < height; ++y) {
        const int line = imageHeight > 0 ? image.rowOfLine(std::min(y, imageHeight - 1)) : 0;
        for (int x = 0; x < width; ++x) {
            rgba[0] = rgba[1] = rgba[2] = 0.0f;
            if (imageWidth > 0 && imageHeight > 0)
                image.getPixel(std::min(x, imageWidth - 1), line, rgba);
            uint8_t* pixel = out + (static_cast<size_t>(y) * width + x) * 4;
            pixel[0] = componentByte(rgba[0]);
            pixel[1] = componentByte(rgba[1]);
            pixel[2] = componentByte(rgba[2]);
            pixel[3] = 255;
        }
    }
    return picture;
}

std::unique_ptr<ImageThumbnail> declaredThumbnail(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSwatchThumbnailSide ||
        height > kMaxSwatchThumbnailSide)
        return nullptr;
    return std::make_unique<ImageThumbnail>(width, height);
}

bool readThumbnailData(CommandIO* io, ImageThumbnail* picture, bool binary) {
    if (picture == nullptr) {
        // Nothing to fill, but the data must not be taken for commands.
        ImageThumbnail scratch;
        (void)scratch.read(io, binary);
        return false;
    }
    return picture->read(io, binary) == 0;
}

std::unique_ptr<RasterImage> renderSwatchScene(Scene& scene, int width, int height,
                                               const float* background) {
    LumiSceneManager* manager = sceneManager();
    if (manager == nullptr || width < 1 || height < 1) return nullptr;
    LumiSceneRenderer& renderer = manager->sceneRenderer();
    RenderView view;
    renderer.setupThumbnailView(view, width, height);
    view.showBackground = background != nullptr ? 1 : 0;
    view.flattenOntoBackground = background != nullptr ? 1 : 0;
    if (background != nullptr) {
        for (int i = 0; i < 4; ++i)
            view.backgroundColor[i] = view.clearColor[i] = background[i];
    }
    BounceLimit bounces;
    return renderer.renderFrame(scene, view);
}

void layOverBackdrop(RasterImage& image, int backdrop) {
    const RasterImage* picture = builtinPicture(backdrop);
    if (picture == nullptr || picture->width() != image.width() ||
        picture->height() != image.height())
        return;
    image.compositeOverImage(picture, true, true);
}

std::unique_ptr<ImageThumbnail> resampledThumbnail(const ImageThumbnail& source, int width,
                                                   int height) {
    auto picture = std::make_unique<ImageThumbnail>(width, height);
    if (!picture->hasPixels() || !source.hasPixels()) return picture;
    const uint8_t* in = source.pixels();
    uint8_t* out = picture->pixels();
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>((static_cast<int64_t>(y) * 2 + 1) * source.height() /
                                        (static_cast<int64_t>(height) * 2));
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>((static_cast<int64_t>(x) * 2 + 1) * source.width() /
                                            (static_cast<int64_t>(width) * 2));
            std::copy_n(in + (static_cast<size_t>(sy) * source.width() + sx) * 4, 4,
                        out + (static_cast<size_t>(y) * width + x) * 4);
        }
    }
    return picture;
}

const ImageThumbnail* builtinSwatchBitmap(int id) {
    if (id != kMatteBitmap && id != kShadowCatcherBitmap) return nullptr;
    // Drawn once, on first use, from the material backdrop's grey ground.
    static const ImageThumbnail matte = drawStyleBitmap(kStyleMatte);
    static const ImageThumbnail shadow = drawStyleBitmap(kStyleShadowCatcher);
    return id == kMatteBitmap ? &matte : &shadow;
}

std::unique_ptr<ImageThumbnail> materialStylePicture(int style, int width, int height) {
    const int id = style == kStyleMatte           ? kMatteBitmap
                   : style == kStyleShadowCatcher ? kShadowCatcherBitmap
                                                  : 0;
    const ImageThumbnail* bitmap = builtinSwatchBitmap(id);
    if (bitmap == nullptr) return nullptr;
    auto picture = std::make_unique<ImageThumbnail>(width, height);
    if (!picture->hasPixels()) throw std::bad_alloc();
    // At another size the bitmap's last row and column repeat (or it is cut).
    const int side = kStyleBitmapSide;
    const uint8_t* in = bitmap->pixels();
    uint8_t* out = picture->pixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::copy_n(in + (static_cast<size_t>(std::min(y, side - 1)) * side +
                              static_cast<size_t>(std::min(x, side - 1))) *
                                 4,
                        4, out + (static_cast<size_t>(y) * width + x) * 4);
    return picture;
}
