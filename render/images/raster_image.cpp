/*
 * Gives float and 8-bit images one set of operations: loading, conversion, alpha weighting,
 * resampling, compositing and cropping. Most operations read a pixel as four floats with getPixel,
 * compute, and write it with setPixel, which converts to the stored format; float images take
 * direct paths through the block where speed counts. Size, format and store describe each other
 * and are set together by the allocation methods. The transparent-pixels flag is raised as pixels
 * are written and steers how channelValue answers, so code that writes the block directly has to
 * see to the flag itself.
 */
#include "render/images/raster_image.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "render/images/image_file_io.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

RasterImage::RasterImage(int width, int height, int format, const void* initial) {
    allocate(width, height, format, initial);
}

// Copies pixel by pixel so that the formats may differ; kNoPixels keeps the source's format.
// Between 8-bit images the bytes survive: 200 reads as 0.784314, and times 256 that is 200.78,
// truncated to 200. A source without a store passes on only its names and row order.
RasterImage::RasterImage(const RasterImage& source, int format) {
    path_ = source.path_;
    fileName_ = source.fileName_;
    rowOrder_ = source.rowOrder_;
    if (!source.hasStore()) return;
    allocate(source.width_, source.height_, format == kNoPixels ? source.format_ : format);
    float px[4];
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            source.getPixel(x, y, px);
            setPixel(x, y, px);
        }
    }
    // This has to follow allocate, which drops any auxiliary values. Both arrays have the same
    // length because the size was taken from the source.
    if (source.auxValues_ != nullptr) {
        createAuxValues();
        std::memcpy(auxValues_.get(), source.auxValues_.get(), pixelCount() * sizeof(double));
    }
}

// The store is made before the size and format change, so an exception leaves the image as it was.
// A given initial block must hold byteSize() bytes in the layout of the chosen format.
void RasterImage::allocate(int width, int height, int format, const void* initial) {
    if (format == kFloat)
        store_ = PixelStore::makeFloat(width, height);
    else if (format == kByte)
        store_ = PixelStore::make8(width, height);
    else
        throw std::bad_alloc();
    width_ = width;
    height_ = height;
    format_ = format;
    auxValues_.reset();
    if (initial != nullptr) {
        std::memcpy(store_->pixels(), initial, store_->byteSize());
        // Needs the size and format set above, since it reads the pixels back through getPixel.
        updateTransparency();
    }
}

// Skips the zero fill, so the caller must write every pixel before one is read.
void RasterImage::allocateUnfilled(int width, int height) {
    store_ = PixelStore::makeFloat(width, height, false);
    width_ = width;
    height_ = height;
    format_ = kFloat;
    auxValues_.reset();
}

// Everything from an earlier image is cleared first, so that nothing of it mixes with the new one.
// The file name is set only after success, while the path is set before the attempt.
int RasterImage::load(const char* path, bool premultiply, std::string* message) {
    store_.reset();
    width_ = 0;
    height_ = 0;
    format_ = kNoPixels;
    hasAlpha_ = 0;
    rowOrder_ = RowOrder::topLineFirst;
    setHasTransparentPixels(false);
    auxValues_.reset();
    fileName_.clear();
    setPath(path);
    if (loadImageFile(*this, path, message) != 0) {
        // The loader receives this image and may have given it a store before it failed, so the
        // pixels and size are cleared again.
        store_.reset();
        width_ = 0;
        height_ = 0;
        format_ = kNoPixels;
        return -1;
    }
    fileName_ = path != nullptr ? path : "";
    if (premultiply) premultiplyAll();
    return 0;
}

int RasterImage::size(int& width, int& height) const {
    if (store_ == nullptr) return -1;
    width = width_;
    height = height_;
    return 0;
}

uint8_t* RasterImage::pixels() {
    return store_ != nullptr && format_ != kNoPixels ? store_->pixels() : nullptr;
}

const uint8_t* RasterImage::pixels() const {
    return store_ != nullptr && format_ != kNoPixels ? store_->pixels() : nullptr;
}

// Keeps at most 261 characters, and the path is set from the shortened name. Null clears the name
// but leaves the path alone.
void RasterImage::setFileName(const char* name) {
    if (name == nullptr) {
        fileName_.clear();
        return;
    }
    fileName_.assign(name, std::min<size_t>(std::strlen(name), 261));
    setPath(fileName_.c_str());
}

