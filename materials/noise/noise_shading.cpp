/*
 * Holds the arithmetic and value readers shared by the noise shaders. Colours are premultiplied
 * when set, and finish turns a premultiplied result into grey or back into a straight colour. The
 * readers bring numbers into range before they are stored.
 */
#include "materials/noise/noise_shading.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "core/command_io.h"
#include "materials/shaders/shader.h"

namespace noise_shading {

void premultiply(const float straight[4], float out[4]) {
    const float a = straight[3];
    for (int k = 0; k < 3; ++k) {
        out[k] = a == 1.0f ? straight[k] : straight[k] * a;
    }
    out[3] = a;
}

void mix(const float a[4], const float b[4], double t, float out[4]) {
    for (int k = 0; k < 4; ++k) {
        out[k] = static_cast<float>((1.0 - t) * a[k] + t * b[k]);
    }
}

float* finish(const float premultiplied[4], bool grey, float* out) {
    if (grey) {
        const float g = shaderLuminance(premultiplied);
        out[0] = g;
        out[1] = g;
        out[2] = g;
        out[3] = premultiplied[3];
        return out;
    }
    const float a = premultiplied[3];
    for (int k = 0; k < 3; ++k) {
        // Alpha 0 is excluded to avoid dividing by zero. At alpha 0.5, a premultiplied 0.25
        // becomes 0.5 again.
        out[k] = a > 0.0f && a < 1.0f ? premultiplied[k] / a : premultiplied[k];
    }
    out[3] = a;
    return out;
}

// With s = 2, y = 6 becomes 3; with s = -2, x = 6 becomes -3, so a negative stretch also mirrors
// x.
void stretch(double s, double x0, double y0, float& x, float& y) {
    if (s > 0.0) {
        y0 /= s;
    } else if (s < 0.0) {
        x0 /= s;
    }
    x = static_cast<float>(x0);
    y = static_cast<float>(y0);
}

int readPointSmooth(CommandIO* io, double* value) {
    char token[255];
    if (io->readToken(token, static_cast<int>(sizeof token)) != 0) {
        return -1;
    }
    // An empty token or one such as "-1" also takes this branch.
    if (token[0] < '0' || token[0] > '9') {
        // Older files name the smoothing ("Smooth", "Linear"): full smoothing.
        *value = 1.0;
        return 0;
    }
    double v = 0.0;
    const auto r = std::from_chars(token, token + std::strlen(token), v);
    // A number too large for a double is as smooth as the slider goes.
    *value = r.ec == std::errc() ? clampToRange(v, 0.0, 1.0) : 1.0;
    // "3" is stored as 1 with a warning; "1e999" fails to convert and becomes 1 without one.
    if (r.ec == std::errc() && *value != v) io->warnBroughtIntoRange(v);
    return 0;
}

int readGamma(CommandIO* io, double* value) {
    double v = 0.0;
    if (io->readDouble(&v) != 0) {
        return -1;
    }
    *value = clampToRange(v, -1.0, 1.0);
    if (*value != v) io->warnBroughtIntoRange(v);
    return 0;
}

}  // namespace noise_shading
