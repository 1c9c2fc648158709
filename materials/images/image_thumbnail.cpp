#include "materials/images/image_thumbnail.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/command_io.h"
#include "core/jpeg_codec.h"

namespace image_thumbnail_detail {

constexpr int kQuality = 100;
// Line feeds before raw data are line ends left in front of it; from this many on they are data.
constexpr int kMaxLeadingFeeds = 19;

int hexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Raw form: count bytes, with up to 19 line feeds in front of them skipped (and made up for).
int readRaw(CommandIO* io, int count, std::vector<uint8_t>& data) {
    data.resize(static_cast<size_t>(count));
    if (count == 0) return 0;
    if (io->readBytes(data.data(), count) != 0) return -1;
    int feeds = 0;
    while (feeds < count && feeds <= kMaxLeadingFeeds && data[static_cast<size_t>(feeds)] == '\n')
        ++feeds;
    if (feeds < 1 || feeds > kMaxLeadingFeeds) return 0;
    data.erase(data.begin(), data.begin() + feeds);
    data.resize(static_cast<size_t>(count));
    return io->readBytes(data.data() + (count - feeds), feeds) != 0 ? -1 : 0;
}

// Hexadecimal form: blanks before the digits are skipped, then count digits give count / 2
// bytes; valid is cleared when a pair is not hexadecimal.
int readHex(CommandIO* io, int count, std::vector<uint8_t>& data, bool& valid) {
    valid = true;
    data.clear();
    if (count == 0) return 0;
    std::vector<uint8_t> digits(static_cast<size_t>(count));
    uint8_t c = ' ';
    do {
        if (io->readBytes(&c, 1) != 0) return -1;
    } while (isBlank(c));
    digits[0] = c;
    if (count > 1 && io->readBytes(digits.data() + 1, count - 1) != 0) return -1;
    data.resize(static_cast<size_t>(count / 2));
    for (size_t i = 0; i < data.size(); ++i) {
        const int high = hexValue(digits[2 * i]);
        const int low = hexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0) {
            valid = false;
            data.clear();
            return 0;
        }
        data[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return 0;
}

}  // namespace image_thumbnail_detail

ImageThumbnail::ImageThumbnail(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (size_t i = 3; i < pixels_.size(); i += 4)
        pixels_[i] = 255;
}

bool ImageThumbnail::samePixels(const ImageThumbnail& other) const {
    return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
}

int ImageThumbnail::write(CommandIO* io, bool ascii) const {
    if (!hasPixels()) return -1;
    // Compressed before anything is written, so that a failure leaves no half record.
    std::vector<uint8_t> jpeg = jpeg_;
    if (jpeg.empty() && JpegCodec::compress(pixels_.data(), width_, height_, 4, width_ * 4,
                                            image_thumbnail_detail::kQuality, jpeg) != 0) {
        return -1;
    }
    if (jpeg.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 2)) return -1;
    const int n = static_cast<int>(jpeg.size());
    int r = 0;
    if (io->printLine("ThumbnailSize %d %d\n", width_, height_) != 0) r = -1;
    if (!ascii) {
        if (io->printLine("JPEGBinaryThumbnail\n") != 0) r = -1;
        if (io->printLine("%d\n", n) != 0) r = -1;
        if (io->writeBytes(jpeg.data(), n) != 0) r = -1;
    } else {
        if (io->printLine("JPEGThumbnail\n") != 0) r = -1;
        if (io->printLine("%d\n", 2 * n) != 0) r = -1;
        io->hexEncode(jpeg.data(), n);
        if (io->writeLine() != 0) r = -1;
    }
    return r;
}

int ImageThumbnail::read(CommandIO* io, bool binary) {
    using namespace image_thumbnail_detail;
    int count = 0;
    if (io->readOnOff(&count) != 0) return -1;
    // The count comes from the file: check it before anything is allocated from it.
    const int64_t remaining = io->bytesRemaining();
    if (count < 0 || count > kMaxBytes || (remaining >= 0 && count > remaining)) return -1;
    std::vector<uint8_t> data;
    bool valid = true;
    if ((binary ? readRaw(io, count, data) : readHex(io, count, data, valid)) != 0) return -1;
    if (width_ < 1 || height_ < 1 || !valid) return -1;
    JpegImage image;
    // The declared size must be what the data decode to.
    if (JpegCodec::decompress(data.data(), data.size(), int64_t{width_} * height_, image) != 0 ||
        image.width != width_ || image.height != height_) {
        return -1;
    }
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
