#include <benchmark/benchmark.h>

#include <memory>

#include "app/controls/lumi_material_channel_single_slider.h"
#include "app/panels/lumi_material_panel.h"
#include "materials/material_channel_bump.h"
#include "materials/material_x.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_edit_saver.h"
#include "project/lumi_scene_manager.h"
#include "scene/camera_x.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_control.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_window.h"

// The Material Editor opened (built, laid out with a new material, drawn once) and one step of a
// Bump slider drag (the row's value committed into the material, the ball marked for its next
// paint, no file written while the press is held).
namespace lumi_material_panel_bench {

struct Setup {
    Setup() {
        startProgramOrExit();
        manager = std::make_unique<LumiSceneManager>();
        freshScene();
        setSceneManager(manager.get());
        parent = std::make_unique<vlWindow>(vlRect(0, 0, 380, 900), nullptr, "bench", true, false,
                                            false, false, false, false, false);
        parent->create();
    }
    // A project of its own, so that the materials each run makes do not pile up.
    void freshScene() {
        styleManagers().materials->list().deleteAll();
        auto* scene = new SceneX("Project");
        new CameraX(scene, "dflt_cam");
        (new MaterialX(scene, "defaultMtl"))->setAlwaysMark(1);
        manager->setScene(scene);
    }
    std::unique_ptr<LumiSceneManager> manager;
    std::unique_ptr<vlWindow> parent;
};

Setup& setup() {
    static Setup* s = new Setup();
    return *s;
}

void BM_MaterialPanelOpens(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.freshScene();
        state.ResumeTiming();
        auto panel = std::make_unique<LumiMaterialPanel>(vlRect(0, 0, 363, 880), s.parent.get());
        panel->refreshFromScene();
        panel->markTreeForRedraw();
        panel->redrawTree(true);
        benchmark::DoNotOptimize(panel->contentHeight());
        state.PauseTiming();
        panel.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MaterialPanelOpens)->Unit(benchmark::kMillisecond);

void BM_MaterialPanelBumpStep(benchmark::State& state) {
    Setup& s = setup();
    s.freshScene();
    LumiMaterialPanel panel(vlRect(0, 0, 363, 880), s.parent.get());
    panel.refreshFromScene();
    MaterialX* material = panel.editorMaterial();
    material->bumpChannel(0).appendLayer(nullptr);
    panel.rebuild();
    auto* row = dynamic_cast<LumiMaterialChannelSingleSlider*>(panel.row(2));
    vlSlider& slider = *row->slider();
    // The press that a drag begins with: one undo level, files held until the release.
    row->contents()->sendCommand(LumiMaterialChannelSingleSlider::kSliderId,
                                 vlControl::kChangeBegins, kEventOther);
    double value = 0.0;
    for (auto _ : state) {
        value = value >= 90.0 ? -90.0 : value + 1.0;
        slider.setCurrentValue(value);
        row->contents()->sendCommand(LumiMaterialChannelSingleSlider::kSliderId, 1, kEventOther);
        benchmark::DoNotOptimize(material->bumpChannel(0).amount);
    }
    swatchEditSaver().clear();
}
BENCHMARK(BM_MaterialPanelBumpStep)->Unit(benchmark::kMicrosecond);

}  // namespace lumi_material_panel_bench
