#include "render/effects/image_filters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

#include "render/images/raster_image.h"

namespace image_filters_detail {

// Alpha from which a pixel counts as opaque for the colour averages.
constexpr double kOpaque = 0.001;
// Sizes beyond this reach past any image; the cap keeps pixel arithmetic inside int.
constexpr float kMaxBoxSize = 1.0e8f;
// Reciprocals kept in the table; larger boxes divide.
constexpr size_t kMaxReciprocals = size_t{1} << 20;

bool selected(int channels, int c) {
    return (channels & (1 << c)) != 0;
}

size_t at(int x, int y, int width) {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
}

// Row y as float RGBA: the float pixel block itself, or the row converted into buffer.
const float* sourceRow(const RasterImage& image, int y, std::vector<float>& buffer) {
    const int w = image.width();
    if (image.format() == RasterImage::kFloat && image.pixels() != nullptr)
        return reinterpret_cast<const float*>(image.pixels()) + at(0, y, w) * 4;
    for (int x = 0; x < w; ++x)
        image.getPixel(x, y, &buffer[static_cast<size_t>(x) * 4]);
    return buffer.data();
}

// Writes a finished pixel; an alpha below 1 marks the image as having transparent pixels.
void putPixel(RasterImage& image, int x, int y, const float rgba[4]) {
    if (image.format() == RasterImage::kFloat && image.pixels() != nullptr) {
        float* p = reinterpret_cast<float*>(image.pixels()) + at(x, y, image.width()) * 4;
        std::copy(rgba, rgba + 4, p);
        if (rgba[3] < 1.0f) image.setHasTransparentPixels(true);
    } else {
        image.setPixel(x, y, rgba);
    }
}

float clamp01(double v) {
    return static_cast<float>(v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v));
}

// One row of prefix sums: the row's running sums plus the row above (none for the first row).
void sumRow(const float* source, int width, int channels, const double* above,
            const uint32_t* aboveCounts, double* out, uint32_t* outCounts) {
    double run[4] = {0.0, 0.0, 0.0, 0.0};
    uint32_t runCount = 0;
    for (int x = 0; x < width; ++x) {
        const float* p = source + static_cast<size_t>(x) * 4;
        const bool opaque = p[3] >= kOpaque;
        double* s = out + static_cast<size_t>(x) * 4;
        for (int c = 0; c < 4; ++c) {
            if (opaque && selected(channels, c)) run[c] += p[c];
            s[c] = run[c] + (above != nullptr ? above[static_cast<size_t>(x) * 4 + c] : 0.0);
        }
        runCount += opaque ? 1u : 0u;
        outCounts[x] = runCount + (aboveCounts != nullptr ? aboveCounts[x] : 0u);
    }
}

// A pixel index from a region coordinate: truncated toward zero, limited to lo..hi (NaN: lo).
int regionIndex(double v, int lo, int hi) {
    if (std::isnan(v)) return lo;
    if (v <= lo) return lo;
    if (v >= hi) return hi;
    return static_cast<int>(v);
}

struct Reach {
    int lower;  // exclusive: the box starts one pixel after x - lower
    int upper;  // inclusive
};

}  // namespace image_filters_detail

using namespace image_filters_detail;

int buildFilterSums(const RasterImage& source, FilterSums& sums, int channels) {
    const int w = std::max(0, source.width());
    const int h = std::max(0, source.height());
    sums.width = w;
    sums.height = h;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    sums.sums.assign(pixels * 4, 0.0);
    sums.counts.assign(pixels, 0u);
    std::vector<float> buffer(static_cast<size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
        const float* row = sourceRow(source, y, buffer);
        const double* above = y > 0 ? &sums.sums[at(0, y - 1, w) * 4] : nullptr;
        const uint32_t* aboveCounts = y > 0 ? &sums.counts[at(0, y - 1, w)] : nullptr;
        sumRow(row, w, channels, above, aboveCounts, &sums.sums[at(0, y, w) * 4],
               &sums.counts[at(0, y, w)]);
    }
    if ((channels & FilterAlpha) == 0) std::fill(sums.counts.begin(), sums.counts.end(), 0u);
    return 0;
}

