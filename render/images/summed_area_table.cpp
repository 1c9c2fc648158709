/*
 * Turns an image into a table of running totals, so that averaging a rectangle costs a bounded
 * number of table reads whatever its size. build fills the table at construction or on the first
 * read. sampleArea then folds a footprint into the table and splits it at the edges, unwrapped
 * picks bilinear or area filtering for each part, and both end in sum, which combines four cells.
 * stored and sum do not trigger the build, so the methods that lead to them call table() first.
 * Averages come out premultiplied by alpha.
 */
#include "render/images/summed_area_table.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "render/images/raster_image.h"

namespace summed_area_table_detail {

float clamp01(double v) {
    return static_cast<float>(v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v));
}

// Into 0..size: whole periods at once (never a loop per period); the size itself stays.
double wrap(double v, double size) {
    // With size 4, -0.25 becomes 3.75 and 9 becomes 1, while 4 stays 4, so a footprint of 0..4
    // keeps its full width instead of collapsing to 0..0.
    if (v >= 0.0 && v <= size) return v;
    const double w = v - size * std::floor(v / size);
    // Rounding can push a very large coordinate just outside the range; it then counts as 0.
    return w < 0.0 || w > size ? 0.0 : w;
}

// floor(v) kept within -2..size + 1 (NaN reads as -2).
int pieceIndex(double v, int size) {
    const double f = std::floor(v);
    // The limits are applied while the value is still a double, because converting one that int
    // cannot hold is undefined. The negated test also catches NaN.
    if (!(f > -2.0)) return -2;
    if (f > size + 1.0) return size + 1;
    return static_cast<int>(f);
}

}  // namespace summed_area_table_detail

using namespace summed_area_table_detail;

SummedAreaTable::SummedAreaTable(const RasterImage& image, const char* name) {
    copyFacts(image, name);
    std::call_once(built_, [this, &image] { build(image); });
}

SummedAreaTable::SummedAreaTable(std::unique_ptr<RasterImage> image, const char* name,
                                 bool deferred) {
    if (image == nullptr) {
        // Using up the flag leaves an empty table: size 0, no cells, and -1 from getSize and
        // sampleArea.
        std::call_once(built_, [] {});
        return;
    }
    copyFacts(*image, name);
    if (deferred) {
        // The size, name and alpha flags were copied above, so they can be read without starting
        // the build.
        pending_ = std::move(image);
        return;
    }
    std::call_once(built_, [this, &image] { build(*image); });
}

// Defined here, where RasterImage is a complete type, because pending_ has to be able to delete
// one.
SummedAreaTable::~SummedAreaTable() = default;

void SummedAreaTable::copyFacts(const RasterImage& image, const char* name) {
    width_ = std::max(0, image.width());
    height_ = std::max(0, image.height());
    hasSource_ = image.hasStore();
    name_ = name != nullptr ? name : image.fileName();
    hasAlpha_ = image.hasAlpha();
    hasTransparentPixels_ = hasAlpha_ && image.hasTransparentPixels();
}

void SummedAreaTable::build(const RasterImage& image) const {
    const size_t w = static_cast<size_t>(width_);
    const size_t h = static_cast<size_t>(height_);
    if (w == 0 || h == 0) return;
    // Four doubles a cell; sizes the block cannot hold are refused before they are multiplied.
    constexpr size_t kCellBytes = 4 * sizeof(double);
    // Dividing the limit keeps the test itself from overflowing; h is not 0 after the return
    // above.
    if (w > plat::MemoryBlock::kMaxSize / kCellBytes / h) throw std::bad_alloc();
    // Every cell is written below, so the block is not cleared first.
    if (!block_.allocate(w * h * kCellBytes)) throw std::bad_alloc();
    double* table = static_cast<double*>(block_.lock());
    // Float images are read in place. Others are converted one row at a time into `row`, which is
    // refilled for each y.
    const bool direct = image.format() == RasterImage::kFloat && image.pixels() != nullptr;
    const float* pixels = direct ? reinterpret_cast<const float*>(image.pixels()) : nullptr;
    std::vector<float> row(direct ? 0 : w * 4);
    for (size_t y = 0; y < h; ++y) {
        const float* source = pixels != nullptr ? pixels + y * w * 4 : row.data();
        if (pixels == nullptr) {
            for (size_t x = 0; x < w; ++x)
                image.getPixel(static_cast<int>(x), static_cast<int>(y), &row[x * 4]);
        }
        // run holds the totals of the current row up to x; adding the cell above brings in all
        // earlier rows. With alpha 1 and reds 1, 2 over 3, 4, the red cells become 1, 3 over 4,
        // 10.
        double run[4] = {0.0, 0.0, 0.0, 0.0};
        double* out = table + y * w * 4;
        const double* above = y > 0 ? out - w * 4 : nullptr;
        for (size_t x = 0; x < w; ++x) {
            const float* px = source + x * 4;
            const double a = px[3];
            run[0] += px[0] * a;
            run[1] += px[1] * a;
            run[2] += px[2] * a;
            run[3] += a;
            for (size_t c = 0; c < 4; ++c)
                out[x * 4 + c] = run[c] + (above != nullptr ? above[x * 4 + c] : 0.0);
        }
    }
    table_ = table;
}

