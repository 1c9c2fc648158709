// Ray casting through the two-level kd-tree on one thread: closest hits per second on spheres of
// 2,000 (a title's size) to 5,000,000 triangles, next to Embree's rtcIntersect1 on the same
// triangles and rays (when Embree 3 is installed; it is only a yardstick here). Tree build time
// over 10k, 100k and 1M triangles, and an object's first ray structure in a fresh process beside
// Embree's first commit in one.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/fresh_process.h"
#include "geometry/packed_obj_db.h"
#include "materials/material_ray.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "platform/memory_block.h"
#include "render/raytrace/kd_tree.h"
#include "render/raytrace/object_ray_structure.h"
#include "render/raytrace/ray_caster.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"

#ifdef FF_HAVE_EMBREE3
#include <embree3/rtcore.h>
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;
// Large enough that the element test's fixed determinant threshold does not drop the small
// triangles of a dense mesh.
constexpr double kRadius = 100.0;

// A latitude-longitude sphere of radius 100 with about the given number of triangles (two per
// quad; the caps are fans of triangles).
PackedObjDB sphereMesh(int triangles) {
    const int rings = static_cast<int>(std::sqrt(triangles / 2.0));
    const int segments = triangles / (2 * rings);
    PackedObjDB db;
    std::vector<int> index(static_cast<size_t>((rings + 1) * (segments + 1)));
    for (int r = 0; r <= rings; ++r) {
        const double theta = kPi * r / rings;
        for (int s = 0; s <= segments; ++s) {
            const double phi = 2.0 * kPi * s / segments;
            const double x = std::sin(theta) * std::cos(phi);
            const double y = std::cos(theta);
            const double z = std::sin(theta) * std::sin(phi);
            index[static_cast<size_t>(r * (segments + 1) + s)] = db.addPackedVertex(
                static_cast<float>(kRadius * x), static_cast<float>(kRadius * y),
                static_cast<float>(kRadius * z),
                static_cast<float>(s) / static_cast<float>(segments),
                static_cast<float>(r) / static_cast<float>(rings), static_cast<float>(x),
                static_cast<float>(y), static_cast<float>(z));
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = index[static_cast<size_t>(r * (segments + 1) + s)];
            const int b = index[static_cast<size_t>(r * (segments + 1) + s + 1)];
            const int c = index[static_cast<size_t>((r + 1) * (segments + 1) + s + 1)];
            const int d = index[static_cast<size_t>((r + 1) * (segments + 1) + s)];
            const int t1[3] = {a, b, c};
            const int t2[3] = {a, c, d};
            db.appendPolygon(3, t1, 0, 0, 0);
            db.appendPolygon(3, t2, 0, 0, 0);
        }
    }
    db.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    return db;
}

struct RaySet {
    std::vector<Vector3> origins;
    std::vector<Vector3> directions;
};

// Rays from a shell of three radii towards random points of a ball a little larger than the
// sphere: most hit it.
RaySet makeRays(int n) {
    std::mt19937 rng(5);
    std::normal_distribution<double> g(0.0, 1.0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    RaySet set;
    for (int i = 0; i < n; ++i) {
        Vector3 o{g(rng), g(rng), g(rng)};
        o = o.normalized() * (3.0 * kRadius);
        Vector3 target{g(rng), g(rng), g(rng)};
        target = target.normalized() * std::cbrt(u(rng)) * (1.1 * kRadius);
        set.origins.push_back(o);
        set.directions.push_back((target - o).normalized());
    }
    return set;
}

// The rays of a side x side picture from one eye point, row by row: neighbouring rays walk the
// same cells, as the primary rays of a frame do.
RaySet makeCameraRays(int side) {
    RaySet set;
    const Vector3 eye{0.3 * kRadius, 0.2 * kRadius, 3.0 * kRadius};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const Vector3 target{(2.0 * (x + 0.5) / side - 1.0) * 1.2 * kRadius,
                                 (2.0 * (y + 0.5) / side - 1.0) * 1.2 * kRadius, 0.0};
            set.origins.push_back(eye);
            set.directions.push_back((target - eye).normalized());
        }
    }
    return set;
}

// One scene holding a sphere of about the given number of triangles with its trees.
struct SphereScene {
    SceneX scene;
    PackedObjDB mesh;
    RaySet rays;
    RaySet cameraRays;

