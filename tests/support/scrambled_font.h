#pragma once

// A TrueType font some of whose glyphs are broken while its tables stay whole: DejaVu Sans with
// 40 KB of its glyph data, from the letters on, overwritten with bytes of a fixed seed.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace scrambled_font {

inline const char kSource[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr size_t kScrambled = 40000;
// Where in the glyph table the bytes are overwritten: the Latin letters start 5,432 bytes in.
inline constexpr size_t kFirstByte = 4000;

// Writes the font to path; false (nothing written) when the source cannot be read.
inline bool write(const std::string& path) {
    std::ifstream in(kSource, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    if (b.size() < 12) return false;
    auto get = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | b[at + static_cast<size_t>(i)];
        return v;
    };
    const size_t tables = get(4, 2);
    size_t glyf = 0;
    size_t length = 0;
    for (size_t i = 0; i < tables && 12 + i * 16 + 16 <= b.size(); ++i) {
        const size_t r = 12 + i * 16;
        if (b[r] == 'g' && b[r + 1] == 'l' && b[r + 2] == 'y' && b[r + 3] == 'f') {
            glyf = get(r + 8, 4);
            length = get(r + 12, 4);
        }
    }
    if (glyf == 0 || length < kFirstByte + kScrambled || glyf + length > b.size()) return false;
    // The engine's sequence is fixed by the standard, so the font is the same everywhere.
    std::mt19937 bytes(20261215);
    for (size_t i = 0; i < kScrambled; ++i)
        b[glyf + kFirstByte + i] = static_cast<uint8_t>(bytes());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

}  // namespace scrambled_font
