// The headline workload: "Facetforge renders 3D text" set in DejaVu Sans Bold, every letter
// extruded with a round bevel and meshed at Render quality. The figures are the triangles of the
// letters' Render meshes, the time of the whole build (layout, font, character objects and
// meshes) and triangles per second.
//
// The bevel is a quarter circle sampled in exactly 4 steps. A standard style flattens its bevel
// adaptively (fixed steps serve the noodle style only), at the tolerance 10 / smoothnessRender
// that also flattens the glyphs, so a curved bevel would take its step count from that tolerance
// and 4 steps would coarsen the letters too. So the bevel is drawn as the 4-step polyline itself,
// which every tolerance keeps as it is; the bench checks the 4 steps at Render quality.
//
// The letters are meshed by ObjectX::buildGeometries on the benchmark's thread count (the first
// argument: 1 one thread, 0 the count the build chooses, -1 every core OpenMP offers, forced):
// what they share is read on the main thread, each letter's own meshing on a worker. Layout, font
// reading and the character objects stay on the main thread. The second argument loads the
// machine: one spinning process per processor of ours, sharing our cores, so that all threads
// can be compared with one on a busy machine as well as on a quiet one.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bold_text.h"
#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/profile_geometry.h"
#include "objects/profile_i.h"
#include "platform/processors.h"

namespace {

using bench_text::start;

// A quarter circle from the face outward and back, 10 across and 100 deep (the cubic this
// replaces ran the same way): 4 straight steps of 22.5 degrees, one curve each, so that the
// flattening joins them smoothly (their turns lie below the hard-shading angle) rather than
// doubling the vertices as the corners inside one polyline.
constexpr int kBevelSteps = 4;

void useRoundBevel(SceneX& scene, ObjectXStyle& style) {
    CompositeCurve2 shape;
    const auto at = [](int k) {
        const double t = k * (3.14159265358979323846 / 2.0) / kBevelSteps;
        return Vector2{10.0 * std::sin(t), 100.0 * (1.0 - std::cos(t))};
    };
    for (int k = 0; k < kBevelSteps; ++k) {
        Curve2 step;
        step.type = Curve2::Linear;
        step.appendPoint(at(k));
        step.appendPoint(at(k + 1));
        step.computeLength();
        shape.baseCurves.append(step);
    }
    shape.updateLinks();
    InputProfile2 outline;
    outline.shapes.append(shape);
    auto* bevel = new ProfileI(&scene, "Round Bevel");
    bevel->profilePort()->setOutline(outline);
    style.setPerimProfile("Round Bevel");
    style.setHoleProfile("Round Bevel");
}

// The steps of the style's perimeter bevel as an object flattens it at Render quality.
int bevelStepsAtRender(ObjectXStyle& style, const ObjectX& object) {
    const double smoothness = object.smoothnessRender();
    const double tolerance = smoothness > 0.0 ? 10.0 / smoothness : 10.0;
    ProfileGeometry* flat = style.flattenedPerimeterFor(tolerance, object.hardShadingAngle());
    if (flat == nullptr || flat->numContours() != 1) return -1;
    int type = 0;
    int shapeNumber = 0;
    DynArray<int32_t> points;
    flat->getContour(0, type, shapeNumber, &points, nullptr, nullptr);
    return points.count() - 1;
}

// Processes that keep the processors busy while the object lives. They inherit this process's
// affinity, so they compete for the very cores the build runs on, and die with it.
class BackgroundLoad {
  public:
    explicit BackgroundLoad(int processes) {
        for (int i = 0; i < processes; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BackgroundLoad() {
        for (pid_t pid : pids_)
            kill(pid, SIGKILL);
        for (pid_t pid : pids_)
            waitpid(pid, nullptr, 0);
    }
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

  private:
    std::vector<pid_t> pids_;
};

int64_t triangles(const PackedObjDB& mesh) {
    int64_t n = 0;
    for (int i = 0; i < mesh.elementCount(); ++i) {
        const PackedElement* e = mesh.elementRecord(i);
        if (e->kind == 0 && e->count >= 3) n += e->count - 2;
    }
    return n;
}

void BM_RenderTextFirstBuild(benchmark::State& state) {
    start();
    const int threads =
        state.range(0) < 0 ? omp_get_max_threads() : static_cast<int>(state.range(0));
    const BackgroundLoad load(state.range(1) != 0 ? plat::usableProcessorCount() : 0);
    int64_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
        auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
        useRoundBevel(*scene, *style);
        state.ResumeTiming();

        const std::vector<ObjectX*> objects =
            bench_text::buildLetters(*scene, style, "Facetforge renders 3D text", false);
        ObjectX::buildGeometries(objects, kQualityRender, threads);
        count = 0;
        for (ObjectX* o : objects) {
            const PackedObjDB* mesh = o->geometryAt(kQualityRender, nullptr);
            if (mesh != nullptr) count += triangles(*mesh);
        }

        state.PauseTiming();
        if (objects.empty() ||
            bevelStepsAtRender(*objects.front()->style(), *objects.front()) != kBevelSteps) {
            state.SkipWithError("the letters' bevel is not flattened in 4 steps");
            break;
        }
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(count);
    state.counters["triangles/s"] = benchmark::Counter(
        static_cast<double>(count * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderTextFirstBuild)
    ->ArgNames({"threads", "loaded"})
    ->ArgsProduct({{1, 0, -1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
