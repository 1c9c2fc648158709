#include "geometry/bearings.h"

#include <algorithm>
#include <cmath>

#include "core/math_constants.h"

namespace bearings {

// Angles this close to an end of an arc count as on it.
constexpr double kArcEnd = 0.001;

}  // namespace bearings

// Far outside [0, 360) a step of 360 no longer changes a float, so such angles are reduced by
// fmod first; that keeps infinities and huge values from looping for ever.
float wrapDegrees(float v) {
    if (!(std::fabs(v) < 36000.0f)) v = std::fmod(v, 360.0f);
    while (v < 0.0f)
        v += 360.0f;
    while (v >= 360.0f)
        v -= 360.0f;
    return v;
}

double angleAbout(const Vector2& point, const Vector2& centre) {
    const Vector2 u = (point - centre).normalized();
    const double cosine = std::clamp(u.y, -1.0, 1.0);
    const double angle = std::min(std::acos(cosine) * kRadiansToDegrees, 180.0);
    return u.x < 0.0 ? 360.0 - angle : angle;
}

bool angleInArc(double angle, double a, double b, double span) {
    if (std::fabs(angle - a) <= bearings::kArcEnd || std::fabs(angle - b) <= bearings::kArcEnd)
        return true;
    const float w1 = wrapDegrees(static_cast<float>(b) - static_cast<float>(a));
    const float w2 = wrapDegrees(static_cast<float>(angle) - static_cast<float>(a));
    return span >= 0.0 ? w2 <= w1 : w2 >= w1;
}

double turnBetween(double from, double to) {
    double d = std::fmod(to - from, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}
