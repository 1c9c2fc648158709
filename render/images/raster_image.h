#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/file_path.h"
#include "render/images/pixel_store.h"

// The in-memory picture: width x height pixels in float RGBA (format 0) or 8-bit RGBA (format 1)
// held in a PixelStore, two transparency flags and the file it came from. Every pixel goes in and
// out as float RGBA; the 8-bit format converts on each access. Which line of the picture row 0
// holds depends on the producer and is kept with the image (rowOrder): images read from files
// and movie frames keep the bottom line there, rendered frames and drawn pictures the top line.
// Whatever shows the picture (the saver, the movie writer) goes by it.
//
// Threads: the pixel accessors keep no state and take no lock; threads may read and write
// disjoint pixels at once.
class RasterImage {
  public:
    enum Format : int32_t { kFloat = 0, kByte = 1, kNoPixels = 2 };
    enum class RowOrder : uint8_t { topLineFirst, bottomLineFirst };

    // An empty image: no store, size 0, format 2.
    RasterImage() = default;
    // allocate(width, height, format, initial).
    RasterImage(int width, int height, int format, const void* initial = nullptr);
    // A copy in the given format (kNoPixels: the source's own), pixel by pixel as float RGBA, with
    // the auxiliary values and the row order; the copy starts without hasAlpha, with
    // hasTransparentPixels from its pixels.
    RasterImage(const RasterImage& source, int format);
    ~RasterImage() = default;

    RasterImage(const RasterImage&) = delete;
    RasterImage& operator=(const RasterImage&) = delete;

    // A store of the size in the format (0 or 1), zero-filled or copied from initial (width x
    // height x 16 or x 4 bytes, then updateTransparency). Another format, a negative size or one
    // whose byte count does not fit raises std::bad_alloc.
    void allocate(int width, int height, int format, const void* initial = nullptr);
    // A float store whose pixels the caller writes, every one (the image loader).
    void allocateUnfilled(int width, int height);
    // Reads the file into a float image (bottom line in row 0), premultiplied when asked. 0, or
    // -1 with the image left empty (width() -1) and the reason in message when given.
    int load(const char* path, bool premultiply, std::string* message = nullptr);

    // -1 without a store.
    int width() const { return store_ != nullptr ? width_ : -1; }
    int height() const { return store_ != nullptr ? height_ : -1; }
    int size(int& width, int& height) const;
    int format() const { return format_; }
    bool hasStore() const { return store_ != nullptr; }

    bool hasAlpha() const { return hasAlpha_ != 0; }
    void setHasAlpha(bool on) { hasAlpha_ = on ? 1 : 0; }
    bool hasTransparentPixels() const {
        return hasTransparentPixels_.load(std::memory_order_relaxed);
    }
    void setHasTransparentPixels(bool on) {
        hasTransparentPixels_.store(on, std::memory_order_relaxed);
    }

    RowOrder rowOrder() const { return rowOrder_; }
    void setRowOrder(RowOrder order) { rowOrder_ = order; }
    // The row that holds the picture's line `line`, counted from the top.
    int rowOfLine(int line) const {
        return rowOrder_ == RowOrder::topLineFirst ? line : height_ - 1 - line;
    }

    // The pixel block for formats 0 and 1, none otherwise.
    uint8_t* pixels();
    const uint8_t* pixels() const;
    const FilePath& path() const { return path_; }
    void setPath(const char* path) { path_.assignNormalized(path != nullptr ? path : ""); }
    const char* fileName() const { return fileName_.c_str(); }
    // With a name: the name (at most 261 characters) and the path from it; none empties the name.
    void setFileName(const char* name);

    // -1 without a store; otherwise the store accessor's answer (edge-clamped, -1 outside).
    int getPixel(int x, int y, float rgba[4]) const;
    // Row y as RGBA floats: the float picture's own row, else `scratch` filled pixel by pixel.
    const float* rgbaRow(int y, std::vector<float>& scratch) const;
    // -1 without a store or outside the image (nothing is written); a written alpha below 1 sets
    // hasTransparentPixels.
    int setPixel(int x, int y, const float rgba[4]);
    // 0 R, 1 G, 2 B, 3 A with alpha else 1, 4 A with alpha and transparent pixels else the
    // luminance 0.299 R + 0.587 G + 0.114 B, 5 as 4 with 1 - A. -1 for another channel.
    int channelValue(const float rgba[4], int channel, float& value) const;

    // In place: R, G, B times A for pixels with alpha below 1 (which set hasTransparentPixels).
    void premultiplyAll();
    // In place: R, G, B over A (clamped to 1) for pixels with 0 < A < 1.
    void unpremultiplyAll();
    // Without alpha the transparency flag is cleared; with alpha it is set at the first pixel
    // with alpha below 1.
    void updateTransparency();
    void fill(const float rgba[4]);
    // Swaps row i and height - 1 - i, and with them the row order (the picture stays as it is
    // shown); 0, or -1 without pixels.
    int flipVertical();
    // Area-weighted resampling into the target (any size, its pixels replaced, its row order this
    // image's); a target of the same size receives an exact copy.
    void resampleInto(RasterImage& target) const;

    // This image over the background (same size; row height - 1 - y of it when flipping): with
    // f = 1 - top.A, straight RGB = top x top.A + back x f, premultiplied RGB = top + back x f,
    // A = top.A + f x back.A (not divided by the new alpha). 0, or -1 for a missing or
    // differently sized background or an image without pixels.
    int compositeOverImage(const RasterImage* background, bool straight, bool flipBackground);
    // In place over a colour: as compositeOverImage with A = colour.A x f + pixel.A.
    void compositeOverColor(const float colour[4], bool straight);
    // Over a colour into the target (same size as this image), every alpha 1; the colour's own
    // alpha is not used. 0, or -1 for a target of another size or without pixels.
    int flattenOverColor(const float colour[4], bool straight, RasterImage& target) const;
    // The same into a new image in this image's format.
    std::unique_ptr<RasterImage> flattenOverColor(const float colour[4], bool straight) const;
    // A new image in this format of the rectangle: negative x or y count as 0, w or h below 1 as
    // the full size (as does one above it), and a rectangle past the right or bottom edge is
    // moved back inside. Upside down, result row j is row y + h - 1 - j (and the result's row
    // order is the other one). An image without pixels gives an empty image.
    std::unique_ptr<RasterImage> crop(int x, int y, int w, int h, bool upsideDown) const;
    // Copies the even rows (0, 2, ...) or the odd rows of a source of the same size and format,
    // block to block (interlaced field frames); nothing otherwise.
    void copyFieldRows(const RasterImage& source, bool oddRows);

    // One double per pixel beside the colours, zero at first; none until created.
    void createAuxValues();
    double* auxValues() { return auxValues_.get(); }
    const double* auxValues() const { return auxValues_.get(); }

  private:
    size_t pixelCount() const;

    std::unique_ptr<PixelStore> store_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    FilePath path_;
    int32_t format_ = kNoPixels;
    uint8_t hasAlpha_ = 0;
    RowOrder rowOrder_ = RowOrder::topLineFirst;
    // Render threads write disjoint pixels of one image at once; the flag they may all raise is
    // atomic.
    std::atomic<bool> hasTransparentPixels_{false};
    std::string fileName_;
    std::unique_ptr<double[]> auxValues_;
};
