#include "toolkit/vl_picture.h"

#include "core/command_io.h"
#include "core/jpeg_codec.h"
#include "core/jpeg_thumbnail.h"

namespace vl_picture_detail {

constexpr int kThumbnailQuality = 100;

}  // namespace vl_picture_detail

vlPicture::vlPicture(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        int64_t{width} * height > kMaxPixels) {
        return;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (size_t i = 3; i < pixels_.size(); i += 4)
        pixels_[i] = 255;
}

int vlPicture::writeThumbnail(CommandIO* io, bool raw) {
    if (!hasPixels()) return -1;
    // Compressed before anything is written, so that a failure leaves no half record.
    std::vector<uint8_t> jpeg;
    if (JpegCodec::compress(pixels_.data(), width_, height_, 4, width_ * 4,
                            vl_picture_detail::kThumbnailQuality, jpeg) != 0) {
        return -1;
    }
    return jpeg_thumbnail::write(io, width_, height_, jpeg, raw);
}

int vlPicture::readThumbnail(CommandIO* io, bool raw) {
    if (width_ < 1 || height_ < 1) return -1;
    std::vector<uint8_t> data;
    bool valid = true;
    if (jpeg_thumbnail::read(io, raw, kMaxThumbnailBytes, data, valid) != 0) return -1;
    JpegImage image;
    if (valid &&
        JpegCodec::decompress(data.data(), data.size(), int64_t{width_} * height_, image) == 0 &&
        image.width == width_ && image.height == height_) {
        pixels_.swap(image.rgba);
    }
    return 0;
}
