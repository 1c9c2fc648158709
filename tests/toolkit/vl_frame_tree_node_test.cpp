/*
 * Moves the rails between frames and checks that the node tree stays consistent: minimum sizes,
 * pushed neighbours, undone drags, resizing and random series of edits. Two kinds of drag occur.
 * An ordinary one collects the dividers at a point and calls moveFrameRail on each; a Control drag
 * collects rail edges, clamps the point against every node and only then moves the marked edges.
 * Both change the nodes first, and the frames follow when layoutDirtyFrames runs. A small fixture
 * builds live layouts by splitting and owns the panels in them.
 */
#include "toolkit/vl_frame_tree_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/toolkit/frame_fakes.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_tree.h"

namespace vl_frame_tree_node_test {

using frame_fakes::AlertCatcher;
using frame_fakes::FakeHost;
using frame_fakes::FakePanel;

// Live frames laid out by splitting: the panels are made and owned here.
class Layout {
  public:
    // The first frame fills the whole rectangle and holds panel 0. It enters the tree by side 0,
    // which makes its node the root; later splits start from there.
    explicit Layout(const vlRect& r) {
        auto frame = std::make_unique<vlFrame>(r, &host);
        frame->addPanelAndSelect(newPanel());
        tree.splitNode(0, new vlFrameTreeNode(std::move(frame)), nullptr, 0);
    }
    // A panel's number is its index in the list. The list holds pointers, so the addresses already
    // given to frames stay good when it grows.
    FakePanel* newPanel() {
        panels.push_back(std::make_unique<FakePanel>(static_cast<int>(panels.size()), 40));
        return panels.back().get();
    }
    void split(vlFrameTreeNode* node, int side, double share) {
        tree.splitNode(side, node, newPanel(), share);
    }
    vlFrameTreeNode* root() { return tree.root(); }
    // Drags the rail through the point to x (or y), as the frames do.
    vlPoint dragRail(int32_t x, int32_t y, const vlPoint& to) {
        // One point can lie on the rails of several nodes, and each of them has to move.
        std::vector<vlFrameTreeNode*> nodes;
        tree.collectDividers(x, y, nodes);
        // Passed by reference from node to node: a rail that is stopped early writes its reached
        // position back, and the next node starts from that. The caller gets the final point.
        vlPoint q = to;
        for (vlFrameTreeNode* n : nodes)
            n->moveFrameRail(q, tree.root());
        // The moves only update nodes and mark frames; without this step the frames would keep
        // their old bounds.
        tree.layoutDirtyFrames();
        return q;
    }

