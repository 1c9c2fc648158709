#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/lumi_font_pane.h"
#include "startup/program_startup.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_window.h"

// The font pane over 3,000 fonts: a paint of the visible rows, a jump to the last family (the
// rows are found again from the list) and a type-ahead search that ends at the last family.
namespace lumi_font_pane_bench {

constexpr int kFonts = 3000;

// Families of three styles, named so that the last family sorts last.
std::vector<InstalledFont> fontList() {
    std::vector<InstalledFont> list;
    for (int i = 0; i < kFonts; ++i) {
        InstalledFont f;
        f.kind = 1;
        const std::string family = "Family " + std::to_string(10000 + i / 3);
        const char* const kStyles[3] = {"", " Bold", " Italic"};
        f.fullName = family + kStyles[i % 3];
        f.displayName = f.fullName;
        f.groupSize = i % 3 == 0 ? 2 : 0;
        list.push_back(f);
    }
    return list;
}

struct Setup {
    Setup() {
        startProgramOrExit();
        parent = std::make_unique<vlWindow>(vlRect(0, 0, 500, 600), nullptr, "bench", true, false,
                                            false, false, false, false, false);
        parent->create();
    }
    std::vector<InstalledFont> fonts = fontList();
    std::unique_ptr<vlWindow> parent;
};

Setup& setup() {
    static Setup* s = new Setup();
    return *s;
}

void BM_FontPanePaint(benchmark::State& state) {
    LumiFontPane pane(vlRect(0, 0, 400, 500), setup().parent.get(), 34, nullptr, &setup().fonts);
    pane.setShowPreviews(state.range(0) != 0);
    pane.selectByMenuId(kFonts / 2);
    pane.ensureVisible(true);
    for (auto _ : state) {
        pane.markTreeForRedraw();
        pane.redrawTree(true);
    }
}
BENCHMARK(BM_FontPanePaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FontPaneSelectLast(benchmark::State& state) {
    LumiFontPane pane(vlRect(0, 0, 400, 500), setup().parent.get(), 34, nullptr, &setup().fonts);
    for (auto _ : state) {
        pane.selectByMenuId(kFonts);
        benchmark::DoNotOptimize(pane.flatIndexOfSelection());
    }
}
BENCHMARK(BM_FontPaneSelectLast)->Unit(benchmark::kMicrosecond);

void BM_FontPaneTypeAhead(benchmark::State& state) {
    LumiFontPane pane(vlRect(0, 0, 400, 500), setup().parent.get(), 34, nullptr, &setup().fonts);
    const std::string last = setup().fonts.back().fullName;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pane.findByName(last, true, true));
    }
}
BENCHMARK(BM_FontPaneTypeAhead)->Unit(benchmark::kMicrosecond);

}  // namespace lumi_font_pane_bench
