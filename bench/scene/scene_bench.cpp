/*
 * Times saving, loading and deleting a scene of nested groups, and reading the groups' world
 * matrices. The scenes come from makeScene(). saveToMemory() turns one into text, and
 * loadFromMemory() reads that same text into an empty scene, so the load benchmark depends on the
 * save working. Work that is not being measured is done before the loop or with the timer paused.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "core/numbered_name.h"
#include "platform/memory_block.h"
#include "scene/group.h"
#include "scene/root.h"
#include "scene/scene_x.h"

namespace scene_bench {

constexpr int kDepth = 5;

// count groups in chains of kDepth levels under the Root, each with its own placement.
std::unique_ptr<SceneX> makeScene(int count) {
    auto scene = std::make_unique<SceneX>();
    // Holds the latest group on each level. Group 7 is on level 2 and goes under group 6, while
    // groups 0, 5 and 10 each start a new chain. The level above was filled one step earlier, so
    // the entry read is never null.
    Group* lastAtLevel[kDepth] = {};
    for (int i = 0; i < count; ++i) {
        const int level = i % kDepth;
        const double f = static_cast<double>(i);
        auto* group = new Group(scene.get(), (numberedName("group", i)).c_str());
        group->localTransform().setTranslate(f * 0.01, 1.0, -0.5 * f);
        group->localTransform().setRotate(f, 2.0 * f, 0.0);
        if (level > 0) group->setParentByName(lastAtLevel[level - 1]->name());
        lastAtLevel[level] = group;
    }
    scene->setWriteAll(true);
    return scene;
}

// The scene block as a memory snapshot holds it.
std::string saveToMemory(SceneX& scene) {
    plat::MemoryBlock block;
    block.allocate(1 << 16, true);
    MemCmdIO io(nullptr);
    io.attachWrite(&block, 0);
    scene.writeObject(&io);
    // Writing is finished before the block is locked and copied. The length comes from
    // bytesWritten(), so the copy does not rely on a terminator.
    io.finishWrite();
    std::string text(static_cast<const char*>(block.lock()), io.bytesWritten());
    block.unlock();
    return text;
}

int loadFromMemory(SceneX& scene, const std::string& text) {
    plat::MemoryBlock block;
    block.allocate(text.size() + 1, true);
    std::memcpy(block.lock(), text.data(), text.size());
    block.unlock();
    MemCmdIO io(nullptr);
    io.attachRead(&block, 0);
    char token[256];
    // loadBlock() expects to start after the block's opening line, so the two header tokens that
    // writeObject() put there are consumed first.
    io.readToken(token, sizeof token);  // "begin"
    io.readToken(token, sizeof token);  // "SceneX"
    return scene.loadBlock(&io);
}

void BM_SaveScene(benchmark::State& state) {
    std::unique_ptr<SceneX> scene = makeScene(static_cast<int>(state.range(0)));
    // Reparenting left matrices to decompose; the first write does that once.
    saveToMemory(*scene);
    // Keeps the size of the last save for the throughput figure.
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = saveToMemory(*scene);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SaveScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadScene(benchmark::State& state) {
    // The source scene is a temporary, freed at the end of this statement. Only its text lives on
    // into the loop.
    const std::string text = saveToMemory(*makeScene(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto scene = std::make_unique<SceneX>();
        if (loadFromMemory(*scene, text) != 0) state.SkipWithError(commandErrorText);
        state.PauseTiming();
        // Freed explicitly while the timer is paused. Left to the end of the loop body, the
        // destructor would count as loading time.
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DeleteScene(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<SceneX> scene = makeScene(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        // The only timed step. It leaves the pointer empty, so nothing remains to free at the end
        // of the body.
        scene.reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DeleteScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Uses a fixed 10000 groups, which makes 2000 chains of five. Summing one element of each matrix
// keeps the compiler from dropping the calls.
void BM_WorldMatrices(benchmark::State& state) {
    std::unique_ptr<SceneX> scene = makeScene(10000);
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < scene->groupCount(); ++i)
            sum += scene->group(i)->worldMatrix().m[12];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * scene->groupCount());
}
BENCHMARK(BM_WorldMatrices)->Unit(benchmark::kMillisecond);

}  // namespace scene_bench