// A float image returns a pointer into its own block and leaves scratch alone; any other is
// converted into scratch, so that result lasts only until scratch is used again. The caller must
// keep y within the image, as the float path does not check it.
const float* RasterImage::rgbaRow(int y, std::vector<float>& scratch) const {
    const size_t w = static_cast<size_t>(width_);
    if (format() == kFloat)
        return reinterpret_cast<const float*>(pixels()) + static_cast<size_t>(y) * w * 4;
    scratch.resize(w * 4);
    for (int x = 0; x < width_; ++x)
        getPixel(x, y, &scratch[static_cast<size_t>(x) * 4]);
    return scratch.data();
}

int RasterImage::getPixel(int x, int y, float rgba[4]) const {
    if (store_ == nullptr) return -1;
    if (format_ == kFloat) return store_->getPixelFloat(x, y, rgba);
    if (format_ == kByte) return store_->getPixel8(x, y, rgba);
    return -1;
}

int RasterImage::setPixel(int x, int y, const float rgba[4]) {
    if (store_ == nullptr) return -1;
    int result = -1;
    if (format_ == kFloat)
        result = store_->setPixelFloat(x, y, rgba);
    else if (format_ == kByte)
        result = store_->setPixel8(x, y, rgba);
    // Tested before it is stored: render threads mostly find it raised already.
    if (result == 0 && rgba[3] < 1.0f && !hasTransparentPixels()) setHasTransparentPixels(true);
    return result;
}

// Channels 0 to 2 are the colours and 3 the alpha, or 1 without an alpha channel. Channels 4 and 5
// give alpha and 1 - alpha if the image has transparent pixels, and otherwise both give luminance,
// not inverted for 5: (1, 0.5, 0) gives 0.299 + 0.2935 = 0.5925. An unknown channel leaves value
// unchanged.
int RasterImage::channelValue(const float rgba[4], int channel, float& value) const {
    const bool transparent = hasAlpha_ != 0 && hasTransparentPixels();
    const float luminance = 0.299f * rgba[0] + 0.587f * rgba[1] + 0.114f * rgba[2];
    switch (channel) {
        case 0:
        case 1:
        case 2:
            value = rgba[channel];
            return 0;
        case 3:
            value = hasAlpha_ != 0 ? rgba[3] : 1.0f;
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

// Multiplies the colours by alpha and leaves alpha itself. Nothing records that it was done, so a
// second call weights again: 0.8 at alpha 0.5 becomes 0.4, then 0.2.
void RasterImage::premultiplyAll() {
    if (pixels() == nullptr) return;
    if (format_ == kFloat) {
        // Straight through the block (images loaded with premultiplication are large): the same
        // arithmetic as a pixel at a time.
        auto* p = reinterpret_cast<float*>(pixels());
        bool transparent = false;
        for (size_t i = 0, n = pixelCount(); i < n; ++i, p += 4) {
            // Written as a negation so that a NaN alpha is skipped along with the opaque pixels.
            if (!(p[3] < 1.0f)) continue;
            for (int c = 0; c < 3; ++c)
                p[c] *= p[3];
            transparent = true;
        }
        if (transparent) setHasTransparentPixels(true);
        return;
    }
    float px[4];
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            getPixel(x, y, px);
            // Skipping opaque pixels also spares them a rewrite. For the others the result is
            // truncated to a byte: 200 at alpha 128 gives 0.3937, stored as 100.
            if (!(px[3] < 1.0f)) continue;
            for (int c = 0; c < 3; ++c)
                px[c] *= px[3];
            setPixel(x, y, px);
        }
    }
}

// Divides the colours by alpha and caps them at 1: 0.2 at alpha 0.25 becomes 0.8, but 0.5 would
// become 2 and is held at 1. An alpha of 0 is left out, as it would divide by zero.
void RasterImage::unpremultiplyAll() {
    if (pixels() == nullptr) return;
    if (format_ == kFloat) {
        auto* p = reinterpret_cast<float*>(pixels());
        bool transparent = false;
        for (size_t i = 0, n = pixelCount(); i < n; ++i, p += 4) {
            if (!(p[3] > 0.0f && p[3] < 1.0f)) continue;
            const float inverse = 1.0f / p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = std::min(p[c] * inverse, 1.0f);
            transparent = true;
        }
        if (transparent) setHasTransparentPixels(true);
        return;
    }
    float px[4];
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            getPixel(x, y, px);
            if (!(px[3] > 0.0f && px[3] < 1.0f)) continue;
            const float inverse = 1.0f / px[3];
            for (int c = 0; c < 3; ++c)
                px[c] = std::min(px[c] * inverse, 1.0f);
            setPixel(x, y, px);
        }
    }
}

