// Projects: saving and loading a project of 500 objects, a project of repeated copies (bytes per
// second) and the refusal of one past the read budget, its undo snapshot, the swatch name list of
// a library of 200 swatches, and a 30-frame queue entry of the animated title on one thread and
// on all of them (frames per second as items).

#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "core/alert_message.h"
#include "platform/memory_block.h"
#include "project/libraries/swatch_library_files.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_undo.h"
#include "project/render_queue.h"
#include "render/output/batch_queue.h"
#include "render/output/scene_renderer.h"
#include "scene/primitive_factory.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "timeline/track_manager.h"

namespace project_bench_detail {

// A folder of its own for the run, user folders inside it.
const std::string& benchFolder() {
    static const std::string folder = [] {
        const std::string f = "/tmp/ff_project_bench_" + std::to_string(getpid());
        std::filesystem::create_directories(f);
        setenv("FACETFORGE_HOME", (f + "/home").c_str(), 1);
        setenv("FACETFORGE_PROGRAM_DIR", (f + "/program").c_str(), 1);
        startProgram();
        return f;
    }();
    return folder;
}

std::unique_ptr<LumiSceneManager> projectOf(int objects) {
    benchFolder();
    auto manager = std::make_unique<LumiSceneManager>();
    newProject(*manager, nullptr, true, true);
    for (int i = 0; i < objects; ++i)
        primitiveFactory()->createSphere(manager->scene(), ("Ball " + std::to_string(i)).c_str(),
                                         10.0 + i % 7);
    return manager;
}

void BM_SaveProject500(benchmark::State& state) {
    auto manager = projectOf(500);
    const std::string file = benchFolder() + "/save.vlp";
    for (auto _ : state)
        benchmark::DoNotOptimize(writeProjectFile(*manager, file.c_str(), true));
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_SaveProject500)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state) {
    auto manager = projectOf(static_cast<int>(state.range(0)));
    const std::string file = benchFolder() + "/load.vlp";
    writeProjectFile(*manager, file.c_str(), true);
    LumiSceneManager reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(loadProject(reader, file.c_str(), true));
}
BENCHMARK(BM_LoadProject)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// A project of repeated copies of one project (every copy repeats every name): the read's bytes
// per second, which must not fall as the copies add up; 413 copies are the most the read budget
// takes.
void BM_LoadRepeatedCopies(benchmark::State& state) {
    auto manager = projectOf(100);
    const std::string one = benchFolder() + "/one.vlp";
    writeProjectFile(*manager, one.c_str(), true);
    std::ifstream in(one, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string file = benchFolder() + "/copies.vlp";
    {
        std::ofstream out(file, std::ios::binary);
        for (int64_t i = 0; i < state.range(0); ++i)
            out << text;
    }
    LumiSceneManager reader;
    // A first read takes its memory fresh from the system (zeroed pages, a third of the time
    // here); read once before timing so that every size measures the reading alone.
    const int first = loadProject(reader, file.c_str(), true);
    if (first != 0 && first != -3) state.SkipWithError("the copies were not read");
    for (auto _ : state)
        benchmark::DoNotOptimize(loadProject(reader, file.c_str(), true));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_LoadRepeatedCopies)
    ->Arg(4)
    ->Arg(32)
    ->Arg(128)
    ->Arg(413)
    ->Unit(benchmark::kMillisecond);

// A 200 MB project of such copies is past the read budget: opening it over an open project, which
// the reader refuses at the first record past the budget, the open project kept.
void BM_RefuseCopiesPastTheReadBudget(benchmark::State& state) {
    auto manager = projectOf(100);
    const std::string one = benchFolder() + "/one.vlp";
    writeProjectFile(*manager, one.c_str(), true);
    std::ifstream in(one, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string file = benchFolder() + "/big.vlp";
    {
        std::ofstream out(file, std::ios::binary);
        for (int64_t written = 0; written < state.range(0) << 20; written += text.size())
            out << text;
    }
    // The refusal's notice is not the measure.
    setAlertMessageHandler([](const char*, vlWindow*) {});
    for (auto _ : state) {
        if (newProject(*manager, file.c_str(), false) != kProjectKept) {
            state.SkipWithError("the file was not refused");
            break;
        }
    }
    setAlertMessageHandler(nullptr);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    std::filesystem::remove(file);
}
BENCHMARK(BM_RefuseCopiesPastTheReadBudget)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_SnapshotProject500(benchmark::State& state) {
    auto manager = projectOf(500);
    size_t size = 0;
    for (auto _ : state) {
        plat::MemoryBlock block;
        block.allocate(4096);
        benchmark::DoNotOptimize(sceneSnapshot(*manager, block, 0, size, true, true));
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SnapshotProject500)->Unit(benchmark::kMillisecond);

void BM_SwatchNameList200(benchmark::State& state) {
    benchFolder();
    const std::string folder = libraryFilePath(kSwatchesFolder, kMaterialSwatches.subFolder, "");
    std::filesystem::create_directories(folder);
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        names.push_back("Swatch " + std::to_string(i));
        std::ofstream(folder + names.back() + ".vlm") << "swatch\n";
    }
    // Half of them listed by the index, the rest found in the folder.
    names.resize(100);
    writeSwatchIndex(kSwatchesFolder, kMaterialSwatches, names);
    for (auto _ : state)
        benchmark::DoNotOptimize(readSwatchNameList(kSwatchesFolder, kMaterialSwatches));
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_SwatchNameList200)->Unit(benchmark::kMicrosecond);

void BM_RenderQueueEntry30(benchmark::State& state) {
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                           : static_cast<int>(std::thread::hardware_concurrency());
    const std::string project = benchFolder() + "/title.vlp";
    {
        LumiSceneManager m;
        auto* scene = new SceneX();
        if (loadSceneFile(FF_EXAMPLES_DIR "/anim_title.vlscene", scene, false) < -3) {
            delete scene;
            state.SkipWithError("anim_title.vlscene cannot be read");
            return;
        }
        m.setScene(scene);
        m.fixUpProjectScene();
        LumiTrackManager tracks;
        tracks.setSceneSource([scene] { return scene; });
        tracks.setSceneWorkFrameStart(30);
        tracks.setSceneWorkFrameEnd(59);
        RenderView& view = m.sceneRenderer().renderView();
        view.outputWidth = 320;
        view.outputHeight = 180;
        view.renderWhat = 1;
        writeProjectFile(m, project.c_str(), true);
    }
    RenderItemUnit item;
    item.projectPath.assign(project.c_str(), false);
    item.outputPath.assign((benchFolder() + "/frames").c_str(), false);
    item.outputType = kOutputPng;
    LumiSceneManager manager;
    omp_set_num_threads(threads);
    for (auto _ : state) {
        if (renderQueueItem(manager, item, nullptr) != 0) {
            state.SkipWithError("the queue entry failed");
            break;
        }
    }
    omp_set_num_threads(static_cast<int>(std::thread::hardware_concurrency()));
    state.SetItemsProcessed(state.iterations() * 30);
    state.counters["threads"] = threads;
}
// 0: every thread of the machine.
BENCHMARK(BM_RenderQueueEntry30)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace project_bench_detail
