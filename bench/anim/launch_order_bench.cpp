// Spatial launch order of a transition's elements: our sort with tie groups against the
// position-keyed selection sort it replaces (quadratic), on the same boxes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "anim/launch_order.h"
#include "anim/sequence_params.h"
#include "core/random_uniform.h"

namespace {

// A grid of character boxes, ten rows of n/10, as a long text block; rows 0.01 apart in height
// within a line give the tie rule work to do.
std::vector<LaunchBox> characterBoxes(int n) {
    std::vector<LaunchBox> boxes;
    RandomSequence gen;
    gen.next(77);
    for (int k = 0; k < n; ++k) {
        const double x = (k % (n / 10)) * 0.6;
        const double y = -(k / (n / 10)) * 1.2 + gen.next(0) * 0.02;
        boxes.push_back({x, x + 0.5, y, y + 0.7 + gen.next(0) * 0.3, -0.1, 0.1});
    }
    return boxes;
}

void quadraticTopBottom(std::vector<int>& list, std::vector<LaunchBox>& boxes) {
    const size_t n = list.size();
    randomUniform(kLaunchKeySeed);
    std::vector<float> key(n);
    for (float& k : key)
        k = randomUniform(0);
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            const double d = boxes[j].ymax - boxes[i].ymax;
            if (d >= 0.01 || (d > -0.01 && d < 0.01 && key[j] < key[i])) {
                std::swap(list[i], list[j]);
                std::swap(boxes[i], boxes[j]);
            }
        }
}

void BM_SpatialLaunchOrder(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<LaunchBox> boxes = characterBoxes(n);
    std::vector<int> list(static_cast<size_t>(n));
    for (auto _ : state) {
        std::iota(list.begin(), list.end(), 0);
        orderLaunchList(static_cast<int32_t>(LaunchType::TopBottom), 0, list, boxes);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SpatialLaunchOrder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SpatialLaunchOrderInOut(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<LaunchBox> boxes = characterBoxes(n);
    std::vector<int> list(static_cast<size_t>(n));
    for (auto _ : state) {
        std::iota(list.begin(), list.end(), 0);
        orderLaunchList(static_cast<int32_t>(LaunchType::InOut), 0, list, boxes);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SpatialLaunchOrderInOut)->Arg(10000)->Unit(benchmark::kMillisecond);

// The replaced selection sort, for the ratio.
void BM_SpatialLaunchOrderQuadratic(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<LaunchBox> source = characterBoxes(n);
    std::vector<int> list(static_cast<size_t>(n));
    for (auto _ : state) {
        std::iota(list.begin(), list.end(), 0);
        std::vector<LaunchBox> boxes = source;
        quadraticTopBottom(list, boxes);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SpatialLaunchOrderQuadratic)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