// Without an alpha channel the flag is cleared whatever the pixels hold. A flag already raised is
// kept without a scan, so this does not lower it after pixels have become opaque; otherwise the
// scan stops at the first alpha below 1.
void RasterImage::updateTransparency() {
    if (pixels() == nullptr) return;
    if (hasAlpha_ == 0) {
        setHasTransparentPixels(false);
        return;
    }
    if (hasTransparentPixels()) return;
    float px[4];
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            getPixel(x, y, px);
            if (px[3] < 1.0f) {
                setHasTransparentPixels(true);
                return;
            }
        }
    }
}

void RasterImage::fill(const float rgba[4]) {
    if (pixels() == nullptr) return;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x)
            setPixel(x, y, rgba);
    }
}

int RasterImage::flipVertical() {
    uint8_t* base = pixels();
    if (base == nullptr) return -1;
    // Rows move whole: both formats keep their bytes exactly.
    const size_t row = static_cast<size_t>(width_) * (format_ == kFloat ? 16 : 4);
    std::vector<uint8_t> scratch(row);
    // Half the height, rounded down, swaps each pair once: with 5 rows, 0 and 4 then 1 and 3
    // change places and row 2 stays.
    for (int i = 0; i < height_ / 2; ++i) {
        uint8_t* a = base + static_cast<size_t>(i) * row;
        uint8_t* b = base + static_cast<size_t>(height_ - 1 - i) * row;
        std::memcpy(scratch.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, scratch.data(), row);
    }
    // The recorded order turns with the rows, so it still tells which line of the picture comes
    // first in memory.
    rowOrder_ =
        rowOrder_ == RowOrder::topLineFirst ? RowOrder::bottomLineFirst : RowOrder::topLineFirst;
    return 0;
}

namespace raster_image_detail {

// One source line added into a line of target sums: pixel x into the target cells from first[x]
// on, weighed by weights[start[x]] to weights[start[x + 1] - 1]. Each sum takes its products in
// the source's order, a multiplication and an addition in single precision, as ever; the vector
// form does the four channels of a cell at once with the same operations.
void addWeightedLine(const float* source, int count, const int* first, const size_t* start,
                     const float* weights, float* sums) {
    // The arrays are trusted as given: start needs count + 1 entries, and the cells from first[x]
    // on must lie inside the target line.
    for (int x = 0; x < count; ++x) {
        const float* px = source + static_cast<size_t>(x) * 4;
        float* acc = sums + static_cast<size_t>(first[x]) * 4;
#if defined(__SSE2__)
        // Unaligned loads and stores, because a float pointer does not promise the 16-byte
        // alignment that the aligned forms require.
        const __m128 colour = _mm_loadu_ps(px);
        for (size_t k = start[x]; k < start[x + 1]; ++k, acc += 4)
            _mm_storeu_ps(
                acc, _mm_add_ps(_mm_loadu_ps(acc), _mm_mul_ps(colour, _mm_set1_ps(weights[k]))));
#else
        for (size_t k = start[x]; k < start[x + 1]; ++k, acc += 4) {
            for (int c = 0; c < 4; ++c)
                acc[c] += px[c] * weights[k];
        }
#endif
    }
}

}  // namespace raster_image_detail

