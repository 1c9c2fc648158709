/*
 * Holds pixels of four bytes each and fills them from a blank size, a drawn resource, a crop of
 * another picture or JPEG data. The compressed form travels with the pixels in jpeg_: a successful
 * readThumbnail sets it, writeThumbnail prefers it to compressing again, and setPixel clears it.
 * Constructors that cannot deliver leave an empty picture, so callers test hasPixels.
 */
#include "toolkit/vl_picture.h"

#include "core/command_io.h"
#include "core/jpeg_codec.h"
#include "core/jpeg_thumbnail.h"
#include "toolkit/vl_resource_bitmaps.h"

#include <algorithm>

namespace vl_picture_detail {

constexpr int kThumbnailQuality = 100;

}  // namespace vl_picture_detail

vlPicture::vlPicture(int width, int height) {
    // The product is taken in 64 bits because two sides of 65500 would overflow an int. A refused
    // size leaves width and height at 0.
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

vlPicture::vlPicture(int resourceId) {
    // The id is recorded after drawing, because drawing may assign a whole new picture to this one
    // and so reset the id to 0.
    if (drawResourceBitmap(resourceId, *this)) resourceId_ = resourceId;
}

vlPicture::vlPicture(const vlPicture& source, int width, int height) {
    if (source.resourceId_ != 0) {
        *this = vlPicture(source.resourceId_);
        return;
    }
    if (!source.hasPixels()) return;
    if (width < 1 || height < 1) {
        *this = source;
        return;
    }
    // Larger than the source is not a crop of it.
    width = std::min(width, source.width_);
    height = std::min(height, source.height_);
    vlPicture copy(width, height);
    // A crop of 45 from a width of 100 starts at column 27, the half pixel being dropped.
    const int offset = static_cast<int>((source.width_ - width) * 0.5);
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = source.pixels_.data() + (size_t(y) * source.width_ + offset) * 4;
        std::copy(from, from + size_t(width) * 4, copy.pixels_.data() + size_t(y) * width * 4);
    }
    *this = std::move(copy);
}

std::vector<int> vlPicture::tilePositions(int x, int length, int pictureWidth) {
    std::vector<int> out;
    // A width of 0 would keep the loop below from ever advancing.
    if (pictureWidth < 1) return out;
    if (length <= 0) length = pictureWidth;
    const int64_t end = int64_t{x} + length;
    // From x 0 across 25 with tiles of 10, the ends are 0, 10 and 15, so the last tile overlaps
    // the one before. A length of 4 gives a single tile at -6, which starts left of x.
    for (int64_t p = x; p < end; p += pictureWidth)
        out.push_back(static_cast<int>(p + pictureWidth > end ? end - pictureWidth : p));
    return out;
}

void vlPicture::draw(vlPictureTarget& target, int x, int y, int length) const {
    if (!hasPixels()) return;
    const int w =
        target.clientWidth() > 0 && target.clientHeight() > 0 ? target.clientWidth() : width_;
    for (int p : tilePositions(x, length, width_)) {
        if (p + width_ <= 0 || p >= w) continue;
        target.drawTile(*this, p, y);
    }
}

void vlPicture::fill(const vlFloatColor& color) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x)
            setPixel(x, y, color);
    }
}

void vlPicture::setPixel(int x, int y, const vlFloatColor& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    jpeg_.clear();
    vlFloatColor c = color.a > 0 ? color : vlFloatColor{0, 0, 0, 0};
    uint8_t* p = pixels_.data() + (size_t(y) * width_ + x) * 4;
    // Channels are expected within 0 to 1, where 0.5 becomes 127. The alpha byte keeps its value.
    p[0] = static_cast<uint8_t>(static_cast<int>(c.r * 255) & 0xFF);
    p[1] = static_cast<uint8_t>(static_cast<int>(c.g * 255) & 0xFF);
    p[2] = static_cast<uint8_t>(static_cast<int>(c.b * 255) & 0xFF);
}

vlFloatColor vlPicture::getPixel(int x, int y) const {
    // Outside the picture the result is opaque black, the default of vlFloatColor.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const uint8_t* p = pixels_.data() + (size_t(y) * width_ + x) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
}

int vlPicture::writeThumbnail(CommandIO* io, bool raw) {
    // Resource pictures are the program's own and are not saved with records.
    if (!hasPixels() || resourceId_ != 0) return -1;
    // Compressed before anything is written, so that a failure leaves no half record.
    std::vector<uint8_t> jpeg = jpeg_;
    if (jpeg.empty() && JpegCodec::compress(pixels_.data(), width_, height_, 4, width_ * 4,
                                            vl_picture_detail::kThumbnailQuality, jpeg) != 0) {
        return -1;
    }
    return jpeg_thumbnail::write(io, width_, height_, jpeg, raw);
}

int vlPicture::readThumbnail(CommandIO* io, bool raw) {
    // The stream data do not set the size, so the picture must have been constructed with it
    // beforehand.
    if (width_ < 1 || height_ < 1) return -1;
    std::vector<uint8_t> data;
    bool valid = true;
    if (jpeg_thumbnail::read(io, raw, kMaxThumbnailBytes, data, valid) != 0) return -1;
    JpegImage image;
    // Both sides must match, or pixels_ would no longer have the length that width_ and height_
    // imply.
    if (valid &&
        JpegCodec::decompress(data.data(), data.size(), int64_t{width_} * height_, image) == 0 &&
        image.width == width_ && image.height == height_) {
        pixels_.swap(image.rgba);
        jpeg_.swap(data);
    }
    return 0;
}
