#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

#include "platform/system_fonts.h"
#include "tests/text/fake_font_source.h"
#include "text/installed_fonts.h"
#include "text/text_manager.h"

namespace installed_fonts_bench {

// Peer: fontconfig's own listing of every face with the properties the font list reads, as
// `fc-list` makes it.
void fontconfigListing(benchmark::State& state) {
    FcInit();
    int faces = 0;
    for (auto _ : state) {
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects =
            FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FULLNAME, FC_FULLNAMELANG, FC_FAMILY, FC_STYLE,
                             FC_FONTFORMAT, static_cast<char*>(nullptr));
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        faces = set->nfont;
        benchmark::DoNotOptimize(set);
        FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    state.counters["faces"] = faces;
}
BENCHMARK(fontconfigListing)->Unit(benchmark::kMillisecond);

// Ours: the installed faces listed, matched, named, sorted and grouped into families.
void enumerateAndGroupInstalledFonts(benchmark::State& state) {
    size_t entries = 0;
    for (auto _ : state) {
        std::vector<InstalledFont> list;
        enumerateInstalledFonts(plat::systemFontSource(), list);
        prepareInstalledFonts(list);
        entries = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(enumerateAndGroupInstalledFonts)->Unit(benchmark::kMillisecond);

// The same work on a large made-up machine (families of eight styles in both kinds, a face
// record per face), without fontconfig, to show how it grows with the number of faces.
void enumerateAndGroupManyFaces(benchmark::State& state) {
    ff_test::FakeFontSource source;
    const char* const styles[] = {"",       " Bold",   " Italic", " Bold Italic",
                                  " Light", " Medium", " Black",  " Condensed"};
    const int families = static_cast<int>(state.range(0)) / 8;
    for (int f = 0; f < families; ++f) {
        const std::string family = "Family " + std::to_string(f * 7919 % 100003);
        for (const char* style : styles) {
            const std::string name = family + style;
            const bool otf = f % 5 == 0;
            source.addValue(name + (otf ? " (OpenType)" : " (TrueType)"),
                            "/fonts/" + name + (otf ? ".otf" : ".ttf"));
            source.addRecord(name);
        }
    }
    for (auto _ : state) {
        std::vector<InstalledFont> list;
        enumerateInstalledFonts(source, list);
        prepareInstalledFonts(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * families * 8);
}
BENCHMARK(enumerateAndGroupManyFaces)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// The text manager's forced rebuild with its working copy.
void rebuildFontList(benchmark::State& state) {
    LumiTextManager manager;
    for (auto _ : state)
        manager.buildFontList(nullptr, true);
    state.counters["entries"] = static_cast<double>(manager.fontEntries().size());
}
BENCHMARK(rebuildFontList)->Unit(benchmark::kMillisecond);

}  // namespace installed_fonts_bench
