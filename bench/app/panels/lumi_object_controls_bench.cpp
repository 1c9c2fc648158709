#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/panels/lumi_object_controls_panel.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "project/user_bevel_libraries.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "startup/program_startup.h"
#include "tests/exchange/character_text.h"
#include "text/character_objects.h"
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

}  // namespace lumi_object_controls_bench
