#include <benchmark/benchmark.h>

#include "objects/profile_i.h"
#include "scene/scene_x.h"

namespace profile_port_bench {

// A face outline of a star and a circle, as a logo might have.
InputProfile2 logoOutline() {
    InputProfile2 outline;
    CompositeCurve2 star;
    star.shapeType = ShapePreset::STAR;
    star.shapeWidth = 200;
    star.shapeHeight = 200;
    star.presetParams[0] = 12;
    star.presetParams[1] = 0.5;
    star.rebuildShape();
    outline.shapes.append(star);
    CompositeCurve2 circle;
    circle.shapeType = ShapePreset::CIRCLE;
    circle.shapeX = 300;
    circle.shapeWidth = 150;
    circle.shapeHeight = 150;
    circle.rebuildShape();
    outline.shapes.append(circle);
    return outline;
}

// The same request again: the port hands out its stored contours.
void BM_FlattenedCacheHit(benchmark::State& state) {
    SceneX scene;
    ProfileI profile(&scene, "logo");
    profile.profilePort()->setOutline(logoOutline());
    benchmark::DoNotOptimize(profile.flattened(true, false, false, 0.1, 30.0));
    for (auto _ : state)
        benchmark::DoNotOptimize(profile.flattened(true, false, false, 0.1, 30.0));
}
BENCHMARK(BM_FlattenedCacheHit);

// The outline marked changed before every pull: the contours are flattened again each time.
void BM_FlattenedRecompute(benchmark::State& state) {
    SceneX scene;
    ProfileI profile(&scene, "logo");
    profile.profilePort()->setOutline(logoOutline());
    for (auto _ : state) {
        profile.markOutlineChanged();
        benchmark::DoNotOptimize(profile.flattened(true, false, false, 0.1, 30.0));
    }
}
BENCHMARK(BM_FlattenedRecompute);

// Two callers alternating their tolerances: every pull is a recompute.
void BM_FlattenedAlternatingRequests(benchmark::State& state) {
    SceneX scene;
    ProfileI profile(&scene, "logo");
    profile.profilePort()->setOutline(logoOutline());
    bool fine = false;
    for (auto _ : state) {
        fine = !fine;
        benchmark::DoNotOptimize(profile.flattened(true, false, false, fine ? 0.1 : 1.5, 30.0));
    }
}
BENCHMARK(BM_FlattenedAlternatingRequests);

}  // namespace profile_port_bench
