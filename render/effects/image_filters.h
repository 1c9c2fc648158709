#pragma once

#include <cstdint>
#include <vector>

#include "core/box2.h"

class RasterImage;

// Channel selection of boxFilter and tripleBoxBlur (a bit set). FilterAlpha also makes the colour
// averages use the opaque-pixel counts, so every caller selects it.
enum FilterChannel : int {
    FilterRed = 1,
    FilterGreen = 2,
    FilterBlue = 4,
    FilterAlpha = 8,
    // One box of whole-pixel width trunc(size) + 1, without the blend with a second box.
    FilterWholeBox = 32,
};

// Prefix sums of a source image: per pixel, the sums over every pixel above and to the left
// (inclusive) of the masked channel values (0 where alpha is below 0.001), and the count of
// pixels with alpha >= 0.001. Sums are doubles: float sums band on large frames.
struct FilterSums {
    int width = 0;
    int height = 0;
    std::vector<double> sums;      // four per pixel (R, G, B, A), row by row
    std::vector<uint32_t> counts;  // one per pixel; box counts are differences modulo 2^32
};

// Working storage that boxFilter makes when none is given; tripleBoxBlur shares one between its
// passes. Only a window of rows of the prefix sums is kept while the filter walks down the image.
struct BoxFilterScratch {
    std::vector<double> sums;
    std::vector<uint32_t> counts;
    std::vector<double> reciprocals;  // entry i holds 1 / i; entry 0 holds 0
    std::vector<float> row;
};

// The whole source summed (the region plays no part); only the selected channels are filled,
// counts only with FilterAlpha. Allocation failure raises std::bad_alloc. 0.
int buildFilterSums(const RasterImage& source, FilterSums& sums, int channels);

// Box average of fractional size in place: colour over the opaque pixels of the box, alpha over
// the whole box, results premultiplied by the new alpha and clamped. The region (none: the whole
// image) is grown by the box's reach and handed back grown; an empty region becomes the whole
// image plus margin. Cost per pixel does not depend on size. Nothing happens for a size not above
// 0, or below 1 with FilterWholeBox. Allocation failure raises std::bad_alloc before any pixel is
// written. 0.
int boxFilter(RasterImage& image, float size, Box2* region, int channels,
              BoxFilterScratch* scratch = nullptr);

// Three boxFilter passes at size * 2/3 (in single precision) sharing their working storage, as a
// cheap stand-in for a Gaussian; the region grows with each pass. 0.
int tripleBoxBlur(RasterImage& image, float size, Box2* region, int channels);

// Convolution in place with the n x n kernel of gaussianKernel, n = 2 * ceil(radius - 0.5) + 1.
// Fully transparent taps give no colour, so shapes keep their colour at the rim. Expects and
// gives straight colour. The region (none: every pixel) is grown by n first; pixels inside the
// grown region are written. Radius must be above 0. 0.
int gaussianBlur(RasterImage& image, float radius, Box2* region);

// n x n weights, row by row, summing to 1: 2^(-2 (x^2 + y^2)) at x = column / radius - 1, y = row /
// radius - 1. The samples end at 1 only for whole radii: for others the kernel sits off centre,
// which the blurred pictures depend on.
int gaussianKernel(float radius, int n, std::vector<float>& weights);
// The same weight with samples spanning exactly -1..1 on both axes (the shaders' blur).
int gaussianKernelFullSpan(int n, std::vector<float>& weights);
