#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "core/numbered_name.h"
#include "platform/memory_block.h"
#include "scene/scene_x.h"

// Loading and freeing scenes whose shape used to cost time growing with the square of their size:
// many members under one name, deep parent chains, many children under one parent. Each shape is
// measured beside a plain one of the same size, in the same run.
namespace scene_load_bench {

// A group block with the given name and parent.
void appendGroup(std::string& text, const std::string& name, const std::string& parent) {
    text += "begin Group\nname \"" + name + "\"\nparent \"" + parent + "\"\nend Group\n";
}

// count groups: all named "cube" (every one after the first gets a ".N" name), or each its own.
std::string groupsText(int count, bool sameName) {
    std::string text = "name \"bench\"\n";
    for (int i = 0; i < count; ++i)
        appendGroup(text, sameName ? std::string("cube") : numberedName("cube", i), "root");
    return text + "end SceneX\n";
}

// count groups, each the child of the one before (a chain count deep), or all under the Root.
std::string chainText(int count, bool deep) {
    std::string text = "name \"bench\"\n";
    for (int i = 0; i < count; ++i) {
        const std::string parent = deep && i > 0 ? numberedName("g", i - 1) : "root";
        appendGroup(text, numberedName("g", i), parent);
    }
    return text + "end SceneX\n";
}

// One group "top" and count groups under it.
std::string oneParentText(int count) {
    std::string text = "name \"bench\"\n";
    appendGroup(text, "top", "root");
    for (int i = 0; i < count; ++i)
        appendGroup(text, numberedName("child", i), "top");
    return text + "end SceneX\n";
}

// Reads the scene's lines from memory, as undo snapshots and swatch records are read.
int load(SceneX& scene, const std::string& text) {
    plat::MemoryBlock block;
    block.allocate(text.size() + 1, true);
    std::memcpy(block.lock(), text.data(), text.size());
    block.unlock();
    MemCmdIO io(nullptr);
    io.attachRead(&block, 0);
    return scene.loadBlock(&io);
}

void runLoad(benchmark::State& state, const std::string& text, int members) {
    for (auto _ : state) {
        auto scene = std::make_unique<SceneX>();
        if (load(*scene, text) != 0 || scene->groupCount() != members) {
            state.SkipWithError(commandErrorText[0] != 0 ? commandErrorText : "members lost");
            break;
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * members);
}

void BM_LoadSameNamedMembers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    runLoad(state, groupsText(n, true), n);
}
BENCHMARK(BM_LoadSameNamedMembers)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_LoadDistinctNamedMembers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    runLoad(state, groupsText(n, false), n);
}
BENCHMARK(BM_LoadDistinctNamedMembers)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_LoadDeepChain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    runLoad(state, chainText(n, true), n);
}
BENCHMARK(BM_LoadDeepChain)->Arg(32000)->Unit(benchmark::kMillisecond);

void BM_LoadFlatHierarchy(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    runLoad(state, chainText(n, false), n);
}
BENCHMARK(BM_LoadFlatHierarchy)->Arg(32000)->Unit(benchmark::kMillisecond);

void BM_FreeChildrenOfOneParent(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = oneParentText(n);
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<SceneX>();
        if (load(*scene, text) != 0 || scene->groupCount() != n + 1) {
            state.SkipWithError(commandErrorText[0] != 0 ? commandErrorText : "members lost");
            break;
        }
        state.ResumeTiming();
        scene.reset();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FreeChildrenOfOneParent)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace scene_load_bench
