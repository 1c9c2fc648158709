#include "toolkit/vl_frame_window_layout.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/toolkit/frame_fakes.h"
#include "toolkit/vl_frame.h"

namespace vl_frame_window_layout_test {

using frame_fakes::AlertCatcher;
using frame_fakes::FakeManager;
using frame_fakes::FakePanel;
using frame_fakes::FakePanels;

// Answers the prompts from a script and records what was proposed.
class ScriptedPrompts : public vlWorkspacePrompts {
  public:
    vlPromptResult askText(const std::string&, const std::string&, std::string& answer) override {
        proposed.push_back(answer);
        if (texts.empty()) return vlPromptResult::cancelled;
        auto [result, text] = texts.front();
        texts.pop_front();
        if (result == vlPromptResult::accepted) answer = text;
        return result;
    }
    bool askYesNo(const std::string& question) override {
        questions.push_back(question);
        if (yesNo.empty()) return false;
        const bool answer = yesNo.front();
        yesNo.pop_front();
        return answer;
    }
    std::deque<std::pair<vlPromptResult, std::string>> texts;
    std::deque<bool> yesNo;
    std::vector<std::string> proposed, questions;
};

bool rectIs(const vlRect& r, int l, int t, int w, int h) {
    return r.left() == l && r.top() == t && r.width() == w && r.height() == h;
}

TEST(VlFrameWindowLayoutTest, BarsHolderAndBottomControls) {
    vlFrameWindowLayout window(true, 800, 600, nullptr, nullptr);
    EXPECT_TRUE(window.holderRect().equals(vlRect(0, 25, 800, 580)));
    EXPECT_TRUE(window.layoutRect().equals(vlRect(4, 4, 796, 551)));
    EXPECT_TRUE(rectIs(window.captionRect(), 5, 584, 60, 15));
    EXPECT_TRUE(rectIs(window.menuRect(), 75, 583, 75, 15));
    EXPECT_TRUE(rectIs(window.buttonRect(7), 940, 583, 100, 15));
    ASSERT_TRUE(window.currentTree()->root()->frame);
    EXPECT_TRUE(window.currentTree()->root()->frame->bounds().equals(vlRect(4, 4, 796, 551)));

    // Each window keeps its own top bar height, whichever was made last.
    vlFrameWindowLayout plain(false, 800, 600, nullptr, nullptr);
    EXPECT_EQ(plain.topBarHeight(), 0);
    EXPECT_EQ(plain.holderRect().top(), 0);
    EXPECT_EQ(window.topBarHeight(), 25);
    window.onSize(800, 600);
    EXPECT_EQ(window.holderRect().top(), 25);
}

TEST(VlFrameWindowLayoutTest, AMinimisedWindowKeepsItsLayout) {
    FakePanels panels(4);
    vlFrameWindowLayout window(false, 820, 620, nullptr, nullptr);
    vlFrameTree* tree = window.currentTree();
    tree->root()->frame->addPanelAndSelect(panels.at(0));
    tree->splitNode(4, tree->root(), panels.at(1), 0.3);
    tree->splitNode(2, tree->root()->firstChild.get(), panels.at(2), 0.4);
    std::vector<vlRect> before;
    auto rects = [&] {
        std::vector<vlRect> out;
        vlFrameTree::visitPreorder(window.currentTree()->root(), [&](vlFrameTreeNode& n) {
            out.push_back(n.currentRect());
            return true;
        });
        return out;
    };
    before = rects();
    for (auto [w, h] : {std::pair{0, 0}, std::pair{120, 30}, std::pair{-5, 300}}) {
        window.onSize(w, h);
        EXPECT_TRUE(window.currentTree()->isValid());
    }
    window.onSize(820, 620);
    const std::vector<vlRect> after = rects();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(after[i].equals(before[i])) << i;
    // A wider window moves the rail in proportion; outer edges stay on the boundary.
    const int32_t amount = window.currentTree()->root()->splitAmount;
    window.onSize(1620, 620);
    EXPECT_EQ(window.currentTree()->root()->splitAmount,
              static_cast<int32_t>(amount * (1612.0 / 812.0)));
    EXPECT_EQ(window.currentTree()->root()->secondChild->frame->bounds().right(), 1616);
}

TEST(VlFrameWindowLayoutTest, DockingAtTheOuterEdges) {
    AlertCatcher alerts;
    FakePanels panels(3);
    vlFrameWindowLayout window(false, 808, 628, nullptr, nullptr);  // layout 800 x 600
    vlFrame* only = window.currentTree()->root()->frame.get();
    only->addPanelAndSelect(panels.at(0));
    only->addPanelAndSelect(panels.at(1));  // content 100 x 60

    window.trackDockSide(vlPoint(3, 300));
    EXPECT_EQ(window.dockSide(), 2);
    EXPECT_EQ(window.holderRedraws, 1);
    window.trackDockSide(vlPoint(2, 310));
    EXPECT_EQ(window.holderRedraws, 1);
    window.trackDockSide(vlPoint(13, 300));
    EXPECT_EQ(window.dockSide(), 0);
    EXPECT_EQ(window.holderRedraws, 2);
    EXPECT_TRUE(window.isNearOuterEdge(vlPoint(6, 300)));
    EXPECT_FALSE(window.isNearOuterEdge(vlPoint(7, 300)));

    window.trackDockSide(vlPoint(3, 300));
    window.dropPanelOnEdge(only, 1, vlPoint(3, 300));
    vlFrameTreeNode* root = window.currentTree()->root();
    ASSERT_EQ(root->splitDirection, 1);
    // The new left frame is as wide as the content and the margins: 108 of 800.
    EXPECT_EQ(root->splitAmount, 108);
    EXPECT_EQ(root->firstChild->frame->panelAt(0), panels.at(1));
    EXPECT_EQ(window.dockSide(), 0);
    EXPECT_TRUE(window.currentTree()->isValid());

    // Too narrow a window to dock at the side.
    vlFrameWindowLayout narrow(false, 100, 400, nullptr, nullptr);
    narrow.currentTree()->root()->frame->addPanelAndSelect(panels.at(2));
    narrow.trackDockSide(vlPoint(1, 100));
    narrow.dropPanelOnEdge(narrow.currentTree()->root()->frame.get(), 0, vlPoint(1, 100));
    ASSERT_EQ(AlertCatcher::texts().size(), 1u);
    EXPECT_EQ(AlertCatcher::texts()[0], "\rThere is not enough room to split this frame here.");
    EXPECT_TRUE(narrow.currentTree()->root()->isLeaf());
    EXPECT_EQ(narrow.currentTree()->root()->frame->panelCount(), 1);
}

// A border press collects its nodes through the window: without Control the rails through the
// anchor (deepest first), with Control the nodes with an edge or rail on the pressed line.
TEST(VlFrameWindowLayoutTest, RailDragCollectsTheNodesOnThePressedLine) {
    FakePanels panels(3);
    vlFrameWindowLayout window(false, 308, 228, nullptr, nullptr);  // layout (4, 4, 304, 204)
    vlFrameTree* tree = window.currentTree();
    tree->root()->frame->addPanelAndSelect(panels.at(0));
    tree->splitNode(4, tree->root(), panels.at(1), 0.5);                     // rail at 154
    tree->splitNode(4, tree->root()->secondChild.get(), panels.at(2), 0.5);  // rail at 229
    vlFrameTreeNode* root = tree->root();
    vlFrameTreeNode* right = root->secondChild.get();
    ASSERT_EQ(right->railPosition(), 229);

    std::vector<vlFrameTreeNode*> nodes;
    window.railDragLimits(156, 100, nodes);
    EXPECT_EQ(nodes, std::vector<vlFrameTreeNode*>{root});
    nodes.clear();
    window.railDragLimits(100, 100, nodes);
    EXPECT_TRUE(nodes.empty());

    // Control: the inner node whose left edge lies on 154 comes before the root, its rail's owner.
    window.beginRailDrag(154, 100, nodes);
    EXPECT_EQ(nodes, (std::vector<vlFrameTreeNode*>{right, root}));
    EXPECT_EQ(right->edgeMarks, vlFrameTreeNode::markLeft);
    EXPECT_EQ(root->edgeMarks, vlFrameTreeNode::markRail);

    // The frames' border presses collect the same lists.
    vlFrame* first = root->firstChild->frame.get();
    first->onMouseDown(vlPoint(first->width() - 2, 96), false);
    EXPECT_EQ(first->railNodes, std::vector<vlFrameTreeNode*>{root});
    first->onMouseUp(vlPoint(first->width() - 2, 96));
    first->onMouseDown(vlPoint(first->width() - 2, 96), true);
    EXPECT_EQ(first->railNodes, (std::vector<vlFrameTreeNode*>{right, root}));
    first->onMouseUp(vlPoint(first->width() - 2, 96));
}

// A border dragged through the window stops at 50 pixels per column and 25 per row of the span,
// with or without Control.
TEST(VlFrameWindowLayoutTest, RailDragStopsAtTheMinimumSizes) {
    struct Case {
        const char* what;
        int side;    // of the first split: 4 side by side, 2 one above the other
        bool inner;  // the left column split once more (a rail at 79)
        bool control;
        int32_t target;  // the rail's wanted x (or y), in holder coordinates
        int32_t reached;
    };
    const Case cases[] = {
        {"to x 10", 4, false, false, 10, 4 + 50},
        {"within 20 of the right", 4, false, false, 284, 304 - 50},
        {"free", 4, false, false, 200, 200},
        {"two columns to its left", 4, true, false, 10, 4 + 2 * 50},
        {"rows, up", 2, false, false, 5, 4 + 25},
        {"rows, down", 2, false, false, 200, 204 - 25},
        {"Control, to x 10", 4, false, true, 10, 4 + 50},
        {"Control, within 20 of the right", 4, false, true, 284, 304 - 50},
        {"Control, rows, down", 2, false, true, 200, 204 - 25},
    };
    for (const Case& c : cases) {
        FakePanels panels(3);
        vlFrameWindowLayout window(false, 308, 228, nullptr, nullptr);  // layout (4, 4, 304, 204)
        vlFrameTree* tree = window.currentTree();
        tree->root()->frame->addPanelAndSelect(panels.at(0));
        tree->splitNode(c.side, tree->root(), panels.at(1), 0.5);  // rail at 154 or 104
        vlFrameTreeNode* before = tree->root()->firstChild.get();
        if (c.inner) tree->splitNode(4, before, panels.at(2), 0.5);  // rail at 79
        // The frame just before the rail: its right (or bottom) border lies on it.
        vlFrame* frame = c.inner ? before->secondChild->frame.get() : before->frame.get();
        const bool columns = c.side == 4;
        const vlPoint press =
            columns ? vlPoint(frame->width() - 2, 96) : vlPoint(146, frame->height() - 2);
        const int32_t rail = tree->root()->railPosition();
        const int32_t shift = c.target - rail;
        frame->onMouseDown(press, c.control);
        ASSERT_TRUE(frame->borderDragging) << c.what;
        frame->onMouseMove(columns ? vlPoint(press.x() + shift, press.y())
                                   : vlPoint(press.x(), press.y() + shift));
        frame->onMouseUp(press);
        EXPECT_EQ(tree->root()->railPosition(), c.reached) << c.what;
        const vlRect b = tree->root()->firstChild->currentRect();
        EXPECT_EQ(columns ? b.right() : b.bottom(), c.reached) << c.what;
        EXPECT_TRUE(tree->isValid()) << c.what;
    }
}

TEST(VlFrameWindowLayoutTest, StoredWorkspacesAreShownOrReplacedByTheDefault) {
    FakePanels panels(6);
    vlFrameWindowLayout window(false, 808, 628, nullptr, nullptr);  // layout 800 x 600
    vlFrameTree stored;
    stored.rootNode = std::make_unique<vlFrameTreeNode>(1, vlRect(4, 4, 404, 304), 100,
                                                        std::make_unique<vlFrameTreeNode>(),
                                                        std::make_unique<vlFrameTreeNode>());
    stored.rootNode->firstChild->frameRect.set(4, 4, 104, 304);
    stored.rootNode->firstChild->panelNumbers = {3};
    stored.rootNode->secondChild->frameRect.set(104, 4, 404, 304);
    stored.rootNode->secondChild->panelNumbers = {1, 2};
    window.useTree(stored, &panels, 6);
    vlFrameTreeNode* root = window.currentTree()->root();
    EXPECT_EQ(root->splitAmount, 200);
    ASSERT_TRUE(root->firstChild->frame);
    EXPECT_EQ(root->firstChild->frame->panelAt(0), panels.at(3));
    EXPECT_TRUE(root->secondChild->frame->bounds().equals(vlRect(204, 4, 804, 604)));

    // The same tree with a child off its parent's rail shows the default layout instead.
    stored.rootNode->secondChild->frameRect.setLeft(90);
    window.useTree(stored, &panels, 6);
    root = window.currentTree()->root();
    EXPECT_TRUE(root->isLeaf());
    ASSERT_TRUE(root->frame);
    EXPECT_EQ(root->frame->panelCount(), 6);
    EXPECT_TRUE(root->frame->bounds().equals(vlRect(4, 4, 804, 604)));
}

// A window made with an initial tree starts with a copy of it fitted to the window; its frames
// come when a workspace is applied, and the caller's tree stays as it was.
TEST(VlFrameWindowLayoutTest, AnInitialTreeIsCopiedAndFittedWithoutFrames) {
    FakePanels panels(2);
    vlFrameTree initial;
    initial.rootNode = std::make_unique<vlFrameTreeNode>(1, vlRect(4, 4, 404, 304), 100,
                                                         std::make_unique<vlFrameTreeNode>(),
                                                         std::make_unique<vlFrameTreeNode>());
    initial.rootNode->firstChild->frameRect.set(4, 4, 104, 304);
    initial.rootNode->firstChild->panelNumbers = {0};
    initial.rootNode->secondChild->frameRect.set(104, 4, 404, 304);
    initial.rootNode->secondChild->panelNumbers = {1};
    vlFrameWindowLayout window(false, 808, 628, nullptr, nullptr, &initial);
    vlFrameTreeNode* root = window.currentTree()->root();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root, initial.rootNode.get());
    EXPECT_TRUE(root->frameRect.equals(vlRect(4, 4, 804, 604)));
    EXPECT_EQ(root->splitAmount, 200);
    EXPECT_FALSE(root->firstChild->frame);
    EXPECT_TRUE(initial.rootNode->frameRect.equals(vlRect(4, 4, 404, 304)));