int boxFilter(RasterImage& image, float size, Box2* region, int channels,
              BoxFilterScratch* scratch) {
    if (!(size > 0.0f)) return 0;
    size = std::min(size, kMaxBoxSize);
    const int n = static_cast<int>(size);
    const bool wholeBox = (channels & FilterWholeBox) != 0;
    const bool alpha = (channels & FilterAlpha) != 0;
    if (wholeBox && n < 1) return 0;
    const int w = image.width();
    const int h = image.height();

    // The region grows by the box's reach; an empty one stands for the image plus margin.
    int x0 = 0;
    int x1 = w - 1;
    int y0 = 0;
    int y1 = h - 1;
    if (region != nullptr) {
        const double grow = n + 1.0;
        if (region->xMax < region->xMin || region->yMax < region->yMin) {
            *region = Box2{-1.0 - n, w + grow, -1.0 - n, h + grow};
        } else {
            region->xMin -= grow;
            region->yMin -= grow;
            region->xMax += grow;
            region->yMax += grow;
        }
        x0 = regionIndex(region->xMin, 0, w);
        x1 = regionIndex(region->xMax, -1, w - 1);
        y0 = regionIndex(region->yMin, 0, h);
        y1 = regionIndex(region->yMax, -1, h - 1);
    }
    if (w <= 0 || h <= 0 || x1 < x0 || y1 < y0) return 0;

    // Inner box of width 2k + 1 (upper reach k + 1 for an odd whole box), outer box one pixel
    // wider on every side, blended by how far size lies past 2k.
    const int k = n >> 1;
    const Reach inner{k + 1, wholeBox && (n & 1) != 0 ? k + 1 : k};
    const Reach outer{k + 2, k + 1};
    const Reach widest = wholeBox ? inner : outer;
    const double f = (static_cast<double>(size) - 2.0 * k) * 0.5;
    const double g = 1.0 - f;

    BoxFilterScratch own;
    BoxFilterScratch& work = scratch != nullptr ? *scratch : own;
    // The rows of prefix sums that a row of boxes reads: a window that slides down the image.
    const int window = std::min(h, widest.lower + widest.upper + 1);
    const size_t windowCells = static_cast<size_t>(window) * static_cast<size_t>(w);
    if (work.sums.size() < windowCells * 4) work.sums.resize(windowCells * 4);
    if (work.counts.size() < windowCells) work.counts.resize(windowCells);
    if (work.row.size() < static_cast<size_t>(w) * 4) work.row.resize(static_cast<size_t>(w) * 4);
    const size_t span = static_cast<size_t>(widest.lower + widest.upper);
    const size_t largest = std::min<size_t>(span, static_cast<size_t>(w)) *
                               std::min<size_t>(span, static_cast<size_t>(h)) +
                           1;
    const size_t tableSize = std::min(largest, kMaxReciprocals);
    if (work.reciprocals.size() < tableSize) {
        const size_t from = work.reciprocals.size();
        work.reciprocals.resize(tableSize);
        for (size_t i = std::max<size_t>(from, 1); i < tableSize; ++i)
            work.reciprocals[i] = 1.0 / static_cast<double>(i);
        work.reciprocals[0] = 0.0;
    }
    const std::vector<double>& reciprocals = work.reciprocals;
    auto reciprocal = [&reciprocals](uint32_t i) {
        return i < reciprocals.size() ? reciprocals[i] : 1.0 / static_cast<double>(i);
    };

    int built = 0;  // rows of prefix sums made so far
    auto buildUpTo = [&](int last) {
        for (; built <= last; ++built) {
            const float* row = sourceRow(image, built, work.row);
            const size_t slot = static_cast<size_t>(built % window) * static_cast<size_t>(w);
            const size_t aboveSlot =
                static_cast<size_t>((built + window - 1) % window) * static_cast<size_t>(w);
            sumRow(row, w, channels, built > 0 ? &work.sums[aboveSlot * 4] : nullptr,
                   built > 0 ? &work.counts[aboveSlot] : nullptr, &work.sums[slot * 4],
                   &work.counts[slot]);
        }
    };
    auto rowSums = [&](int y) {
        return &work.sums[static_cast<size_t>(y % window) * static_cast<size_t>(w) * 4];
    };
    auto rowCounts = [&](int y) {
        return &work.counts[static_cast<size_t>(y % window) * static_cast<size_t>(w)];
    };
    // The rows of one box height around a row: sums and counts at its lower (exclusive) and
    // upper bounds.
    struct BoxRows {
        const double* sumHi;
        const double* sumLo;
        const uint32_t* countHi;
        const uint32_t* countLo;
        uint32_t rows;
    };
    auto boxRows = [&](int y, Reach r) {
        const int yHi = std::min(h - 1, y + r.upper);
        const int yLo = std::max(0, y - r.lower);
        return BoxRows{rowSums(yHi), rowSums(yLo), rowCounts(yHi), rowCounts(yLo),
                       static_cast<uint32_t>(yHi - yLo)};
    };
    // Sum, opaque count and area of the box around column x; the lower bounds are exclusive, so
    // a box reaching past the first row or column leaves that row or column out.
    auto box = [&](int x, const BoxRows& b, Reach r, double sum[4], uint32_t& count,
                   uint32_t& area) {
        const int xHi = std::min(w - 1, x + r.upper);
        const int xLo = std::max(0, x - r.lower);
        const size_t i = static_cast<size_t>(xHi) * 4;
        const size_t j = static_cast<size_t>(xLo) * 4;
        for (int c = 0; c < 4; ++c)
            sum[c] = b.sumHi[i + c] - b.sumHi[j + c] - b.sumLo[i + c] + b.sumLo[j + c];
        count = b.countHi[xHi] - b.countHi[xLo] - b.countLo[xHi] + b.countLo[xLo];
        area = static_cast<uint32_t>(xHi - xLo) * b.rows;
    };

    // Float images are filtered in their own rows; others through a converted row.
    const bool direct = image.format() == RasterImage::kFloat && image.pixels() != nullptr;
    std::vector<float> converted(direct ? 0 : static_cast<size_t>(w) * 4);
    bool transparent = false;
    for (int y = y0; y <= y1; ++y) {
        buildUpTo(std::min(h - 1, y + widest.upper));
        float* line = converted.data();
        if (direct) {
            line = reinterpret_cast<float*>(image.pixels()) + at(0, y, w) * 4;
        } else {
            for (int x = x0; x <= x1; ++x)
                image.getPixel(x, y, line + static_cast<size_t>(x) * 4);
        }
        const BoxRows innerRows = boxRows(y, inner);
        const BoxRows outerRows = wholeBox ? innerRows : boxRows(y, outer);
        for (int x = x0; x <= x1; ++x) {
            float* pixel = line + static_cast<size_t>(x) * 4;
            double r[4] = {pixel[0], pixel[1], pixel[2], pixel[3]};
            double sum[4];
            uint32_t count = 0;
            uint32_t area = 0;
            box(x, innerRows, inner, sum, count, area);
            for (int c = 0; c < 3; ++c) {
                if (selected(channels, c)) r[c] = sum[c] * reciprocal(count);
            }
            if (alpha) r[3] = sum[3] * reciprocal(area);
            if (!wholeBox) {
                box(x, outerRows, outer, sum, count, area);
                const double outerAlpha = alpha ? sum[3] * reciprocal(area) : 0.0;
                const double a = r[3];
                const bool innerClear = a < kOpaque;
                if (innerClear || outerAlpha >= kOpaque) {
                    for (int c = 0; c < 3; ++c) {
                        if (!selected(channels, c)) continue;
                        const double o = sum[c] * reciprocal(count);
                        r[c] = innerClear ? o : o * f + r[c] * g;
                    }
                }
                if (alpha) r[3] = outerAlpha * f + a * g;
            }
            if (r[3] < 1.0) {
                for (int c = 0; c < 3; ++c)
                    r[c] *= r[3];
            }
            for (int c = 0; c < 4; ++c)
                pixel[c] = clamp01(r[c]);
            transparent = transparent || pixel[3] < 1.0f;
        }
        if (!direct) {
            for (int x = x0; x <= x1; ++x)
                image.setPixel(x, y, line + static_cast<size_t>(x) * 4);
        }
    }
    if (transparent) image.setHasTransparentPixels(true);
    return 0;
}

