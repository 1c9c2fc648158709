/*
 * Drives a forces panel through its own command handler and measures what lands in the forces
 * manager. Each run builds a Panel, which joins a scene, a track manager holding the frame range
 * and rate, and a forces manager. Choosing a preset goes in through the panel, and the resulting
 * curve is read from the forces manager. One benchmark times the choice itself; the other chooses
 * once, then times the reads.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "app/anim_panels/forces_panel.h"
#include "scene/scene_x.h"
#include "sim/forces_manager.h"
#include "startup/program_startup.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_event.h"

// A wind preset chosen in the Forces panel for a scene of 100,000 frames: the gust curve made
// and the panel refreshed; then the wind speed read at every frame, as a flag records it.
namespace forces_panel_bench {

// The panel keeps working with pointers to tracks and forces, so it is declared last and destroyed
// first. The scene source captures this, which ties the struct to its address.
struct Panel {
    explicit Panel(int lastFrame) {
        startProgramOrExit();
        scene = std::make_unique<SceneX>();
        tracks.setSceneSource([this] { return scene.get(); });
        tracks.setSceneFrameEnd(lastFrame);
        tracks.setSceneFramesPerSecond(30.0);
        panel =
            std::make_unique<LumiForcesPanel>(vlRect(0, 0, 180, 355), nullptr, &forces, &tracks);
    }
    void choose(int preset) {
        panel->sendCommand(LumiForcesPanel::kWindPresetMenu, preset, kEventOther);
    }
    std::unique_ptr<SceneX> scene;
    LumiTrackManager tracks;
    LumiForcesManager forces;
    std::unique_ptr<LumiForcesPanel> panel;
};

void BM_ChooseGustyVariable(benchmark::State& state) {
    Panel p(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        p.choose(8);
        benchmark::DoNotOptimize(p.forces.curveValues.data());
    }
    // Read after the loop, so it reports the curve left by the last choice.
    state.counters["keys"] = static_cast<double>(p.forces.curveFrames.size());
}
BENCHMARK(BM_ChooseGustyVariable)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_WindSpeedAtEveryFrame(benchmark::State& state) {
    const int lastFrame = static_cast<int>(state.range(0));
    Panel p(lastFrame);
    p.choose(8);
    for (auto _ : state) {
        double sum = 0;
        // Both ends are included: a last frame of 10,000 gives 10,001 reads, matching the item
        // count below.
        for (int f = 0; f <= lastFrame; ++f)
            sum += p.forces.windSpeedAt(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (lastFrame + 1));
}
BENCHMARK(BM_WindSpeedAtEveryFrame)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace forces_panel_bench
