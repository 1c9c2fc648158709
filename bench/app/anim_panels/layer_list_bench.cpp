#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/anim_panels/layer_list.h"
#include "objects/object_p.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "timeline/track_manager.h"

// The Object List rebuilt from a track of many objects: rows made, re-read from their members
// and laid out. The time per row stays flat from 500 to 5,000 rows, for a flat track and for one
// whose objects hang in chains 50 deep (no walk of a subtree per row, no search per member).
namespace layer_list_bench {

struct Scene {
    Scene(int count, int chain) {
        startProgramOrExit();
        scene = std::make_unique<SceneX>();
        manager.setSceneSource([this] { return scene.get(); });
        node = ObjectP::createNullObject(scene.get(), "Objects", 0);
        Object* parent = node;
        for (int i = 0; i < count; ++i) {
            if (i % chain == 0) parent = node;
            const std::string name = "N" + std::to_string(i);
            ObjectP* o = ObjectP::createNullObject(scene.get(), name.c_str(), 0);
            o->setParentByName(parent->name());
            members.push_back(o);
            parent = o;
        }
        // Every tenth object selected, so the partly selected marks have work to do.
        for (int i = 0; i < count; i += 10)
            scene->addToSelection(members[static_cast<size_t>(i)], false, false, false);
        list = std::make_unique<LumiLayerList>(vlRect(0, 0, 300, 800), nullptr, 3,
                                               LumiLayerList::ObjectList, &manager);
    }
    std::unique_ptr<SceneX> scene;
    LumiTrackManager manager;
    ObjectP* node = nullptr;
    std::vector<Object*> members;
    std::unique_ptr<LumiLayerList> list;
};

void rebuild(benchmark::State& state, int chain) {
    const int count = static_cast<int>(state.range(0));
    Scene s(count, chain);
    for (auto _ : state) {
        s.list->deleteRows();
        s.list->addTrackRows(s.node, s.members, true, false, true, true, 1);
        s.list->refreshRows();
        s.list->layoutRows();
        benchmark::DoNotOptimize(s.list->rowCount(true));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_RebuildFlat(benchmark::State& state) {
    rebuild(state, 1);
}
void BM_RebuildChains(benchmark::State& state) {
    rebuild(state, 50);
}

BENCHMARK(BM_RebuildFlat)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildChains)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace layer_list_bench
