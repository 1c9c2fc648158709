/*
 * Converts between the float RGBA pixels of a RasterImage and packed 8-bit pictures, in both
 * directions. The two outgoing conversions size their target through one shared helper, read
 * pixels with getPixel and turn each component into a byte with componentToOutputByte. The way
 * back writes straight into a new image's float store and flips the rows, since pictures keep
 * their top line first.
 */
#include "render/images/image_conversions.h"

#include <algorithm>
#include <cstdint>

#include "render/images/pixel_conversion.h"
#include "render/images/raster_image.h"

namespace image_conversions_detail {

// A picture of the size and channel count: a given one must match; an empty one is made.
bool preparePicture(BytePicture& picture, int width, int height, int channels) {
    // A matching picture keeps its old bytes, so a caller that reuses one must write every pixel
    // itself.
    if (!picture.empty())
        return picture.width == width && picture.height == height && picture.channels == channels;
    picture.width = width;
    picture.height = height;
    picture.channels = channels;
    picture.bytes.assign(
        static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels),
        0);
    return true;
}

}  // namespace image_conversions_detail

using namespace image_conversions_detail;

int toFrame(const RasterImage& image, bool upsideDown, BytePicture& frame) {
    if (image.pixels() == nullptr) return -1;
    const int w = image.width();
    const int h = image.height();
    // Emptying the frame first makes the helper allocate afresh, so a frame of another size left
    // from an earlier call cannot cause a mismatch.
    frame = BytePicture{};
    preparePicture(frame, w, h, 4);
    float px[4];
    for (int y = 0; y < h; ++y) {
        uint8_t* out = frame.pixel(0, upsideDown ? h - 1 - y : y);
        for (int x = 0; x < w; ++x, out += 4) {
            image.getPixel(x, y, px);
            for (int c = 0; c < 4; ++c)
                out[c] = componentToOutputByte(px[c]);
        }
    }
    return 0;
}

int toPicture(const RasterImage& image, const RasterImage* background, bool blackEdge, int borderX,
              int borderY, BytePicture& picture) {
    if (image.pixels() == nullptr || borderX < 0 || borderY < 0) return -1;
    const int w = image.width();
    const int h = image.height();
    // The sums are 64-bit because a large border would overflow int: width 100 with borderX
    // 1100000000 gives 2200000100, above INT32_MAX, and is refused.
    const int64_t pw = int64_t{w} + 2 * int64_t{borderX};
    const int64_t ph = int64_t{h} + 2 * int64_t{borderY};
    if (pw > INT32_MAX || ph > INT32_MAX) return -1;
    if (!preparePicture(picture, static_cast<int>(pw), static_cast<int>(ph), 3)) return -1;
    // Every band black, also the top and bottom ones when both borders are set.
    for (int y = 0; y < picture.height; ++y) {
        // With h = 2 and borderY = 1, rows 0 and 3 are blacked out whole, while rows 1 and 2 get
        // only their side bands.
        if (y < borderY || y >= borderY + h) {
            std::fill_n(picture.pixel(0, y), static_cast<size_t>(picture.width) * 3, uint8_t{0});
            continue;
        }
        std::fill_n(picture.pixel(0, y), static_cast<size_t>(borderX) * 3, uint8_t{0});
        std::fill_n(picture.pixel(borderX + w, y), static_cast<size_t>(borderX) * 3, uint8_t{0});
    }
    const bool withBackground = background != nullptr && background->hasStore();
    float src[4];
    float back[4];
    for (int y = 0; y < h; ++y) {
        uint8_t* out = picture.pixel(borderX, borderY + y);
        for (int x = 0; x < w; ++x, out += 3) {
            if (blackEdge && (x == 0 || y == 0 || x == w - 1 || y == h - 1)) {
                out[0] = out[1] = out[2] = 0;
                continue;
            }
            image.getPixel(x, y, src);
            if (withBackground) {
                // A clear pixel's colour is no colour: it shows the background alone.
                if (src[3] == 0.0f) src[0] = src[1] = src[2] = 0.0f;
                // The source colour is added without being multiplied by its alpha, so it has to
                // be premultiplied already. For example, colour 0.25 with alpha 0.5 over 0.5 gives
                // 0.25 + 0.5 x 0.5 = 0.5, stored as 127.
                background->getPixel(x, y, back);
                for (int c = 0; c < 3; ++c)
                    src[c] += back[c] * (1.0f - src[3]);
            }
            for (int c = 0; c < 3; ++c)
                out[c] = componentToOutputByte(src[c]);
        }
    }
    return 0;
}

std::unique_ptr<RasterImage> imageFromPicture(const BytePicture& picture, const char* name) {
    // The loop below reads three bytes a pixel and trusts the stated size, so fewer channels or
    // too short a buffer must be refused here.
    if (picture.empty() || picture.width < 1 || picture.height < 1 || picture.channels < 3 ||
        picture.bytes.size() < static_cast<size_t>(picture.width) *
                                   static_cast<size_t>(picture.height) *
                                   static_cast<size_t>(picture.channels))
        return nullptr;
    auto image = std::make_unique<RasterImage>(picture.width, picture.height, RasterImage::kFloat);
    image->setRowOrder(RasterImage::RowOrder::bottomLineFirst);
    image->setFileName(name);
    auto* out = reinterpret_cast<float*>(image->pixels());
    for (int y = 0; y < picture.height; ++y) {
        // For height 3, image row 0 comes from picture row 2. Only the input pointer is reset for
        // each row; the output runs on through unpadded rows.
        const uint8_t* in = picture.pixel(0, picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x, in += picture.channels, out += 4) {
            out[0] = static_cast<float>(in[0] / 255.0);
            out[1] = static_cast<float>(in[1] / 255.0);
            out[2] = static_cast<float>(in[2] / 255.0);
            out[3] = 1.0f;
        }
    }
    return image;
}