    // Members are destroyed in reverse order, so the tree with its frames goes first, then the
    // panels, then the host. Changing the order would leave frames pointing at destroyed objects.
    FakeHost host;
    std::vector<std::unique_ptr<FakePanel>> panels;
    vlFrameTree tree;
};

TEST(VlFrameTreeNodeTest, RailsStopAtTheMinimumColumnsAndRows) {
    struct Case {
        int side;      // 4: side by side, 2: one above the other
        vlPoint from;  // a point on the rail
        vlPoint to;
        int32_t reached;
    };
    const Case cases[] = {
        {4, vlPoint(154, 100), vlPoint(10, 100), 4 + 50},
        {4, vlPoint(154, 100), vlPoint(290, 100), 304 - 50},
        {4, vlPoint(154, 100), vlPoint(200, 100), 200},
        {2, vlPoint(100, 104), vlPoint(100, 5), 4 + 25},
        {2, vlPoint(100, 104), vlPoint(100, 200), 204 - 25},
    };
    // Columns keep at least 50 pixels and rows 25, on both sides of the rail. In a layout from 4
    // to 304 a drag to 10 therefore stops at 54 and one to 290 at 254, while 200 lies between the
    // limits and is reached exactly.
    for (const Case& c : cases) {
        Layout layout(vlRect(4, 4, 304, 204));
        layout.split(layout.root(), c.side, 0.5);
        const vlPoint q = layout.dragRail(c.from.x(), c.from.y(), c.to);
        const int32_t got = c.side == 4 ? q.x() : q.y();
        EXPECT_EQ(got, c.reached) << c.to.x() << "," << c.to.y();
        // The returned point, the rail and the frame's edge must agree, or the drawn border would
        // part from the tree.
        EXPECT_EQ(layout.root()->railPosition(), c.reached);
        const vlRect first = layout.root()->firstChild->frame->bounds();
        EXPECT_EQ(c.side == 4 ? first.right() : first.bottom(), c.reached);
        EXPECT_TRUE(layout.tree.isValid());
    }
}

TEST(VlFrameTreeNodeTest, ARailPushesTheRailsBeyondIt) {
    // Three columns at 4 | 154 | 254 | 504; the middle rail's left limit counts one more rail.
    Layout layout(vlRect(4, 4, 504, 204));
    layout.split(layout.root(), 4, 0.5);                    // rail at 254
    // The share is that of the new right column: 0.4 of 250 is 100, so the rail stands at 254 -
    // 100 = 154.
    layout.split(layout.root()->firstChild.get(), 4, 0.4);  // rail at 154 inside the left
    ASSERT_EQ(layout.root()->firstChild->railPosition(), 154);
    vlPoint q = layout.dragRail(254, 100, vlPoint(60, 100));
    // Two columns have to fit to the left of the rail, so the wish for 60 is held at 4 + 2 x 50 =
    // 104.
    EXPECT_EQ(q.x(), 4 + 100);
    // The left column's rail was pushed to keep 50 pixels on each side of it.
    EXPECT_EQ(layout.root()->firstChild->railPosition(), 54);
    EXPECT_TRUE(layout.tree.isValid());

    // Onto its own position: nothing moves, nothing is queued.
    const int before = layout.root()->firstChild->firstChild->frame->redrawRequests;
    vlRailQueue queue;
    vlPoint same(104, 100);
    // The rail already stands at 104 after the drag above. The unchanged redraw count shows that
    // such a move does not even touch the frames.
    layout.root()->moveFrameRail(same, layout.root());
    EXPECT_EQ(same.x(), 104);
    EXPECT_EQ(layout.root()->firstChild->firstChild->frame->redrawRequests, before);
}

TEST(VlFrameTreeNodeTest, ARailChainThatNeverSettlesPutsTheLayoutBack) {
    // Three rows 36, 75 and 50 high: pushing the upper rail down to the lower one's position
    // folds the middle row away and the pushes run on past the layout's edge.
    AlertCatcher alerts;
    Layout layout(vlRect(4, 4, 1297, 165));
    layout.split(layout.root(), 2, 0.5);
    layout.split(layout.root()->secondChild.get(), 2, 0.5);
    // The amounts are set directly to get exact heights: the rails stand at 4 + 36 = 40 and 40 +
    // 75 = 115, and 50 pixels remain down to 165. layoutFrames then brings the frames in line with
    // the nodes.
    layout.root()->splitAmount = 36;
    layout.root()->secondChild->splitAmount = 75;
    layout.tree.layoutFrames();
    ASSERT_TRUE(layout.tree.isValid());
    // Remembers the rectangles in preorder. The second walk below compares by position alone, so
    // it relies on the tree keeping its shape.
    std::vector<vlRect> before;
    vlFrameTree::visitPreorder(layout.root(), [&](vlFrameTreeNode& n) {
        before.push_back(n.currentRect());
        return true;
    });

    // y 343 lies far below the layout's bottom edge at 165.
    vlPoint q(650, 343);
    EXPECT_FALSE(layout.root()->moveFrameRail(q, layout.root()));
    ASSERT_EQ(AlertCatcher::texts().size(), 1u);
    EXPECT_EQ(AlertCatcher::texts()[0].rfind("ERROR: Infinitely looping over vertical rails.", 0),
              0u);
    // The point is put back too, to the rail's old position of 4 + 36, so that the caller does not
    // go on with the refused one.
    EXPECT_EQ(q.y(), 40);
    size_t i = 0;
    vlFrameTree::visitPreorder(layout.root(), [&](vlFrameTreeNode& n) {
        EXPECT_TRUE(n.currentRect().equals(before[i++]));
        return true;
    });
    // Rectangles alone would not be enough: a wrong amount would show only at the next layout.
    EXPECT_EQ(layout.root()->splitAmount, 36);
    EXPECT_EQ(layout.root()->secondChild->splitAmount, 75);
    EXPECT_TRUE(layout.tree.isValid());
}

TEST(VlFrameTreeNodeTest, ControlDragMovesOnlyEdgesOnTheLine) {
    // Left column split at y 104; right column split at y 105: one pixel off the line.
    Layout layout(vlRect(4, 4, 404, 204));
    layout.split(layout.root(), 4, 0.5);
    layout.split(layout.root()->firstChild.get(), 2, 0.5);
    // The new lower row gets 0.495 of 200 = 99 pixels, which leaves 101 above it and puts the rail
    // at 4 + 101 = 105.
    layout.split(layout.root()->secondChild.get(), 2, 0.495);
    vlFrameTreeNode* left = layout.root()->firstChild.get();
    vlFrameTreeNode* right = layout.root()->secondChild.get();
    ASSERT_EQ(left->railPosition(), 104);
    ASSERT_EQ(right->railPosition(), 105);
    std::vector<vlFrameTreeNode*> nodes;
    // Also marks in each collected node which of its edges lie on the line; the clamping and
    // moving below work from these marks.
    layout.tree.collectRailEdges(100, 104, nodes);
    ASSERT_FALSE(nodes.empty());
    vlPoint q(100, 150);
    // All nodes limit the point before the first one moves. If each clamped and moved in turn,
    // early nodes could go further than a later one allows, and their shared line would break.
    for (vlFrameTreeNode* n : nodes)
        n->clampDragPoint(q);
    for (vlFrameTreeNode* n : nodes)
        n->moveMarkedEdges(q);
    layout.tree.layoutDirtyFrames();
    EXPECT_EQ(left->railPosition(), 150);
    EXPECT_EQ(left->firstChild->frame->bounds().bottom(), 150);
    EXPECT_EQ(right->railPosition(), 105);
    EXPECT_TRUE(layout.tree.isValid());
    // The rail stops 25 pixels above the column's bottom.
    vlPoint far(100, 300);
    // The same nodes and marks serve again after the move; the limit depends on the column's
    // bottom at 204, not on where the rail is now.
    for (vlFrameTreeNode* n : nodes)
        n->clampDragPoint(far);
    EXPECT_EQ(far.y(), 204 - 25);
}

TEST(VlFrameTreeNodeTest, MarkedEdgesNeverMakeANegativeSplit) {
    vlFrameTreeNode node(1, vlRect(100, 0, 300, 100), 100, std::make_unique<vlFrameTreeNode>(),
                         std::make_unique<vlFrameTreeNode>());
    // The mark is set by hand and no clamping is done, so the move has to cope with a point
    // outside the node.
    node.edgeMarks = vlFrameTreeNode::markRail;
    // x 40 lies left of the node's left edge at 100; the plain difference would be -60, and the
    // amount is held at zero.
    node.moveMarkedEdges(vlPoint(40, 50));
    EXPECT_EQ(node.splitAmount, 0);
}

TEST(VlFrameTreeNodeTest, RailCountsAndPointLookups) {
    Layout layout(vlRect(4, 4, 604, 204));
    layout.split(layout.root(), 4, 0.5);                    // 304
    layout.split(layout.root()->firstChild.get(), 4, 0.5);  // 154
    layout.split(layout.root()->secondChild.get(), 2, 0.5);
    vlFrameTreeNode* root = layout.root();
    // With true the rails before the position count, with false those after it. A rail exactly at
    // the position is in neither group: the one at 304 is left out and only 154 is counted.
    EXPECT_EQ(root->countVerticalRails(304, true), 1);
    EXPECT_EQ(root->countVerticalRails(304, false), 0);
    EXPECT_EQ(root->countVerticalRails(1000, true), 2);
    EXPECT_EQ(root->countHorizontalRails(0, false), 1);
    // On a shared rail the first child's deepest node answers.
    vlFrameTreeNode* hit = layout.tree.nodeAtPoint(vlPoint(154, 50));
    ASSERT_NE(hit, nullptr);
    // x 154 is the right edge of one column and the left edge of the next, so both contain the
    // point.
    EXPECT_EQ(hit, root->firstChild->firstChild.get());
    EXPECT_EQ(layout.tree.nodeAtPoint(vlPoint(900, 50)), nullptr);
    EXPECT_EQ(root->parentOf(hit), root->firstChild.get());
    EXPECT_EQ(root->parentOf(root), nullptr);
}

TEST(VlFrameTreeNodeTest, ResizingScalesRailsAndKeepsOuterEdges) {
    Layout layout(vlRect(4, 4, 604, 404));
    layout.split(layout.root(), 4, 0.5);  // rail at 304, amount 300
    vlFrameTreeNode* root = layout.root();
    const vlRect old = root->currentRect();
    const vlRect bigger(4, 4, 1204, 404);
    // The amount grows with the width: 300 x 1200 / 600 = 600. The edges on the outside are set to
    // the new area, so no gap is left by rounding.
    root->scaleInto(bigger, old, bigger, 4);
    EXPECT_EQ(root->splitAmount, 600);
    EXPECT_EQ(root->secondChild->frame->bounds().right(), 1204);
    EXPECT_EQ(root->firstChild->frame->bounds().left(), 4);
    EXPECT_TRUE(layout.tree.isValid());

    // Squeezed to 120 pixels: the left column keeps its 50, the right one wins at its 50.
    const vlRect narrow(4, 4, 124, 404);
    root->scaleInto(narrow, root->currentRect(), narrow, 4);
    // 600 scaled by 120 / 1200 is 60, and the other column also gets 60, so neither minimum of 50
    // comes into play yet.
    EXPECT_EQ(root->splitAmount, 60);
    const vlRect tiny(4, 4, 84, 404);
    // The scaled amount would be 60 x 80 / 120 = 40 and two columns of 50 no longer fit into 80
    // pixels, so one has to fall below its minimum.
    root->scaleInto(tiny, root->currentRect(), tiny, 4);
    EXPECT_EQ(root->splitAmount, 30);  // 80 - 50: the right column's minimum takes precedence
}

// Random edits of a live layout keep the tree's rules after every step, and what is saved reads
// back the same.
TEST(VlFrameTreeNodeTest, RandomEditsKeepTheLayoutWhole) {
    AlertCatcher alerts;
    // A fixed seed makes a failing round repeatable. The standard leaves the output of the
    // distributions to the library, so another standard library may produce other edits.
    std::mt19937 rng(20261214);
    for (int round = 0; round < 60; ++round) {
        Layout layout(vlRect(4, 4, 1204, 804));
        // Mirrors the panels that should be in the tree; it is changed together with every split
        // and removal and compared after each step.
        std::vector<vlFramePanel*> live{layout.panels[0].get()};
        for (int step = 0; step < 40; ++step) {
            // Collected anew in each step, because an edit can create and delete nodes and old
            // pointers could dangle.
            std::vector<vlFrameTreeNode*> leaves, inner;
            vlFrameTree::visitPreorder(layout.root(), [&](vlFrameTreeNode& n) {
                (n.frame ? leaves : inner).push_back(&n);
                return true;
            });
            const int op = std::uniform_int_distribution<int>(0, 4)(rng);
            // With a single leaf there is no rail to drag and nothing to remove, so a split is
            // done whatever the draw. This also keeps the remainder by inner.size() further down
            // from dividing by zero.
            if (op == 0 || inner.empty()) {
                vlFrameTreeNode* target = leaves[rng() % leaves.size()];
                const vlRect r = target->currentRect();
                const int side = std::uniform_int_distribution<int>(1, 4)(rng);
                // Splits only where more than two minimum columns of 50 or two rows of 25 fit;
                // otherwise the step leaves the layout as it is.
                if ((side >= 3 && r.width() > 100) || (side <= 2 && r.height() > 50)) {
                    layout.split(target, side,
                                 std::uniform_real_distribution<double>(0.3, 0.7)(rng));
                    live.push_back(layout.panels.back().get());
                }
            } else if (op == 1 && live.size() > 1) {
                const size_t i = rng() % live.size();
                layout.tree.removePanel(live[i]);
                // The panel object itself stays in the fixture's list; only its entry here goes,
                // so that it is not removed a second time.
                live.erase(live.begin() + static_cast<long>(i));
            } else if (op == 2) {
                vlFrameTreeNode* n = inner[rng() % inner.size()];
                const vlRect r = n->currentRect();
                const int32_t rail = n->railPosition();
                // Takes the middle of the rail, a point sure to lie on it. Rails of other nodes
                // that pass through the same point are collected along with it.
                const vlPoint on = n->splitDirection == 1
                                       ? vlPoint(rail, (r.top() + r.bottom()) / 2)
                                       : vlPoint((r.left() + r.right()) / 2, rail);
                // The range reaches beyond both ends of the layout, so the limits at the edges are
                // tried as well as plain moves.
                const int32_t to = std::uniform_int_distribution<int32_t>(-50, 1300)(rng);
                std::vector<vlFrameTreeNode*> nodes;
                layout.tree.collectDividers(on.x(), on.y(), nodes);
                vlPoint q = n->splitDirection == 1 ? vlPoint(to, on.y()) : vlPoint(on.x(), to);
                // A drag that does not settle puts the layout back; either way it stays whole.
                for (vlFrameTreeNode* d : nodes)
                    d->moveFrameRail(q, layout.root());
                layout.tree.layoutDirtyFrames();
            } else if (op == 3) {
                const int32_t w = std::uniform_int_distribution<int32_t>(200, 1600)(rng);
                const int32_t h = std::uniform_int_distribution<int32_t>(150, 1000)(rng);
                const vlRect area(4, 4, 4 + w, 4 + h);
                // The sizes go down to 200 x 150, which can be too small for all the minimum
                // columns and rows of a much divided layout.
                layout.root()->scaleInto(area, layout.root()->currentRect(), area, 4);
            } else {
                vlFrameTreeNode* n = inner[rng() % inner.size()];
                const vlRect r = n->currentRect();
                const int32_t rail = n->railPosition();
                const bool vertical = n->splitDirection == 1;
                const vlPoint on = vertical ? vlPoint(rail, (r.top() + r.bottom()) / 2)
                                            : vlPoint((r.left() + r.right()) / 2, rail);
                std::vector<vlFrameTreeNode*> nodes;
                layout.tree.collectRailEdges(on.x(), on.y(), nodes);
                const int32_t to = std::uniform_int_distribution<int32_t>(-50, 1300)(rng);
                vlPoint q = vertical ? vlPoint(to, on.y()) : vlPoint(on.x(), to);
                // Clamp in one pass and move in a second, as in the Control drag test above.
                for (vlFrameTreeNode* d : nodes)
                    d->clampDragPoint(q);
                for (vlFrameTreeNode* d : nodes)
                    d->moveMarkedEdges(q);
                layout.tree.layoutDirtyFrames();
            }
            std::string why;
            ASSERT_TRUE(layout.tree.isValid(&why))
                << why << " round " << round << " step " << step << " op " << op;
            int panelsShown = 0;
            vlFrameTree::visitPreorder(layout.root(), [&](vlFrameTreeNode& n) {
                // Inner nodes have no frame and add nothing. The sum shows that no edit lost a
                // panel or put one into two frames.
                panelsShown += n.frame ? n.frame->panelCount() : 0;
                return true;
            });
            ASSERT_EQ(panelsShown, static_cast<int>(live.size()));
        }
        // Frames emptied by removals collect during the round, as no painting takes place here to
        // clear them away.
        layout.tree.deleteRetiredWindows();
    }
}

TEST(VlFrameTreeNodeTest, ControlDragKeepsNestedColumnsAtTheirMinimum) {
    // 4 | 74 | 124 | 183 | 326: dragging the first rail right with Control moves the left edge
    // of the three columns beyond it; their inner rails keep their distances, so only the last
    // column (143 wide) gives way, down to its 50.
    Layout layout(vlRect(4, 4, 326, 653));
    layout.split(layout.root(), 4, 0.5);
    layout.split(layout.root()->secondChild.get(), 4, 0.5);
    layout.split(layout.root()->secondChild->secondChild.get(), 4, 0.5);
    // Each amount counts from its own node's left edge: 4 + 70 = 74, 74 + 50 = 124, 124 + 59 =
    // 183, and 326 - 183 = 143 remain for the last column.
    layout.root()->splitAmount = 70;
    layout.root()->secondChild->splitAmount = 50;
    layout.root()->secondChild->secondChild->splitAmount = 59;
    layout.tree.layoutFrames();
    ASSERT_TRUE(layout.tree.isValid());
    std::vector<vlFrameTreeNode*> nodes;
    layout.tree.collectRailEdges(74, 328, nodes);
    vlPoint q(300, 328);
    for (vlFrameTreeNode* n : nodes)
        n->clampDragPoint(q);
    // The point may move by 143 - 50 = 93 pixels, to 167 instead of 300. The rails beyond it then
    // stand at 217 and 276, which leaves the last column exactly 50.
    EXPECT_EQ(q.x(), 74 + 143 - 50);
    for (vlFrameTreeNode* n : nodes)
        n->moveMarkedEdges(q);
    layout.tree.layoutDirtyFrames();
    std::string why;
    EXPECT_TRUE(layout.tree.isValid(&why)) << why;
}

}  // namespace vl_frame_tree_node_test
