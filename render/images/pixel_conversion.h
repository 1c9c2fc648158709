#pragma once

#include <cstdint>
#include <cstring>

// Conversions between float RGBA pixels and 8-bit RGBA pixels, used by the 8-bit pixel accessors.
// A byte survives the round trip byte -> float -> byte unchanged. Per pixel and per thread: no
// state, no allocation.

// b x 0.00392157 in single precision: 255 reads back as 1.0000002, just above 1.
inline float byteToComponent(uint8_t b) {
    return static_cast<float>(b) * 0.00392157f;
}

// v x 256 truncated toward zero, clamped to 0..255 (1.0 gives 255, 0.5 gives 128); NaN gives 0.
inline uint8_t componentToByte(float v) {
    const float scaled = v * 256.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint8_t>(scaled);
}

inline void bytesToRGBA(const uint8_t bytes[4], float colour[4]) {
    for (int c = 0; c < 4; ++c)
        colour[c] = byteToComponent(bytes[c]);
}

inline void rgbaToBytes(const float colour[4], uint8_t bytes[4]) {
    for (int c = 0; c < 4; ++c)
        bytes[c] = componentToByte(colour[c]);
}

inline void copyRGBA(const float from[4], float to[4]) {
    std::memcpy(to, from, 4 * sizeof(float));
}

inline void storePixelBytes(const uint8_t pixel[4], uint8_t bytes[4]) {
    std::memcpy(bytes, pixel, 4);
}

// The byte that leaves the program for a file, a frame or a picture: v clamped to 0..1, x 255,
// truncated (0.5 gives 127). Clamped first so that 1.2 does not wrap to a dark byte.
inline uint8_t componentToOutputByte(float v) {
    const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<uint8_t>(c * 255.0f);
}
