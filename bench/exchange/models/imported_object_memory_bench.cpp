// What one imported object holds: heap bytes in use per object after an OBJ of many small groups
// (one triangle each) is imported into a scene, in one process.

#include <malloc.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "exchange/models/model_file_io.h"
#include "exchange/models/model_formats.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"

namespace imported_object_memory_bench {

double heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void BM_ImportedObjectMemory(benchmark::State& state) {
    static const bool started = [] {
        startProgramOrExit();
        return true;
    }();
    (void)started;
    const int groups = static_cast<int>(state.range(0));
    std::string text = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";
    for (int i = 0; i < groups; ++i)
        text += "g piece" + std::to_string(i) + "\nf 1 2 3\n";
    const std::string path = "/tmp/ff_imported_memory_" + std::to_string(getpid()) + ".obj";
    writeModelFileBytes(path.c_str(), text);
    double held = 0.0;
    int made = 0;
    for (auto _ : state) {
        const double base = heapInUse();
        auto scene = std::make_unique<SceneX>();
        DynArray<Object*> list;
        importOBJ(path.c_str(), scene->root(), list);
        made = list.count();
        held = heapInUse() - base;
    }
    std::remove(path.c_str());
    state.counters["objects"] = made;
    state.counters["B/object"] = held / (made > 0 ? made : 1);
}
BENCHMARK(BM_ImportedObjectMemory)->Arg(10'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace imported_object_memory_bench
