#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/name_table.h"

namespace name_table_bench {

std::vector<std::string> distinctNames(int n) {
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        names.push_back("member_" + std::to_string(i));
    return names;
}

// One million distinct names into a 4093-bucket table, as a very large scene would.
void internMillion(benchmark::State& state) {
    const std::vector<std::string> names = distinctNames(1'000'000);
    for (auto _ : state) {
        NameTable table(4093);
        for (const std::string& name : names)
            benchmark::DoNotOptimize(table.intern(name.c_str(), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(internMillion)->Unit(benchmark::kMillisecond);

// Keyword dispatch: exact lookups of registered keywords in a class's keyword table.
void findKeywords(benchmark::State& state) {
    const char* const keywords[] = {"begin",   "end",     "name",     "position",  "rotation",
                                    "scale",   "parent",  "children", "flags",     "material",
                                    "color",   "diffuse", "specular", "shininess", "texture",
                                    "visible", "locked",  "camera",   "light",     "intensity",
                                    "falloff", "shadow",  "fov",      "target",    "keyframe"};
    NameTable table(4093);
    int handler = 0;
    for (const char* keyword : keywords)
        table.intern(keyword, &handler);
    for (auto _ : state) {
        for (const char* keyword : keywords)
            benchmark::DoNotOptimize(table.find(keyword));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(keywords)));
}
BENCHMARK(findKeywords);

}  // namespace name_table_bench
