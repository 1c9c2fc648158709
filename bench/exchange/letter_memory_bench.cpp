// What the letters of a long text hold before they are meshed: heap bytes in use per letter
// once the text's character objects are built (layout, fonts, objects, outlines), and after
// their Render meshes are built, in one process.

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/bold_text.h"

namespace {

double heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void BM_LetterMemory(benchmark::State& state) {
    bench_text::start();
    const auto letters = static_cast<size_t>(state.range(0));
    const std::string line = "Facetforge renders 3D text ";
    std::string text;
    while (text.size() < letters)
        text += line;
    text.resize(letters);
    double beforeMeshing = 0.0;
    double meshed = 0.0;
    size_t built = 0;
    for (auto _ : state) {
        const double base = heapInUse();
        std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
        auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
        const std::vector<ObjectX*> objects = bench_text::buildLetters(*scene, style, text, false);
        built = objects.size();
        beforeMeshing = heapInUse() - base;
        ObjectX::buildGeometries(objects, kQualityRender, 1);
        meshed = heapInUse() - base;
    }
    const double n = built > 0 ? static_cast<double>(built) : 1.0;
    state.counters["letters"] = static_cast<double>(built);
    state.counters["before_meshing_B/letter"] = beforeMeshing / n;
    state.counters["meshed_B/letter"] = meshed / n;
}
BENCHMARK(BM_LetterMemory)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
