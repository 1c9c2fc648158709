/*
 * Turns a point of an image into a gradient parameter t, and t into a colour or an opacity.
 * buildGradientContext does the work that is the same for the whole image once: rotation, scales
 * and band tables. gradientParameter then moves and rotates each point, reduces it to one distance
 * or angle according to the type, and scales that or looks it up in the bands. The context must be
 * built for the gradient type that is later passed in, since rotation and band widths depend on
 * it.
 */
#include "project/libraries/gradient_evaluation.h"

#include <algorithm>
#include <cmath>

#include "materials/shaders/gradient.h"
#include "materials/shaders/gradient_unit.h"

namespace gradient_evaluation_detail {

constexpr double kSqrt3 = 1.732050807568877;
constexpr double kDegree = 0.01745329278;

// Brings an angle into the range from 0 to 360. fmod keeps the sign of its input, so -90 needs the
// added turn to become 270; a non-finite angle counts as 0.
double wrapDegrees(double degrees) {
    if (!std::isfinite(degrees)) return 0.0;
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0) d += 360.0;
    return d;
}

// These types measure v in degrees, so they are scaled by the angle and not by the period.
bool isAngular(int type) {
    return type == Gradient::radial || type == Gradient::mirrorWrap;
}

}  // namespace gradient_evaluation_detail

using namespace gradient_evaluation_detail;

GradientContext shaderGradientContext() {
    GradientContext c;
    c.angle = 360.0;
    c.angleScale = 1.0 / 360.0;
    return c;
}

GradientContext buildGradientContext(const GradientUnit& unit, int width, int height) {
    GradientContext c;
    const int type = unit.gradient().type;
    double rotation = wrapDegrees(unit.rotation);
    // Linear is turned back by a quarter: a unit rotation of 90 leaves the axes unturned, and 0
    // wraps to 270.
    if (type == Gradient::linear) rotation = wrapDegrees(rotation - 90.0);
    c.rotation = rotation;
    const double turn = rotation + (isAngular(type) ? 180.0 : 0.0);
    c.cosine = std::cos(-turn * kDegree);
    c.sine = std::sin(-turn * kDegree);
    c.originX = unit.startPosition[0] * width;
    c.originY = unit.startPosition[1] * height;
    double angle = std::isfinite(unit.angle) ? unit.angle : 360.0;
    // The nudge keeps the inverse below finite and t under 1 at a full turn: 0 becomes 0.001, and
    // 360 becomes 360.001.
    if (angle <= 360.0 && std::fmod(angle, 360.0) == 0.0) angle += 0.001;
    c.angle = angle;
    c.angleScale = angle != 0.0 ? 1.0 / std::fabs(angle) : 1.0;
    const double s = std::isfinite(unit.stretch) ? unit.stretch / 100.0 : 1.0;
    // Stretch is a percentage: 200 gives s = 2 and an aspect of 0.5, which halves the coordinate.
    // Values near 0 or near 100 count as no stretch.
    c.stretched = std::fabs(s) > 0.001 && std::fabs(1.0 - s) > 0.0001;
    c.aspect = std::fabs(s) > 0.001 ? 1.0 / s : 1.0;
    c.aspectSquared = c.aspect * c.aspect;
    c.flip = unit.flip;
    c.shift = unit.shift / 100.0;
    c.asymmetry = unit.asymAmount / 100.0;
    // A size of 0 (or one that is no number) would divide by zero: the smallest period instead.
    const double size = std::isfinite(unit.size) ? std::fabs(unit.size) : 0.0;
    c.period = size < kMinGradientSize ? kMinGradientSize : size;
    c.distanceScale = 1.0 / c.period;
    const int oversampling = std::clamp(unit.oversampling, 0, kMaxOversampling);
    c.oversamplingLevel = (oversampling + 2) / 3;
    // At 10 the threshold is 32/255. Above 20 it is negative, so even four equal corners count as
    // different and each sampled pixel is refined.
    c.refineThreshold = (64.0 - 3.2 * oversampling) / 255.0;

    const double factor = std::isfinite(unit.scaleRepeats) ? unit.scaleRepeats / 100.0 : 1.0;
    const bool repeating =
        unit.outerEdges == Gradient::edgeRepeat || unit.outerEdges == Gradient::edgeMirror;
    // Without asymmetry, and without a repeating edge whose factor differs from 1, the tables stay
    // empty and gradientParameter uses one constant scale.
    if (!(unit.asymAmount > 0.0) && !(factor != 1.0 && repeating)) return c;
    // Bands grow by the factor; a factor that is not positive cannot widen them.
    const double f = factor > 0.0 ? factor : 1.0;
    double w = isAngular(type) ? std::fabs(angle) : c.period;
    if (!(w > 0.0)) w = kMinGradientSize;
    const double reach = isAngular(type) ? 360.0 : 4.0 * std::max(width, height);
    double end = 0.0;
    // Each band is f times as wide as the one before: width 100 and factor 2 give ends at 100, 300
    // and 700. Growing bands stop once an end passes the reach, shrinking ones once a width is 1
    // or less; the cap bounds the many tiny equal bands that a very small period would give.
    while (static_cast<int>(c.bandEnds.size()) < kMaxGradientBands) {
        end += w;
        c.bandWidths.push_back(w);
        c.bandInverseWidths.push_back(1.0 / w);
        c.bandEnds.push_back(end);
        if (c.bandEnds.size() >= 2) {
            if (f < 1.0 && !(w > 1.0)) break;
            if (f >= 1.0 && end >= reach) break;
        }
        w *= f;
    }
    return c;
}

