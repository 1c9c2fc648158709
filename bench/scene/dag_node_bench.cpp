#include <benchmark/benchmark.h>

#include <memory>

#include "core/numbered_name.h"
#include "scene/light_x.h"
#include "scene/scene_x.h"
#include "tests/scene/scene_test_members.h"

namespace dag_node_bench {

using scene_test_members::TestObject;

// count objects, either each the child of the one before (deep) or all under the Root (wide).
std::unique_ptr<SceneX> makeTree(int count, bool deep) {
    auto scene = std::make_unique<SceneX>();
    Object* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        auto* object = new TestObject(scene.get(), numberedName("object", i).c_str());
        object->localTransform().setTranslate(0.01, 0.02, -0.01);
        if (deep && previous != nullptr) object->setParentByName(previous->name());
        previous = object;
    }
    return scene;
}

// Which objects a frame renders, each asking its own way up its parents: the square of the
// depth on a deep tree.
void BM_RenderableByWalk(benchmark::State& state, bool deep) {
    const auto scene = makeTree(static_cast<int>(state.range(0)), deep);
    for (auto _ : state) {
        int renderable = 0;
        for (int i = 0; i < scene->objectCount(); ++i)
            renderable += scene->object(i)->isRenderable() ? 1 : 0;
        benchmark::DoNotOptimize(renderable);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same answer from one top-down pass of the frame.
void BM_RenderableInFrame(benchmark::State& state, bool deep) {
    const auto scene = makeTree(static_cast<int>(state.range(0)), deep);
    for (auto _ : state) {
        DAGNode::updateWorldMatrices(*scene);
        int renderable = 0;
        for (int i = 0; i < scene->objectCount(); ++i)
            renderable += scene->object(i)->isRenderableInFrame() ? 1 : 0;
        benchmark::DoNotOptimize(renderable);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The scene's extent as a shadow-casting light sees it, over every object's world box.
void BM_ShadowExtent(benchmark::State& state, bool deep) {
    const auto scene = makeTree(static_cast<int>(state.range(0)), deep);
    auto* light = new LightX(scene.get(), "sun");
    for (auto _ : state) {
        Matrix4 toLight;
        Box3 extent;
        shadowLightSpace(*light, toLight, extent);
        benchmark::DoNotOptimize(extent);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK_CAPTURE(BM_RenderableByWalk, deep, true)->Arg(1000)->Arg(4000);
BENCHMARK_CAPTURE(BM_RenderableByWalk, wide, false)->Arg(1000)->Arg(4000);
BENCHMARK_CAPTURE(BM_RenderableInFrame, deep, true)->Arg(1000)->Arg(4000);
BENCHMARK_CAPTURE(BM_RenderableInFrame, wide, false)->Arg(1000)->Arg(4000);
BENCHMARK_CAPTURE(BM_ShadowExtent, deep, true)->Arg(1000)->Arg(4000);
BENCHMARK_CAPTURE(BM_ShadowExtent, wide, false)->Arg(1000)->Arg(4000);

}  // namespace dag_node_bench