    explicit SphereScene(int triangles) {
        startProgramOrExit();
        mesh = sphereMesh(triangles);
        ObjectP::fromPackedGeometry(&scene, "sphere", mesh);
        DynArray<int> indices;
        scene.object(0)->buildRayStructure(nullptr);
        indices.append(0);
        scene.buildRayTree(&indices, nullptr);
        rays = makeRays(1 << 16);
        cameraRays = makeCameraRays(256);
    }
};

// The scene of each size, made once and kept, so that runs of the sizes may interleave.
SphereScene& sphereScene(int triangles) {
    static std::map<int, std::unique_ptr<SphereScene>> scenes;
    std::unique_ptr<SphereScene>& s = scenes[triangles];
    if (s == nullptr) s = std::make_unique<SphereScene>(triangles);
    return *s;
}

// Rays at a sphere of state.range(0) triangles.
void castAll(benchmark::State& state, bool surfaceless, bool coherent = false) {
    SphereScene& s = sphereScene(static_cast<int>(state.range(0)));
    const RaySet& rays = coherent ? s.cameraRays : s.rays;
    const size_t n = rays.origins.size();
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        Ray ray;
        ray.surfaceless = surfaceless ? 1 : 0;
        ray.origin = rays.origins[i];
        ray.direction = rays.directions[i];
        hits += castSceneRay(ray, &s.scene, 0.0) ? 1 : 0;
        benchmark::DoNotOptimize(ray.t);
        i = i + 1 == n ? 0 : i + 1;
    }
    state.counters["Mrays/s"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                                                   benchmark::Counter::kIsRate);
    state.counters["hit%"] =
        100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(s.mesh.elementCount());
    const ElementHierarchy& hierarchy = s.scene.object(0)->rayStructure()->hierarchy();
    state.counters["nodeKB"] = static_cast<double>(hierarchy.nodeBytes().size()) / 1024.0;
    state.counters["packKB"] = static_cast<double>(hierarchy.packBytes().size()) / 1024.0;
}

// Closest hit: distance, object and element.
void BM_KdClosestHit(benchmark::State& state) {
    castAll(state, true);
}

// Closest hit with the surface at the hit (point, normal, texture coordinates, gradients).
void BM_KdClosestHitWithSurface(benchmark::State& state) {
    castAll(state, false);
}
BENCHMARK(BM_KdClosestHitWithSurface)->Arg(200000);

// Closest hit of the rays of a picture, in order.
void BM_KdClosestHitCoherent(benchmark::State& state) {
    castAll(state, true, true);
}

#ifdef FF_HAVE_EMBREE3
void embreeIntersect(benchmark::State& state, bool coherent) {
    SphereScene& s = sphereScene(static_cast<int>(state.range(0)));
    const RaySet& rays = coherent ? s.cameraRays : s.rays;
    RTCDevice device = rtcNewDevice("threads=1");
    RTCScene scene = rtcNewScene(device);
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    const int vertexCount = s.mesh.vertexCount();
    auto* vertices = static_cast<float*>(
        rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                3 * sizeof(float), static_cast<size_t>(vertexCount)));
    for (int v = 0; v < vertexCount; ++v) {
        const Vector3 p = s.mesh.vertex(v);
        vertices[3 * v] = static_cast<float>(p.x);
        vertices[3 * v + 1] = static_cast<float>(p.y);
        vertices[3 * v + 2] = static_cast<float>(p.z);
    }
    const int triangles = s.mesh.elementCount();
    auto* indices = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                3 * sizeof(unsigned), static_cast<size_t>(triangles)));
    DynArray<int> corners;
    for (int e = 0; e < triangles; ++e) {
        int kind = 0;
        int material = 0;
        corners.setCount(0);
        s.mesh.elementVertexIndices(e, kind, material, corners);
        for (int k = 0; k < 3; ++k)
            indices[3 * e + k] = static_cast<unsigned>(corners[k]);
    }
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(scene, geometry);
    rtcReleaseGeometry(geometry);
    rtcCommitScene(scene);

    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    const size_t n = rays.origins.size();
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        RTCRayHit rh;
        const Vector3& o = rays.origins[i];
        const Vector3& d = rays.directions[i];
        rh.ray.org_x = static_cast<float>(o.x);
        rh.ray.org_y = static_cast<float>(o.y);
        rh.ray.org_z = static_cast<float>(o.z);
        rh.ray.dir_x = static_cast<float>(d.x);
        rh.ray.dir_y = static_cast<float>(d.y);
        rh.ray.dir_z = static_cast<float>(d.z);
        rh.ray.tnear = 0.001f;
        rh.ray.tfar = 1e30f;
        rh.ray.mask = 0xFFFFFFFFu;
        rh.ray.time = 0.0f;
        rh.ray.flags = 0;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &rh);
        hits += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID ? 1 : 0;
        benchmark::DoNotOptimize(rh.ray.tfar);
        i = i + 1 == n ? 0 : i + 1;
    }
    state.counters["Mrays/s"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                                                   benchmark::Counter::kIsRate);
    state.counters["hit%"] =
        100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
    rtcReleaseScene(scene);
    rtcReleaseDevice(device);
}

