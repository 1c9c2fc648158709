// The Material Docks panel: opening it on a selection, and one mapping choice written into every
// part of many selected objects that use the dock's material.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/panels/lumi_material_dock_panel.h"
#include "exchange/lumi_object_manager.h"
#include "materials/material_x.h"
#include "objects/object_p.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "startup/program_startup.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_control.h"
#include "toolkit/vl_event.h"

namespace lumi_material_dock_panel_bench {

// A project of n cubes, every part of each in the material "Red", all selected.
struct DockScene {
    explicit DockScene(int n) {
        startProgramOrExit();
        manager.setScene(buildDefaultScene("Untitled", true));
        setSceneManager(&manager);
        setUndoDepth(manager.scene(), 30);
        SceneX& scene = *manager.scene();
        auto* red = new MaterialX(&scene, "Red");
        record =
            styleManagers().materials->list().place(new LumiMaterialStyle(&scene, red, 1), -1, -1);
        for (int i = 0; i < n; ++i) {
            const std::string name = "Cube" + std::to_string(i);
            ObjectP* cube = ObjectP::createCube(&scene, name.c_str(), 10, 20, 30);
            for (int part = 0; part < 6; ++part)
                cube->setMaterialByName(part, "Red", true);
            scene.addToSelection(cube, true, true, false);
        }
    }
    ~DockScene() {
        styleManagers().materials->list().deleteAll();
        objectManager()->resetSelectionCache();
        setSceneManager(nullptr);
    }
    DockScene(const DockScene&) = delete;
    DockScene& operator=(const DockScene&) = delete;

    static void command(LumiPalettePanel& panel, int32_t id, int32_t value, bool shift) {
        vlEvent e;
        e.id = id;
        e.value = value;
        e.kind = kEventOther;
        e.shift = shift;
        panel.onCommand(e);
    }

    LumiSceneManager manager;
    LumiStyle* record = nullptr;
};

// Built, laid out and filled from the selection.
void BM_OpenDocksPanel(benchmark::State& state) {
    DockScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LumiPalettePanel panel(vlRect(0, 0, 302, 400), nullptr);
        panel.refresh(0);
        benchmark::DoNotOptimize(panel.shownDockCount());
    }
}
BENCHMARK(BM_OpenDocksPanel)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// A planar mapping chosen with Shift over n objects x 6 parts: spread whatever the answer to the
// spread question, which a window-owning run asks and "Yes" answers here.
void BM_MapSelection(benchmark::State& state) {
    DockScene scene(static_cast<int>(state.range(0)));
    setModalDialogHook([](vlModalDialog& dialog) { dialog.press(1); });
    LumiPalettePanel panel(vlRect(0, 0, 302, 400), nullptr);
    panel.refresh(0);
    DockScene::command(panel, LumiPalettePanel::kFirstDockId, vlControl::kClick, false);
    for (auto _ : state)
        DockScene::command(panel, LumiPalettePanel::kMappingMenuId, 6, true);
    state.SetItemsProcessed(state.iterations() * state.range(0) * 6);
    setModalDialogHook(nullptr);
}
BENCHMARK(BM_MapSelection)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace lumi_material_dock_panel_bench