    window.useTree(*window.currentTree(), &panels, 2);
    root = window.currentTree()->root();
    ASSERT_TRUE(root->secondChild->frame);
    EXPECT_EQ(root->secondChild->frame->panelAt(0), panels.at(1));

    // A tree without a root gives the default layout's one frame.
    vlFrameTree empty;
    vlFrameWindowLayout fallback(false, 808, 628, nullptr, nullptr, &empty);
    ASSERT_TRUE(fallback.currentTree()->root()->frame);
}

TEST(VlFrameWindowLayoutTest, WorkspaceNamesTellCancelFromEmpty) {
    AlertCatcher alerts;
    FakeManager manager;
    ScriptedPrompts prompts;
    for (int i = 0; i < 5; ++i)
        manager.users.push_back(FakeManager::named("U" + std::to_string(i)));
    manager.systems.push_back(FakeManager::named("Standard"));
    vlFrameWindowLayout window(false, 800, 600, &manager, &prompts);

    // An empty answer is refused and asked again; Cancel ends the command without saving.
    prompts.texts = {{vlPromptResult::empty, ""}, {vlPromptResult::cancelled, ""}};
    window.onWorkspaceMenu(3, false, false, false);
    EXPECT_EQ(prompts.proposed, (std::vector<std::string>{"Workspace 6", "Workspace 6"}));
    ASSERT_EQ(AlertCatcher::texts().size(), 1u);
    EXPECT_EQ(AlertCatcher::texts()[0], "\rPlease enter some text.");
    EXPECT_TRUE(manager.savedLayouts.empty());

    // A system name is refused, a user name needs Yes to be overwritten.
    prompts.proposed.clear();
    prompts.texts = {{vlPromptResult::accepted, "Standard"},
                     {vlPromptResult::accepted, "U2"},
                     {vlPromptResult::accepted, "U3"}};
    prompts.yesNo = {false, true};
    window.onWorkspaceMenu(3, false, false, false);
    ASSERT_EQ(manager.savedLayouts.size(), 1u);
    EXPECT_EQ(manager.savedLayouts[0], (std::pair<std::string, bool>{"U3", false}));
    EXPECT_EQ(prompts.questions[1], "\rWould you like to overwrite 'U3'?");

    // Control and Alt: a system workspace with its own proposed name.
    prompts.proposed.clear();
    prompts.texts = {{vlPromptResult::accepted, "Sys"}};
    window.onWorkspaceMenu(3, true, true, false);
    EXPECT_EQ(prompts.proposed[0], "Sys Workspace 6");
    EXPECT_EQ(manager.savedLayouts.back(), (std::pair<std::string, bool>{"Sys", true}));
    // The menu lists the workspaces after the command.
    const auto& items = window.menuItems();
    EXPECT_EQ(items.back().text, "U4");
    EXPECT_EQ(items.back().id, 404);
}

