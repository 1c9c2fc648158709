// Loading glyph outlines with our CFF and Type 1 readers against FreeType, from the file each
// time: open, read the tables or the eexec part, and produce every glyph's points. FreeType
// loads each glyph unscaled (FT_LOAD_NO_SCALE) and walks it with FT_Outline_Decompose.

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_stream.h"
#include "text/fonts/cff_font_reader.h"
#include "text/fonts/font.h"
#include "text/fonts/truetype_font_parser.h"
#include "text/fonts/type1_font_parser.h"

namespace outline_readers_bench {

const char* const kNimbusOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
const char* const kNimbusT1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

uint32_t be(ByteStream& stream, int32_t at, int bytes) {
    uint8_t b[4] = {0, 0, 0, 0};
    stream.seek(at);
    stream.read(b, bytes);
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | b[i];
    return v;
}

// Every glyph of an OpenType CFF font through our reader; answers the point count.
int64_t loadCff(const char* path) {
    ByteStream stream(path);
    int32_t cffOffset = -1;
    int32_t numGlyphs = 0;
    const uint32_t tables = be(stream, 4, 2);
    for (uint32_t i = 0; i < tables; ++i) {
        const int32_t rec = 12 + 16 * static_cast<int32_t>(i);
        const uint32_t tag = be(stream, rec, 4);
        const auto offset = static_cast<int32_t>(be(stream, rec + 8, 4));
        if (tag == 0x43464620) cffOffset = offset;
        if (tag == 0x6D617870) numGlyphs = static_cast<int32_t>(be(stream, offset + 4, 2));
    }
    velloran::Font font;
    velloran::TrueTypeFontParser parser(&font);
    parser.numGlyphs = numGlyphs;
    parser.charMap.reserve(numGlyphs);
    for (int32_t g = 0; g < numGlyphs; ++g)
        parser.charMap.append(static_cast<uint32_t>(g));
    CffFontReader reader(&parser);
    if (!reader.readTable(stream, cffOffset)) return 0;
    reader.readGlyphs(stream);
    int64_t points = 0;
    for (const GlyphRecord& r : font.glyphRecords)
        for (const auto c : r.contours)
            points += c.count();
    return points;
}

int64_t loadType1(const char* path) {
    velloran::Font font;
    velloran::Type1FontParser parser(&font);
    parser.parse(path, false);
    int64_t points = 0;
    for (const GlyphRecord& r : font.glyphRecords)
        for (const auto c : r.contours)
            points += c.count();
    return points;
}

int countMove(const FT_Vector*, void* user) {
    ++*static_cast<int64_t*>(user);
    return 0;
}
int countLine(const FT_Vector*, void* user) {
    *static_cast<int64_t*>(user) += 3;
    return 0;
}
int countConic(const FT_Vector*, const FT_Vector*, void* user) {
    *static_cast<int64_t*>(user) += 3;
    return 0;
}
int countCubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* user) {
    *static_cast<int64_t*>(user) += 3;
    return 0;
}

// FreeType from the file: the listed glyphs, or all of them when the list is empty.
int64_t loadFreeType(FT_Library library, const char* path, const std::vector<FT_UInt>& glyphs) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) != 0) return 0;
    FT_Outline_Funcs funcs{};
    funcs.move_to = countMove;
    funcs.line_to = countLine;
    funcs.conic_to = countConic;
    funcs.cubic_to = countCubic;
    int64_t points = 0;
    auto load = [&](FT_UInt g) {
        if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE) == 0)
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &points);
    };
    if (glyphs.empty()) {
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
            load(static_cast<FT_UInt>(g));
    } else {
        for (FT_UInt g : glyphs)
            load(g);
    }
    FT_Done_Face(face);
    return points;
}

// The glyphs our Type 1 reader produces (the encoded ones), as FreeType glyph indices.
std::vector<FT_UInt> encodedType1Glyphs(FT_Library library) {
    std::vector<FT_UInt> out;
    velloran::Font font;
    velloran::Type1FontParser parser(&font);
    parser.parse(kNimbusT1, false);
    FT_Face face = nullptr;
    if (FT_New_Face(library, kNimbusT1, 0, &face) != 0) return out;
    for (const GlyphRecord& r : font.glyphRecords)
        out.push_back(FT_Get_Name_Index(face, r.name.c_str()));
    FT_Done_Face(face);
    return out;
}

void BM_CffNimbusSansAllGlyphs(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(loadCff(kNimbusOtf));
}
BENCHMARK(BM_CffNimbusSansAllGlyphs)->Unit(benchmark::kMillisecond);

void BM_FreeTypeNimbusSansOtfAllGlyphs(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    for (auto _ : state)
        benchmark::DoNotOptimize(loadFreeType(library, kNimbusOtf, {}));
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeNimbusSansOtfAllGlyphs)->Unit(benchmark::kMillisecond);

// Our reader interprets the encoded glyphs of a Type 1 font (216 of NimbusSans's 855); FreeType
// loads the same ones, and, for scale, all of them.
void BM_Type1NimbusSansEncodedGlyphs(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(loadType1(kNimbusT1));
}
BENCHMARK(BM_Type1NimbusSansEncodedGlyphs)->Unit(benchmark::kMillisecond);

void BM_FreeTypeNimbusSansT1EncodedGlyphs(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    const std::vector<FT_UInt> glyphs = encodedType1Glyphs(library);
    for (auto _ : state)
        benchmark::DoNotOptimize(loadFreeType(library, kNimbusT1, glyphs));
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeNimbusSansT1EncodedGlyphs)->Unit(benchmark::kMillisecond);

void BM_FreeTypeNimbusSansT1AllGlyphs(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    for (auto _ : state)
        benchmark::DoNotOptimize(loadFreeType(library, kNimbusT1, {}));
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeNimbusSansT1AllGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace outline_readers_bench