int tripleBoxBlur(RasterImage& image, float size, Box2* region, int channels) {
    const float reduced = size * 0.6666666865f;
    if (!(reduced > 0.0f)) return 0;
    BoxFilterScratch shared;
    for (int pass = 0; pass < 3; ++pass)
        boxFilter(image, reduced, region, channels, &shared);
    return 0;
}

int gaussianKernel(float radius, int n, std::vector<float>& weights) {
    if (n < 1) n = 1;
    weights.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0f);
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double x = n == 1 ? 0.0 : j / static_cast<double>(radius) - 1.0;
            const double y = n == 1 ? 0.0 : i / static_cast<double>(radius) - 1.0;
            const float v = static_cast<float>(std::exp2(-2.0 * (x * x + y * y)));
            weights[at(j, i, n)] = v;
            total += v;
        }
    }
    if (total > 0.0) {
        for (float& v : weights)
            v = static_cast<float>(v / total);
    }
    return 0;
}

int gaussianKernelFullSpan(int n, std::vector<float>& weights) {
    if (n < 1) n = 1;
    const double d = n >= 2 ? 2.0 / (n - 1) : 1.0;
    weights.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0f);
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double x = j * d - 1.0;
            const double y = i * d - 1.0;
            const float v = static_cast<float>(std::exp2(-2.0 * (x * x + y * y)));
            weights[at(j, i, n)] = v;
            total += v;
        }
    }
    if (total > 0.0) {
        for (float& v : weights)
            v = static_cast<float>(v / total);
    }
    return 0;
}

