// The walks a bin's list makes while a library loads, apart from reading files and thumbnails:
// for each swatch the Name line places the scratch record, the loader takes it out again and
// moves the new record to the front (noted, laid out once at the end). With n records this is
// what grows with n per swatch; the library load of the same n says what share it is.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "materials/material_x.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/style_list.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"

namespace style_list_bench_detail {

void BM_StyleListLoadWalks(benchmark::State& state) {
    startProgram();
    const int count = static_cast<int>(state.range(0));
    SceneX scene("Project");
    SceneX scratch("Scratch");
    std::vector<MaterialX*> materials;
    std::vector<MaterialX*> scratchMaterials;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Metal " + std::to_string(i);
        materials.push_back(new MaterialX(&scene, name.c_str()));
        scratchMaterials.push_back(new MaterialX(&scratch, name.c_str()));
    }
    for (auto _ : state) {
        StyleList list(5);
        list.beginFrontMoves();
        for (int i = count; i-- > 0;) {
            // The scratch record read from the file joins the list by its name and leaves it.
            auto* read = new LumiMaterialStyle(&scratch, scratchMaterials[i], 1);
            list.place(read, -2, -2);
            std::unique_ptr<LumiStyle> taken = list.release(read);
            benchmark::DoNotOptimize(list.find(read->nameHandle()));
            taken.reset();
            list.moveToFront(new LumiMaterialStyle(&scene, materials[i], 1));
        }
        list.endFrontMoves();
        list.compact();
        benchmark::DoNotOptimize(list.count());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StyleListLoadWalks)->Arg(200)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace style_list_bench_detail
