// Loading every glyph outline of a font: our reader (a font built for all the mapped BMP codes)
// against FreeType (unscaled load and decomposition of the same glyphs), in the same run. Our font
// keeps the scaled glyphs' points and builds a glyph's curves each time its outline is asked for,
// so three figures: the glyph records only, the font as it is loaded (metrics set, outlines ready
// to build), and the font with every code's outline asked for once (curves, point types and arc
// lengths). DejaVu Sans, Liberation Sans and Liberation Serif have TrueType (quadratic) outlines,
// Nimbus Sans in its OpenType form CFF (cubic) ones and in its Type 1 form Type 1 ones.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "core/read_budget.h"
#include "tests/support/freetype_codes.h"
#include "text/fonts/font.h"

namespace {

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kNimbusSans = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
const char* const kLiberationSans =
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kLiberationSerif =
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
const char* const kNimbusSansType1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
// A large CJK collection (42k codes); its first face.
const char* const kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* const kNotoCjkFace = "Noto Sans CJK JP";

using freetype_codes::mappedCodes;

enum class Load {
    RecordsOnly,   // the glyph records, not scaled
    Font,          // the font as built: metrics scaled, outlines built on request
    EveryOutline,  // the font, then every code's outline asked for once
};

void loadOurs(benchmark::State& state, const char* path, FontFileType type, Load load,
              const char* fullName = "under test") {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path, 0, &face) != 0) {
        state.SkipWithError("font not installed");
        return;
    }
    const std::vector<uint16_t> codes = mappedCodes(face);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Every outline of a whole CJK font (12 to 17 million points) is far more than any text
    // builds, so the whole-font runs read above the default point budget.
    ReadLimits limits = defaultReadLimits();
    limits.points = std::max<int64_t>(limits.points, int64_t{64'000'000});
    setDefaultReadLimits(limits);
    int64_t shapes = 0;
    for (auto _ : state) {
        DynArray<uint32_t> list;
        list.reserve(static_cast<int>(codes.size()));
        for (uint16_t c : codes)
            list.append(c);
        velloran::Font font(load == Load::RecordsOnly, type, fullName, path, &list);
        if (load == Load::EveryOutline) {
            shapes = 0;
            for (uint16_t c : codes)
                shapes += font.glyphOutline(c).shapes.count();
        }
        benchmark::DoNotOptimize(font.advances.data());
        benchmark::DoNotOptimize(shapes);
    }
    state.counters["glyphs"] = static_cast<double>(codes.size());
    if (load == Load::EveryOutline) state.counters["contours"] = static_cast<double>(shapes);
}

void BM_FontLoad_Ours(benchmark::State& state) {
    loadOurs(state, kDejaVuSans, kFontTrueType, Load::Font);
}

void BM_FontLoad_OursEveryOutline(benchmark::State& state) {
    loadOurs(state, kDejaVuSans, kFontTrueType, Load::EveryOutline);
}

void BM_FontLoad_OursRecordsOnly(benchmark::State& state) {
    loadOurs(state, kDejaVuSans, kFontTrueType, Load::RecordsOnly);
}

void BM_FontLoadNimbus_Ours(benchmark::State& state) {
    loadOurs(state, kNimbusSans, kFontOpenType, Load::Font);
}

void BM_FontLoadNimbus_OursEveryOutline(benchmark::State& state) {
    loadOurs(state, kNimbusSans, kFontOpenType, Load::EveryOutline);
}

void BM_FontLoadNimbus_OursRecordsOnly(benchmark::State& state) {
    loadOurs(state, kNimbusSans, kFontOpenType, Load::RecordsOnly);
}

void BM_FontLoadCjk_Ours(benchmark::State& state) {
    loadOurs(state, kNotoCjk, kFontOpenType, Load::Font, kNotoCjkFace);
}

void BM_FontLoadCjk_OursEveryOutline(benchmark::State& state) {
    loadOurs(state, kNotoCjk, kFontOpenType, Load::EveryOutline, kNotoCjkFace);
}

// What a title in a CJK font waits for: the font opened for its 20 characters and each outline
// built once.
void BM_FontLoadCjk_TwentyCharacters(benchmark::State& state) {
    const uint16_t text[] = {0x4E00, 0x4E2D, 0x6587, 0x5B57, 0x65E5, 0x672C, 0x8A9E,
                             0x6F22, 0x5B66, 0x6821, 0x5927, 0x5C0F, 0x5C71, 0x5DDD,
                             0x6C34, 0x706B, 0x6728, 0x91D1, 0x571F, 0x9F8D};
    int64_t shapes = 0;
    for (auto _ : state) {
        DynArray<uint32_t> list;
        for (uint16_t c : text)
            list.append(c);
        std::sort(list.begin(), list.end());
        velloran::Font font(false, kFontOpenType, kNotoCjkFace, kNotoCjk, &list);
        shapes = 0;
        for (uint16_t c : text)
            shapes += font.glyphOutline(c).shapes.count();
        benchmark::DoNotOptimize(shapes);
    }
    state.counters["contours"] = static_cast<double>(shapes);
}