TEST(VlFrameWindowLayoutTest, WorkspaceButtons) {
    FakeManager manager;
    ScriptedPrompts prompts;
    vlFrameWindowLayout window(false, 800, 600, &manager, &prompts);
    window.buildWorkspaceMenu();
    EXPECT_EQ(window.buttonLabel(0), "- unassigned -");

    // Alt on an empty button asks nothing and saves nothing.
    window.onWorkspaceButton(0, 0, true, false);
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_TRUE(manager.saved.empty());

    // A click on an empty button assigns the current layout.
    prompts.texts = {{vlPromptResult::accepted, "Mine \"A\""}};
    window.onWorkspaceButton(0, 0, false, false);
    ASSERT_TRUE(manager.buttons[0]);
    EXPECT_EQ(manager.buttons[0]->treeType, vlFrameTree::treeButton);
    EXPECT_EQ(window.buttonLabel(0), "Mine \"A\"");
    EXPECT_EQ(manager.saved, (std::vector<int>{2}));

    // A plain click applies it; Shift proposes its name and reassigns.
    manager.applied.clear();
    window.onWorkspaceButton(0, 0, false, false);
    EXPECT_EQ(manager.applied, (std::vector<vlFrameTree*>{manager.buttons[0].get()}));
    prompts.proposed.clear();
    prompts.texts = {{vlPromptResult::accepted, "Again"}};
    window.onWorkspaceButton(0, 0, false, true);
    EXPECT_EQ(prompts.proposed, (std::vector<std::string>{"Mine \"A\""}));
    EXPECT_EQ(manager.buttons[0]->name, "Again");

    // "Button 3" of the assign submenu assigns even over a held workspace.
    manager.buttons[2] = FakeManager::named("Held");
    prompts.proposed.clear();
    prompts.texts = {{vlPromptResult::accepted, "Third"}};
    window.onWorkspaceMenu(203, false, false, false);
    EXPECT_EQ(prompts.proposed, (std::vector<std::string>{"Held"}));
    EXPECT_EQ(manager.buttons[2]->name, "Third");

    // Alt with Yes clears the button.
    prompts.yesNo = {true};
    window.onWorkspaceButton(2, 0, true, false);
    EXPECT_FALSE(manager.buttons[2]);
    EXPECT_EQ(window.buttonLabel(2), "- unassigned -");
    EXPECT_EQ(prompts.questions.back(),
              "\rWould you like to clear this button?\r\rCurrently named: Third");
}

