#include "toolkit/vl_frame_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_tree.h"

namespace vl_frame_window_test {

// Windows in memory (no display): the frames get windows of their own, and a panel deleted while
// docked leaves its frame instead of leaving a dangling tab behind.
TEST(VlFrameWindowTest, ADeletedPanelLeavesItsFrame) {
    vlFrameWindow window(vlRect(0, 0, 800, 600), nullptr, "Workspace", false, false);
    auto kept = std::make_unique<vlPanel>(vlRect(0, 0, 50, 50), window.holder(), "Kept", 0);
    auto gone = std::make_unique<vlPanel>(vlRect(0, 0, 50, 50), window.holder(), "Gone", 1);
    vlFrame* frame = window.currentTree()->root()->frame.get();
    frame->addPanelAndSelect(kept.get());
    frame->addPanelAndSelect(gone.get());
    ASSERT_EQ(window.frameWindows().size(), 1u);
    EXPECT_EQ(gone->parent(), window.windowOf(frame));
    gone.reset();
    EXPECT_EQ(frame->panelCount(), 1);
    EXPECT_EQ(frame->selectedTab, 0);
    EXPECT_EQ(frame->panelAt(0), kept.get());
    window.markTreeForRedraw();
    window.redrawTree(false);
}

}  // namespace vl_frame_window_test
