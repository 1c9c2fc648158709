#include <benchmark/benchmark.h>

#include <memory>

#include "app/dialogs/lumi_gradient_control.h"
#include "app/dialogs/lumi_gradient_preview.h"
#include "startup/program_startup.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_window.h"

// The gradient stop control and its renderer: one drag step (the stops moved, sorted and the
// 505-pixel bar rendered again) with 2, 20 and 200 stops, and the 50 x 50 thumbnails of the six
// gradient types.
namespace lumi_gradient_bench {

struct Setup {
    Setup() {
        startProgramOrExit();
        parent = std::make_unique<vlWindow>(vlRect(0, 0, 544, 687), nullptr, "bench", true, false,
                                            false, false, false, false, false);
        parent->create();
    }
    std::unique_ptr<vlWindow> parent;
};

Setup& setup() {
    static Setup* s = new Setup();
    return *s;
}

Gradient withStops(int n) {
    Gradient g;
    g.clearStops();
    for (int i = 0; i < n; ++i) {
        ColorStop s;
        const auto v = static_cast<uint16_t>(i * 65535 / (n > 1 ? n - 1 : 1));
        s.setRGB(v, static_cast<uint16_t>(65535 - v), 0x4000);
        s.position = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
        g.addStop(false, s);
        ColorStop o(true);
        o.setRGB(v, v, v);
        o.position = s.position;
        g.addStop(true, o);
    }
    return g;
}

vlEvent mouse(vlWindow* w, int x, int y) {
    vlEvent e(w, 0, 0, 0);
    e.point.set(x, y);
    return e;
}

void BM_StopDragStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Gradient g = withStops(n);
    LumiGradient c(vlRect(3, 194, 532, 291), setup().parent.get(), 20, &g);
    // A stop in the middle is pressed and dragged to and fro; each step renders the bar again,
    // as the paint after it does.
    const int x = c.positionToX(g.colorStops[static_cast<size_t>(n / 2)].position);
    vlEvent down = mouse(&c, x, 20);
    c.onMouseDown(down);
    int step = 0;
    for (auto _ : state) {
        vlEvent move = mouse(&c, x + (step++ % 2 ? 30 : -30), 20);
        c.onMouseMove(move);
        auto bar = renderGradientPreview(g, c.barWidth(), c.barHeight(), Gradient::linear, 0.0, 1.0,
                                         true, false, true, false, 1);
        benchmark::DoNotOptimize(bar->pixels());
    }
    vlEvent up = mouse(&c, x, 20);
    c.onMouseUp(up);
}
BENCHMARK(BM_StopDragStep)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_TypeThumbnail(benchmark::State& state) {
    const Gradient g = withStops(5);
    const int type = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto picture =
            renderGradientPreview(g, 50, 50, type, 0.0, 1.0, true, true, false, false, 2);
        benchmark::DoNotOptimize(picture->pixels());
    }
}
BENCHMARK(BM_TypeThumbnail)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace lumi_gradient_bench