void BM_EmbreeIntersect1(benchmark::State& state) {
    embreeIntersect(state, false);
}

void BM_EmbreeIntersect1Coherent(benchmark::State& state) {
    embreeIntersect(state, true);
}
#endif

// For counting instructions (callgrind): with FF_RAY_COUNT_PASSES=n set, both kinds of rays at
// 2,000 triangles once more, ours and Embree's, for exactly n whole passes over their rays, so
// that two builds' counts a cast cover the same rays (count the cast with callgrind's
// --toggle-collect='castSceneRay*', Embree's with --toggle-collect='rtcIntersect1*').
[[maybe_unused]] const bool countedRunsRegistered = [] {
    const char* passes = std::getenv("FF_RAY_COUNT_PASSES");
    if (passes == nullptr) return false;
    const auto iterations = static_cast<benchmark::IterationCount>(std::atoll(passes)) << 16;
    benchmark::RegisterBenchmark("BM_KdClosestHitCounted", BM_KdClosestHit)
        ->Arg(2000)
        ->Iterations(iterations);
    benchmark::RegisterBenchmark("BM_KdClosestHitCoherentCounted", BM_KdClosestHitCoherent)
        ->Arg(2000)
        ->Iterations(iterations);
#ifdef FF_HAVE_EMBREE3
    benchmark::RegisterBenchmark("BM_EmbreeIntersect1Counted", BM_EmbreeIntersect1)
        ->Arg(2000)
        ->Iterations(iterations);
    benchmark::RegisterBenchmark("BM_EmbreeIntersect1CoherentCounted", BM_EmbreeIntersect1Coherent)
        ->Arg(2000)
        ->Iterations(iterations);
#endif
    return true;
}();

// Ours and Embree's rays at each size one after the other, so that both see the same machine:
// on a shared one its load moves in the minutes a run of all sizes takes.
#ifdef FF_HAVE_EMBREE3
#define FF_CLOSEST_HIT_PEERS(size)             \
    BENCHMARK(BM_EmbreeIntersect1)->Arg(size); \
    BENCHMARK(BM_EmbreeIntersect1Coherent)->Arg(size)
#else
#define FF_CLOSEST_HIT_PEERS(size) static_assert(true)
#endif
#define FF_CLOSEST_HIT_SIZE(size)                  \
    BENCHMARK(BM_KdClosestHit)->Arg(size);         \
    BENCHMARK(BM_KdClosestHitCoherent)->Arg(size); \
    FF_CLOSEST_HIT_PEERS(size)
FF_CLOSEST_HIT_SIZE(2000);
FF_CLOSEST_HIT_SIZE(200000);
FF_CLOSEST_HIT_SIZE(1000000);
FF_CLOSEST_HIT_SIZE(5000000);
#undef FF_CLOSEST_HIT_SIZE
#undef FF_CLOSEST_HIT_PEERS

