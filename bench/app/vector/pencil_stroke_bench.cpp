#include <benchmark/benchmark.h>

#include <cmath>

#include "app/vector/lumi_scene_view_vector.h"
#include "app/vector/pencil_stroke.h"
#include "geometry/input_profile2.h"
#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"

namespace pencil_stroke_bench {

// A wavy freehand stroke of n points, about a pixel apart at one unit per pixel, as a mouse
// drag records it.
DynArray<Vector2> wavyStroke(int n) {
    DynArray<Vector2> out(0, n);
    for (int i = 0; i < n; ++i) {
        const double t = i * 0.7;
        out.append({t, 40.0 * std::sin(t * 0.02) + 3.0 * std::sin(t * 0.3)});
    }
    return out;
}

void BM_ThinStroke(benchmark::State& state) {
    const DynArray<Vector2> recorded = wavyStroke(static_cast<int>(state.range(0)));
    DynArray<Vector2> stroke(0, recorded.count());
    for (auto _ : state) {
        stroke = recorded;
        LumiSceneViewVector::thinStroke(stroke, 1.0, 0.5);
        benchmark::DoNotOptimize(stroke.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ThinStroke)->Arg(1000)->Arg(10000);

// The whole release of a Pencil stroke: thinning, fitting and the new shape in an outline.
void BM_AddStrokeShape(benchmark::State& state) {
    startProgramOrExit();
    const DynArray<Vector2> recorded = wavyStroke(static_cast<int>(state.range(0)));
    SceneX scene;
    auto* profile = new ProfileI(&scene, "pencil");
    PencilStroke stroke;
    for (auto _ : state) {
        state.PauseTiming();
        profile->profilePort()->setOutline(InputProfile2());
        stroke.press();
        for (const Vector2& p : recorded)
            stroke.drag(p, false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(stroke.finish(*profile, 1.0, 0.5));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddStrokeShape)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace pencil_stroke_bench
