// Loading the swatch libraries at start-up: 200 and 2,000 swatches of each of the four kinds,
// read from their files with their thumbnails (none is stale, so nothing is rendered), into
// emptied bins. Reading a project file's material swatch records (2,000 and 20,000, each naming
// a material of the project's scene) into an emptied bin: the time per record should not grow
// with the count.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "materials/material_x.h"
#include "objects/object_x_style.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_library_loaders.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "scene/light_x.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"

namespace swatch_library_loaders_bench_detail {

// A folder of its own for the run, user folders inside it.
const std::string& benchFolder() {
    // The lambda runs on the first call, so the program is started once and later calls return the
    // same folder. FACETFORGE_HOME is set before startProgram, so that start-up already finds the
    // benchmark's home in its environment. Call this before making any scene or asking for a
    // library path.
    static const std::string folder = [] {
        const std::string f = "/tmp/ff_swatch_bench_" + std::to_string(getpid());
        std::filesystem::create_directories(f);
        setenv("FACETFORGE_HOME", (f + "/home").c_str(), 1);
        startProgram();
        return f;
    }();
    return folder;
}

// The record writes itself through the callback while saveLibraryFile handles the file. The
// failure text in reason goes no further, so the counters reported at the end are where the number
// of swatches loaded can be seen.
void save(const SwatchKind& kind, const std::string& name, LumiStyle& record) {
    const std::string file = swatchFileName(name, kind.extension);
    std::string reason;
    saveLibraryFile(
        libraryFilePath(kSwatchesFolder, kind.subFolder, file.c_str()), nullptr,
        [&record](CommandIO* io) { return record.writeCommands(io); }, reason);
}

// Writes the four libraries of count swatches each.
void writeLibraries(int count) {
    // The swatch records below are locals of the loop body and refer to this scene, so it is
    // declared outside the loop and outlives them all.
    SceneX maker;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        auto* material = new MaterialX(&maker, ("Metal " + n).c_str());
        // Red climbs with the index and stays below 1: with a count of 200, swatch 50 gets 50 /
        // 200 = 0.25. The cast to float keeps this from being an integer division, which would
        // give 0 throughout.
        const float colour[4] = {static_cast<float>(i) / static_cast<float>(count), 0.5f, 0.2f,
                                 1.0f};
        material->setColor(colour);
        LumiMaterialStyle m(&maker, material, 1);
        // The thumbnail is set before the save so that it goes into the record with the rest.
        m.setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
        save(kMaterialSwatches, material->name(), m);

        auto* style = new ObjectXStyle(&maker, ("Bevel " + n).c_str(), ObjectXStyle::kAllParts);
        LumiObjectStyle o(&maker, style, true, 1);
        o.setThumbnail(std::make_unique<ImageThumbnail>(64, 73));
        save(kObjectStyleSwatches, style->name(), o);

        auto* light = new LightX(&maker, ("Lamp " + n).c_str());
        light->setIntensity(0.5 + i * 0.001);
        LumiLightStyle l(&maker, light, 1);
        l.setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
        save(kLightSwatches, light->name(), l);

        // A lighting swatch holds a whole scene instead of one object, so it starts with no source
        // and is then given a small scene of its own with two lights.
        LumiLightingStyle s(&maker, nullptr);
        s.setScene(new SceneX(("Set-up " + n).c_str()));
        new LightX(s.lightScene(), "Key");
        new LightX(s.lightScene(), "Fill");
        s.setThumbnail(std::make_unique<ImageThumbnail>(110, 73));
        save(kLightingStyleSwatches, s.name(), s);
    }
}

void BM_LoadAllSwatchLibraries(benchmark::State& state) {
    benchFolder();
    // A made-up file name is asked for to learn the folder: "<folder>/x" cut at its last slash
    // leaves "<folder>". An empty answer has to be caught before the cut, since the result is
    // handed to remove_all.
    const std::string any = libraryFilePath(kSwatchesFolder, nullptr, "x");
    if (any.empty()) {
        state.SkipWithError("no libraries folder");
        return;
    }
    const std::string folder = any.substr(0, any.find_last_of('/'));
    // The folder is shared by all runs in this process, and the benchmark library may call this
    // function several times per count. Without the clearing, files of a larger count would still
    // be there and be loaded too.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const int count = static_cast<int>(state.range(0));
    writeLibraries(count);
    auto manager = std::make_unique<LumiSceneManager>();
    manager->setScene(new SceneX("Project"));
    manager->setLightBinScene(new SceneX(kLightBinSceneName));
    // The load call takes no manager, so the local one is made the current one, and the former is
    // put back before the local one is destroyed.
    LumiSceneManager* previous = sceneManager();
    setSceneManager(manager.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(loadAllSwatchLibraries(1));
    // Each pass loads four libraries, so a count of 200 is 800 items.
    state.SetItemsProcessed(state.iterations() * 4 * count);
    state.counters["materials"] = styleManagers().materials->list().count();
    const StyleManagers& m = styleManagers();
    // The bins are emptied while the manager they were filled under is still current and alive,
    // and after the counter above has been read.
    m.materials->list().deleteAll();
    m.objectStyles->list().deleteAll();
    m.lights->list().deleteAll();
    m.lightingStyles->list().deleteAll();
    setSceneManager(previous);
}
BENCHMARK(BM_LoadAllSwatchLibraries)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ReadProjectSwatchRecords(benchmark::State& state) {
    // Besides giving the path, benchFolder starts the program, which has to happen before the
    // scenes below are made.
    const std::string file = benchFolder() + "/records.vlp";
    const int count = static_cast<int>(state.range(0));
    auto manager = std::make_unique<LumiSceneManager>();
    manager->setScene(new SceneX("Project"));
    manager->setLightBinScene(new SceneX(kLightBinSceneName));
    {
        // The braces close the stream, and so flush it, before the first load reads the file.
        std::ofstream out(file);
        for (int i = 0; i < count; ++i) {
            const std::string name = "Metal " + std::to_string(i);
            // The scene gets a material of the same name as the record, so that the name in the
            // file has something to refer to.
            new MaterialX(manager->scene(), name.c_str());
            out << " begin LumiMaterialStyle\n  Name \"" << name << "\"\n end LumiMaterialStyle\n";
        }
    }
    LumiSceneManager* previous = sceneManager();
    setSceneManager(manager.get());
    StyleList& bin = styleManagers().materials->list();
    for (auto _ : state) {
        // Emptying the bin is kept out of the timing. It also makes each pass begin from nothing,
        // so the count read at the end is that of one load and not a running total.
        state.PauseTiming();
        bin.deleteAll();
        state.ResumeTiming();
        benchmark::DoNotOptimize(loadProject(*manager, file.c_str(), false));
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["binned"] = bin.count();
    bin.deleteAll();
    setSceneManager(previous);
}
// The counts are ten times apart: when the time per record is steady, the time grows tenfold and
// the items per second stay level.
BENCHMARK(BM_ReadProjectSwatchRecords)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace swatch_library_loaders_bench_detail
