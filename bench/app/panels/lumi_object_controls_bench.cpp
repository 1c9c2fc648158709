#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "app/panels/lumi_object_controls_panel.h"
#include "exchange/lumi_object_manager.h"
#include "objects/flag_cluster.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "project/user_bevel_libraries.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "sim/flag_cloth.h"
#include "sim/flag_unit.h"
#include "startup/program_startup.h"
#include "tests/exchange/character_text.h"
#include "text/character_objects.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_slider.h"

namespace lumi_object_controls_bench {

// The library folders the panel lists go to a home of the run's own, not the user's.
void useOwnHome() {
    static const bool done = [] {
        char folder[] = "/tmp/ff_object_controls_bench_XXXXXX";
        if (mkdtemp(folder) != nullptr) setenv("FACETFORGE_HOME", folder, 1);
        return true;
    }();
    (void)done;
}

// A scene of n characters that all use the first one's extrusion style, every one selected.
struct SelectedText {
    explicit SelectedText(int n) : scene((useOwnHome(), buildDefaultScene("Untitled", true))) {
        setUndoDepth(scene.get(), 20);
        objectManager()->setSceneSource([this] { return scene.get(); });
        TextBlock* block =
            text_scene::makeCharacterText(*scene, std::u16string(static_cast<size_t>(n), u'W'));
        collectCharObjects(*block, characters);
        const std::string style = characters.front()->style()->name();
        for (ObjectX* character : characters) {
            character->setStyle(style.c_str());
            scene->addToSelection(character, true, true, false);
        }
    }
    ~SelectedText() { objectManager()->setSceneSource(nullptr); }
    std::unique_ptr<SceneX> scene;
    std::vector<ObjectX*> characters;
};

// Built, laid out and filled for a selected character (the target is under 100 ms).
void BM_OpenObjectControls(benchmark::State& state) {
    startProgramOrExit();
    SelectedText text(5);
    for (auto _ : state) {
        LumiObjectPanel panel(vlRect(0, 0, 336, 520), nullptr);
        panel.refresh(0);
        benchmark::DoNotOptimize(panel.currentPanes());
    }
}
BENCHMARK(BM_OpenObjectControls)->Unit(benchmark::kMillisecond);

// One step of a Depth drag over n characters of one style: the style is set once per step.
void BM_DepthDragStep(benchmark::State& state) {
    startProgramOrExit();
    SelectedText text(static_cast<int>(state.range(0)));
    LumiObjectPanel panel(vlRect(0, 0, 336, 520), nullptr);
    panel.refresh(0);
    auto* depth = dynamic_cast<vlSlider*>(panel.findControl(54));
    if (depth == nullptr) {
        state.SkipWithError("no Depth slider");
        return;
    }
    depth->notifyParent(vlControl::kChangeBegins, kEventOther);
    double value = 20;
    for (auto _ : state) {
        value = value >= 90 ? 20 : value + 1;
        depth->setCurrentValue(value);
        depth->notifyParent(1, kEventOther);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DepthDragStep)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The bevel menus filled again with n drawn bevels whose copies the scene holds: each copy takes
// its bevel's outline once, found by name.
void BM_BevelRelink(benchmark::State& state) {
    startProgramOrExit();
    SelectedText text(1);
    const int n = static_cast<int>(state.range(0));
    SceneX* drawn = userBevelLibraries().userDrawnBevels();
    for (int i = 0; i < n; ++i) {
        const std::string name = "Bevel " + std::to_string(i);
        (new ProfileI(drawn, name.c_str()))->setLayer(name.c_str());
        new ProfileI(text.scene.get(), name.c_str());
    }
    LumiObjectPanel panel(vlRect(0, 0, 336, 520), nullptr);
    panel.refresh(0);
    for (auto _ : state)
        panel.rebuildBevelMenus(false, false);
    while (drawn->profileCount() > 0)
        deleteSceneMember(drawn->profile(drawn->profileCount() - 1));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BevelRelink)->Arg(0)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// A selected flag of nu x nu particles with a pre-roll of the given seconds, built once, shown by
// the panel.
struct ShownFlag {
    ShownFlag(int nu, double preRoll)
        : scene((useOwnHome(), buildDefaultScene("Untitled", true))),
          panel(vlRect(0, 0, 336, 930), nullptr) {
        setUndoDepth(scene.get(), 20);
        objectManager()->setSceneSource([this] { return scene.get(); });
        // A track of 101 frames makes the cloth record its forces and pre-roll, as in a project.
        tracks.setSceneSource([this] { return scene.get(); });
        previousTracks = flagEnvironment().tracks;
        flagEnvironment().tracks = &tracks;
        flag = FlagCluster::withFlagUnit(scene.get(), "Flag", nullptr);
        auto* track = new AnimTrack(scene.get(), "Flag_AnimTrack", AnimTrack::kObjectTrack);
        track->setTrackNode(flag->nameHandle());
        AnimTrackSegment* pose = track->appendPose();
        pose->setStartFrame(0);
        pose->setLength(101);
        if (auto* unit = dynamic_cast<FlagUnit*>(&flag->unit().settings())) {
            unit->Nu = unit->Nv = nu;
            unit->PreRollTime = preRoll;
            unit->PreRollFrames = static_cast<int32_t>(preRoll * 30);
        }
        flag->rebuild(0);
        scene->addToSelection(flag, true, true, false);
        panel.refresh(0);
        width = dynamic_cast<vlSlider*>(panel.findControl(601));
    }
    ~ShownFlag() {
        flagEnvironment().tracks = previousTracks;
        objectManager()->setSceneSource(nullptr);
    }
    LumiTrackManager tracks;
    LumiTrackManager* previousTracks = nullptr;
    std::unique_ptr<SceneX> scene;
    LumiObjectPanel panel;
    FlagCluster* flag = nullptr;
    vlSlider* width = nullptr;
};

// One step of a "Width" drag on a flag of Nu = Nv = n with a pre-roll of m / 10 seconds: the step
// changes the settings and leaves the cloth to the idle pass, so its cost follows neither.
void BM_FlagSliderStep(benchmark::State& state) {
    startProgramOrExit();
    ShownFlag shown(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)) / 10);
    if (shown.width == nullptr) {
        state.SkipWithError("no Width slider");
        return;
    }
    shown.width->notifyParent(vlControl::kChangeBegins, kEventOther);
    double value = 60;
    for (auto _ : state) {
        value = value >= 90 ? 60 : value + 1;
        shown.width->setCurrentValue(value);
        shown.width->notifyParent(1, kEventOther);
    }
}
BENCHMARK(BM_FlagSliderStep)
    ->ArgsProduct({{10, 30, 50}, {0, 25, 100}})
    ->Unit(benchmark::kMicrosecond);

// The idle pass after the drag: the cloth made again and simulated through its pre-roll, once.
void BM_FlagClothAtIdle(benchmark::State& state) {
    startProgramOrExit();
    ShownFlag shown(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)) / 10);
    if (shown.width == nullptr) {
        state.SkipWithError("no Width slider");
        return;
    }
    shown.width->notifyParent(vlControl::kChangeBegins, kEventOther);
    double value = 60;
    for (auto _ : state) {
        state.PauseTiming();
        value = value >= 90 ? 60 : value + 1;
        shown.width->setCurrentValue(value);
        shown.width->notifyParent(1, kEventOther);
        state.ResumeTiming();
        shown.panel.runDeferredCloth();
    }
}
BENCHMARK(BM_FlagClothAtIdle)
    ->ArgsProduct({{10, 30, 50}, {0, 25, 100}})
    ->Unit(benchmark::kMillisecond);

}  // namespace lumi_object_controls_bench
