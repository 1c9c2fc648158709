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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bold_text.h"
#include "bench/support/fresh_process.h"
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

// Text meshed per triangle against the peer: a common open-source 3D suite's text object,
// extruded and bevelled, converted to a mesh. Each build runs in a fresh process of its own, as a
// user's first build does (fresh memory, fonts read for the first time), on one thread: ours a
// child of the benchmark set in DejaVu Sans Bold with the default style at Render quality, the
// peer's a background run of its own program with the same font and text. Each reports the
// seconds of its build, its triangles and its peak resident memory; the iteration time is the
// build's time per triangle, so the two benchmarks' times compare per triangle directly. The
// peer's bevel resolution and curve resolution (0 and 5) give about as many triangles as ours at
// 26 letters. The peer is skipped where it is not installed.
namespace fresh_text {

struct Report {
    double seconds = -1.0;
    double triangles = 0.0;
    double peakBytes = 0.0;
};

std::string textOf(int letters) {
    const std::string line = "Facetforge renders 3D text ";
    std::string text;
    while (static_cast<int>(text.size()) < letters)
        text += line;
    text.resize(static_cast<size_t>(letters));
    return text;
}

// The build itself, in the fresh process: the letters set and meshed, reported on fd; false when
// the report could not be sent.
bool buildAndReport(int letters, int fd) {
    start();
    Report r;
    // The scene stands open before the text is set, as the peer's empty file does.
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    const auto t0 = std::chrono::steady_clock::now();
    auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
    const std::vector<ObjectX*> objects =
        bench_text::buildLetters(*scene, style, textOf(letters), false);
    ObjectX::buildGeometries(objects, kQualityRender, 1);
    for (ObjectX* o : objects) {
        const PackedObjDB* mesh = o->geometryAt(kQualityRender, nullptr);
        if (mesh != nullptr) r.triangles += static_cast<double>(triangles(*mesh));
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    r.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    return write(fd, &r, sizeof r) == static_cast<ssize_t>(sizeof r);
}

// Where the benchmark program started again as the fresh process finds its work.
constexpr const char* kChildVariable = "FF_TEXT_FRESH_CHILD";

// The build in a fresh process of its own, running only BM_TextFreshChild.
Report oursInChild(int letters) {
    return fresh_process::report<Report>("^BM_TextFreshChild/", [letters](int fd) {
        return std::vector<std::string>{std::string(kChildVariable) + "=" +
                                        std::to_string(letters) + " " + std::to_string(fd)};
    });
}

// The peer's script: the text object made, evaluated and converted, timed from the font's load
// to the mesh's triangles; one line "PEER seconds triangles peak-KB" on its output.
const char* const kPeerScript = R"(import bpy, sys, time, resource
argv = sys.argv[sys.argv.index("--") + 1:]
text, font_path = argv[0], argv[1]
bpy.ops.wm.read_factory_settings(use_empty=True)
t0 = time.perf_counter()
curve = bpy.data.curves.new("Text", "FONT")
curve.font = bpy.data.fonts.load(font_path)
curve.body = text
curve.extrude = 0.1
curve.bevel_depth = 0.01
curve.bevel_resolution = 0
curve.resolution_u = 5
obj = bpy.data.objects.new("Text", curve)
bpy.context.scene.collection.objects.link(obj)
mesh = bpy.data.meshes.new_from_object(obj.evaluated_get(bpy.context.evaluated_depsgraph_get()))
mesh.calc_loop_triangles()
seconds = time.perf_counter() - t0
print("PEER %.9f %d %d" % (seconds, len(mesh.loop_triangles),
                           resource.getrusage(resource.RUSAGE_SELF).ru_maxrss), flush=True)
)";

Report peerRun(int letters) {
    Report out;
    char scriptPath[] = "/tmp/ff_text_peer_XXXXXX";
    const int fd = mkstemp(scriptPath);
    if (fd < 0) return out;
    const size_t length = std::strlen(kPeerScript);
    const bool written = write(fd, kPeerScript, length) == static_cast<ssize_t>(length);
    close(fd);
    if (written) {
        const std::string command = "blender -b --factory-startup -t 1 --python " +
                                    std::string(scriptPath) + " -- '" + textOf(letters) + "' " +
                                    bench_text::fonts()[0].filePath + " 2>/dev/null";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, pipe) != nullptr) {
                double seconds = 0.0;
                double count = 0.0;
                double peakKb = 0.0;
                if (std::sscanf(line, "PEER %lf %lf %lf", &seconds, &count, &peakKb) == 3) {
                    out.seconds = seconds;
                    out.triangles = count;
                    out.peakBytes = peakKb * 1024.0;
                }
            }
            pclose(pipe);
        }
    }
    unlink(scriptPath);
    return out;
}

void reportPerTriangle(benchmark::State& state, Report (*run)(int)) {
    start();
    Report last;
    for (auto _ : state) {
        last = run(static_cast<int>(state.range(0)));
        if (last.seconds < 0.0 || last.triangles <= 0.0) {
            state.SkipWithError("the build did not report (is the peer installed?)");
            return;
        }
        state.SetIterationTime(last.seconds / last.triangles);
    }
    state.counters["seconds"] = last.seconds;
    state.counters["triangles"] = last.triangles;
    state.counters["peak_MB"] = last.peakBytes / 1e6;
    state.counters["bytes/triangle"] = last.peakBytes / last.triangles;
}

}  // namespace fresh_text

// The fresh process's part of BM_TextFreshProcessPerTriangle; does nothing when run on its own.
void BM_TextFreshChild(benchmark::State& state) {
    const char* work = std::getenv(fresh_text::kChildVariable);
    int letters = 0;
    int fd = -1;
    const bool child = work != nullptr && std::sscanf(work, "%d %d", &letters, &fd) == 2;
    bool sent = false;
    for (auto _ : state) {
        if (child) sent = fresh_text::buildAndReport(letters, fd);
    }
    if (child) _exit(sent ? 0 : 1);
}

void BM_TextFreshProcessPerTriangle(benchmark::State& state) {
    fresh_text::reportPerTriangle(state, fresh_text::oursInChild);
}

void BM_TextPeerFreshProcessPerTriangle(benchmark::State& state) {
    fresh_text::reportPerTriangle(state, fresh_text::peerRun);
}

// Both sides at the same sizes, one fresh process each per repetition. Each size is registered
// for ours and then the peer, so that the two run one after the other (a run of every size of one
// side first left the peer's 26 letters a minute or more after ours, on a machine whose load
// moves in that time).
void perTriangleSize(benchmark::internal::Benchmark* b, int letters) {
    b->ArgName("letters")->Arg(letters)->Iterations(1)->UseManualTime();
    b->Unit(benchmark::kNanosecond);
}

BENCHMARK(BM_TextFreshChild)->Iterations(1);
BENCHMARK(BM_TextFreshProcessPerTriangle)->Apply([](auto* b) { perTriangleSize(b, 26); });
BENCHMARK(BM_TextPeerFreshProcessPerTriangle)->Apply([](auto* b) { perTriangleSize(b, 26); });
BENCHMARK(BM_TextFreshProcessPerTriangle)->Apply([](auto* b) { perTriangleSize(b, 1000); });
BENCHMARK(BM_TextPeerFreshProcessPerTriangle)->Apply([](auto* b) { perTriangleSize(b, 1000); });
BENCHMARK(BM_TextFreshProcessPerTriangle)->Apply([](auto* b) { perTriangleSize(b, 10000); });
BENCHMARK(BM_TextPeerFreshProcessPerTriangle)->Apply([](auto* b) { perTriangleSize(b, 10000); });

}  // namespace
