#pragma once

#include <memory>

class RasterImage;

// Inclusive 2D prefix sums of premultiplied colour and alpha (R*A, G*A, B*A, A) of an image, for
// the average over any footprint in constant time. Coordinates are texels: pixel i covers
// [i, i + 1). The table keeps nothing of the image after construction.
//
// Threads: built once; every read is const and takes no lock.
class SummedAreaTable {
  public:
    // Builds from the image (8-bit images are read through their float conversion). Allocation
    // failure raises std::bad_alloc.
    explicit SummedAreaTable(const RasterImage& image);

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasAlpha() const { return hasAlpha_; }
    bool hasTransparentPixels() const { return hasTransparentPixels_; }

    // The cell's four sums, or none outside the table.
    const double* cell(int x, int y) const;
    // Average of the whole pixels x0..x1 x y0..y1 (inclusive).
    void boxAverage(int x0, int y0, int x1, int y1, float out[4]) const;
    // Exact area-weighted average over [s0, s1] x [t0, t1], clamped to 0..1.
    void areaAverage(double s0, double t0, double s1, double t1, float out[4]) const;
    // Footprint average, wrapping around the edges; bilinear for footprints below a texel,
    // cross-fading to the area average for long thin ones. 0, or -1 for a table without cells
    // or coordinates that are no finite numbers (out then untouched).
    int sampleArea(double s0, double t0, double s1, double t1, float out[4]) const;
    // 0 R, 1 G, 2 B, 3 A (1 without alpha), 4 A with alpha and transparent pixels else the
    // luminance 0.299 R + 0.587 G + 0.114 B, 5 as 4 with 1 - A. -1 for another channel.
    int channelValue(const float rgba[4], int channel, float& value) const;

  private:
    void sum(int x0, int y0, int x1, int y1, double out[4]) const;
    void unwrapped(double s0, double t0, double s1, double t1, float out[4]) const;

    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = false;
    bool hasTransparentPixels_ = false;
    std::unique_ptr<double[]> table_;
};