// The first glyph of a CJK font from a fresh process: opening the font for one character (its
// character map read) and building its outline. Each iteration runs in a child process of its
// own, which times itself and reports through a pipe, so nothing a former load left in memory
// helps it (the file itself stays in the system's cache).
void BM_FontLoadCjk_FirstGlyphFreshProcess(benchmark::State& state) {
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            const auto start = std::chrono::steady_clock::now();
            DynArray<uint32_t> list;
            list.append(0x9F8D);
            velloran::Font font(false, kFontOpenType, kNotoCjkFace, kNotoCjk, &list);
            const int shapes = font.glyphOutline(0x9F8D).shapes.count();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double report = shapes > 0 ? seconds : -1.0;
            const bool sent = write(fds[1], &report, sizeof report) == sizeof report;
            _exit(sent ? 0 : 1);
        }
        close(fds[1]);
        double seconds = -1.0;
        const bool got = child > 0 && read(fds[0], &seconds, sizeof seconds) == sizeof seconds;
        close(fds[0]);
        if (child > 0) waitpid(child, nullptr, 0);
        if (!got || seconds < 0.0) {
            state.SkipWithError("the child built no outline (font not installed?)");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_FontLoadLiberation_OursEveryOutline(benchmark::State& state) {
    loadOurs(state, kLiberationSans, kFontTrueType, Load::EveryOutline);
}

void BM_FontLoadLiberationSerif_OursEveryOutline(benchmark::State& state) {
    loadOurs(state, kLiberationSerif, kFontTrueType, Load::EveryOutline);
}

// A Type 1 font is read whole, without a list of codes (as the text dialog builds it): its 256
// encoded slots, then a slot for each other character its glyph names stand for. Every slot's
// outline is built once; FreeType loads the same glyphs, slot by slot, in loadFreeTypeType1.
void BM_FontLoadType1_OursEveryOutline(benchmark::State& state) {
    int64_t shapes = 0;
    int slots = 0;
    for (auto _ : state) {
        velloran::Font font(false, kFontType1, "Nimbus Sans", kNimbusSansType1, nullptr);
        shapes = 0;
        slots = font.slotCount();
        for (int slot = 0; slot < slots; ++slot)
            shapes += font.slotOutline(slot).shapes.count();
        benchmark::DoNotOptimize(shapes);
    }
    if (shapes == 0) state.SkipWithError("font not installed");
    state.counters["slots"] = slots;
    state.counters["contours"] = static_cast<double>(shapes);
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

void BM_FontLoadLiberation_FreeType(benchmark::State& state) {
    loadFreeType(state, kLiberationSans);
}

void BM_FontLoadLiberationSerif_FreeType(benchmark::State& state) {
    loadFreeType(state, kLiberationSerif);
}

// FreeType on the glyphs of our Type 1 font's slots: the first 256 through the font's own
// encoding, the rest through the characters their names stand for.
void BM_FontLoadType1_FreeType(benchmark::State& state) {
    std::vector<FT_UInt> glyphs;
    {
        velloran::Font font(true, kFontType1, "Nimbus Sans", kNimbusSansType1, nullptr);
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        if (FT_Init_FreeType(&library) != 0 ||
            FT_New_Face(library, kNimbusSansType1, 0, &face) != 0) {
            state.SkipWithError("font not installed");
            return;
        }
        for (int encoding = 0; encoding < 2; ++encoding) {
            for (int m = 0; m < face->num_charmaps; ++m) {
                const FT_Encoding e = face->charmaps[m]->encoding;
                const bool unicode = e == FT_ENCODING_UNICODE;
                if (unicode == (encoding == 1)) FT_Set_Charmap(face, face->charmaps[m]);
            }
            for (int slot = 0; slot < font.slotCount(); ++slot) {
                const uint32_t code =
                    font.hasCharList ? font.charList[slot] : static_cast<uint32_t>(slot);
                if ((code >= 256) != (encoding == 1)) continue;
                const FT_UInt g = FT_Get_Char_Index(face, code);
                if (g != 0) glyphs.push_back(g);
            }
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    const FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
    for (auto _ : state) {
        FT_Face face = nullptr;
        FT_New_Face(library, kNimbusSansType1, 0, &face);
        long sum = 0;
        for (const FT_UInt g : glyphs) {
            if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE) != 0) continue;
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &sum);
        }
        benchmark::DoNotOptimize(sum);
        FT_Done_Face(face);
    }
    state.counters["glyphs"] = static_cast<double>(glyphs.size());
    FT_Done_FreeType(library);
}

void BM_FontLoadCjk_FreeType(benchmark::State& state) {
    loadFreeType(state, kNotoCjk);
}

}  // namespace

BENCHMARK(BM_FontLoad_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoad_OursEveryOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoad_OursRecordsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoad_FreeType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadNimbus_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadNimbus_OursEveryOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadNimbus_OursRecordsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadNimbus_FreeType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadLiberation_OursEveryOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadLiberation_FreeType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadLiberationSerif_OursEveryOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadLiberationSerif_FreeType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadType1_OursEveryOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadType1_FreeType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadCjk_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadCjk_OursEveryOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadCjk_FreeType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadCjk_TwentyCharacters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontLoadCjk_FirstGlyphFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond);
