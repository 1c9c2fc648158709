// The gradient editor's preview: the unit's gradient sampled over the target mask of the source,
// with corner samples shared between neighbouring pixels and refined where they differ.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/box2.h"
#include "materials/colour_blend.h"
#include "materials/shaders/gradient.h"
#include "materials/shaders/gradient_unit.h"
#include "project/libraries/gradient_evaluation.h"
#include "project/libraries/lumi_gradient_manager.h"
#include "render/effects/target_mask.h"
#include "render/images/raster_image.h"

namespace lumi_gradient_manager_render_detail {

constexpr float kTargetColour[3] = {50.0f / 255.0f, 200.0f / 255.0f, 20.0f / 255.0f};

struct Pixel {
    float c[4];
};

// The mean colour of the samples with alpha, and the alpha summed over `points` grid points.
void average(const std::vector<Pixel>& samples, int points, float out[4]) {
    double sum[3] = {0.0, 0.0, 0.0};
    double alpha = 0.0;
    int coloured = 0;
    for (const Pixel& p : samples) {
        alpha += p.c[3];
        // Empty samples lower the alpha but not the colour, so edges do not darken: one red sample
        // of alpha 1 and three empty ones give full red at alpha 0.25.
        if (p.c[3] == 0.0f) continue;
        for (int k = 0; k < 3; ++k)
            sum[k] += p.c[k];
        ++coloured;
    }
    for (int k = 0; k < 3; ++k)
        out[k] = coloured > 0 ? static_cast<float>(sum[k] / coloured) : 0.0f;
    out[3] = static_cast<float>(alpha / points);
}

// Whether the corner samples differ by more than the threshold: colours over the samples with
// alpha, alpha over all.
bool differ(const Pixel* corners, double threshold) {
    // With these starting values a colour that no corner contributed to yields a hugely negative
    // difference, so four empty corners are judged by alpha alone.
    float lo[4] = {1e30f, 1e30f, 1e30f, 1e30f};
    float hi[4] = {-1e30f, -1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 4; ++i) {
        const float* c = corners[i].c;
        lo[3] = std::min(lo[3], c[3]);
        hi[3] = std::max(hi[3], c[3]);
        if (c[3] <= 0.0f) continue;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    for (int k = 0; k < 4; ++k)
        if (hi[k] - lo[k] > threshold) return true;
    return false;
}

}  // namespace lumi_gradient_manager_render_detail

// Once cancelled the answer stays true without asking the callback again. The callback sees the
// last kept value, and what it stores there is kept only when it cancels.
bool LumiGradientManager::checkCancel(int a, int b) {
    if (!cancel_) return false;
    if (cancelled_) return true;
    int value = cancelValue_;
    if (cancel_(a, b, &value)) {
        cancelled_ = true;
        cancelValue_ = value;
    }
    return cancelled_;
}

// Works in stages: build the target mask, sample the gradient into a work image, then compose the
// output. Cancelling is polled until sampling ends but not while composing, so target is either
// untouched or completely written. The show-target path is the exception, as it polls between rows
// it has already written.
int LumiGradientManager::render(const float* source, int sourcePad, float* target, int targetPad,
                                int width, int height, double xScale, bool draft) {
    using namespace lumi_gradient_manager_render_detail;
    if (unit_ == nullptr || source == nullptr || target == nullptr || width < 1 || height < 1)
        return -1;
    const GradientUnit& u = *unit_;
    const Gradient& g = u.gradient();
    const GradientContext context = buildGradientContext(u, width, height);
    if (checkCancel(0, 0)) return -3;

    // The pads count pixels, not floats or bytes; the factor 4 for the channels comes in only when
    // a pixel is addressed.
    const size_t sourceStride = static_cast<size_t>(width) + static_cast<size_t>(sourcePad);
    const size_t targetStride = static_cast<size_t>(width) + static_cast<size_t>(targetPad);
    // Rows counted from the bottom, as the mask holds them.
    auto sourceAt = [&](int x, int y) {
        // With a height of 4, y = 0 addresses row 3 of the buffer, the last one stored.
        return source + (static_cast<size_t>(height - 1 - y) * sourceStride + x) * 4;
    };
    auto targetAt = [&](int x, int y) {
        return target + (static_cast<size_t>(height - 1 - y) * targetStride + x) * 4;
    };

    RasterImage mask(width, height, RasterImage::kFloat);
    TargetSettings settings;
    settings.type = u.targetType;
    settings.processing = u.targetProcessing;
    settings.brightCutoff = u.targetBrightCutoff;
    settings.darkCutoff = u.targetDarkCutoff;
    settings.thickness = u.targetThickness;
    settings.feather = u.targetFeather;
    settings.sizeH = u.targetSizeH;
    settings.sizeV = u.targetSizeV;
    settings.shear = u.targetShear;
    settings.positionX = u.targetPosition[0];
    settings.positionY = u.targetPosition[1];
    settings.showTarget = u.targetShowTarget;
    Box2 targetBox;
    Box2 alphaBox;
    const int built = buildTargetMask(mask, settings, source, sourcePad, width, height, 1.0, false,
                                      targetBox, alphaBox, [this](int row, int rows, int* result) {
                                          (void)result;
                                          // Going through checkCancel sets cancelled_, which is
                                          // how the test below tells a cancelled build from other
                                          // early ends.
                                          return checkCancel(row, rows);
                                      });
    // A cancelled build gives -3. Another failed build or an empty box gives 0 and leaves target
    // as it was.
    if (built != 0 || targetBox.xMax < targetBox.xMin || targetBox.yMax < targetBox.yMin)
        return cancelled_ ? -3 : 0;
    // Reading four floats per pixel relies on the mask having been created with kFloat.
    const auto* maskPixels = reinterpret_cast<const float*>(mask.pixels());
    auto maskAlpha = [&](int x, int y) {
        return maskPixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4 + 3];
    };