const double* SummedAreaTable::table() const {
    // Concurrent first readers wait here until one of them has finished the build. If build
    // throws, the flag stays unset and pending_ is kept, so the next read tries again.
    std::call_once(built_, [this] {
        if (pending_ == nullptr) return;
        build(*pending_);
        pending_.reset();
    });
    return table_;
}

int SummedAreaTable::getSize(int& width, int& height) const {
    if (!hasSource_) return -1;
    width = width_;
    height = height_;
    return 0;
}

const double* SummedAreaTable::cell(int x, int y) const {
    return table() != nullptr ? stored(x, y) : nullptr;
}

const double* SummedAreaTable::stored(int x, int y) const {
    if (table_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return table_ +
           (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
}

void SummedAreaTable::sum(int x0, int y0, int x1, int y1, double out[4]) const {
    static constexpr double kZero[4] = {0.0, 0.0, 0.0, 0.0};
    auto at = [this](int x, int y) {
        const double* c = stored(x, y);
        return c != nullptr ? c : kZero;
    };
    // The total up to the far corner, less the part above and the part to the left, plus the part
    // that was taken off twice. For the last pixel of the red cells 1, 3 over 4, 10 that is 10 - 3
    // - 4 + 1 = 4. Boxes starting at column or row 0 look up index -1, which reads as zeros.
    const double* a = at(x1, y1);
    const double* b = at(x1, y0 - 1);
    const double* c = at(x0 - 1, y1);
    const double* d = at(x0 - 1, y0 - 1);
    for (int i = 0; i < 4; ++i)
        out[i] = a[i] - b[i] - c[i] + d[i];
}

void SummedAreaTable::boxAverage(int x0, int y0, int x1, int y1, float out[4]) const {
    table();
    double s[4];
    sum(x0, y0, x1, y1, s);
    const double n = static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>(s[i] / n);
}

void SummedAreaTable::areaAverage(double s0, double t0, double s1, double t1, float out[4]) const {
    table();
    // An empty rectangle has no area to divide by. Its pieces have weight 0, so the result is 0 in
    // every channel.
    const double scale = (s1 == s0 || t1 == t0) ? 1.0 : 1.0 / ((s1 - s0) * (t1 - t0));
    struct Piece {
        int first;
        int last;
        double weight;
    };
    // Columns (rows) beyond the table sum to 0 whatever their weight, so the piece bounds are
    // kept just outside it, where they are countable.
    auto pieces = [](double a, double b, int size, Piece(&list)[3]) {
        const int i0 = pieceIndex(a, size);
        const int i1 = pieceIndex(b, size);
        if (i0 == i1) {
            list[0] = {i0, i0, b - a};
            return 1;
        }
        // A partly covered first pixel, the whole pixels between, and a partly covered last one:
        // 0.25..2.5 gives weights 0.75, 1 and 0.5, which add up to the length 2.25. With at most
        // three pieces per axis, no more than nine sums are needed.
        int n = 0;
        list[n++] = {i0, i0, (i0 + 1) - a};
        if (i1 - i0 >= 2) list[n++] = {i0 + 1, i1 - 1, 1.0};
        list[n++] = {i1, i1, b - i1};
        return n;
    };
    Piece cols[3];
    Piece rows[3];
    const int nc = pieces(s0, s1, width_, cols);
    const int nr = pieces(t0, t1, height_, rows);
    double total[4] = {0.0, 0.0, 0.0, 0.0};
    double s[4];
    for (int j = 0; j < nr; ++j) {
        for (int i = 0; i < nc; ++i) {
            sum(cols[i].first, rows[j].first, cols[i].last, rows[j].last, s);
            const double w = cols[i].weight * rows[j].weight * scale;
            for (int c = 0; c < 4; ++c)
                total[c] += s[c] * w;
        }
    }
    for (int c = 0; c < 4; ++c)
        out[c] = clamp01(total[c]);
}

void SummedAreaTable::unwrapped(double s0, double t0, double s1, double t1, float out[4]) const {
    // A footprint without extent gets a tiny one, so a point sample still works and takes the
    // bilinear path when the other side is short too.
    if (s1 == s0) s1 += 0.001;
    if (t1 == t0) t1 += 0.001;
    const double ds = s1 - s0;
    const double dt = t1 - t0;
    const double length = std::max(ds, dt);
    auto nearest = [](double v, int size) {
        return std::clamp(static_cast<int>(v + 0.5), 0, size - 1);
    };
    const int ix0 = nearest(s0, width_);
    const int iy0 = nearest(t0, height_);
    // True when exactly one side spans a texel or more, that is for long thin footprints.
    const bool mixed = (ds >= 1.0) != (dt >= 1.0);
    float bilinear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const bool wantBilinear = (ds < 1.0 && dt < 1.0) || (mixed && length <= 2.0);
    if (wantBilinear) {
        // `centre` is the middle of the footprint measured from the left edge of texel i, whose
        // own centre lies at 0.5. For s0 = 2.3 and ds = 0.2, i is 2 and centre 0.4, so texels 1
        // and 2 are blended with f = 0.9 on texel 2. At the table's edge the neighbour is held
        // inside, and the edge texel blends with itself.
        auto pair = [](double centre, int i, int size, int& lo, int& hi, double& f) {
            if (centre >= 0.5) {
                lo = i;
                hi = std::min(i + 1, size - 1);
                f = centre - 0.5;
            } else {
                lo = std::max(i - 1, 0);
                hi = i;
                f = centre + 0.5;
            }
            f = std::clamp(f, 0.0, 1.0);
        };
        int xlo = 0;
        int xhi = 0;
        int ylo = 0;
        int yhi = 0;
        double fx = 0.0;
        double fy = 0.0;
        pair(s0 - ix0 + ds / 2, ix0, width_, xlo, xhi, fx);
        pair(t0 - iy0 + dt / 2, iy0, height_, ylo, yhi, fy);
        float p00[4];
        float p01[4];
        float p10[4];
        float p11[4];
        boxAverage(xlo, ylo, xlo, ylo, p00);
        boxAverage(xlo, yhi, xlo, yhi, p01);
        boxAverage(xhi, ylo, xhi, ylo, p10);
        boxAverage(xhi, yhi, xhi, yhi, p11);
        for (int c = 0; c < 4; ++c) {
            const double lo = p00[c] + (p01[c] - p00[c]) * fy;
            const double hi = p10[c] + (p11[c] - p10[c]) * fy;
            bilinear[c] = clamp01(lo + (hi - lo) * fx);
        }
    }
    if ((ds >= 1.0 && dt >= 1.0) || mixed || length > 2.0) {
        float area[4];
        areaAverage(s0, t0, s1, t1, area);
        if (mixed && length <= 2.0) {
            // length runs from 1 to 2 here, so the result moves from pure bilinear to pure area
            // average without a jump; length 1.25 takes a quarter of the area average.
            const double k = length - 1.0;
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<float>(area[c] * k + bilinear[c] * (1.0 - k));
        } else {
            std::copy(area, area + 4, out);
        }
    } else {
        std::copy(bilinear, bilinear + 4, out);
    }
    // A practically transparent result carries no colour; its alpha is left as it is.
    if (out[3] <= 0.0001f) out[0] = out[1] = out[2] = 0.0f;
}

int SummedAreaTable::sampleArea(double s0, double t0, double s1, double t1, float out[4]) const {
    if (table() == nullptr || width_ < 1 || height_ < 1) return -1;
    // A footprint that is no finite rectangle covers nothing.
    if (!std::isfinite(s0) || !std::isfinite(t0) || !std::isfinite(s1) || !std::isfinite(t1)) {
        std::fill(out, out + 4, 0.0f);
        return 0;
    }
    const double w = width_;
    const double h = height_;
    // After wrapping, an end smaller than its start means that the footprint crosses that edge.
    // The branches below sample the parts on either side and weight them by their share of the
    // footprint.
    s0 = wrap(s0, w);
    s1 = wrap(s1, w);
    t0 = wrap(t0, h);
    t1 = wrap(t1, h);
    float part[4];
    double acc[4] = {0.0, 0.0, 0.0, 0.0};
    auto add = [&](double a0, double b0, double a1, double b1, double weight) {
        unwrapped(a0, b0, a1, b1, part);
        for (int c = 0; c < 4; ++c)
            acc[c] += part[c] * weight;
    };
    if (s0 <= s1 && t1 < t0) {
        const double span = (h - t0) + t1;
        // With h = 8, t from 7.5 to 9.5 wraps to 7.5 and 1.5: 0.5 lies before the edge and 1.5
        // after it, so wt is 0.25. A span of 0 would divide by zero, hence the even split.
        const double wt = span > 0.0 ? (h - t0) / span : 0.5;
        add(s0, t0, s1, h, wt);
        add(s0, 0.0, s1, t1, 1.0 - wt);
    } else if (s1 < s0 && t1 < t0) {
        // Across both edges there are four corner parts, weighted by area. For a 4 x 4 table with
        // s 3.5 to 0.5 and t 3.5 to 1.5, the areas 0.25, 0.25, 0.75 and 0.75 give weights 0.125,
        // 0.125, 0.375 and 0.375.
        const double a = (w - s0) * (h - t0);
        const double b = s1 * (h - t0);
        const double c = (w - s0) * t1;
        const double d = s1 * t1;
        const double total = a + b + c + d;
        const double inverse = total > 0.0 ? 1.0 / total : 0.0;
        add(s0, t0, w, h, total > 0.0 ? a * inverse : 0.25);
        add(0.0, t0, s1, h, total > 0.0 ? b * inverse : 0.25);
        add(s0, 0.0, w, t1, total > 0.0 ? c * inverse : 0.25);
        add(0.0, 0.0, s1, t1, total > 0.0 ? d * inverse : 0.25);
    } else if (s1 < s0) {
        const double span = (w - s0) + s1;
        const double ws = span > 0.0 ? (w - s0) / span : 0.5;
        add(s0, t0, w, t1, ws);
        add(0.0, t0, s1, t1, 1.0 - ws);
    } else {
        unwrapped(s0, t0, s1, t1, out);
        return 0;
    }
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<float>(acc[c]);
    return 0;
}

int SummedAreaTable::channelValue(const float rgba[4], int channel, float& value) const {
    // Uses the flags copied from the image at construction. For (1, 0.5, 0, 0.25), channels 4 and
    // 5 give 0.25 and 0.75 when transparent, and 0.5925 for both otherwise.
    const bool transparent = hasAlpha_ && hasTransparentPixels_;
    const float luminance = 0.299f * rgba[0] + 0.587f * rgba[1] + 0.114f * rgba[2];
    switch (channel) {
        case 0:
        case 1:
        case 2:
            value = rgba[channel];
            return 0;
        case 3:
            value = hasAlpha_ ? rgba[3] : 1.0f;
            return 0;
        case 4:
            value = transparent ? rgba[3] : luminance;
            return 0;
        case 5:
            value = transparent ? 1.0f - rgba[3] : luminance;
            return 0;
        default:
            return -1;
    }
}

std::unique_ptr<RasterImage> resampleImage(const RasterImage& image, int newWidth, int newHeight,
                                           bool fromLastRow) {
    if (newWidth < 0 || newHeight < 0) throw std::bad_alloc();
    const int format =
        image.format() == RasterImage::kByte ? RasterImage::kByte : RasterImage::kFloat;
    auto out = std::make_unique<RasterImage>(newWidth, newHeight, format);
    const int w = std::max(0, image.width());
    const int h = std::max(0, image.height());
    float px[4];
    // The copy goes around the table, so colours are neither multiplied by alpha nor clamped here.
    if (w == newWidth && h == newHeight) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                image.getPixel(x, y, px);
                out->setPixel(x, y, px);
            }
        }
        return out;
    }
    if (w == 0 || h == 0) return out;
    const SummedAreaTable table(image);
    // Source texels per result pixel: going from 6 to 4 columns, sx is 1.5 and column 1 averages
    // 1.5..3. When a new side is 0 the loops never use the scale.
    const double sx = static_cast<double>(w) / newWidth;
    const double sy = static_cast<double>(h) / newHeight;
    for (int i = 0; i < newHeight; ++i) {
        const int y = fromLastRow ? newHeight - 1 - i : i;
        for (int x = 0; x < newWidth; ++x) {
            table.areaAverage(x * sx, y * sy, (x + 1) * sx, (y + 1) * sy, px);
            out->setPixel(x, y, px);
        }
    }
    return out;
}