// The ray structure of one object (its box hierarchy; the kd-tree only when memory runs short)
// over a sphere of state.range(0) triangles, world copy and element boxes made beforehand.
void BM_KdTreeBuild(benchmark::State& state) {
    startProgramOrExit();
    SceneX scene;
    ObjectP* object =
        ObjectP::fromPackedGeometry(&scene, "sphere", sphereMesh(static_cast<int>(state.range(0))));
    object->buildRayStructure(nullptr);
    const int elements = object->elementBoxes().count();
    for (auto _ : state) {
        std::unique_ptr<ObjectRayStructure> structure(buildObjectRayStructure(object));
        if (structure == nullptr) state.SkipWithError("no structure");
        benchmark::DoNotOptimize(structure.get());
    }
    const double n = elements;
    state.counters["triangles"] = n;
    state.counters["ns/(n log2 n)"] =
        benchmark::Counter(n * std::log2(n) / 1e9, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_KdTreeBuild)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// The page faults of this process so far.
double pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

// An object's first ray structure as a user's first render of it builds it: world copy, element
// boxes and hierarchy, in a process whose kept mappings hold nothing (BM_KdTreeBuild rebuilds
// into pages earlier builds left).
void BM_FirstRayTree(benchmark::State& state) {
    startProgramOrExit();
    const PackedObjDB mesh = sphereMesh(static_cast<int>(state.range(0)));
    double faults = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        plat::MemoryBlock::releaseRetainedMemory();
        auto scene = std::make_unique<SceneX>();
        ObjectP* object = ObjectP::fromPackedGeometry(scene.get(), "sphere", mesh);
        const double before = pageFaults();
        state.ResumeTiming();
        benchmark::DoNotOptimize(object->buildRayStructure(nullptr));
        state.PauseTiming();
        faults += pageFaults() - before;
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(mesh.elementCount());
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstRayTree)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

#ifdef FF_HAVE_EMBREE3
// The mesh's triangles as Embree takes them: float corners and three indices a triangle.
struct EmbreeMesh {
    std::vector<float> vertices;  // (one float more: Embree reads corners as four)
    std::vector<unsigned> indices;
    size_t vertexCount = 0;
    size_t triangles = 0;
};

EmbreeMesh embreeMesh(const PackedObjDB& mesh) {
    EmbreeMesh out;
    out.vertexCount = static_cast<size_t>(mesh.vertexCount());
    out.triangles = static_cast<size_t>(mesh.elementCount());
    out.vertices.resize(out.vertexCount * 3 + 1);
    for (size_t v = 0; v < out.vertexCount; ++v) {
        const Vector3 p = mesh.vertex(static_cast<int>(v));
        out.vertices[3 * v] = static_cast<float>(p.x);
        out.vertices[3 * v + 1] = static_cast<float>(p.y);
        out.vertices[3 * v + 2] = static_cast<float>(p.z);
    }
    out.indices.resize(out.triangles * 3);
    DynArray<int> corners;
    for (size_t e = 0; e < out.triangles; ++e) {
        int kind = 0;
        int material = 0;
        corners.setCount(0);
        mesh.elementVertexIndices(static_cast<int>(e), kind, material, corners);
        for (int k = 0; k < 3; ++k)
            out.indices[3 * e + static_cast<size_t>(k)] = static_cast<unsigned>(corners[k]);
    }
    return out;
}

// A scene over the shared buffers, committed: Embree's whole build.
void embreeCommit(RTCDevice device, const EmbreeMesh& mesh) {
    RTCScene scene = rtcNewScene(device);
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                               mesh.vertices.data(), 0, 3 * sizeof(float), mesh.vertexCount);
    rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                               mesh.indices.data(), 0, 3 * sizeof(unsigned), mesh.triangles);
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(scene, geometry);
    rtcReleaseGeometry(geometry);
    rtcCommitScene(scene);
    rtcReleaseScene(scene);
}

// Embree's scene commit over the same sphere meshes as BM_KdTreeBuild, on one thread and on all
// of them (state.range(1)): the yardstick for building an object's ray structure.
void BM_EmbreeCommit(benchmark::State& state) {
    const EmbreeMesh mesh = embreeMesh(sphereMesh(static_cast<int>(state.range(0))));
    const std::string config = state.range(1) == 1 ? "threads=1" : "";
    RTCDevice device = rtcNewDevice(config.c_str());
    for (auto _ : state)
        embreeCommit(device, mesh);  // the buffers are shared, so the commit is the build alone
    rtcReleaseDevice(device);
    state.counters["triangles"] = static_cast<double>(mesh.triangles);
}
BENCHMARK(BM_EmbreeCommit)
    ->Args({200000, 1})
    ->Args({1000000, 1})
    ->Args({200000, 0})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond);
#endif

// An object's first ray structure as a user's first render builds it, in a fresh process: a child
// of the benchmark started anew from its program file makes the object and its render mesh, then
// times the first structure (world copy, element boxes and hierarchy) or, as the yardstick,
// Embree's first commit over the same triangles in a fresh device, and counts the page faults of
// that step. On the given number of threads: OMP_NUM_THREADS for ours, the device's for Embree.
constexpr const char* kFreshChild = "FF_FIRST_RAY_CHILD";

struct FirstBuild {
    double seconds = -1.0;
    double faults = 0.0;
};

template <class Build>
FirstBuild timed(Build build) {
    using Clock = std::chrono::steady_clock;
    const double faults = pageFaults();
    const auto t0 = Clock::now();
    const bool built = build();
    FirstBuild r;
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.faults = pageFaults() - faults;
    if (!built) r.seconds = -1.0;
    return r;
}

