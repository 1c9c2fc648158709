#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class CommandIO;
class vlPicture;

// Where a picture draws: the target's client rectangle clips the tiles, and each tile is one
// copy of the picture with its top-left corner at (x, y).
class vlPictureTarget {
  public:
    virtual ~vlPictureTarget() = default;
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    virtual void drawTile(const vlPicture& picture, int x, int y) = 0;
};

// A colour of float channels 0 to 1: red, green, blue, alpha.
struct vlFloatColor {
    float r = 0, g = 0, b = 0, a = 1;
};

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
    // The program's bitmap resource of that id, drawn by us; empty for an unknown id.
    explicit vlPicture(int resourceId);
    // A copy: the source's size when width or height is below 1, else the horizontally centred
    // part of that size taken from the source's top. A resource source gives the same resource.
    vlPicture(const vlPicture& source, int width, int height);
    vlPicture(const vlPicture&) = default;
    vlPicture& operator=(const vlPicture&) = default;
    virtual ~vlPicture() = default;

    int resourceId() const { return resourceId_; }
    // Tiles the picture from x across length pixels (its own width when 0) at y; the last tile
    // moves left to end exactly at x + length. Tiles outside the target are skipped.
    void draw(vlPictureTarget& target, int x, int y, int length) const;
    // The left ends of the tiles of draw.
    static std::vector<int> tilePositions(int x, int length, int pictureWidth);
    void fill(const vlFloatColor& color);
    // Channels times 255, truncated; a colour whose alpha is 0 or less writes black.
    void setPixel(int x, int y, const vlFloatColor& color);
    vlFloatColor getPixel(int x, int y) const;

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasPixels() const { return !pixels_.empty(); }
    // Writable pixels: the picture will be compressed afresh when written.
    uint8_t* pixels() {
        jpeg_.clear();
        return pixels_.data();
    }
    const uint8_t* pixels() const { return pixels_.data(); }
    // The JPEG data these pixels were just decoded from. While the pixels stay untouched the
    // thumbnail writes those same data, so that reading and writing again changes no byte.
    void keepThumbnailData(std::vector<uint8_t> jpeg) { jpeg_ = std::move(jpeg); }

    // "ThumbnailSize %d %d", then "JPEGBinaryThumbnail" with the byte count and the raw JPEG
    // bytes (raw), or "JPEGThumbnail" with twice the count and a line of hexadecimal digits.
    // 0, or -1 when the picture has no pixels, is a resource or the stream could not write. A
    // picture read from JPEG data and not changed since writes those same data.
    virtual int writeThumbnail(CommandIO* io, bool raw);
    // Reads the count and the data that follow "JPEGBinaryThumbnail" (raw) or "JPEGThumbnail".
    // -1 when the picture has no size, the count is out of range or the data are cut short. Data
    // that do not decode to an image of the picture's size leave the pixels as they were (0).
    virtual int readThumbnail(CommandIO* io, bool raw);

  private:
    int resourceId_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> jpeg_;  // the data the pixels were decoded from, while unchanged
};
