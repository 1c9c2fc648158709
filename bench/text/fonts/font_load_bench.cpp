// Loading every glyph outline of a font: our reader (a font built for all the mapped BMP codes,
// outlines scaled into curves) against FreeType (unscaled load and decomposition of the same
// glyphs), in the same run. DejaVu Sans has TrueType (quadratic) outlines, Nimbus Sans in its
// OpenType form CFF (cubic) ones.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <benchmark/benchmark.h>

#include <vector>

#include "text/fonts/font.h"

namespace {

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kNimbusSans = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

std::vector<uint16_t> mappedCodes(FT_Face face) {
    std::vector<uint16_t> out;
    FT_UInt gid = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &gid); gid != 0;
         c = FT_Get_Next_Char(face, c, &gid)) {
        if (c <= 0xFFFF) out.push_back(static_cast<uint16_t>(c));
    }
    return out;
}

// skipCurves: the glyph records only, without scaling them into curves.
void loadOurs(benchmark::State& state, const char* path, FontFileType type, bool skipCurves) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path, 0, &face) != 0) {
        state.SkipWithError("font not installed");
        return;
    }
    const std::vector<uint16_t> codes = mappedCodes(face);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    for (auto _ : state) {
        DynArray<uint16_t> list;
        list.reserve(static_cast<int>(codes.size()));
        for (uint16_t c : codes)
            list.append(c);
        velloran::Font font(skipCurves, type, "under test", path, &list);
        benchmark::DoNotOptimize(font.outlines.data());
    }
    state.counters["glyphs"] = static_cast<double>(codes.size());
}

void BM_FontLoad_Ours(benchmark::State& state) {
    loadOurs(state, kDejaVuSans, kFontTrueType, false);
}

void BM_FontLoad_OursRecordsOnly(benchmark::State& state) {
    loadOurs(state, kDejaVuSans, kFontTrueType, true);
}

void BM_FontLoadNimbus_Ours(benchmark::State& state) {
    loadOurs(state, kNimbusSans, kFontOpenType, false);
}

void BM_FontLoadNimbus_OursRecordsOnly(benchmark::State& state) {
    loadOurs(state, kNimbusSans, kFontOpenType, true);
}

int moveTo(const FT_Vector* p, void* user) {
    *static_cast<long*>(user) += p->x;
    return 0;
}
int lineTo(const FT_Vector* p, void* user) {
    *static_cast<long*>(user) += p->y;
    return 0;
}
int conicTo(const FT_Vector* c, const FT_Vector* p, void* user) {
    *static_cast<long*>(user) += c->x + p->y;
    return 0;
}
int cubicTo(const FT_Vector* a, const FT_Vector* b, const FT_Vector* p, void* user) {
    *static_cast<long*>(user) += a->x + b->y + p->x;
    return 0;
}

void loadFreeType(benchmark::State& state, const char* path) {
    FT_Library library = nullptr;
    FT_Face probe = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path, 0, &probe) != 0) {
        state.SkipWithError("font not installed");
        return;
    }
    const std::vector<uint16_t> codes = mappedCodes(probe);
    FT_Done_Face(probe);
    const FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
    for (auto _ : state) {
        // Opening the face is part of loading, as our font reads its file each time.
        FT_Face face = nullptr;
        FT_New_Face(library, path, 0, &face);
        long sum = 0;
        for (uint16_t c : codes) {
            const FT_UInt g = FT_Get_Char_Index(face, c);
            if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE) != 0) continue;
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &sum);
        }
        benchmark::DoNotOptimize(sum);
        FT_Done_Face(face);
    }
    state.counters["glyphs"] = static_cast<double>(codes.size());
    FT_Done_FreeType(library);
}

void BM_FontLoad_FreeType(benchmark::State& state) {
    loadFreeType(state, kDejaVuSans);
}

void BM_FontLoadNimbus_FreeType(benchmark::State& state) {
    loadFreeType(state, kNimbusSans);
}

}  // namespace

BENCHMARK(BM_FontLoad_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoad_OursRecordsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoad_FreeType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadNimbus_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadNimbus_OursRecordsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadNimbus_FreeType)->Unit(benchmark::kMillisecond);
