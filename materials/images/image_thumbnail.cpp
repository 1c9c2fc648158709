/*
 * Holds a small RGBA picture and moves it to and from JPEG thumbnail records. Reading keeps the
 * compressed bytes beside the decoded pixels, and writing prefers those bytes to compressing
 * again. The placeholder is drawn in code, and recognising it relies on the same codec and quality
 * that writing uses.
 */
#include "materials/images/image_thumbnail.h"

#include <cstdlib>

#include "core/command_io.h"
#include "core/jpeg_codec.h"
#include "core/jpeg_thumbnail.h"

namespace image_thumbnail_detail {

constexpr int kQuality = 100;

}  // namespace image_thumbnail_detail

ImageThumbnail::ImageThumbnail(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Alpha is byte 3 of each pixel; the colour bytes stay 0.
    for (size_t i = 3; i < pixels_.size(); i += 4)
        pixels_[i] = 255;
}

// The kept JPEG bytes are not compared, so a decoded picture can equal a drawn one.
bool ImageThumbnail::samePixels(const ImageThumbnail& other) const {
    return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
}

int ImageThumbnail::write(CommandIO* io, bool ascii) const {
    if (!hasPixels()) return -1;
    // Compressed before anything is written, so that a failure leaves no half record.
    std::vector<uint8_t> jpeg = jpeg_;
    // Freshly compressed data stay in the local copy, so a changed picture is compressed again on
    // each write.
    if (jpeg.empty() && JpegCodec::compress(pixels_.data(), width_, height_, 4, width_ * 4,
                                            image_thumbnail_detail::kQuality, jpeg) != 0) {
        return -1;
    }
    return jpeg_thumbnail::write(io, width_, height_, jpeg, !ascii);
}

int ImageThumbnail::read(CommandIO* io, bool binary) {
    std::vector<uint8_t> data;
    bool valid = true;
    if (jpeg_thumbnail::read(io, binary, kMaxBytes, data, valid) != 0) return -1;
    // The size must already be set by the constructor; a default-constructed picture fails here.
    if (width_ < 1 || height_ < 1 || !valid) return -1;
    JpegImage image;
    // The declared size must be what the data decode to.
    if (JpegCodec::decompress(data.data(), data.size(), int64_t{width_} * height_, image) != 0 ||
        image.width != width_ || image.height != height_) {
        return -1;
    }
    // Both swaps wait until every check has passed, so the pixels and their JPEG source change
    // together.
    pixels_.swap(image.rgba);
    jpeg_.swap(data);
    return 0;
}

const ImageThumbnail& ImageThumbnail::placeholder() {
    // A light grey card with a red cross: the file is not there.
    static const ImageThumbnail picture = [] {
        ImageThumbnail p(37, 32);
        for (int y = 0; y < p.height_; ++y) {
            for (int x = 0; x < p.width_; ++x) {
                uint8_t* px = p.pixels_.data() + (static_cast<size_t>(y) * 37 + x) * 4;
                // Near zero on the falling diagonal; dy does the same for the rising one. In row
                // 16, x = 18 and 19 give -16 and 16 (red), while 17 gives -48 (grey).
                const int dx = x * 32 - y * 37;
                const int dy = x * 32 - (31 - y) * 37;
                const bool border = x == 0 || y == 0 || x == 36 || y == 31;
                const bool cross = std::abs(dx) < 40 || std::abs(dy) < 40;
                const uint8_t grey = border ? 96 : 224;
                px[0] = cross ? 220 : grey;
                px[1] = cross ? 32 : grey;
                px[2] = cross ? 32 : grey;
            }
        }
        return p;
    }();
    return picture;
}

bool ImageThumbnail::isPlaceholder() const {
    // Runs the placeholder through one JPEG round trip, once per process. If that fails, the
    // result stays empty.
    static const ImageThumbnail saved = [] {
        const ImageThumbnail& made = placeholder();
        ImageThumbnail copy;
        std::vector<uint8_t> jpeg;
        JpegImage image;
        if (JpegCodec::compress(made.pixels_.data(), made.width_, made.height_, 4, made.width_ * 4,
                                image_thumbnail_detail::kQuality, jpeg) != 0 ||
            JpegCodec::decompress(jpeg.data(), jpeg.size(), int64_t{made.width_} * made.height_,
                                  image) != 0 ||
            image.width != made.width_ || image.height != made.height_)
            return copy;
        copy.width_ = made.width_;
        copy.height_ = made.height_;
        copy.pixels_.swap(image.rgba);
        return copy;
    }();
    // Without the hasPixels() test, an empty picture would match an empty saved one.
    return samePixels(placeholder()) || (saved.hasPixels() && samePixels(saved));
}