// Resamples by area: each source pixel is spread over the target cells it covers, in proportion to
// the overlap. The shares falling on a target cell add up to 1 apart from rounding, so no division
// follows. Both images need a store and a size of at least 1, else nothing happens.
void RasterImage::resampleInto(RasterImage& target) const {
    const int sw = width_;
    const int sh = height_;
    const int tw = target.width_;
    const int th = target.height_;
    if (!hasStore() || !target.hasStore() || sw < 1 || sh < 1 || tw < 1 || th < 1) return;
    target.rowOrder_ = rowOrder_;
    // Sums stay in float for the whole target, so an 8-bit target is truncated once at the end and
    // not with every contribution.
    std::vector<float> sum(static_cast<size_t>(tw) * static_cast<size_t>(th) * 4, 0.0f);
    // Each source column and row covers a span of target columns and rows, each with its weight
    // (its share of the target cell, in double precision); precomputed, the inner loop only
    // weighs and adds.
    struct Span {
        int first;
        int last;
        double lo;
        double hi;
    };
    auto spans = [](int source, int count) {
        std::vector<Span> out(static_cast<size_t>(source));
        for (int i = 0; i < source; ++i) {
            // From 3 pixels to 2, pixel 1 covers 0.667 to 1.333, so cells 0 and 1. The upper end
            // uses the same formula as the next pixel's lower end, so neighbours meet without a
            // gap. The last pixel ends exactly at count, and the clamp keeps it from naming a cell
            // past the end.
            const double lo = static_cast<double>(i) * count / source;
            const double hi = static_cast<double>(i + 1) * count / source;
            out[static_cast<size_t>(i)] = {std::max(0, static_cast<int>(lo)),
                                           std::min(count - 1, static_cast<int>(hi)), lo, hi};
        }
        return out;
    };
    const std::vector<Span> xs = spans(sw, tw);
    const std::vector<Span> ys = spans(sh, th);
    // The whole cell less the parts before lo and after hi. For 0.667 to 1.333, cell 0 gets 1 -
    // 0.667 = 0.333 and cell 1 gets 1 - (2 - 1.333) = 0.333. A span ending on a whole number may
    // include one more cell, with weight 0.
    auto weight = [](const Span& s, int i) {
        return 1.0 - std::max(0.0, s.lo - i) - std::max(0.0, (i + 1) - s.hi);
    };
    // The columns' weights one after another, column x's from columnStart[x] on.
    std::vector<int> columnFirst(static_cast<size_t>(sw));
    // One entry more than there are columns, so the end of the last column's weights can be read
    // like any other.
    std::vector<size_t> columnStart(static_cast<size_t>(sw) + 1, 0);
    std::vector<double> columnWeights;
    for (int x = 0; x < sw; ++x) {
        const Span& sx = xs[static_cast<size_t>(x)];
        columnFirst[static_cast<size_t>(x)] = sx.first;
        for (int i = sx.first; i <= sx.last; ++i)
            columnWeights.push_back(weight(sx, i));
        columnStart[static_cast<size_t>(x) + 1] = columnWeights.size();
    }
    // A pixel's weight is the column's times the row's, rounded to float: made once for each
    // row weight, which most rows share (1 inside a target row).
    std::vector<float> weights(columnWeights.size());
    // NaN equals nothing, so the first row always builds the weights.
    double weightsFor = std::numeric_limits<double>::quiet_NaN();
    std::vector<float> line(static_cast<size_t>(sw) * 4);
    const auto* floats = format_ == kFloat ? reinterpret_cast<const float*>(pixels()) : nullptr;
    for (int y = 0; y < sh; ++y) {
        const Span& sy = ys[static_cast<size_t>(y)];
        const float* source = nullptr;
        if (floats != nullptr) {
            source = floats + static_cast<size_t>(y) * static_cast<size_t>(sw) * 4;
        } else {
            // Converted once for each source row, since the same line may go into several target
            // rows.
            for (int x = 0; x < sw; ++x)
                getPixel(x, y, line.data() + static_cast<size_t>(x) * 4);
            source = line.data();
        }
        for (int j = sy.first; j <= sy.last; ++j) {
            const double wy = weight(sy, j);
            if (!(wy == weightsFor)) {
                for (size_t k = 0; k < weights.size(); ++k)
                    weights[k] = static_cast<float>(columnWeights[k] * wy);
                weightsFor = wy;
            }
            float* row = sum.data() + static_cast<size_t>(j) * static_cast<size_t>(tw) * 4;
            raster_image_detail::addWeightedLine(source, sw, columnFirst.data(), columnStart.data(),
                                                 weights.data(), row);
        }
    }
    // Writing through setPixel converts to the target's format and raises its transparent-pixels
    // flag where needed.
    for (int j = 0; j < th; ++j) {
        for (int i = 0; i < tw; ++i)
            target.setPixel(i, j,
                            sum.data() + (static_cast<size_t>(j) * static_cast<size_t>(tw) +
                                          static_cast<size_t>(i)) *
                                             4);
    }
}

// Widened before multiplying: 50000 x 50000 is 2.5 billion, too large for a 32-bit int.
size_t RasterImage::pixelCount() const {
    return static_cast<size_t>(width_) * static_cast<size_t>(height_);
}

namespace raster_image_detail {

// top over back in place: f = 1 - top.A; straight colours are weighted by their alphas.
void compose(float top[4], const float back[4], float backAlpha, bool straight) {
    // f and the colours need the old top alpha, so alpha is replaced last. Straight (1, 0, 0) at
    // alpha 0.25 over opaque (0, 0, 1) gives f = 0.75, colour (0.25, 0, 0.75) and alpha 0.25 +
    // 0.75 = 1. The straight switch concerns only the top colour; the back colour is scaled by f
    // either way.
    const float f = 1.0f - top[3];
    for (int c = 0; c < 3; ++c)
        top[c] = straight ? top[c] * top[3] + back[c] * f : top[c] + back[c] * f;
    top[3] = top[3] + f * backAlpha;
}

}  // namespace raster_image_detail

