// outline_digest: the developers' check that a change to the font readers or the outline builders
// leaves every outline as it was, and the loop their instruction counts are taken on.
//
//   outline_digest FILE...      one line a font: a digest of every outline of its mapped codes
//                               (each shape's closed bit, each curve's type, links, deferred and
//                               resolved length, each point's every field), the code count, the
//                               curve count, the point count and the path
//   outline_digest --loads N FILE   N loads of the font, every outline asked for once each time
//
// Fonts are read as TrueType, for the codes FreeType maps below U+10000, as the whole-font
// benchmarks read them. Compare the digests of every installed TrueType file before and after a
// change, e.g. `find /usr/share/fonts -name '*.ttf' | sort | xargs outline_digest`; count a later
// load as the instructions of --loads 3 less those of --loads 2.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/read_budget.h"
#include "geometry/input_profile2.h"
#include "tests/support/freetype_codes.h"
#include "text/fonts/font.h"

namespace {

using freetype_codes::codeList;
using freetype_codes::mappedCodes;

// FNV-1a over the bytes of each value.
struct Digest {
    uint64_t value = 1469598103934665603u;
    template <typename T>
    void add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) {
            value ^= b;
            value *= 1099511628211u;
        }
    }
};

void digestFont(const char* path) {
    const std::vector<uint16_t> codes = mappedCodes(path);
    DynArray<uint32_t> list = codeList(codes);
    const velloran::Font font(false, kFontTrueType, "under test", path, &list);
    Digest d;
    long curves = 0;
    long points = 0;
    for (uint16_t code : codes) {
        const InputProfile2 outline = font.glyphOutline(code);
        d.add(code);
        d.add(outline.shapes.count());
        for (const CompositeCurve2& shape : outline.shapes) {
            d.add(shape.closed);
            d.add(shape.baseCurves.count());
            for (const Curve2& c : shape.baseCurves) {
                ++curves;
                d.add(c.type);
                d.add(c.flags);
                d.add(c.lengthDeferred());
                d.add(c.length);
                d.add(c.resolvedLength());
                d.add(c.points.count());
                for (const CurvePoint2& p : c.points) {
                    ++points;
                    d.add(p.x);
                    d.add(p.y);
                    d.add(p.pType);
                    d.add(p.selected);
                    d.add(p.pCornerType);
                    d.add(p.pCornerRadius);
                    d.add(p.pPointTightness);
                }
            }
        }
    }
    std::printf("%016llx %zu %ld %ld %s\n", static_cast<unsigned long long>(d.value), codes.size(),
                curves, points, path);
}

}  // namespace

int main(int argc, char** argv) {
    // Whole fonts of many points read above the default point budget, as the benchmarks do.
    ReadLimits limits = defaultReadLimits();
    limits.points = std::max<int64_t>(limits.points, int64_t{64'000'000});
    setDefaultReadLimits(limits);
    if (argc == 4 && std::strcmp(argv[1], "--loads") == 0) {
        const std::vector<uint16_t> codes = mappedCodes(argv[3]);
        const int loads = std::atoi(argv[2]);
        long shapes = 0;
        for (int r = 0; r < loads; ++r) {
            DynArray<uint32_t> list = codeList(codes);
            const velloran::Font font(false, kFontTrueType, "under test", argv[3], &list);
            for (uint16_t code : codes)
                shapes += font.glyphOutline(code).shapes.count();
        }
        std::printf("%ld shapes\n", shapes);
        return 0;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: outline_digest FILE... | outline_digest --loads N FILE\n");
        return 2;
    }
    for (int a = 1; a < argc; ++a)
        digestFont(argv[a]);
    return 0;
}