    // The first box clipped to the image, in whole pixels.
    auto clip = [&](const Box2& b, int& x0, int& y0, int& x1, int& y1) {
        // Rounding outwards keeps partly covered pixels: 2.3 to 5.1 becomes 2 to 6. A box wholly
        // outside the image ends with x1 below x0 or y1 below y0, which the loops take as empty.
        x0 = std::max(0, static_cast<int>(std::floor(b.xMin)));
        y0 = std::max(0, static_cast<int>(std::floor(b.yMin)));
        x1 = std::min(width - 1, static_cast<int>(std::ceil(b.xMax)));
        y1 = std::min(height - 1, static_cast<int>(std::ceil(b.yMax)));
    };
    int bx0, by0, bx1, by1;
    clip(targetBox, bx0, by0, bx1, by1);

    const bool composite = u.compositeOnOriginal;
    // Showing the target replaces the gradient: a flat colour with the mask as its alpha is
    // blended over the source, or written alone without compositing.
    if (u.targetShowTarget) {
        for (int p = 0; p < height; ++p) {
            if (checkCancel(p, height)) return -3;
            // p counts rows from the top for the progress report, while y counts from the bottom
            // for the mask.
            const int y = height - 1 - p;
            for (int x = 0; x < width; ++x) {
                const float shown[4] = {kTargetColour[0], kTargetColour[1], kTargetColour[2],
                                        maskAlpha(x, y)};
                float* out = targetAt(x, y);
                if (composite) {
                    std::copy_n(sourceAt(x, y), 4, out);
                    blendPixel(shown, kBlendNormal, out, true);
                } else {
                    std::copy_n(shown, 4, out);
                }
            }
        }
        return 0;
    }