// The sizes must match but the formats may differ. The row orders are not compared, so the caller
// decides with flipBackground; then row 0 is laid over the background's last row.
int RasterImage::compositeOverImage(const RasterImage* background, bool straight,
                                    bool flipBackground) {
    if (background == nullptr || pixels() == nullptr || background->pixels() == nullptr ||
        background->width_ != width_ || background->height_ != height_)
        return -1;
    float top[4];
    float back[4];
    for (int y = 0; y < height_; ++y) {
        const int by = flipBackground ? height_ - 1 - y : y;
        for (int x = 0; x < width_; ++x) {
            getPixel(x, y, top);
            background->getPixel(x, by, back);
            raster_image_detail::compose(top, back, back[3], straight);
            setPixel(x, y, top);
        }
    }
    return 0;
}

void RasterImage::compositeOverColor(const float colour[4], bool straight) {
    if (pixels() == nullptr) return;
    float px[4];
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            getPixel(x, y, px);
            raster_image_detail::compose(px, colour, colour[3], straight);
            setPixel(x, y, px);
        }
    }
}

int RasterImage::flattenOverColor(const float colour[4], bool straight, RasterImage& target) const {
    if (pixels() == nullptr || target.pixels() == nullptr || target.width_ != width_ ||
        target.height_ != height_)
        return -1;
    float px[4];
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            getPixel(x, y, px);
            // The background alpha is passed as 0 because the resulting alpha is replaced by 1 on
            // the next line.
            raster_image_detail::compose(px, colour, 0.0f, straight);
            px[3] = 1.0f;
            target.setPixel(x, y, px);
        }
    }
    return 0;
}

// An image without pixels gives an empty image, not a null pointer. The result keeps this image's
// format and names.
std::unique_ptr<RasterImage> RasterImage::flattenOverColor(const float colour[4],
                                                           bool straight) const {
    if (pixels() == nullptr) return std::make_unique<RasterImage>();
    auto out = std::make_unique<RasterImage>(width_, height_, format_);
    out->path_ = path_;
    out->fileName_ = fileName_;
    flattenOverColor(colour, straight, *out);
    return out;
}

// The rectangle keeps its size and is moved inside rather than trimmed: in a width of 100, x = 90
// with w = 30 becomes x = 70. A width or height below 1 means the full extent. The size has to be
// settled before the position, which is computed from it.
std::unique_ptr<RasterImage> RasterImage::crop(int x, int y, int w, int h, bool upsideDown) const {
    if (pixels() == nullptr) return std::make_unique<RasterImage>();
    x = std::max(x, 0);
    y = std::max(y, 0);
    // A rectangle larger than the image is the whole image: moving it back inside would start
    // it at a negative position.
    if (w < 1 || w > width_) w = width_;
    if (h < 1 || h > height_) h = height_;
    if (x + w > width_) x = width_ - w;
    if (y + h > height_) y = height_ - h;
    auto out = std::make_unique<RasterImage>(w, h, format_);
    out->rowOrder_ = rowOrder_;
    if (upsideDown) out->flipVertical();  // the order only: the pixels are still zeros
    float px[4];
    for (int j = 0; j < h; ++j) {
        // With y = 10 and h = 4, an upside-down crop reads rows 13, 12, 11 and 10.
        const int from = upsideDown ? y + h - 1 - j : y + j;
        for (int i = 0; i < w; ++i) {
            getPixel(x + i, from, px);
            out->setPixel(i, j, px);
        }
    }
    return out;
}

// Replaces every second row, from row 1 or row 0, and keeps the others. Rows are copied as raw
// bytes, so format and size must match; if they differ, nothing is changed and nothing is
// reported.
void RasterImage::copyFieldRows(const RasterImage& source, bool oddRows) {
    uint8_t* to = pixels();
    const uint8_t* from = source.pixels();
    if (to == nullptr || from == nullptr || source.format_ != format_ || source.width_ != width_ ||
        source.height_ != height_)
        return;
    const size_t row = static_cast<size_t>(width_) * (format_ == kFloat ? 16 : 4);
    for (int y = oddRows ? 1 : 0; y < height_; y += 2)
        std::memcpy(to + static_cast<size_t>(y) * row, from + static_cast<size_t>(y) * row, row);
}

// The trailing parentheses set every value to 0. An existing array is kept with its contents, so
// repeated calls do no harm, and without a store there is no size to allocate for.
void RasterImage::createAuxValues() {
    if (auxValues_ != nullptr || store_ == nullptr) return;
    auxValues_.reset(new double[pixelCount()]());
}
