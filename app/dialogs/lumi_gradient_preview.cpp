/*
 * Paints a gradient into an RGBA picture on the CPU. For a pixel, evaluatePixel spreads a grid of
 * sample points, parameter turns each into a position t along the gradient, and the gradient's
 * colour and opacity at t are averaged. Framing, checkerboard blending and the alpha choice follow
 * in that order. The lambdas share the centre, rotation and inverse scale worked out first, so
 * scale must not be zero.
 */
#include "app/dialogs/lumi_gradient_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "core/matrix4.h"
#include "materials/shaders/gradient.h"
#include "toolkit/vl_picture.h"

namespace {

struct Sample {
    double red = 0, green = 0, blue = 0, opacity = 0;
    bool inside = true;
};

}  // namespace

std::unique_ptr<vlPicture> renderGradientPreview(const Gradient& gradient, int width, int height,
                                                 int type, double angle, double scale,
                                                 bool checkerboard, bool frame, bool opaque,
                                                 bool transparentOutside, int samples) {
    auto picture = std::make_unique<vlPicture>(width, height);
    if (!picture->hasPixels()) throw std::bad_alloc();
    const int n = std::max(samples, 1);
    const int mode = transparentOutside ? Gradient::edgeNone : Gradient::edgeClamp;

    const int cx = width / 2;
    const int cy = height / 2;
    const double invScale = 1.0 / scale;
    const double invWidth = 1.0 / width;
    // Sweeps start half a turn away from the other shapes: at angle 30 a sweep rotates by 150
    // degrees, a linear ramp by -30.
    const double base = (type == Gradient::radial || type == Gradient::mirrorWrap) ? 180.0 : 0.0;
    const Matrix4 rot =
        Matrix4::rotationFromVector(Vector3{0, 0, 1}, (base - angle) * 0.01745329278);
    const auto turn = [&rot](double x, double y) {
        return Matrix4::transformPoint(rot, Vector3{x, y, 0});
    };

    // The parameter of one sample; false where a sweep falls outside 0..1 (black, transparent).
    const auto parameter = [&](double dx, double dy, double& t) {
        switch (type) {
            case Gradient::radial:
            case Gradient::mirrorWrap: {
                const Vector3 r = turn(dx, dy);
                double a = Gradient::directionAngle(r.x, r.y);
                if (type == Gradient::radial) {
                    t = a * invScale / 360.0;
                } else {
                    a /= 360.0;
                    // Directions past half a turn turn negative, which mirrors the sweep: at scale
                    // 1, 270 degrees gives 0.75, then -0.25 and t = 0.25, the same as 90 degrees.
                    if (a > 0.5) a -= 1.0;
                    t = std::fabs(a * invScale);
                }
                return t >= 0.0 && t <= 1.0;
            }
            case Gradient::circle:
                // t reaches 1 at a distance of width times scale, so at scale 1 the left edge of a
                // 100 pixel picture has t = 0.5. Larger values go on to the gradient, where mode
                // applies.
                t = std::sqrt(dx * dx + dy * dy) * invScale * invWidth;
                return true;
            case Gradient::square: {
                const Vector3 r = turn(dx, dy);
                t = std::max(std::fabs(r.x), std::fabs(r.y)) * invScale * invWidth;
                return true;
            }
            case Gradient::triangle: {
                const Vector3 r = turn(dx, dy);
                const double s = 1.732050807568877;
                // The largest of three distances along directions 120 degrees apart, so points of
                // equal t form a triangle.
                t = invScale * 0.5 * std::max({r.y - r.x * s, r.y + r.x * s, -2.0 * r.y}) *
                    invWidth;
                return true;
            }
            default: {
                const Vector3 r = turn(dx * invScale, dy * invScale);
                // Adding cx moves the origin from the centre to the left edge: at width 101, scale
                // 1 and angle 0, x = 0 gives t = 0 and x = 100 gives 1.
                t = (r.x + cx) / (width - 1);
                return true;
            }
        }
    };

    // Offsets run from 0 to 1 inclusive: three samples a side fall at 0, 0.5 and 1.
    const double step = n >= 2 ? 1.0 / (n - 1) : 1.0;
    const double count = static_cast<double>(n) * n;
    // One pixel before framing and compositing: channels 0..255 and the opacity.
    const auto evaluatePixel = [&](int x, int y, int rgb[3], double& a) {
        double sum[3] = {0, 0, 0};
        double opacitySum = 0;
        for (int k = 0; k < n * n; ++k) {
            const double dx = (x - cx) + (k % n) * step;
            const double dy = (k / n) * step + (y - cy);
            double t = 0;
            // A refused sample still counts in the divisor, so it weighs in as black and
            // transparent.
            if (!parameter(dx, dy, t)) continue;
            vlColor c(0, 0, 0, vlColor::kModelRGB);
            double opacity = 0;
            gradient.colorAndOpacityAt(t, c, opacity, 0.0, mode);
            sum[0] += c.rgbRed() / 257;
            sum[1] += c.rgbGreen() / 257;
            sum[2] += c.rgbBlue() / 257;
            opacitySum += opacity;
        }
        for (int i = 0; i < 3; ++i)
            rgb[i] = static_cast<int>(sum[i] / count);
        a = opacitySum / count;
    };

    // A linear ramp at angle 0 is the same on every row: row 0 is kept and copied.
    const bool rowCache = type == Gradient::linear && angle == 0.0;
    std::vector<uint8_t> cache(rowCache ? static_cast<size_t>(width) * 4 : 0);

    uint8_t* pixels = picture->pixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int rgb[3];
            double a = 0;
            uint8_t* cached = rowCache ? &cache[static_cast<size_t>(x) * 4] : nullptr;
            if (rowCache && y > 0) {
                for (int i = 0; i < 3; ++i)
                    rgb[i] = cached[i];
                a = cached[3] * 0.00392156862745098;
            } else {
                evaluatePixel(x, y, rgb, a);
                if (rowCache) {
                    for (int i = 0; i < 3; ++i)
                        cached[i] = static_cast<uint8_t>(rgb[i]);
                    // The cache is filled before framing, so the black top row is not copied down
                    // to the rows below.
                    cached[3] = static_cast<uint8_t>(a * 255);
                }
            }
            if (frame && (x == 0 || y == 0 || x == width - 1 || y == height - 1)) {
                rgb[0] = rgb[1] = rgb[2] = 0;
                a = 1.0;
            }
            uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
            const double grey = ((x / 4 + y / 4) % 2 == 0) ? 209.0 : 145.0;
            for (int i = 0; i < 3; ++i) {
                const double v = rgb[i];
                // White at opacity 0.5 over a light square gives 255 * 0.5 + 209 * 0.5 = 232.
                // Framed pixels have opacity 1 and skip the blend.
                p[i] = static_cast<uint8_t>(checkerboard && a < 1.0 ? v * a + grey * (1.0 - a) : v);
            }
            p[3] = opaque ? 255 : static_cast<uint8_t>(a * 255);
        }
    }
    return picture;
}
