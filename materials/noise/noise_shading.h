#pragma once

#include <cstdint>

#include "materials/noise/gamma_curve.h"

class CommandIO;

// What both noise shaders share besides the tone curve: their colour pair, the stretch of the
// sample point, the final output and the "PointSmooth" reader.
namespace noise_shading {

// R, G and B times A unless A is exactly 1.
void premultiply(const float straight[4], float out[4]);
// Each component (1 - t) a + t b, computed in double.
void mix(const float a[4], const float b[4], double t, float out[4]);
// The sample's result from a premultiplied colour: the shader grey in R, G and B with the alpha
// kept, or the straight colour (R, G, B divided by A when 0 < A < 1).
float* finish(const float premultiplied[4], bool grey, float* out);
// Stretch s: 0 keeps the point, s > 0 divides y by it, s < 0 divides x by it.
void stretch(double s, double x0, double y0, float& x, float& y);

// "PointSmooth": a token that starts with a decimal digit is its number, any other token 1.0;
// held to the slider's 0..1, beyond which the smoothing overshoots without bound.
int readPointSmooth(CommandIO* io, double* value);
// "Gamma": a number held to the slider's -1..1, beyond which the curve leaves 0..1 without
// bound. 0, or -1 (value unchanged) when the read fails.
int readGamma(CommandIO* io, double* value);

// The editors' ranges, applied to values read from files where a wild value would overflow or
// stall sampling.
inline double clampToRange(double v, double lo, double hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline constexpr double kMaxComplexity = 20.0;
inline constexpr double kMinPersistence = 0.1;
inline constexpr double kMaxPersistence = 0.9;
inline constexpr int32_t kMaxRingComplexity = 20;
inline constexpr int32_t kMaxFlatQuality = 5;

}  // namespace noise_shading
