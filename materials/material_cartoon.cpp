/*
 * Derives the flat tones of cartoon shading from one RGBA colour. The ramp takes its dark tone
 * from cartoonShadowColor, which chooses a darkening factor by HSV value and saturation, and then
 * lays dark, plain and lightened tones out as RGB triples. No state is kept between calls.
 */
#include <algorithm>

#include "materials/material_shading.h"

HsvColour rgbToHsv(const float c[4]) {
    const double r = c[0], g = c[1], b = c[2];
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    HsvColour hsv;
    hsv.value = mx;
    // Greys, black included, keep the hue and saturation HsvColour starts with; this also avoids
    // dividing by zero below.
    if (mx == mn) return hsv;
    hsv.saturation = (mx - mn) / mx;
    const double d = mx - mn;
    double h;
    if (mx == r)
        h = (g - b) / d;
    else if (mx == g)
        h = 2.0 + (b - r) / d;
    else
        h = 4.0 + (r - g) / d;
    h /= 6.0;
    if (h < 0.0) h += 1.0;
    // Adding 1 to a tiny negative hue can round to exactly 1.0, which wraps back to 0 here.
    if (h >= 1.0) h -= 1.0;
    hsv.hue = h;
    return hsv;
}

void cartoonShadowColor(const float col[4], float out[4]) {
    const HsvColour hsv = rgbToHsv(col);
    const double v = hsv.value;
    const double s = hsv.saturation;
    // The factor has no jumps at the band edges. Grey 0.8 has s = 0 and u = 0.2, so k = 0.8 x 0.8
    // + 0.2 x 0.85 = 0.81 and the tone is 0.648.
    double k;
    if (v <= 0.25) {
        k = 0.5;
    } else if (v <= 0.5) {
        const double f = 1.0 - (0.5 - v) * 4.0;
        k = 0.67 * f + 0.5 * (1.0 - f);
    } else if (v <= 0.75) {
        const double w = 1.0 - (0.75 - v) * 4.0;
        if (s > 0.5) {
            k = 0.67;
        } else {
            const double q = 2.0 * s;
            k = w * (0.67 * q + 0.8 * (1.0 - q)) + 0.67 * (1.0 - w);
        }
    } else {
        const double u = 1.0 - (1.0 - v) * 4.0;
        if (s > 0.5) {
            k = 0.67 * (1.0 - u) + 0.75 * u;
        } else {
            const double q = 2.0 * s;
            k = (1.0 - u) * (0.67 * q + 0.8 * (1.0 - q)) + u * (0.75 * q + 0.85 * (1.0 - q));
        }
    }
    const float a = col[3];
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(col[i] * k);
    out[3] = a;
}

void cartoonRamp(const float col[4], int n, float* rgbOut) {
    if (n <= 0) return;
    float light[3];
    for (int i = 0; i < 3; ++i)
        light[i] = 1.0f - (1.0f - col[i]) * 0.5f;
    float dark[4];
    cartoonShadowColor(col, dark);
    for (int i = 0; i < n; ++i) {
        // A one-entry ramp is the colour itself.
        const double p = n > 1 ? static_cast<double>(i) / (n - 1) : 0.5;
        // With n = 5 the positions 0, 0.25, 0.5, 0.75 and 1 give dark, dark, plain, plain and
        // light.
        const float* tone = p <= 0.4 ? dark : (p <= 0.75 ? col : light);
        rgbOut[3 * i] = tone[0];
        rgbOut[3 * i + 1] = tone[1];
        rgbOut[3 * i + 2] = tone[2];
    }
}

void scaleRGBA(const float colour[4], double factor, float out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>(colour[i] * factor);
}
