#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/memory_block.h"

class RasterImage;

// Inclusive 2D prefix sums of premultiplied colour and alpha (R*A, G*A, B*A, A) of an image, for
// the average over any footprint in constant time. Coordinates are texels: pixel i covers
// [i, i + 1). The table keeps nothing of the image once built; 32 bytes a pixel in one block.
//
// Threads: built once (a deferred table on its first read, under a once-flag); every read is
// const and takes no lock after that.
class SummedAreaTable {
  public:
    // Builds from the image at once (8-bit images are read through their float conversion). A
    // table too large to count or allocate raises std::bad_alloc.
    explicit SummedAreaTable(const RasterImage& image, const char* name = nullptr);
    // Takes the image; builds at once, or when deferred on the first read (the image is deleted
    // once the table is built). The name, when none is given, is the image's file name.
    SummedAreaTable(std::unique_ptr<RasterImage> image, const char* name, bool deferred);
    ~SummedAreaTable();
    SummedAreaTable(const SummedAreaTable&) = delete;
    SummedAreaTable& operator=(const SummedAreaTable&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // -1 when there is neither a table nor a pending image; otherwise 0 and the size.
    int getSize(int& width, int& height) const;
    const std::string& name() const { return name_; }
    bool hasAlpha() const { return hasAlpha_; }
    bool hasTransparentPixels() const { return hasTransparentPixels_; }

    // The cell's four sums, or none outside the table.
    const double* cell(int x, int y) const;
    // Average of the whole pixels x0..x1 x y0..y1 (inclusive); cells outside count 0.
    void boxAverage(int x0, int y0, int x1, int y1, float out[4]) const;
    // Exact area-weighted average over [s0, s1] x [t0, t1], clamped to 0..1.
    void areaAverage(double s0, double t0, double s1, double t1, float out[4]) const;
    // Footprint average, wrapping around the edges; bilinear for footprints below a texel,
    // cross-fading to the area average for long thin ones. 0; coordinates that are no finite
    // numbers sample transparent black. -1 for a table without cells (out untouched).
    int sampleArea(double s0, double t0, double s1, double t1, float out[4]) const;
    // 0 R, 1 G, 2 B, 3 A (1 without alpha), 4 A with alpha and transparent pixels else the
    // luminance 0.299 R + 0.587 G + 0.114 B, 5 as 4 with 1 - A. -1 for another channel.
    int channelValue(const float rgba[4], int channel, float& value) const;

  private:
    void copyFacts(const RasterImage& image, const char* name);
    void build(const RasterImage& image) const;
    // Builds a pending table first.
    const double* table() const;
    // The cell of a built table, or none.
    const double* stored(int x, int y) const;
    void sum(int x0, int y0, int x1, int y1, double out[4]) const;
    void unwrapped(double s0, double t0, double s1, double t1, float out[4]) const;

    int width_ = 0;
    int height_ = 0;
    std::string name_;
    bool hasSource_ = false;
    bool hasAlpha_ = false;
    bool hasTransparentPixels_ = false;
    mutable plat::MemoryBlock block_;
    mutable const double* table_ = nullptr;
    mutable std::unique_ptr<RasterImage> pending_;
    mutable std::once_flag built_;
};

// A resized copy in the source's format by area averaging (premultiplied colour and alpha,
// clamped); the same size gives an exact copy. fromLastRow only changes the order in which rows
// are filled. Allocation failure raises std::bad_alloc.
std::unique_ptr<RasterImage> resampleImage(const RasterImage& image, int newWidth, int newHeight,
                                           bool fromLastRow = false);