bool gradientParameter(int type, double x, double y, const GradientContext& c, double& t) {
    // Into gradient space.
    double px = x - c.originX;
    double py = y - c.originY;
    // Flipping y before the rotation and back again at yy reverses the sense in which the triangle
    // turns.
    if (type == Gradient::triangle) py = -py;
    const double gx = px * c.cosine - py * c.sine;
    double gy = px * c.sine + py * c.cosine;
    double vx = gx;
    if (c.stretched) {
        if (type == Gradient::linear)
            vx *= c.aspect;
        else
            gy *= c.aspect;
    }
    double v = 0.0;
    switch (type) {
        case Gradient::radial:
            v = Gradient::directionAngle(vx, gy);
            break;
        case Gradient::mirrorWrap:
            v = Gradient::directionAngle(vx, gy);
            if (v > 180.0) v = std::fabs(v - 360.0);
            break;
        case Gradient::circle:
            v = std::sqrt(vx * vx + gy * gy);
            break;
        case Gradient::square:
            v = std::max(std::fabs(vx), std::fabs(gy));
            break;
        case Gradient::triangle: {
            const double yy = -gy;
            // Each term is twice the distance towards one side: vx = 0 and yy = -10 give 20.
            // Halving t further down removes the factor.
            v = std::max({-2.0 * yy, yy - kSqrt3 * vx, yy + kSqrt3 * vx});
            break;
        }
        default:
            v = vx;
            break;
    }
    t = 0.0;
    if (c.bandEnds.empty()) {
        t = v * (isAngular(type) ? c.angleScale : c.distanceScale);
    } else if (type == Gradient::linear && v < 0.0) {
        // Before the start, the bands continue with the second width. With ends 100 and 300, v =
        // -50 lies in band 1 and gives t = 0 - 50 / 200 = -0.25.
        const double a = std::fabs(v);
        const double e0 = c.bandEnds[0];
        size_t i = 1;
        while (i < c.bandEnds.size() && a > c.bandEnds[i] - e0)
            ++i;
        if (i >= c.bandEnds.size()) return false;
        t = (1.0 - static_cast<double>(i)) -
            (a - (c.bandEnds[i - 1] - e0)) * c.bandInverseWidths[i];
    } else {
        // The first band whose end reaches v, by binary search over the cumulative ends.
        const auto found = std::lower_bound(c.bandEnds.begin(), c.bandEnds.end(), v);
        if (found == c.bandEnds.end()) return false;
        const size_t i = static_cast<size_t>(found - c.bandEnds.begin());
        const double before = i == 0 ? 0.0 : c.bandEnds[i - 1];
        // With ends 100 and 300, v = 200 lies in band 1: (200 - 100) / 200 + 1 = 1.5.
        t = (v - before) * c.bandInverseWidths[i] + static_cast<double>(i);
    }
    if (type == Gradient::triangle) t *= 0.5;
    if (type == Gradient::linear) t = 1.0 - t;
    // The folded angle reaches only 180, about half of a full turn, so t is nearly doubled to span
    // 0 to almost 1.
    if (type == Gradient::mirrorWrap) t = std::fabs(t * 1.999);
    if (c.flip) t = 1.0 - t;
    return true;
}

void evaluateGradient(const Gradient& gradient, double x, double y, bool wantColour, int edges,
                      const GradientContext& context, float out[4]) {
    double t = 0.0;
    // Beyond the last band the point is transparent, whatever the outer edges.
    if (!gradientParameter(gradient.type, x, y, context, t)) {
        if (wantColour) out[0] = out[1] = out[2] = 0.0f;
        out[3] = 0.0f;
        return;
    }
    if (wantColour)
        gradient.sampleRGBA(t, out, context.shift, edges);
    else
        gradient.sampleOpacity(t, out[3], context.shift, edges);
}