int gaussianBlur(RasterImage& image, float radius, Box2* region) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return 0;
    const double half = std::ceil(static_cast<double>(radius) - 0.5);
    // n * n weights must be countable.
    if (half > 20000.0) throw std::bad_alloc();
    const int n = 2 * static_cast<int>(half) + 1;
    if (region != nullptr) {
        region->xMin -= n;
        region->xMax += n;
        region->yMin -= n;
        region->yMax += n;
    }
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0) return 0;
    int x0 = 0;
    int x1 = w - 1;
    int y0 = 0;
    int y1 = h - 1;
    if (region != nullptr) {
        // Pixels with xMin <= x <= xMax (and likewise y) are inside.
        x0 = regionIndex(std::ceil(region->xMin), 0, w);
        x1 = regionIndex(std::floor(region->xMax), -1, w - 1);
        y0 = regionIndex(std::ceil(region->yMin), 0, h);
        y1 = regionIndex(std::floor(region->yMax), -1, h - 1);
    }
    std::vector<float> kernel;
    gaussianKernel(radius, n, kernel);
    // The source of the convolution: the image's rows as they were before this pass. Rows are
    // written in order, so a window of n copied rows (row % n) is all the taps ever read.
    const size_t rowFloats = static_cast<size_t>(w) * 4;
    const int windowRows = std::min(n, h);
    std::unique_ptr<float[]> window(new float[rowFloats * static_cast<size_t>(windowRows)]);
    std::vector<float> buffer(rowFloats);
    const int reach = (n - 1) / 2;
    int loaded = std::max(0, y0 - reach);  // next source row to copy
    std::vector<const float*> taps(static_cast<size_t>(n));
    float result[4];
    for (int y = y0; y <= y1; ++y) {
        for (; loaded <= std::min(h - 1, y + reach); ++loaded) {
            const float* row = sourceRow(image, loaded, buffer);
            std::copy(row, row + rowFloats,
                      window.get() + static_cast<size_t>(loaded % windowRows) * rowFloats);
        }
        for (int j = 0; j < n; ++j) {
            const int ty = std::clamp(y - reach + j, 0, h - 1);
            taps[static_cast<size_t>(j)] =
                window.get() + static_cast<size_t>(ty % windowRows) * rowFloats;
        }
        for (int x = x0; x <= x1; ++x) {
            double colour[3] = {0.0, 0.0, 0.0};
            double alpha = 0.0;
            double transparent = 0.0;  // weight of the taps without any alpha
            const bool inside = x - reach >= 0 && x + reach < w;
            for (int j = 0; j < n; ++j) {
                const float* weights = &kernel[at(0, j, n)];
                const float* row = taps[static_cast<size_t>(j)];
                for (int i = 0; i < n; ++i) {
                    const int tx = inside ? x - reach + i : std::clamp(x - reach + i, 0, w - 1);
                    const float* p = row + static_cast<size_t>(tx) * 4;
                    const double wt = weights[i];
                    if (p[3] == 0.0f) {
                        transparent += wt;
                    } else {
                        colour[0] += wt * p[0];
                        colour[1] += wt * p[1];
                        colour[2] += wt * p[2];
                    }
                    alpha += wt * p[3];
                }
            }
            // Colour comes only from the taps that have some alpha.
            if (transparent > 0.0 && transparent != 1.0) {
                const double scale = 1.0 / (1.0 - transparent);
                for (double& c : colour)
                    c *= scale;
            }
            result[0] = clamp01(colour[0]);
            result[1] = clamp01(colour[1]);
            result[2] = clamp01(colour[2]);
            result[3] = clamp01(alpha);
            putPixel(image, x, y, result);
        }
    }
    return 0;
}
