#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system_fonts.h"
#include "tests/text/fake_font_source.h"
#include "text/fonts/truetype_font_parser.h"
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

// The installed faces of the current fontconfig set-up listed, matched, named, sorted and grouped
// into families, as often as the state asks.
void listAndGroup(benchmark::State& state) {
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

// Ours: the installed faces listed, matched, named, sorted and grouped into families.
void enumerateAndGroupInstalledFonts(benchmark::State& state) {
    listAndGroup(state);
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

// A machine with the given number of installed font files: a folder of links to the Debian
// TrueType fonts under names of their own, and a fontconfig set-up that knows only that folder,
// made current with its cache built before the timing.
class GeneratedFontMachine {
  public:
    explicit GeneratedFontMachine(int files) {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/ff_font_machine_XXXXXX";
        folder_ = mkdtemp(pattern) != nullptr ? pattern : "";
        std::vector<fs::path> sources;
        for (const char* dir :
             {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2"}) {
            std::error_code error;
            for (const fs::directory_entry& entry : fs::directory_iterator(dir, error))
                if (entry.path().extension() == ".ttf") sources.push_back(entry.path());
        }
        if (folder_.empty() || sources.empty()) return;
        std::sort(sources.begin(), sources.end());
        fs::create_directories(folder_ + "/fonts");
        for (int i = 0; i < files; ++i)
            fs::create_symlink(sources[static_cast<size_t>(i) % sources.size()],
                               folder_ + "/fonts/font" + std::to_string(i) + ".ttf");
        const std::string conf = folder_ + "/fonts.conf";
        std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << folder_
                            << "/fonts</dir><cachedir>" << folder_
                            << "/cache</cachedir></fontconfig>\n";
        FcInit();
        previous_ = FcConfigReference(nullptr);
        FcConfig* config = FcConfigCreate();
        FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue);
        FcConfigBuildFonts(config);
        FcConfigSetCurrent(config);
        FcConfigDestroy(config);
    }
    ~GeneratedFontMachine() {
        if (previous_ != nullptr) {
            FcConfigSetCurrent(previous_);
            FcConfigDestroy(previous_);
        }
        std::error_code error;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
    }
    GeneratedFontMachine(const GeneratedFontMachine&) = delete;
    GeneratedFontMachine& operator=(const GeneratedFontMachine&) = delete;

  private:
    std::string folder_;
    FcConfig* previous_ = nullptr;
};

// The start-up's font list on a machine of 100 and of 2,000 font files: listed from fontconfig
// without opening a file, so that the files' number costs only fontconfig's listing.
void startUpFontList(benchmark::State& state) {
    const GeneratedFontMachine machine(static_cast<int>(state.range(0)));
    listAndGroup(state);
}
BENCHMARK(startUpFontList)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

// What the list cost when it checked every file's headers for damage at start-up: the same
// listing with each file opened and its headers read.
void startUpFontListReadingEveryFile(benchmark::State& state) {
    const GeneratedFontMachine machine(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<InstalledFont> list;
        enumerateInstalledFonts(plat::systemFontSource(), list);
        int damaged = 0;
        for (const InstalledFont& font : list)
            damaged += velloran::TrueTypeFontParser::isDamagedFile(font.filePath.c_str()) ? 1 : 0;
        prepareInstalledFonts(list);
        benchmark::DoNotOptimize(damaged);
    }
}
BENCHMARK(startUpFontListReadingEveryFile)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace installed_fonts_bench
