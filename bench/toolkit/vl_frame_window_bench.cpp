#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_window.h"
#include "toolkit/vl_panel.h"

namespace {

// A frame window of 1920 x 1080 (in memory, no display) whose workspace holds 17 empty panels,
// each in a frame of its own: every repaint draws the bars, the holder, 17 frames with their tabs
// and the 17 panels.
void BM_FrameWindowFullRepaint(benchmark::State& state) {
    vlFrameWindow window(vlRect(0, 0, 1920, 1080), nullptr, "Workspace", true, false);
    std::vector<std::unique_ptr<vlPanel>> panels;
    for (int i = 0; i < 17; ++i)
        panels.push_back(std::make_unique<vlPanel>(vlRect(0, 0, 50, 50), window.holder(),
                                                   ("Panel " + std::to_string(i)).c_str(), i));
    vlFrameTree* tree = window.currentTree();
    tree->root()->frame->addPanelAndSelect(panels[0].get());
    for (int i = 1; i < 17; ++i) {
        // The largest frame is split, across its longer side.
        vlFrameTreeNode* largest = nullptr;
        int64_t area = -1;
        vlFrameTree::visitPreorder(tree->root(), [&](vlFrameTreeNode& n) {
            if (n.frame && int64_t{n.frame->width()} * n.frame->height() > area) {
                area = int64_t{n.frame->width()} * n.frame->height();
                largest = &n;
            }
            return true;
        });
        const bool wide = largest->frame->width() > largest->frame->height();
        tree->splitNode(wide ? 4 : 2, largest, panels[static_cast<size_t>(i)].get(), 0.5);
    }
    window.show();
    window.redrawTree(true);
    for (auto _ : state) {
        window.markTreeForRedraw();
        window.redrawTree(false);
    }
    state.counters["frames"] = static_cast<double>(window.frameWindows().size());
}
BENCHMARK(BM_FrameWindowFullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
