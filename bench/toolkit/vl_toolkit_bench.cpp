/*
 * Times three everyday costs of the toolkit: an idle pass over a large window tree, the delivery
 * of posted mouse messages, and the drawing of many short texts. Each benchmark builds its windows
 * or its surface before the timed loop, so only the repeated step counts. The idle benchmark also
 * registers its window in the toolkit's document list and has to take it out again before the
 * window goes away.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/window/native_window.h"
#include "toolkit/vl_control.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_panel.h"

namespace {

// A bare parent for the controls: both overrides are empty, so the content adds no work of its
// own.
class BenchContent : public vlPanelChild {
  public:
    explicit BenchContent(vlWindow* parent)
        : vlPanelChild(vlRect(0, 0, 300, 600), parent, "content", true, false, false, false,
                       false) {}
    void reload(int32_t) override {}
    void onTabActivated(int32_t) override {}
};

// A document window with 17 panels of about 88 controls each (1,500 in all), everything painted
// once, nothing flagged: the idle pass only walks the tree.
void BM_IdlePassNothingFlagged(benchmark::State& state) {
    vlWindow doc(vlRect(0, 0, 1920, 1080), nullptr, "doc", true, false, true, false, false, false,
                 false);
    doc.create();
    // Locals are destroyed in reverse order, so the controls go first, then the panels, then doc:
    // children before parents.
    std::vector<std::unique_ptr<vlPanel>> panels;
    std::vector<std::unique_ptr<vlControl>> controls;
    for (int p = 0; p < 17; ++p) {
        panels.push_back(
            std::make_unique<vlPanel>(vlRect(p * 110, 0, p * 110 + 110, 1000), &doc, "Panel", p));
        auto* content = new BenchContent(panels.back().get());
        content->create();
        panels.back()->setContent(content);
        // 4 * 89 + 13 * 88 = 356 + 1144 = 1500 controls.
        const int count = p < 4 ? 89 : 88;
        for (int c = 0; c < count; ++c) {
            controls.push_back(std::make_unique<vlControl>(vlRect(2, c * 11, 100, c * 11 + 10),
                                                           content, "c", c + 1));
            controls.back()->create();
        }
    }
    setDocumentWindows({&doc});
    controls.front()->takeFocus(nullptr);
    // One pass before the clock starts takes up the work left over from creation.
    runIdleTasks();
    for (auto _ : state)
        runIdleTasks();
    state.counters["controls"] = static_cast<double>(controls.size());
    // The list was given the address of a local window, so it is emptied before doc is destroyed.
    setDocumentWindows({});
}
BENCHMARK(BM_IdlePassNothingFlagged)->Unit(benchmark::kMicrosecond);

class CountingWindow : public vlWindow {
  public:
    CountingWindow()
        : vlWindow(vlRect(0, 0, 200, 200), nullptr, "w", true, false, false, false, false, false,
                   false) {}
    int64_t moves = 0;
    bool onMouseMove(vlEvent&) override {
        ++moves;
        return false;
    }
};

// Mouse moves queued and handed to a window through its procedure and the decoded event.
void BM_EventDispatch(benchmark::State& state) {
    CountingWindow w;
    w.create();
    plat::Message m;
    for (auto _ : state) {
        // x runs from 0 to 199 and y stays 7, so each point lies inside the 200 x 200 window.
        for (int i = 0; i < 1000; ++i)
            plat::postMessage(w.handle(), plat::msg::kMouseMove, 0, plat::packPoint(i % 200, 7));
        // The queue is drained after each batch, so messages do not pile up from one pass to the
        // next.
        while (plat::peekMessage(&m, true))
            plat::dispatchMessage(m);
    }
    // Counts single messages, so the reported rate is per message and not per batch of 1,000.
    state.SetItemsProcessed(state.iterations() * 1000);
    benchmark::DoNotOptimize(w.moves);
}
BENCHMARK(BM_EventDispatch)->Unit(benchmark::kMicrosecond);

// 1,000 labels in the standard interface font on a full-HD picture; faces come from the cache.
void BM_ThousandLabels(benchmark::State& state) {
    plat::Surface surface(1920, 1080);
    plat::Canvas canvas(&surface);
    vlDevice device(&canvas);
    vlFont font(0);
    font.select(&device);
    vlBrush ink(0, 0, 0);
    ink.select(&device);
    std::vector<std::string> texts;
    for (int i = 0; i < 1000; ++i)
        texts.push_back("Label " + std::to_string(i));
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // Twenty columns of 96 fill the width of 1920. Label 999 lands at x = 19 * 96 = 1824
            // and y = 49 * 21 = 1029, so its bottom edge at 1044 is still on the surface.
            const int x = (i % 20) * 96, y = (i / 20) * 21;
            device.drawText(texts[static_cast<size_t>(i)].c_str(), vlRect(x, y, x + 95, y + 15), 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandLabels)->Unit(benchmark::kMillisecond);

}  // namespace
