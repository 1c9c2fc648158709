#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/numbered_name.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/scene/undo_test_members.h"

namespace undo_bench {

using namespace undo_test_members;

constexpr int kObjects = 1000;

// kObjects animated objects sharing ten materials, each with its own placement; every tenth
// object selected.
std::unique_ptr<SceneX> makeScene() {
    auto scene = std::make_unique<SceneX>();
    for (int m = 0; m < 10; ++m)
        addMaterial(*scene, (numberedName("material", m)).c_str(), m);
    for (int i = 0; i < kObjects; ++i) {
        const std::string name = numberedName("object", i);
        UndoObject* object = addObject(*scene, name.c_str(), i);
        object->use((numberedName("material", i % 10)).c_str());
        object->localTransform().setTranslate(0.01 * i, 1.0, -0.5 * i);
        addTrack(*scene, name.c_str());
        if (i % 10 == 0) scene->addToSelection(object, false, false, false);
    }
    return scene;
}

// A content checkpoint of the whole scene; once the thirty levels are full each one also frees
// the oldest.
void BM_CheckpointSceneContent(benchmark::State& state) {
    UndoClasses classes;
    auto scene = makeScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(checkpointSceneContent(scene.get(), true));
}
BENCHMARK(BM_CheckpointSceneContent)->Unit(benchmark::kMillisecond);

// Undo and redo of a content level: each records the inverse, deletes every animated object
// with its track and restores the level's copies.
void BM_UndoRedoSceneContent(benchmark::State& state) {
    UndoClasses classes;
    auto scene = makeScene();
    checkpointSceneContent(scene.get(), true);
    DynArray<SceneMember*> list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(undoStep(scene.get(), list));
        benchmark::DoNotOptimize(redoStep(scene.get(), list));
    }
}
BENCHMARK(BM_UndoRedoSceneContent)->Unit(benchmark::kMillisecond);

// The checkpoint an edit of one object records, in the big scene.
void BM_CheckpointMember(benchmark::State& state) {
    UndoClasses classes;
    auto scene = makeScene();
    SceneMember* object = scene->findMember("object500");
    for (auto _ : state)
        benchmark::DoNotOptimize(checkpointMember(object, false));
}
BENCHMARK(BM_CheckpointMember)->Unit(benchmark::kMicrosecond);

// Undo and redo of that one-object level.
void BM_UndoRedoMember(benchmark::State& state) {
    UndoClasses classes;
    auto scene = makeScene();
    checkpointMember(scene->findMember("object500"), false);
    DynArray<SceneMember*> list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(undoStep(scene.get(), list));
        benchmark::DoNotOptimize(redoStep(scene.get(), list));
    }
}
BENCHMARK(BM_UndoRedoMember)->Unit(benchmark::kMicrosecond);

}  // namespace undo_bench
