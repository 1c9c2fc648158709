// Building the character objects of a short text in a scene already holding many objects: the
// build's safeguard against running out of memory keeps an undo log of what the build touches,
// so the figure for a crowded scene should stay near the one for an empty scene.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/bold_text.h"
#include "objects/object_p.h"

namespace {

void BM_TenLetterBuildAmongObjects(benchmark::State& state) {
    bench_text::start();
    const int others = static_cast<int>(state.range(0));
    size_t letters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
        for (int i = 0; i < others; ++i)
            ObjectP::createNullObject(scene.get(), ("Null " + std::to_string(i)).c_str(), 1);
        auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
        state.ResumeTiming();

        letters = bench_text::buildLetters(*scene, style, "Facetforge", false).size();

        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    if (letters != 10) state.SkipWithError("the text did not build ten letters");
    state.counters["objects"] = others;
}
BENCHMARK(BM_TenLetterBuildAmongObjects)
    ->ArgName("others")
    ->Arg(0)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
