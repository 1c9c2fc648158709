#include "core/matrix4.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace matrix4_bench {

// One million points through one node transform, as a renderer's per-vertex loop does.
void transformPoints(benchmark::State& state) {
    const Matrix4 m = Matrix4::multiply(Matrix4::fromEuler(10, 20, 30, "xyz"),
                                        Matrix4::translationMatrix(1, 2, 3));
    std::vector<Vector3> points(1000000);
    for (size_t i = 0; i < points.size(); ++i) {
        const double v = static_cast<double>(i);
        points[i] = {v * 0.001, v * 0.002, v * 0.003};
    }
    for (auto _ : state) {
        Vector3 sum;
        for (const Vector3& p : points)
            sum = sum + Matrix4::transformPoint(m, p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(transformPoints)->Unit(benchmark::kMillisecond);

// Composing a parent chain, as the scene graph does per node.
void multiplyChain(benchmark::State& state) {
    const Matrix4 step = Matrix4::fromEuler(1, 2, 3, "zyx");
    for (auto _ : state) {
        Matrix4 m = Matrix4::identity();
        for (int i = 0; i < 1000; ++i)
            m = Matrix4::multiply(m, step);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(multiplyChain);

}  // namespace matrix4_bench
