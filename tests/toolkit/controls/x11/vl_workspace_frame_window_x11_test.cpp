/*
 * Checks that a real click on an unassigned workspace button stores the window's layout in that
 * button's slot. The window gets two test doubles: one holds the slots and notes which kind was
 * saved, the other answers the name prompt at once, so no dialog waits for a user. The click comes
 * from a second thread while the test's own thread pumps messages.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/window/native_window.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_workspace_frame_window.h"
#include "toolkit/vl_frame_tree.h"

namespace vl_workspace_frame_window_x11_test {

XvfbEnvironment* gWorkspaceXvfb = xvfbEnvironment();

class Slots : public vlWorkspaceManager {
  public:
    int systemCount() const override { return 0; }
    vlFrameTree* systemWorkspace(int) override { return nullptr; }
    int userCount() const override { return 0; }
    vlFrameTree* userWorkspace(int) override { return nullptr; }
    // The slot keeps ownership, and an unassigned one gives null. Slots run from 0 to 7.
    vlFrameTree* buttonWorkspace(int slot) override {
        return buttons[static_cast<size_t>(slot)].get();
    }
    void setButtonWorkspace(int slot, std::unique_ptr<vlFrameTree> tree) override {
        buttons[static_cast<size_t>(slot)] = std::move(tree);
    }
    void applyWorkspace(vlFrameTree*) override {}
    void saveWorkspaces(int kind) override { savedKind = kind; }
    void saveCurrentLayout(const std::string&, bool) override {}
    void deleteUserWorkspace(int) override {}
    std::unique_ptr<vlFrameTree> buttons[8];
    int savedKind = 0;
};

class NameIt : public vlWorkspacePrompts {
  public:
    // The answer goes both ways: it comes in holding the proposed name, which is kept for the
    // test, and leaves as the name to use.
    vlPromptResult askText(const std::string&, const std::string&, std::string& answer) override {
        proposed = answer;
        answer = "Front";
        return vlPromptResult::accepted;
    }
    bool askYesNo(const std::string&) override { return true; }
    std::string proposed;
};

// A click of the X server on the third workspace button of a shown window assigns the layout
// to it, and the button shows the name.
TEST(WorkspaceFrameWindowX11Test, ClickedButtonTakesTheLayout) {
    Slots slots;
    NameIt prompts;
    vlWorkspaceFrameWindow window(vlRect(0, 0, 1200, 500), nullptr, "Workspace", true, false,
                                  &slots, &prompts);
    window.buildWorkspaceMenu();
    window.show();
    vlButton& third = *window.workspaceButton(2);
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(third.handle()); }));
    EXPECT_EQ(third.name(), std::string("- unassigned -"));
    int x = 50, y = 7;
    plat::mapPoint(third.handle(), nullptr, &x, &y);
    std::thread user([x, y] {
        runTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    });
    // The result is kept and checked only after the join: an assertion that returned here would
    // destroy a joinable thread, which ends the whole program.
    const bool named = pumpUntil([&] { return third.name() == std::string("Front"); });
    user.join();
    EXPECT_TRUE(named);
    EXPECT_EQ(prompts.proposed, "Workspace");
    // Must hold before the next line reads through the pointer.
    ASSERT_TRUE(slots.buttons[2]);
    EXPECT_EQ(slots.buttons[2]->name, "Front");
    EXPECT_EQ(slots.savedKind, 2);
}

}  // namespace vl_workspace_frame_window_x11_test
