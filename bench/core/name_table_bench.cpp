/*
 * Times interning many names into a NameTable against counting them in a std::unordered_map, and
 * separately times keyword lookups in a small filled table. Both interning runs draw the same
 * names from one shared list, so their items per second compare directly. That list is made before
 * the timed loops start, while the tables being filled are built inside them.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "core/name_table.h"
#include "core/numbered_name.h"

namespace name_table_bench {

std::vector<std::string> distinctNames(int n) {
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        names.push_back(numberedName("member_", i));
    return names;
}

// The full list is built on the first call and kept. A request for 1,000,000 returns it uncopied;
// one for 10,000 copies its first 10,000 names into a shared buffer. The next smaller request
// overwrites that buffer, so use one result before asking for another. n must lie between 0 and
// 1,000,000.
const std::vector<std::string>& namesOf(int64_t n) {
    static const std::vector<std::string> million = distinctNames(1'000'000);
    static std::vector<std::string> some;
    if (n == static_cast<int64_t>(million.size())) return million;
    some.assign(million.begin(), million.begin() + n);
    return some;
}

// Distinct names into a table of 4093 listing buckets, as a very large scene would.
void internDistinct(benchmark::State& state) {
    const std::vector<std::string>& names = namesOf(state.range(0));
    for (auto _ : state) {
        // A fresh table per iteration keeps every name new to it; its construction and destruction
        // are timed too.
        NameTable table(4093);
        for (const std::string& name : names)
            benchmark::DoNotOptimize(table.intern(name.c_str(), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(internDistinct)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The peer: the same names into the standard hash map, counting references the same way.
void internDistinctUnorderedMap(benchmark::State& state) {
    const std::vector<std::string>& names = namesOf(state.range(0));
    for (auto _ : state) {
        std::unordered_map<std::string, int> table;
        // A missing key starts at zero, so each name ends with a count of 1.
        for (const std::string& name : names)
            benchmark::DoNotOptimize(++table[name]);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(internDistinctUnorderedMap)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Keyword dispatch: exact lookups of registered keywords in a class's keyword table.
void findKeywords(benchmark::State& state) {
    const char* const keywords[] = {"begin",   "end",     "name",     "position",  "rotation",
                                    "scale",   "parent",  "children", "flags",     "material",
                                    "color",   "diffuse", "specular", "shininess", "texture",
                                    "visible", "locked",  "camera",   "light",     "intensity",
                                    "falloff", "shadow",  "fov",      "target",    "keyframe"};
    NameTable table(4093);
    // Only the address matters here: all keywords are registered with this same pointer.
    int handler = 0;
    for (const char* keyword : keywords)
        table.intern(keyword, &handler);
    for (auto _ : state) {
        for (const char* keyword : keywords)
            benchmark::DoNotOptimize(table.find(keyword));
    }
    // One iteration counts as 25 lookups, one per keyword.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(keywords)));
}
BENCHMARK(findKeywords);

}  // namespace name_table_bench
