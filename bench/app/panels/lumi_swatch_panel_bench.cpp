#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/panels/lumi_light_style_panel.h"
#include "app/panels/lumi_lighting_style_panel.h"
#include "app/panels/lumi_material_style_panel.h"
#include "app/panels/lumi_object_style_panel.h"
#include "materials/material_x.h"
#include "objects/object_x_style.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "scene/light_x.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_event.h"

// The swatch bin panels with libraries of 50 and 500 records: a bin built, laid out and drawn
// the first time, and a page scrolled (laid out and drawn again), for the grid of materials and
// the rows of lighting styles with their two fields each; and the Object Style Swatches and
// Light Swatches panels opened over their libraries.
namespace lumi_swatch_panel_bench {

const vlRect kPanelRect(0, 0, 316, 415);

struct Setup {
    Setup() {
        startProgramOrExit();
        manager = std::make_unique<LumiSceneManager>();
        manager->setScene(new SceneX("Project"));
        // The light records name lights of this scene; without it they would name nothing and
        // all stand for one record.
        manager->setLightBinScene(new SceneX(kLightBinSceneName));
        setSceneManager(manager.get());
    }
    std::unique_ptr<LumiSceneManager> manager;
};

Setup& setup() {
    static Setup* s = new Setup();
    return *s;
}

// The libraries hold exactly count records of each kind.
void fillLibraries(int count) {
    SceneX* scene = setup().manager->scene();
    const StyleManagers& m = styleManagers();
    if (m.materials->list().count() == count) return;
    m.materials->list().deleteAll();
    m.lightingStyles->list().deleteAll();
    for (int i = 0; i < count; ++i) {
        const std::string name = "Material " + std::to_string(i);
        auto* record = new LumiMaterialStyle(scene, new MaterialX(scene, name.c_str()), 1);
        record->setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
        m.materials->list().place(record, -2, -2);
        auto* style = new LumiLightingStyle(scene, nullptr);
        style->rename(("Style " + std::to_string(i)).c_str());
        m.lightingStyles->list().place(style, -2, -2);
    }
}

void draw(vlWindow& panel) {
    panel.markTreeForRedraw();
    panel.redrawTree(true);
}

template <class Panel>
void BM_BinBuiltAndDrawn(benchmark::State& state) {
    fillLibraries(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Panel panel(kPanelRect, nullptr);
        draw(panel);
        benchmark::DoNotOptimize(panel.swatches().size());
    }
}
BENCHMARK(BM_BinBuiltAndDrawn<LumiMaterialStylePanel>)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinBuiltAndDrawn<LumiLightingStylePanel>)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);

template <class Panel>
void BM_BinPageScrolled(benchmark::State& state) {
    fillLibraries(static_cast<int>(state.range(0)));
    Panel panel(kPanelRect, nullptr);
    draw(panel);
    int direction = 1;
    for (auto _ : state) {
        // Down to the end and back up, a page at a time.
        const int before = panel.scrollBar()->position();
        vlEvent page;
        page.id = LumiSwatchPanel::kScrollBarId;
        page.kind = direction > 0 ? kEventScrollPageDown : kEventScrollPageUp;
        panel.onCommand(page);
        if (panel.scrollBar()->position() == before) direction = -direction;
        draw(panel);
    }
}
BENCHMARK(BM_BinPageScrolled<LumiMaterialStylePanel>)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BinPageScrolled<LumiLightingStylePanel>)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond);

// The object style and light libraries hold exactly count records, each of its own name and
// member: records that name the same member (or none) are one record, and the bin shows one cell.
void fillObjectStylesAndLights(int count) {
    SceneX* scene = setup().manager->scene();
    SceneX* lightBin = setup().manager->lightBinScene();
    const StyleManagers& m = styleManagers();
    if (m.objectStyles->list().count() == count && m.lights->list().count() == count) return;
    m.objectStyles->list().deleteAll();
    m.lights->list().deleteAll();
    for (int i = 0; i < count; ++i) {
        const std::string styleName = "Object Style " + std::to_string(i);
        auto* member = new ObjectXStyle(scene, styleName.c_str(), ObjectXStyle::kAllParts);
        auto* style = new LumiObjectStyle(scene, member, true, 1);
        style->setThumbnail(std::make_unique<ImageThumbnail>(LumiObjectStyle::kThumbnailWidth,
                                                             LumiObjectStyle::kThumbnailHeight));
        m.objectStyles->list().place(style, -2, -2);
        const std::string lightName = "Light " + std::to_string(i);
        auto* light = new LumiLightStyle(lightBin, new LightX(lightBin, lightName.c_str()), 1);
        light->setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
        m.lights->list().place(light, -2, -2);
    }
}

// Panel 5 (object styles) and panel 10 (lights) opened: built, every record given its cell, laid
// out and drawn once. A bin that shows fewer cells than records fails the run.
template <class Panel>
void BM_SwatchPanelOpens(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    fillObjectStylesAndLights(count);
    size_t cells = 0;
    for (auto _ : state) {
        Panel panel(kPanelRect, nullptr);
        draw(panel);
        cells = panel.swatches().size();
        benchmark::DoNotOptimize(cells);
    }
    state.counters["cells"] = static_cast<double>(cells);
    if (cells != static_cast<size_t>(count)) state.SkipWithError("the bin lost records");
}
BENCHMARK(BM_SwatchPanelOpens<LumiObjectStylePanel>)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwatchPanelOpens<LumiLightStylePanel>)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond);

}  // namespace lumi_swatch_panel_bench
