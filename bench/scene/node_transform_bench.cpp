#include "scene/node_transform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace node_transform_bench {

constexpr int kCount = 10000;

// Fixed, varied placements: pivots, translations, angles over the whole turn and scales.
std::vector<NodeTransform> makeTransforms(const char* transformOrder, const char* rotateOrder) {
    std::vector<NodeTransform> out;
    out.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        const double f = static_cast<double>(i);
        NodeTransform t(transformOrder, rotateOrder);
        t.setOrigin(0.1 * f, -0.2 * f, 0.05 * f);
        t.setTranslate(f, 2.0 * f, -f);
        t.setRotate(f * 7.0 - 180.0, f * 3.0 - 90.0, f * 11.0);
        t.setScale(1.0 + 0.001 * f, 2.0, 0.5 + 0.0001 * f);
        out.push_back(t);
    }
    return out;
}

void BM_ComposeMatrices(benchmark::State& state) {
    std::vector<NodeTransform> transforms = makeTransforms("trs", "xyz");
    for (auto _ : state) {
        double sum = 0.0;
        for (NodeTransform& t : transforms) {
            const Vector3 r = t.rotate();
            t.setRotate(r.x, r.y, r.z);  // makes the matrix stale again
            sum += t.matrix().m[12];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ComposeMatrices);

// Decomposes matrices set from outside; the angle search starts from the previous angles, as
// it does when an animation sets a matrix that moved a little.
void BM_DecomposeMatrices(benchmark::State& state) {
    const char* rotateOrder = state.range(0) == 0 ? "xyz" : "zyx";
    std::vector<NodeTransform> transforms = makeTransforms("trs", rotateOrder);
    std::vector<Matrix4> matrices;
    matrices.reserve(kCount);
    for (NodeTransform& t : transforms)
        matrices.push_back(t.matrix());
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kCount; ++i) {
            NodeTransform& t = transforms[static_cast<size_t>(i)];
            t.setMatrix(matrices[static_cast<size_t>(i)]);
            sum += t.rotate().x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_DecomposeMatrices)->Arg(0)->Arg(1);

// The worst case: a fresh copy searches its angles from (0, 0, 0).
void BM_DecomposeFromZeroAngles(benchmark::State& state) {
    std::vector<NodeTransform> transforms = makeTransforms("trs", "xyz");
    std::vector<Matrix4> matrices;
    matrices.reserve(kCount);
    for (NodeTransform& t : transforms)
        matrices.push_back(t.matrix());
    for (auto _ : state) {
        double sum = 0.0;
        for (const Matrix4& m : matrices) {
            NodeTransform t;
            t.setMatrix(m);
            sum += t.rotate().x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_DecomposeFromZeroAngles);

}  // namespace node_transform_bench
