#pragma once

#include <cstdint>

// Two's-complement arithmetic on 32-bit integers. Screen and view coordinates may come
// from saved files, so sums and products must wrap as defined behaviour, never overflow.

inline int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t wrappingSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t wrappingMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// i brought into [0, n) modulo n (n > 0), for walking round a closed outline from any index.
inline int wrapIndex(int i, int n) {
    // Walks round an outline mostly ask for an index inside it or one step past either end:
    // those need no division, which costs as much as the rest of such a step.
    if (n > 0) {
        if (i >= 0) {
            if (i < n) return i;
            if (i - n < n) return i - n;
        } else if (i >= -n) {
            return i + n;
        }
    }
    const int r = i % n;
    return r < 0 ? r + n : r;
}
