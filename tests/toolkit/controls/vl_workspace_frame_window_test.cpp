/*
 * Runs a workspace window against a fake manager and scripted prompts, so that no dialog waits for
 * a user. The window reads the manager's lists to fill its menu and name its buttons, and writes
 * back to it when a choice is applied or a button is assigned. Menu choices are sent straight to
 * the window as command events, while the button test goes through the button's own mouse
 * handlers.
 */
#include "toolkit/controls/vl_workspace_frame_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"
#include "tests/toolkit/frame_fakes.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/vl_frame_tree.h"

namespace vl_workspace_frame_window_test {

using Workspaces = frame_fakes::FakeManager;

// Answers each text prompt with "Front" and each question with yes, which makes "Front" the name
// an assigned layout must end up with.
class NameFront : public vlWorkspacePrompts {
  public:
    vlPromptResult askText(const std::string&, const std::string&, std::string& answer) override {
        answer = "Front";
        return vlPromptResult::accepted;
    }
    bool askYesNo(const std::string&) override { return true; }
};

bool placedAt(vlWindow* w, int l, int t, int width, int height) {
    vlRect r;
    w->bounds(&r);
    return r.left() == l && r.top() == t && r.width() == width && r.height() == height;
}

std::vector<std::string> texts(vlMenu& m) {
    std::vector<std::string> out;
    for (int i = 0; i < m.itemCount(); ++i) {
        std::string t;
        m.textAt(i, &t);
        out.push_back(t);
    }
    return out;
}

class WorkspaceFrameWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        workspaces.systems.push_back(Workspaces::named("Modeling"));
        workspaces.systems.push_back(Workspaces::named("Animation"));
        workspaces.users.push_back(Workspaces::named("Mine"));
        // Button 1 has a workspace and button 0 has none, so both kinds of button caption can be
        // checked.
        workspaces.buttons[1] = Workspaces::named("Logo");
        window = std::make_unique<vlWorkspaceFrameWindow>(
            vlRect(0, 0, 800, 600), nullptr, "Workspace", true, false, &workspaces, &prompts);
    }
    // The window holds pointers to the manager and the prompts. Members are destroyed in reverse
    // order, so these two must stay declared before the window to outlive it.
    Workspaces workspaces;
    NameFront prompts;
    std::unique_ptr<vlWorkspaceFrameWindow> window;
};

// The bar's controls sit at the layout's places, in the bar's colour, and follow a new size.
TEST_F(WorkspaceFrameWindowTest, ControlsSitInTheBottomBar) {
    vlWorkspaceFrameWindow& w = *window;
    EXPECT_EQ(w.workspaceCaption()->name(), std::string("Workspace:"));
    EXPECT_EQ(w.workspaceCaption()->background().red(), 44204);
    // The bar is placed from the window's bottom edge: 600 - 16 = 584 for the caption and 600 - 17
    // = 583 for the menu and buttons.
    EXPECT_TRUE(placedAt(w.workspaceCaption(), 5, 584, 60, 15));
    EXPECT_TRUE(placedAt(w.workspaceMenu(), 75, 583, 75, 15));
    // Buttons start at 170 and are 110 apart, so button 7 is at 170 + 7 * 110 = 940, past the
    // right edge of this 800-pixel window. They are not squeezed to fit.
    EXPECT_TRUE(placedAt(w.workspaceButton(7), 940, 583, 100, 15));
    EXPECT_EQ(w.workspaceMenu()->commandId(), 12345);
    EXPECT_EQ(w.workspaceButton(3)->commandId(), 503);

    w.place(vlRect(0, 0, 1000, 700), nullptr);
    // The size event is sent by hand, after the new bounds are in place, and the controls are then
    // checked against the new bottom.
    vlEvent size;
    w.onSize(size);
    EXPECT_TRUE(placedAt(w.workspaceCaption(), 5, 684, 60, 15));
    EXPECT_TRUE(placedAt(w.workspaceButton(0), 170, 683, 100, 15));
}

// The menu shows the workspace lists; a choice applies and the menu returns to "Select"; a click
// on an empty button assigns the layout and the button shows the name.
TEST_F(WorkspaceFrameWindowTest, MenuAndButtonsShowAndChangeTheWorkspaces) {
    vlWorkspaceFrameWindow& w = *window;
    w.buildWorkspaceMenu();
    vlMenu& menu = *w.workspaceMenu();
    EXPECT_EQ(texts(menu),
              (std::vector<std::string>{"Select", "---", "Save User Workspace...", "---",
                                        "Assign Current Workspace To", "Delete User Workspace",
                                        "---", "Modeling", "Animation", "---", "Mine"}));
    EXPECT_EQ(w.workspaceButton(1)->name(), std::string("Logo"));
    EXPECT_EQ(w.workspaceButton(0)->name(), std::string("- unassigned -"));

    // Entry 8 is "Animation". Selecting it first gives the later check for entry 0 something to
    // prove.
    menu.selectIndex(8);
    vlEvent choice(&w, 0, 0, 0);
    choice.id = 12345;
    // The value 301 picks the second system workspace, index 1, and is not the entry's place in
    // the menu.
    choice.value = 301;
    EXPECT_TRUE(w.onCommand(choice));
    ASSERT_EQ(workspaces.applied.size(), 1u);
    EXPECT_EQ(workspaces.applied[0], workspaces.systems[1].get());
    EXPECT_EQ(menu.selectedIndex(), 0);

    vlButton& first = *w.workspaceButton(0);
    vlEvent down = mouseAt(&first, 50, 7);
    first.onMouseDown(down);
    vlEvent up = mouseAt(&first, 50, 7);
    first.onMouseUp(up);
    EXPECT_EQ(first.name(), std::string("Front"));
    // The manager must hold the new assignment too, not just the button's caption.
    ASSERT_TRUE(workspaces.buttons[0]);
    EXPECT_EQ(workspaces.buttons[0]->name, "Front");
}

}  // namespace vl_workspace_frame_window_test
