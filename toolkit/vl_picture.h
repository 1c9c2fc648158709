#pragma once

#include <cstdint>
#include <vector>

class CommandIO;

// The toolkit's picture: width x height pixels of 8-bit R, G, B, A, rows top first. Saved records
// carry pictures as JPEG thumbnails inside their command-stream blocks.
class vlPicture {
  public:
    // Larger sizes give an empty picture (JPEG frames hold at most 65500 pixels a side).
    static constexpr int kMaxSide = 65500;
    static constexpr int64_t kMaxPixels = int64_t{1} << 26;
    // Thumbnail byte counts above this are refused whatever the stream says remains.
    static constexpr int kMaxThumbnailBytes = 1 << 28;

    vlPicture() = default;
    // Black, opaque pixels; an empty picture when a side is below 1 or the size is too large.
    vlPicture(int width, int height);
    virtual ~vlPicture() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasPixels() const { return !pixels_.empty(); }
    uint8_t* pixels() { return pixels_.data(); }
    const uint8_t* pixels() const { return pixels_.data(); }

    // "ThumbnailSize %d %d", then "JPEGBinaryThumbnail" with the byte count and the raw JPEG
    // bytes (raw), or "JPEGThumbnail" with twice the count and a line of hexadecimal digits.
    // 0, or -1 when the picture has no pixels or the stream could not write.
    virtual int writeThumbnail(CommandIO* io, bool raw);
    // Reads the count and the data that follow "JPEGBinaryThumbnail" (raw) or "JPEGThumbnail".
    // -1 when the picture has no size, the count is out of range or the data are cut short. Data
    // that do not decode to an image of the picture's size leave the pixels as they were (0).
    virtual int readThumbnail(CommandIO* io, bool raw);

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};
