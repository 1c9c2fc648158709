// The import of a folder of 1,000 small pictures as image objects, each with its material and
// image map: the cost per picture must not grow with the number of members the scene holds.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "exchange/lumi_object_manager.h"
#include "objects/object_x.h"
#include "platform/draw/canvas.h"
#include "platform/file_system.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"

namespace {

// The pictures' folder, removed when the program ends.
struct PictureFolder {
    std::string path;
    ~PictureFolder() {
        if (!path.empty()) plat::removeTree(path.c_str());
    }
};

// A folder of `count` 16 x 12 PNG pictures, written once per count and process.
const std::string& pictureFolder(int count) {
    static PictureFolder owned;
    static int made = 0;
    std::string& folder = owned.path;
    if (made != count) {
        if (!folder.empty()) plat::removeTree(folder.c_str());
        folder = "/tmp/ff_image_bench_" + std::to_string(getpid()) + "_" + std::to_string(count);
        plat::removeTree(folder.c_str());
        plat::makeFolders(folder.c_str());
        plat::Surface surface(16, 12);
        for (int i = 0; i < count; ++i) {
            if (!surface.writePng(folder + "/picture" + std::to_string(i) + ".png")) return folder;
        }
        made = count;
    }
    return folder;
}

void BM_ImageFolderImport(benchmark::State& state) {
    if (!startProgram().empty()) {
        state.SkipWithError("the program did not start");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::string> paths = imageFolderPaths(pictureFolder(count));
    if (static_cast<int>(paths.size()) != count) {
        state.SkipWithError("the pictures could not be written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
        LumiObjectManager manager;
        manager.setSceneSource([&scene] { return scene.get(); });
        state.ResumeTiming();
        const std::vector<ObjectX*> made = manager.importImageFiles(paths, nullptr);
        if (static_cast<int>(made.size()) != count) {
            state.SkipWithError("a picture was not imported");
            return;
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImageFolderImport)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