FirstBuild firstStructure(const PackedObjDB& mesh, bool embree, int threads) {
#ifdef FF_HAVE_EMBREE3
    if (embree) {
        const EmbreeMesh shared = embreeMesh(mesh);
        const std::string config = "threads=" + std::to_string(threads);
        RTCDevice device = rtcNewDevice(config.c_str());
        const FirstBuild r = timed([&] {
            embreeCommit(device, shared);
            return rtcGetDeviceError(device) == RTC_ERROR_NONE;
        });
        rtcReleaseDevice(device);
        return r;
    }
#else
    (void)threads;
    if (embree) return {};
#endif
    SceneX scene;
    ObjectP* object = ObjectP::fromPackedGeometry(&scene, "sphere", mesh);
    // The object's render mesh (its smoothed normals) is made first, as Embree's buffers are:
    // the structure over it is what both build.
    if (object->geometryAt(kQualityRender, nullptr) == nullptr) return {};
    return timed([&] { return object->buildRayStructure(nullptr) != nullptr; });
}

// The child's part, registered only in a child: "pipe embree triangles threads" in the variable.
void BM_FirstRayStructureChild(benchmark::State& state) {
    int fd = -1;
    int embree = 0;
    int triangles = 0;
    int threads = 0;
    if (std::sscanf(std::getenv(kFreshChild), "%d %d %d %d", &fd, &embree, &triangles, &threads) !=
        4) {
        state.SkipWithError("the child's variable is not \"pipe embree triangles threads\"");
        return;
    }
    FirstBuild r;
    for (auto _ : state) {
        startProgramOrExit();
        r = firstStructure(sphereMesh(triangles), embree != 0, threads);
    }
    if (write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) state.SkipWithError("no pipe");
}
[[maybe_unused]] const bool freshChildRegistered =
    std::getenv(kFreshChild) != nullptr &&
    benchmark::RegisterBenchmark("BM_FirstRayStructureChild", BM_FirstRayStructureChild)
            ->Iterations(1) != nullptr;

FirstBuild firstStructureInChild(bool embree, int triangles, int threads) {
    // What names its work, and its threads.
    const auto settings = [embree, triangles, threads](int fd) {
        return std::vector<std::string>{std::string(kFreshChild) + "=" + std::to_string(fd) + " " +
                                            (embree ? "1 " : "0 ") + std::to_string(triangles) +
                                            " " + std::to_string(threads),
                                        "OMP_NUM_THREADS=" + std::to_string(threads)};
    };
    return fresh_process::report<FirstBuild>("^BM_FirstRayStructureChild/", settings);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 != 0 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// Ours and Embree's first builds, each in a process of its own run alone, taking turns at going
// first, on state.range(1) threads; the time is ours, the counters the medians of both and of the
// ratio of each pair.
void BM_FirstRayStructureFreshProcess(benchmark::State& state) {
    const int triangles = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
#ifdef FF_HAVE_EMBREE3
    const bool peer = true;
#else
    const bool peer = false;
#endif
    std::vector<double> faults;
    std::vector<double> peerSeconds;
    std::vector<double> peerFaults;
    std::vector<double> ratios;
    bool peerFirst = false;
    for (auto _ : state) {
        FirstBuild theirs;
        if (peer && peerFirst) theirs = firstStructureInChild(true, triangles, threads);
        const FirstBuild ours = firstStructureInChild(false, triangles, threads);
        if (peer && !peerFirst) theirs = firstStructureInChild(true, triangles, threads);
        peerFirst = !peerFirst;
        if (ours.seconds < 0.0 || (peer && theirs.seconds < 0.0)) {
            state.SkipWithError("a child did not report");
            return;
        }
        state.SetIterationTime(ours.seconds);
        faults.push_back(ours.faults);
        if (!peer) continue;
        peerSeconds.push_back(theirs.seconds);
        peerFaults.push_back(theirs.faults);
        ratios.push_back(ours.seconds / theirs.seconds);
    }
    state.counters["triangles"] = triangles;
    state.counters["faults"] = median(faults);
    if (!peer) return;
    state.counters["embree_ms"] = median(peerSeconds) * 1e3;
    state.counters["embree_faults"] = median(peerFaults);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}
BENCHMARK(BM_FirstRayStructureFreshProcess)
    ->Args({200000, 1})
    ->Args({1000000, 1})
    ->Args({5000000, 1})
    ->Args({200000, 5})
    ->Args({1000000, 5})
    ->Args({5000000, 5})
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

}  // namespace