    // The gradient over the first box into a work image (colour and alpha per pixel).
    const int boxWidth = bx1 >= bx0 ? bx1 - bx0 + 1 : 0;
    // The work image has the full image size although only the box is sampled, so all stages share
    // the same coordinates and pixels never sampled stay transparent.
    std::vector<Pixel> work(static_cast<size_t>(width) * static_cast<size_t>(height),
                            Pixel{{0.0f, 0.0f, 0.0f, 0.0f}});
    const double startX = context.originX;
    const int k = draft ? 0 : context.oversamplingLevel;
    auto sample = [&](double px, double py, Pixel& out) {
        // Scaling about the gradient's start keeps that point in place: with startX 100 and xScale
        // 2, px = 110 samples x = 120.
        const double x = startX + (px - startX) * xScale;
        evaluateGradient(g, x, py, true, u.outerEdges, context, out.c);
    };
    // Corner rows shared between neighbouring rows and pixels: corners of row y lie at y and y+1.
    std::vector<Pixel> lower(static_cast<size_t>(boxWidth) + 1);
    // A row has one corner more than it has pixels: a box 3 wide needs 4.
    std::vector<Pixel> upper(static_cast<size_t>(boxWidth) + 1);
    std::vector<Pixel> samples;
    const int grid = k + 2;
    // Level k cuts a pixel's side into k + 1 steps: k = 2 gives grid points at 0, 1/3, 2/3 and 1.
    const double step = 1.0 / (k + 1);
    for (int y = by0; y <= by1 && boxWidth > 0; ++y) {
        if (checkCancel(height - 1 - y, height)) return -3;
        if (!draft) {
            // Only the first row samples its own lower corners. Later rows receive them from the
            // swap at the end of the loop, so that swap must run for each row, even one whose
            // pixels are all skipped.
            if (y == by0)
                for (int i = 0; i <= boxWidth; ++i)
                    sample(bx0 + i, y, lower[static_cast<size_t>(i)]);
            for (int i = 0; i <= boxWidth; ++i)
                sample(bx0 + i, y + 1, upper[static_cast<size_t>(i)]);
        }
        for (int x = bx0; x <= bx1; ++x) {
            const float* src = sourceAt(x, y);
            const float m = maskAlpha(x, y);
            // A pixel with source alpha but no mask is still sampled; its alpha is cleared after
            // averaging.
            if (!(src[3] > 0.0f) && !(m > 0.0f)) continue;
            Pixel& result = work[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
            samples.clear();
            int points = 1;
            if (draft) {
                samples.emplace_back();
                sample(x + 0.5, y + 0.5, samples.back());
            } else {
                const size_t i = static_cast<size_t>(x - bx0);
                const Pixel corners[4] = {lower[i], lower[i + 1], upper[i], upper[i + 1]};
                samples.assign(corners, corners + 4);
                points = 4;
                // Where the corners agree, their four samples are enough. Otherwise the rest of
                // the grid is added, without the corners already held: at k = 2, 12 new samples
                // join the 4, which matches points = 16.
                if (k >= 1 && differ(corners, context.refineThreshold)) {
                    for (int a = 0; a < grid; ++a) {
                        for (int b = 0; b < grid; ++b) {
                            const bool corner =
                                (a == 0 || a == grid - 1) && (b == 0 || b == grid - 1);
                            if (corner) continue;
                            samples.emplace_back();
                            sample(x + b * step, y + a * step, samples.back());
                        }
                    }
                    points = grid * grid;
                }
            }
            average(samples, points, result.c);
            if (m <= 0.0f) result.c[3] = 0.0f;
            // A boost between 0 and 1 scales the alpha, while one above 1 brightens the colours
            // instead: 1.25 adds 0.25 to each channel, capped at 1. A boost of 1, or of 0 and
            // below, changes nothing.
            if (u.boost > 0.0 && u.boost < 1.0) result.c[3] *= static_cast<float>(u.boost);
            if (u.boost > 1.0)
                for (int c = 0; c < 3; ++c)
                    result.c[c] = std::min(1.0f, result.c[c] + static_cast<float>(u.boost - 1.0));
        }
        // The upper corners become the next row's lower ones; the other buffer is overwritten
        // before it is read again.
        if (!draft) std::swap(lower, upper);
    }

    // Compose over the whole image.
    Box2 box = targetBox;
    // Compositing widens the box to take in alphaBox, but the gradient was sampled over targetBox
    // only, so the added pixels meet transparent work entries.
    if (composite) {
        box.xMin = std::min(box.xMin, alphaBox.xMin);
        box.yMin = std::min(box.yMin, alphaBox.yMin);
        box.xMax = std::max(box.xMax, alphaBox.xMax);
        box.yMax = std::max(box.yMax, alphaBox.yMax);
    }
    int cx0, cy0, cx1, cy1;
    clip(box, cx0, cy0, cx1, cy1);
    const bool edgeTarget = u.targetType == 2 && u.targetThickness == 0.0;
    // For an edgeTarget the mask stays out of the gradient's alpha unless targetProcessing is 2.
    // In both cases it scales the blended alpha at the end of the loop, where the source's own
    // alpha is the lower limit.
    const bool maskTheGradient = !(edgeTarget && u.targetProcessing != 2);
    // The loop covers the whole image, not just the box, because each target pixel has to be
    // written: outside the box it becomes transparent, or a copy of the source when compositing.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float* out = targetAt(x, y);
            const float* src = sourceAt(x, y);
            const bool inside = x >= cx0 && x <= cx1 && y >= cy0 && y <= cy1;
            const float m = maskAlpha(x, y);
            const Pixel& w = work[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
            if (!composite) {
                // The mask scales only the alpha; the colour is written without being multiplied
                // by it.
                const float pixel[4] = {w.c[0], w.c[1], w.c[2], m * w.c[3]};
                const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                std::copy_n(inside ? pixel : none, 4, out);
                continue;
            }
            std::copy_n(src, 4, out);
            if (!inside || m <= 0.0f) continue;
            float colour[4] = {w.c[0], w.c[1], w.c[2], w.c[3]};
            if (maskTheGradient) colour[3] *= m;
            blendPixel(colour, u.transferMode, out, true);
            if (edgeTarget) out[3] = std::max(out[3] * m, src[3]);
        }
    }
    return 0;
}
