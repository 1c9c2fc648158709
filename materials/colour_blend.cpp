/*
 * Blends, mixes and converts single float RGBA colours in place. A blend weights straight colours
 * by their alphas (premultiplied ones already carry theirs, so sa and da are then 1), computes R,
 * G and B from the old destination alpha, and uses the new alpha to bring a straight result back
 * to straight form. blendPixel picks the blend by mode number; the MagicGlue modes run several
 * blends in a row on the same destination. Nothing is kept between calls.
 */
#include "materials/colour_blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Entry i names mode i + 1, so the order must follow BlendMode: both name functions below rely on
// it.
constexpr const char* kModeNames[] = {"Normal",     "Screen",     "Multiply",
                                      "Overlay",    "SoftLight",  "Add",
                                      "MagicGlue1", "MagicGlue2", "MagicGlue3"};

// Straight colours with a partial result alpha are divided by it: one reciprocal, three products.
void divideByAlpha(float d[4], bool straight) {
    // Alpha 0 would divide by zero and alpha 1 would change nothing, so both are left alone, as is
    // an alpha outside 0 to 1.
    if (straight && d[3] > 0.0f && d[3] < 1.0f) {
        const float r = 1.0f / d[3];
        d[0] *= r;
        d[1] *= r;
        d[2] *= r;
    }
}

void copySource(const float s[4], float d[4]) {
    std::memcpy(d, s, 4 * sizeof(float));
}

// Straight example: 0.5 at alpha 0.5 over 0.5 at alpha 1 gives 1 - 0.75 x 0.5 = 0.625 at alpha 1.
void blendScreen(const float s[4], float d[4], bool straight) {
    const float sa = straight ? s[3] : 1.0f;
    const float da = straight ? d[3] : 1.0f;
    const float f = 1.0f - s[3];
    for (int i = 0; i < 3; ++i)
        d[i] = 1.0f - (1.0f - s[i] * sa) * (1.0f - d[i] * da);
    d[3] = f * d[3] + s[3];
    divideByAlpha(d, straight);
}

void blendMultiply(const float s[4], float d[4], bool straight) {
    // A destination with alpha 0 has no colour to multiply by, so the source is taken whole, its
    // alpha included.
    if (d[3] == 0.0f) {
        copySource(s, d);
        return;
    }
    const float sa = straight ? s[3] : 1.0f;
    const float da = straight ? d[3] : 1.0f;
    const float f = 1.0f - s[3];
    const float g = 1.0f - d[3];
    for (int i = 0; i < 3; ++i) {
        // m applies where the destination covers; its uncovered share g takes the plain source.
        // Straight 0.5 at alpha 1 over 0.5 at alpha 0.5: m = 0.25, result 0.5 x 0.5 + 0.25 x 0.5 =
        // 0.375.
        const float m = d[i] * f + s[i] * sa * d[i];
        d[i] = s[i] * sa * g + m * da;
    }
    d[3] = s[3] + d[3] * f;
    divideByAlpha(d, straight);
}

// Overlay and Soft Light differ only in the mixing term o.
template <typename Mix>
void blendMixed(const float s[4], float d[4], bool straight, Mix mix) {
    if (d[3] == 0.0f) {
        copySource(s, d);
        return;
    }
    const float sa = straight ? s[3] : 1.0f;
    const float da = straight ? d[3] : 1.0f;
    const float f = 1.0f - s[3];
    const float g = 1.0f - d[3];
    // Holds the mix laid over the destination. It is divided by its own alpha first, because the
    // last loop weights it by da again.
    float m[4];
    for (int i = 0; i < 3; ++i)
        m[i] = mix(s[i], d[i]) * sa + d[i] * da * f;
    m[3] = s[3] + d[3] * f;
    divideByAlpha(m, straight);
    for (int i = 0; i < 3; ++i)
        d[i] = m[i] * da + s[i] * sa * g;
    d[3] = m[3];
    divideByAlpha(d, straight);
}

void blendOverlay(const float s[4], float d[4], bool straight) {
    // Both branches give sx at dx = 0.5, so the result does not jump there.
    blendMixed(s, d, straight, [](float sx, float dx) {
        return dx <= 0.5f ? 2.0f * sx * dx : 1.0f - 2.0f * (1.0f - sx) * (1.0f - dx);
    });
}

void blendSoftLight(const float s[4], float d[4], bool straight) {
    // Both formulas give dx at sx = 0.5, so a middle source value leaves the mix at the
    // destination colour.
    blendMixed(s, d, straight, [](float sx, float dx) {
        if (sx <= 0.5f) return 2.0f * dx * sx + dx * dx * (1.0f - 2.0f * sx);
        // A negative destination has no square root; it counts as black there.
        return 2.0f * dx * (1.0f - sx) + std::sqrt(std::max(dx, 0.0f)) * (2.0f * sx - 1.0f);
    });
}

