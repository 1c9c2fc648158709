// Material swatches under edit: the ball thumbnail of three kinds of material (plain, 16-ray
// blurred transparency, 256-ray blurred reflectivity; thumbnails cap the rays they cast), and a
// slider drag of 100 steps on a binned material worn by 1, 10 and 50 object styles. The drag
// only marks pictures stale; the release draws the material and its object styles once and
// writes their files once each (the counters report the files written during and after the
// drag). A bin of 200 material swatches loaded from their files and all its pictures drawn again.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "materials/material_channel_reflectivity.h"
#include "materials/material_channel_transparency.h"
#include "materials/material_stack.h"
#include "materials/material_x.h"
#include "objects/object_x_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_edit_saver.h"
#include "project/libraries/swatch_library_loaders.h"
#include "project/lumi_scene_manager.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"

namespace swatch_edit_saver_bench_detail {

// A folder of its own for the run, user folders inside it, the libraries folder emptied.
void freshHome() {
    static const std::string folder = [] {
        const std::string f = "/tmp/ff_swatch_edit_bench_" + std::to_string(getpid());
        std::filesystem::create_directories(f);
        setenv("FACETFORGE_HOME", (f + "/home").c_str(), 1);
        startProgram();
        return f;
    }();
    const std::string any = libraryFilePath(kSwatchesFolder, nullptr, "x");
    if (any.empty()) return;
    const std::string swatches = any.substr(0, any.find_last_of('/'));
    std::filesystem::remove_all(swatches);
    std::filesystem::create_directories(swatches);
}

// A scene manager with a project scene for the run; the bins are emptied when it goes.
class BenchProject {
  public:
    BenchProject() : manager_(std::make_unique<LumiSceneManager>()) {
        freshHome();
        manager_->setScene(new SceneX("Project"));
        manager_->setLightBinScene(new SceneX(kLightBinSceneName));
        previous_ = sceneManager();
        setSceneManager(manager_.get());
        swatchEditSaver().clear();
    }
    ~BenchProject() {
        const StyleManagers& m = styleManagers();
        m.objectStyles->list().deleteAll();
        m.materials->list().deleteAll();
        swatchEditSaver().clear();
        setSceneManager(previous_);
    }
    BenchProject(const BenchProject&) = delete;
    BenchProject& operator=(const BenchProject&) = delete;
    SceneX& scene() { return *manager_->scene(); }

  private:
    std::unique_ptr<LumiSceneManager> manager_;
    LumiSceneManager* previous_ = nullptr;
};

// Material kinds: 0 plain, 1 blurred transparency of 16 rays, 2 blurred reflectivity of 256.
MaterialX* material(SceneX& scene, const char* name, int kind) {
    auto* made = new MaterialX(&scene, name);
    const float colour[4] = {0.8f, 0.6f, 0.1f, 1.0f};
    made->setColor(colour);
    if (kind == 1) {
        made->setTransparency(0.6);
        if (auto* channel = dynamic_cast<MaterialChannelTransparency*>(made->channel(3))) {
            channel->setNumRays(16);
            channel->setSpread(0.3);
        }
    } else if (kind == 2) {
        made->setReflectivity(0.6);
        if (auto* channel = dynamic_cast<MaterialChannelReflectivity*>(made->channel(4))) {
            channel->raytraceAmount = 1.0;
            channel->setNumRays(256);
            channel->setSpread(0.3);
        }
    }
    return made;
}

void BM_MaterialBallThumbnail(benchmark::State& state) {
    BenchProject project;
    LumiMaterialStyle record(
        &project.scene(), material(project.scene(), "Ball", static_cast<int>(state.range(0))), 1);
    for (auto _ : state) {
        record.setThumbnailStale(true);
        benchmark::DoNotOptimize(record.thumbnail(50, 50, nullptr));
    }
}
BENCHMARK(BM_MaterialBallThumbnail)
    ->ArgNames({"kind"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

void BM_DragOfAHundredSteps(benchmark::State& state) {
    BenchProject project;
    LumiMaterialManager& materials = *styleManagers().materials;
    LumiObjectStyleManager& styles = *styleManagers().objectStyles;
    MaterialX* edited = material(project.scene(), "Ball", static_cast<int>(state.range(0)));
    LumiStyle* record = materials.addMaterialSwatch(edited);
    materials.list().place(record, -2, -2);
    const int dependents = static_cast<int>(state.range(1));
    for (int i = 0; i < dependents; ++i) {
        auto* style = new ObjectXStyle(&project.scene(), ("Style " + std::to_string(i)).c_str(),
                                       ObjectXStyle::kAllParts);
        if (auto* stack = dynamic_cast<MaterialStack*>(style->mainFrontStacks().at(0)))
            if (MaterialStackItem* item = stack->item(0)) item->setMaterial(edited->nameHandle());
        styles.list().place(new LumiObjectStyle(&project.scene(), style, true, 1), -2, -2);
    }
    SwatchEditSaver& saver = swatchEditSaver();
    saver.clear();
    long duringDrag = 0;
    long afterRelease = 0;
    for (auto _ : state) {
        saver.pressStarted();
        const long before = saver.filesWritten();
        for (int step = 0; step < 100; ++step) {
            const float level = static_cast<float>(step) / 100.0f;
            const float colour[4] = {level, 0.5f, 0.2f, 1.0f};
            edited->setColor(colour);
            saver.edited(materials, *record);
        }
        duringDrag += saver.filesWritten() - before;
        saver.pressEnded();
        afterRelease += saver.filesWritten() - before;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["files_in_drag"] = static_cast<double>(duringDrag) / n;
    // The material's file and each wearing style's, once per drag.
    state.counters["files_at_release"] = static_cast<double>(afterRelease) / n;
}
BENCHMARK(BM_DragOfAHundredSteps)
    ->ArgNames({"kind", "styles"})
    ->ArgsProduct({{0, 1, 2}, {1, 10, 50}})
    ->Unit(benchmark::kMillisecond);

void BM_LoadAndRedrawABinOf200(benchmark::State& state) {
    BenchProject project;
    constexpr int kCount = 200;
    {
        SceneX maker;
        for (int i = 0; i < kCount; ++i) {
            auto* made = material(maker, ("Metal " + std::to_string(i)).c_str(), i % 3);
            LumiMaterialStyle record(&maker, made, 1);
            record.setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
            std::string reason;
            const std::string file = swatchFileName(made->name(), kMaterialSwatches.extension);
            saveLibraryFile(
                libraryFilePath(kSwatchesFolder, kMaterialSwatches.subFolder, file.c_str()),
                nullptr, [&record](CommandIO* io) { return record.writeCommands(io); }, reason);
        }
    }
    StyleList& bin = styleManagers().materials->list();
    for (auto _ : state) {
        loadMaterialSwatches(nullptr, true, false);
        for (int i = 0; i < bin.count(); ++i) {
            bin.at(i)->setThumbnailStale(true);
            benchmark::DoNotOptimize(bin.at(i)->thumbnail(50, 50, nullptr));
        }
    }
    state.counters["swatches"] = bin.count();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_LoadAndRedrawABinOf200)->Unit(benchmark::kMillisecond);

}  // namespace swatch_edit_saver_bench_detail
