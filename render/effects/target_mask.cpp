/*
 * Turns a float RGBA picture into a selection held in the alpha of a mask, then reshapes it into
 * an edge band or a glow, or softens it. buildTargetMask walks the source rows, gets one value per
 * pixel from selection and gathers two bounding boxes. The target box then becomes the region of
 * the processing step, and the box filters hand it back larger, so the span of pixels is worked
 * out anew after a filter has run. The glows need two values per pixel and keep the unblurred
 * selection in red while alpha is blurred.
 */
#include "render/effects/target_mask.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/effects/image_filters.h"
#include "render/images/raster_image.h"

namespace target_mask_detail {

// Glow values above this are full; below it they are stretched by its reciprocal.
constexpr double kGlowFull = 0.85;
// The reciprocal of 0.85, so the stretched part meets the full part without a step: 0.425 gives
// 0.5 and 0.85 gives 1.
constexpr double kGlowScale = 1.1764705882352942;

double glow(double value) {
    return value > kGlowFull ? 1.0 : std::min(1.0, value * kGlowScale);
}

// The pixel range of a region (none: the whole image; empty: nothing) as the box filter walks it.
struct Span {
    int x0 = 0;
    int x1 = -1;
    int y0 = 0;
    int y1 = -1;
};

// Clamps before the cast, because converting a double outside the range of int is undefined. NaN
// passes neither comparison and needs its own test; it falls to the low end.
int index(double v, int lo, int hi) {
    if (std::isnan(v)) return lo;
    if (v <= lo) return lo;
    if (v >= hi) return hi;
    return static_cast<int>(v);
}

Span spanOf(const RasterImage& image, const Box2* region) {
    const int w = std::max(0, image.width());
    const int h = std::max(0, image.height());
    if (region == nullptr) return Span{0, w - 1, 0, h - 1};
    // An inverted box is empty. The default span ends at -1, before it starts, so the pixel loops
    // run zero times.
    if (region->xMax < region->xMin || region->yMax < region->yMin) return Span{};
    // Lower bounds may reach w or h and upper ones -1, so a region wholly outside the image comes
    // out inverted and visits nothing. With w = 100, a region from 120 to 130 becomes 100 to 99.
    return Span{index(region->xMin, 0, w), index(region->xMax, -1, w - 1),
                index(region->yMin, 0, h), index(region->yMax, -1, h - 1)};
}

// Runs f(x, y, rgba) over the span and writes the pixel back.
template <class F>
void forEachPixel(RasterImage& image, const Span& span, F f) {
    float p[4];
    for (int y = span.y0; y <= span.y1; ++y) {
        for (int x = span.x0; x <= span.x1; ++x) {
            image.getPixel(x, y, p);
            f(p);
            image.setPixel(x, y, p);
        }
    }
}

void blurAlpha(RasterImage& image, double size, Box2* region, bool singlePass) {
    const float s = static_cast<float>(size);
    if (singlePass)
        boxFilter(image, s, region, FilterAlpha);
    else
        tripleBoxBlur(image, s, region, FilterAlpha);
}

// Steps 1 to 3 of both glows: the selection kept in red, alpha blurred. False when the region is
// empty (nothing to do).
bool prepareGlow(RasterImage& image, double size, Box2* region, bool singlePass) {
    // An empty region has to stop here, since boxFilter would take it for the whole image plus
    // margin.
    if (region != nullptr && (region->xMax < region->xMin || region->yMax < region->yMin))
        return false;
    // The copy must come before the blur. Only alpha is filtered afterwards, so red keeps the
    // sharp selection for the glow formulas.
    forEachPixel(image, spanOf(image, region), [](float* p) { p[0] = p[3]; });
    blurAlpha(image, size, region, singlePass);
    return true;
}

// The selection value of one source pixel before processing.
double selection(const TargetSettings& t, const float* p, int x, int r, double pixelAspect,
                 bool singlePass) {
    const double alpha = p[3];
    switch (t.type) {
        case TargetSettings::typeNone:
            return 1.0;
        case TargetSettings::typeAlpha:
            return alpha;
        case TargetSettings::typeBrightness:
        case TargetSettings::typeBrightnessAlpha: {
            // Clamped to 1 so that colours brighter than white still pass a bright cutoff of 1.
            const double luminance = std::min(1.0, 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
            const double v = t.type == TargetSettings::typeBrightness ? 1.0 : alpha;
            return t.darkCutoff <= luminance && luminance <= t.brightCutoff ? v : 0.0;
        }
        case TargetSettings::typeCircle:
        case TargetSettings::typeCircleAlpha: {
            // A shape without extent selects nothing (and the axis ratio below needs both).
            if (!(t.sizeH > 0.0) || !(t.sizeV > 0.0)) return 0.0;
            // The shift grows with the distance from positionY: shear 0.5 at ten rows past it adds
            // 10 to x, which moves the shape 10 pixels to the left there.
            const double s = t.shear != 0.0 ? 2.0 * t.shear * (r - t.positionY) : 0.0;
            double kx = 1.0;
            double ky = 1.0;
            double radius = t.sizeH;
            // The shorter axis is stretched until the ellipse is a circle of the longer one. With
            // sizeH 100 and sizeV 50, ky is 2 and the radius 100, so a pixel 50 rows from the
            // centre lies exactly on the rim.
            if (t.sizeV > t.sizeH) {
                kx = t.sizeV / t.sizeH;
                radius = t.sizeV;
            } else {
                ky = t.sizeH / t.sizeV;
            }
            const double dx = kx * (x + s - t.positionX) * pixelAspect;
            const double dy = ky * (r - t.positionY);
            const double e = radius - std::sqrt(dx * dx + dy * dy);
            // The negated comparison also rejects NaN, which would pass a plain test for e below
            // 0.
            if (radius - std::fabs(dx) < 0.0 || radius - std::fabs(dy) < 0.0 || !(e >= 0.0))
                return 0.0;
            const double v = t.type == TargetSettings::typeCircle ? 1.0 : alpha;
            // Within one unit of the rim the distance itself caps the value, which softens the
            // edge: e = 0.3 gives at most 0.3. A single pass keeps the hard edge.
            return singlePass || e >= 1.0 ? v : std::min(v, e);
        }
        case TargetSettings::typeSquare:
        case TargetSettings::typeSquareAlpha: {
            const double s = t.shear != 0.0 ? 2.0 * t.shear * (r - t.positionY) : 0.0;
            const double ex = t.sizeH - std::fabs((x + s - t.positionX) * pixelAspect);
            const double ey = t.sizeV - std::fabs(r - t.positionY);
            if (!(ex >= 0.0) || !(ey >= 0.0)) return 0.0;
            const double v = t.type == TargetSettings::typeSquare ? 1.0 : alpha;
            // The two edge distances act as coverage and multiply at the corners: half a pixel
            // inside both edges gives 0.25.
            return singlePass ? v : std::min(v, std::min(1.0, ex) * std::min(1.0, ey));
        }
        default:
            return 0.0;
    }
}

}  // namespace target_mask_detail

using namespace target_mask_detail;

int edgeBandMask(RasterImage& image, double size, Box2* region, int channels) {
    // The working channel: the last selected of red, green, blue and alpha.
    int working = -1;
    for (int c = 0; c < 4; ++c) {
        if ((channels & (1 << c)) != 0) working = c;
    }
    if (working < 0) return 0;
    // Only 0 and 1 go into the filter, so the average afterwards is the selected share of the box.
    forEachPixel(image, spanOf(image, region),
                 [working](float* p) { p[working] = p[working] >= 0.5f ? 1.0f : 0.0f; });
    boxFilter(image, static_cast<float>(size), region, channels | FilterWholeBox);
    forEachPixel(image, spanOf(image, region), [working, channels](float* p) {
        const float v = p[working];
        // A share between 0 and 0.98 means the box reached over the edge. With size 2 the box is 3
        // pixels wide, so one selected pixel of nine gives 0.11 and joins the band, while nine of
        // nine give 1 and become 0.
        const float band = v > 0.0f && v < 0.98f ? 1.0f : (v >= 0.98f ? 0.0f : v);
        for (int c = 0; c < 4; ++c) {
            if ((channels & (1 << c)) != 0) p[c] = band;
        }
    });
    return 0;
}

int innerGlowMask(RasterImage& image, double size, Box2* region, bool singlePass) {
    if (!prepareGlow(image, size, region, singlePass)) return 0;
    // Deep inside, the blurred alpha is 1 and the product 0. Near the edge it drops: a blurred 0.5
    // under a full selection gives 0.5, stretched to 0.59.
    forEachPixel(image, spanOf(image, region), [](float* p) {
        const double o = p[0];
        p[3] = o <= 0.0 ? 0.0f : static_cast<float>(glow((1.0 - p[3]) * o));
    });
    return 0;
}

int outerGlowMask(RasterImage& image, double size, Box2* region, bool singlePass) {
    if (!prepareGlow(image, size, region, singlePass)) return 0;
    // The band lies outside the selection, so this relies on the region as grown by the blur. Red
    // in the added pixels was not written by prepareGlow; buildTargetMask has left it at 0 there.
    forEachPixel(image, spanOf(image, region), [](float* p) {
        const double o = p[0];
        p[3] = o >= 1.0 ? 0.0f : static_cast<float>(glow(p[3] * (1.0 - o)));
    });
    return 0;
}

int buildTargetMask(RasterImage& mask, TargetSettings& settings, const float* source, int rowPad,
                    int width, int height, double pixelAspect, bool singlePass, Box2& targetBounds,
                    Box2& alphaBounds, const TargetMaskProgress& progress) {
    int result = 0;
    if (source == nullptr) return result;
    const bool brightness = settings.type == TargetSettings::typeBrightness ||
                            settings.type == TargetSettings::typeBrightnessAlpha;
    // Counted in floats, not bytes, and widened to size_t before the sum and product so that large
    // frames don't overflow an int.
    const size_t stride =
        (static_cast<size_t>(std::max(0, width)) + static_cast<size_t>(std::max(0, rowPad))) * 4;
    for (int r = 0; r < height; ++r) {
        // An abort leaves the remaining mask rows unwritten and skips the processing step.
        if (progress && progress(r, height, &result)) return result;
        // Only the mask row is flipped. The selection still gets r, because positionY and the
        // shear count source rows.
        const int y = height - 1 - r;
        const float* row = source + static_cast<size_t>(r) * stride;
        for (int x = 0; x < width; ++x) {
            const float* p = row + static_cast<size_t>(x) * 4;
            if (p[3] > 0.0f) alphaBounds.include(x, y);
            // Brightness selections are always softened a little.
            if (brightness && settings.feather == 0.0) settings.feather = 1.0;
            double m = selection(settings, p, x, r, pixelAspect, singlePass);
            if (settings.processing == TargetSettings::processInvert) m = 1.0 - m;
            const float out[4] = {0.0f, 0.0f, 0.0f, static_cast<float>(m)};
            mask.setPixel(x, y, out);
            if (m > 0.0) targetBounds.include(x, y);
        }
    }
    // Read after the loop, which may have raised the feather of a brightness target from 0 to 1.
    const double f = settings.feather;
    switch (settings.processing) {
        case TargetSettings::processEdgesOnly:
            // The band takes its width from thickness and still gets the feather blur below. The
            // glows have spent the feather as their own width and return at once.
            edgeBandMask(mask, settings.thickness, &targetBounds, FilterAlpha);
            break;
        case TargetSettings::processInnerGlow:
            innerGlowMask(mask, f, &targetBounds, singlePass);
            return result;
        case TargetSettings::processOuterGlow:
            outerGlowMask(mask, f, &targetBounds, singlePass);
            return result;
        default:
            break;
    }
    if (f > 0.0) blurAlpha(mask, f, &targetBounds, singlePass);
    return result;
}
