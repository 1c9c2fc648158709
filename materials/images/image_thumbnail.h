#pragma once

#include <cstdint>
#include <vector>

class CommandIO;

// The small preview picture an image file keeps: width x height pixels of 8-bit R, G, B, A, rows
// top first, saved inside the file's block as JPEG thumbnail lines ("ThumbnailSize %d %d", then
// "JPEGBinaryThumbnail" or "JPEGThumbnail" with the data).
class ImageThumbnail {
  public:
    // Thumbnails are small; larger sizes from a file are refused.
    static constexpr int kMaxSide = 4096;
    // Thumbnail byte counts above this are refused whatever the stream says remains.
    static constexpr int kMaxBytes = 1 << 26;

    ImageThumbnail() = default;
    // Black, opaque pixels; an empty picture when a side is outside 1..kMaxSide.
    ImageThumbnail(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Width and height above 0 and pixel data present.
    bool hasPixels() const { return width_ > 0 && height_ > 0 && !pixels_.empty(); }
    // Writable pixels: the picture will be compressed afresh when written.
    uint8_t* pixels() {
        jpeg_.clear();
        return pixels_.data();
    }
    const uint8_t* pixels() const { return pixels_.data(); }
    bool samePixels(const ImageThumbnail& other) const;

    // The thumbnail lines; binary JPEG data unless ascii. A picture read from JPEG data and not
    // changed since writes those same data, so that reading and writing again changes no byte. 0,
    // or -1 when the picture has no pixels or the stream could not write.
    int write(CommandIO* io, bool ascii) const;
    // Reads the count and data that follow "JPEGBinaryThumbnail" (binary) or "JPEGThumbnail".
    // -1 when the data cannot be read or do not decode to a picture of this size (the pixels are
    // then left as they were).
    int read(CommandIO* io, bool binary);

    // The placeholder picture of a file that cannot be found (37 x 32 pixels), one per process.
    static const ImageThumbnail& placeholder();
    // Whether the pixels are the placeholder's, as made or as read back from a file saved while
    // the picture was missing (the JPEG data do not give back the very same pixels).
    bool isPlaceholder() const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> jpeg_;  // the data the pixels were decoded from, while unchanged
};
