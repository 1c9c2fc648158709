// Building the character objects of a short text in a scene already holding many objects: the
// build's safeguard against running out of memory keeps an undo log of what the build touches,
// so the figure for a crowded scene should stay near the one for an empty scene.
//
// A 10,000-character text built and meshed at Render quality in a fresh process (a child of the
// benchmark, timing itself), then built and meshed again in the same process: the two times and
// the child's peak resident memory, in bytes per Render triangle.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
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

struct LongBuild {
    double firstSeconds = -1.0;
    double againSeconds = -1.0;
    double peakBytes = 0.0;
    double triangles = 0.0;
};

// Builds the letters of the text and their Render meshes; the triangles.
double buildAndMesh(SceneX& scene, const std::string& text) {
    auto* style = dynamic_cast<ObjectXStyle*>(scene.findObjectStyle("defaultObjXStyle"));
    const std::vector<ObjectX*> objects = bench_text::buildLetters(scene, style, text, false);
    ObjectX::buildGeometries(objects, kQualityRender, 1);
    double n = 0.0;
    for (ObjectX* o : objects) {
        const PackedObjDB* mesh = o->geometryAt(kQualityRender, nullptr);
        for (int i = 0; mesh != nullptr && i < mesh->elementCount(); ++i) {
            const PackedElement* e = mesh->elementRecord(i);
            if (e->kind == 0 && e->count >= 3) n += e->count - 2;
        }
    }
    return n;
}

LongBuild longBuildInChild(const std::string& text) {
    using Clock = std::chrono::steady_clock;
    LongBuild out;
    int fds[2];
    if (pipe(fds) != 0) return out;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        bench_text::start();
        LongBuild r;
        auto t0 = Clock::now();
        {
            std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
            r.triangles = buildAndMesh(*scene, text);
            r.firstSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        r.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
        t0 = Clock::now();
        {
            std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
            buildAndMesh(*scene, text);
            r.againSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        }
        const bool sent = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    if (child > 0) {
        if (read(fds[0], &out, sizeof out) != static_cast<ssize_t>(sizeof out)) out = LongBuild{};
        waitpid(child, nullptr, 0);
    }
    close(fds[0]);
    return out;
}

void BM_TenThousandCharactersFreshProcess(benchmark::State& state) {
    const std::string line = "Facetforge renders 3D text ";
    std::string text;
    while (text.size() < 10000)
        text += line;
    text.resize(10000);
    LongBuild last;
    for (auto _ : state) {
        last = longBuildInChild(text);
        if (last.firstSeconds < 0.0 || last.againSeconds < 0.0) {
            state.SkipWithError("the child did not report");
            return;
        }
        state.SetIterationTime(last.firstSeconds);
    }
    state.counters["again_s"] = last.againSeconds;
    state.counters["first/again"] = last.firstSeconds / last.againSeconds;
    state.counters["peak_MB"] = last.peakBytes / 1e6;
    state.counters["triangles"] = last.triangles;
    state.counters["bytes/triangle"] = last.triangles > 0.0 ? last.peakBytes / last.triangles : 0.0;
}
BENCHMARK(BM_TenThousandCharactersFreshProcess)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
