/*
 * Times three costs of placing a texture: mapping points to texture coordinates, wrapping a
 * coordinate into the unit range, and shading a default material through a stack item. Inputs are
 * built before the timed loops from fixed seeds, so repeated runs of one build work on the same
 * numbers. The two wrap benchmarks draw identical values and can be compared directly. Results go
 * to DoNotOptimize so that the compiler can't drop the work. The two material benchmarks start the
 * program before they create their scene.
 */
#include <benchmark/benchmark.h>
#include <omp.h>

#include <random>
#include <vector>

#include "materials/material_mapping.h"
#include "materials/material_services.h"
#include "materials/material_stack_item.h"
#include "materials/material_x.h"
#include "materials/shading_record.h"
#include "scene/object_services.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"

namespace mapping_bench {

constexpr int kPoints = 1 << 16;

// Fixed sample points and normals spread around an object of size 10.
struct Samples {
    std::vector<Vector3> points;
    std::vector<Vector3> normals;
    Samples() {
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> spread(-10.0, 10.0);
        for (int i = 0; i < kPoints; ++i) {
            const Vector3 p{spread(random), spread(random), spread(random)};
            points.push_back(p);
            // The normal is the point itself, so it points away from the origin and isn't of unit
            // length.
            normals.push_back(p);
        }
    }
};

// Built on the first call and then shared, so every style maps the same points.
const Samples& samples() {
    static const Samples shared;
    return shared;
}

// Maps every sample point through an item of the style (Repeat 2 x 2, wrapped).
void BM_MapCoordinates(benchmark::State& state) {
    MaterialStackItem item;
    item.mappingStyle = static_cast<int>(state.range(0));
    item.tilingX = 2.0;
    item.tilingY = 2.0;
    item.applyWidth = 10.0;
    item.applyHeight = 10.0;
    item.applyCenter = Vector3{2.0, 1.0, 1.0};  // the Camera style reads it as k, aspect, p
    const Samples& s = samples();
    MappingRecord record;
    // Runs once, outside the timing; the loop then reuses this record and overwrites only the
    // point, normal and mesh corners.
    item.loadProjection(record);
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kPoints; ++i) {
            record.objectPoint = s.points[static_cast<size_t>(i)];
            record.objectNormal = s.normals[static_cast<size_t>(i)];
            // Both corners are the same point, giving a footprint of no size.
            record.meshA = record.objectPoint;
            record.meshB = record.objectPoint;
            item.mapCoordinates(record, true);
            sum += record.ua + record.vb;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel(mappingStyleName(item.mappingStyle));
}
BENCHMARK(BM_MapCoordinates)->Arg(1)->Arg(3)->Arg(6)->Arg(11)->Arg(13)->Arg(14);

// Values to wrap: moderate (a few repeats) or wide (up to the given magnitude).
std::vector<double> wrapValues(double magnitude) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> spread(-magnitude, magnitude);
    std::vector<double> values(kPoints);
    for (double& v : values)
        v = spread(random);
    return values;
}

// The wrap by whole steps that the floor-based wrap replaces (the peer).
double steppedWrap(double t) {
    // The number of steps grows with the magnitude: 2.25 takes two (1.25, 0.25), while a value
    // near 1000 takes about a thousand. Exactly 1.0 stays 1.0, as the second loop stops there.
    while (t < 0.0)
        t += 1.0;
    while (t > 1.0)
        t -= 1.0;
    return t;
}

void BM_WrapFloor(benchmark::State& state) {
    const std::vector<double> values = wrapValues(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        double sum = 0.0;
        for (double v : values)
            sum += wrapUnit(v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_WrapFloor)->Arg(4)->Arg(1000);

void BM_WrapStepped(benchmark::State& state) {
    const std::vector<double> values = wrapValues(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        double sum = 0.0;
        for (double v : values)
            sum += steppedWrap(v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_WrapStepped)->Arg(4)->Arg(1000);

// A default material sampled over the unit square into pixels, on 1 and on all threads.
void BM_RenderToPixels(benchmark::State& state) {
    startProgramOrExit();
    SceneX scene;
    auto* material = new MaterialX(&scene, "bench");
    MaterialStackItem item;
    item.setMaterial(material->nameHandle());
    const int size = 512;
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
    const int threads = omp_get_max_threads();
    // An argument of 0 means all threads.
    omp_set_num_threads(static_cast<int>(state.range(0)) == 0 ? threads
                                                              : static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(item.renderToPixels(size, size, 0, pixels.data()));
    // The setting outlives this function. Without the reset, the run with 1 thread would leave
    // omp_get_max_threads() at 1, and the following run with 0 would also use one thread.
    omp_set_num_threads(threads);
    state.SetItemsProcessed(state.iterations() * size * size);
}
// Wall-clock time, because the main thread's CPU time would miss work done by the other threads.
BENCHMARK(BM_RenderToPixels)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// One footprint across a seam of the texture, sampled (two shades of the material).
void BM_SampleAcrossASeam(benchmark::State& state) {
    startProgramOrExit();
    SceneX scene;
    auto* material = new MaterialX(&scene, "bench");
    MaterialStackItem item;
    item.setMaterial(material->nameHandle());
    ShadeOptions options;
    options.styleOverride = kStyleAbsolute;
    for (auto _ : state) {
        // A fresh record for each sample, so its construction is part of the measured time.
        ShadingRecord record;
        // In x the footprint runs from 0.8 to 1.2 and crosses the seam at 1.0 midway; in y, 0.3 to
        // 0.4 stays inside one tile.
        record.meshA = Vector3{0.8, 0.3, 0.0};
        record.meshB = Vector3{1.2, 0.4, 0.0};
        float out[4];
        item.sample(out, record, options, true);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SampleAcrossASeam);

}  // namespace mapping_bench