void blendAdd(const float s[4], float d[4], bool straight) {
    if (d[3] == 0.0f) {
        copySource(s, d);
        return;
    }
    if (s[3] <= 0.0f) return;
    const float sa = straight ? s[3] : 1.0f;
    const float da = straight ? d[3] : 1.0f;
    const float f = 1.0f - s[3];
    // The returns above leave a source alpha over 0, which keeps this divisor over 0 for alphas up
    // to 1.
    const float k = straight ? 1.0f / (d[3] * f + s[3]) : 1.0f;
    for (int i = 0; i < 3; ++i)
        d[i] = std::min(1.0f, (s[i] * sa + d[i] * da) * k);
    // Two alphas of 0.5 give 0.75 when straight, but 1 when premultiplied, where alpha is summed
    // and clipped like the colours.
    d[3] = straight ? f * d[3] + s[3] : std::min(1.0f, s[3] + d[3]);
}

}  // namespace

const char* blendModeName(int mode) {
    return mode >= 1 && mode <= 9 ? kModeNames[mode - 1] : kModeNames[0];
}

int blendModeFromName(const char* name) {
    if (name == nullptr) return kBlendNormal;
    for (int i = 0; i < 9; ++i) {
        if (std::strcmp(name, kModeNames[i]) == 0) return i + 1;
    }
    // A mode read in this spelling is written back as "SoftLight".
    if (std::strcmp(name, "Soft Light") == 0) return kBlendSoftLight;
    return kBlendNormal;
}

void compositeOver(const float s[4], float d[4], bool straight, bool divide) {
    if (s[3] <= 0.0f) return;
    const float f = 1.0f - s[3];
    if (straight) {
        for (int i = 0; i < 3; ++i)
            d[i] = s[i] * s[3] + d[i] * d[3] * f;
    } else {
        for (int i = 0; i < 3; ++i)
            d[i] = d[i] * f + s[i];
    }
    // Set after the loops because the straight one reads the old alpha. With `divide` off, a
    // straight call leaves premultiplied R, G and B.
    d[3] = f * d[3] + s[3];
    divideByAlpha(d, divide);
}

void blendPixel(const float source[4], int mode, float destination[4], bool straight) {
    switch (mode) {
        case kBlendScreen:
            blendScreen(source, destination, straight);
            break;
        case kBlendMultiply:
            blendMultiply(source, destination, straight);
            break;
        case kBlendOverlay:
            blendOverlay(source, destination, straight);
            break;
        case kBlendSoftLight:
            blendSoftLight(source, destination, straight);
            break;
        case kBlendAdd:
            blendAdd(source, destination, straight);
            break;
        // Each pass lays the same source on again, so alpha builds up: 0.5 over 0.5 gives 0.75
        // after Screen and 0.875 after Multiply.
        case kBlendMagicGlue1:
            blendScreen(source, destination, straight);
            blendMultiply(source, destination, straight);
            break;
        case kBlendMagicGlue2:
            blendScreen(source, destination, straight);
            blendOverlay(source, destination, straight);
            blendMultiply(source, destination, straight);
            break;
        case kBlendMagicGlue3:
            blendMultiply(source, destination, straight);
            blendScreen(source, destination, straight);
            break;
        default:
            compositeOver(source, destination, straight, straight);
            break;
    }
}

void premultiplyRGBA(float c[4]) {
    // Alpha 0 turns the colour black, which unpremultiplyRGBA cannot bring back.
    if (c[3] < 1.0f) {
        c[0] *= c[3];
        c[1] *= c[3];
        c[2] *= c[3];
    }
}

void unpremultiplyRGBA(float c[4]) {
    divideByAlpha(c, true);
}

void lerpRGBA(const float a[4], float out[4], const float b[4], double t) {
    // t is not clamped: values outside 0 to 1 extrapolate.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>(a[i] * (1.0 - t) + b[i] * t);
}

void accumulateBehind(float front[4], const float behind[4]) {
    // Taken before the loop, whose last step changes front alpha. Alpha 0.6 before 0.5 gives 0.6 +
    // 0.5 x 0.4 = 0.8.
    const float k = 1.0f - front[3];
    if (k <= 0.0f) return;
    for (int i = 0; i < 4; ++i)
        front[i] += behind[i] * k;
}

void compositeUnderStraight(float front[4], const float behind[4]) {
    const float f = 1.0f - front[3];
    if (f <= 0.0f) return;
    for (int i = 0; i < 3; ++i)
        front[i] = front[i] * front[3] + behind[i] * behind[3] * f;
    front[3] = f * behind[3] + front[3];
    divideByAlpha(front, true);
}

bool colorsDiffer(const float a[4], const float b[4], float tolerance) {
    for (int i = 0; i < 3; ++i) {
        // Alpha counts only as a weight: two colours at alpha 0 are equal whatever their R, G and
        // B, and so are blacks of different alpha.
        if (std::fabs(a[i] * a[3] - b[i] * b[3]) >= tolerance) return true;
    }
    return false;
}