TEST(VlFrameWindowLayoutTest, CommandsOfTheWindow) {
    FakeManager manager;
    ScriptedPrompts prompts;
    vlFrameWindowLayout window(true, 800, 600, &manager, &prompts);
    // Cancel with an empty undo history ends the editing mode at once.
    EXPECT_TRUE(window.onCommand(1, 0, false, false, false));
    EXPECT_TRUE(window.cancelled);
    EXPECT_EQ(manager.ended, (std::vector<bool>{true}));
    EXPECT_TRUE(prompts.questions.empty());
    // With changes made, No keeps the editing mode.
    vlFrameWindowLayout second(true, 800, 600, &manager, &prompts);
    manager.undo = 2;
    prompts.yesNo = {false};
    EXPECT_TRUE(second.onCommand(1, 0, false, false, false));
    EXPECT_FALSE(second.cancelled);
    EXPECT_EQ(manager.ended.size(), 1u);
    EXPECT_TRUE(second.onCommand(0, 0, false, false, false));
    EXPECT_EQ(manager.ended.back(), false);
    EXPECT_TRUE(second.onCommand(3000, 7, false, false, false));
    EXPECT_EQ(manager.commands, (std::vector<int>{3007}));
    EXPECT_FALSE(second.onCommand(3000, -12345, false, false, false));
    EXPECT_FALSE(second.onCommand(77, 0, false, false, false));
}

TEST(VlFrameWindowLayoutTest, CamerasSwapBetweenSingleAndSplitViews) {
    struct Case {
        int panel, workspace;
        bool swap;
    };
    for (const Case& c : {Case{1, 3, true}, Case{1, 2, false}, Case{4, 1, true}, Case{3, 4, false},
                          Case{0, 3, false}}) {
        EXPECT_EQ(vlFrameWindowLayout::swapsCameras(c.panel, c.workspace), c.swap)
            << c.panel << " " << c.workspace;
    }
}

}  // namespace vl_frame_window_layout_test
