// A workspace of 17 panels in a 1920 x 1080 window: resizing it, one step of a rail drag, and
// writing and reading its saved block.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "tests/toolkit/frame_fakes.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_window_layout.h"

namespace vl_frame_tree_bench {

// Seventeen frames: a left column of four, a middle area split into a grid, a right column.
struct Workspace {
    // Panel 0 goes into the root's frame, and each of the 16 splits then places one more, which
    // uses up all 17.
    Workspace() : panels(17), window(true, 1920, 1080, nullptr, nullptr) {
        vlFrameTree* tree = window.currentTree();
        tree->root()->frame->addPanelAndSelect(panels.at(0));
        int next = 1;
        for (int i = 0; i < 16; ++i) {
            // The leaves are gathered again each round because a split changes the tree. Nodes
            // without a frame are passed over.
            std::vector<vlFrameTreeNode*> leaves;
            vlFrameTree::visitPreorder(tree->root(), [&](vlFrameTreeNode& n) {
                if (n.frame) leaves.push_back(&n);
                return true;
            });
            vlFrameTreeNode* biggest = leaves[0];
            for (vlFrameTreeNode* n : leaves) {
                const vlRect& r = n->currentRect();
                // The comparison is strict, so among equal areas the first leaf in preorder is
                // split.
                if (r.width() * r.height() >
                    biggest->currentRect().width() * biggest->currentRect().height())
                    biggest = n;
            }
            const vlRect& r = biggest->currentRect();
            // The code is 4 for a rect wider than tall and 2 otherwise, a square included. A 1920
            // x 1080 rect takes 4.
            tree->splitNode(r.width() > r.height() ? 4 : 2, biggest, panels.at(next++), 0.5);
        }
    }
    // Declared before the window, so the panels are built first and destroyed last, and the window
    // never outlives the panels placed in it.
    frame_fakes::FakePanels panels;
    vlFrameWindowLayout window;
};

void resizeWorkspace(benchmark::State& state) {
    Workspace w;
    bool wide = false;
    for (auto _ : state) {
        // The window starts at 1920 x 1080 and the first call asks for 1600 x 900, so each call
        // brings a size different from the one before.
        w.window.onSize(wide ? 1920 : 1600, wide ? 1080 : 900);
        wide = !wide;
    }
}
BENCHMARK(resizeWorkspace);

void dragRail(benchmark::State& state) {
    Workspace w;
    vlFrameTree* tree = w.window.currentTree();
    vlFrameTreeNode* root = tree->root();
    const int32_t rail = root->railPosition();
    int step = 0;
    for (auto _ : state) {
        std::vector<vlFrameTreeNode*> nodes;
        tree->collectDividers(rail, 300, nodes);
        // Even steps aim 40 to the right of the starting rail and odd steps at the starting rail
        // itself.
        vlPoint q(rail + (step++ % 2 == 0 ? 40 : 0), 300);
        for (vlFrameTreeNode* n : nodes)
            n->moveFrameRail(q, root);
        tree->layoutDirtyFrames();
    }
}
BENCHMARK(dragRail);

// The smallest root the writing stream can be given: it writes no commands of its own.
class Holder : public CommandEnabler {
  public:
    int writeCommands(CommandIO*) override { return 0; }
    NameTable& commandTable() override {
        // One table serves all Holder objects, so making a Holder in each pass does not build a
        // table again.
        static NameTable t(kCommandTableBuckets);
        return t;
    }
    const char* className() const override { return "Holder"; }
};

void saveAndReadWorkspace(benchmark::State& state) {
    Workspace w;
    vlFrameTree* tree = w.window.currentTree();
    // The copy is taken once before the loop, so the time covers writing and reading but not the
    // capture.
    vlFrameTree captured(*tree, 1.0, 1.0, tree->root()->currentRect());
    for (auto _ : state) {
        plat::MemoryBlock block;
        block.allocate(4096);
        Holder holder;
        MemCmdIO out(&holder);
        out.attachWrite(&block, 0);
        // The block's own lines: its "begin" line belongs to the file that holds it.
        captured.writeCommands(&out);
        out.printLine("end vlFrameTree\n");
        // Writing has to be finished before the same block is attached for reading below.
        out.finishWrite();
        vlFrameTree back;
        // The new tree is both the root of the reading stream and the object that is loaded.
        MemCmdIO in(&back);
        in.attachRead(&block, 0);
        benchmark::DoNotOptimize(in.loadObject(&back));
    }
}
BENCHMARK(saveAndReadWorkspace);

}  // namespace vl_frame_tree_bench
