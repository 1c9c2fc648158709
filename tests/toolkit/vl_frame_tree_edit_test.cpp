/*
 * Edits whole layouts through vlFrameTree: splitting a node, dropping and inserting panels, and
 * removing them so that neighbours take over the space. Most tests start from one frame that fills
 * the layout, edit it, and then compare node rectangles, split amounts and panels with worked-out
 * values. Many edits are followed by isValid, which checks the tree's own rules. An inner node
 * carries a split direction and amount and two children; a leaf carries a frame. Panels and host
 * are declared before the tree, so that they outlive the frames pointing to them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/toolkit/frame_fakes.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_tree.h"

namespace vl_frame_tree_edit_test {

using frame_fakes::AlertCatcher;
using frame_fakes::FakeHost;
using frame_fakes::FakePanel;
using frame_fakes::FakePanels;

// A live layout of one frame on r holding the given panels.
std::unique_ptr<vlFrameTree> oneFrame(const vlRect& r, FakeHost& host,
                                      std::vector<vlFramePanel*> panels) {
    auto tree = std::make_unique<vlFrameTree>();
    auto frame = std::make_unique<vlFrame>(r, &host);
    for (vlFramePanel* p : panels)
        frame->addPanelAndSelect(p);
    // Side 0 puts the node in as the root of an empty tree. The node is handed over as a raw
    // pointer and belongs to the tree from then on.
    tree->splitNode(0, new vlFrameTreeNode(std::move(frame)), nullptr, 0);
    return tree;
}

bool sameRect(const vlRect& a, const vlRect& b) {
    return a.equals(b);
}

TEST(VlFrameTreeEditTest, SplittingALeafOnEachSide) {
    struct Case {
        int side;
        double share;
        vlRect newFrame, oldFrame;
        int direction, amount;
    };
    const Case cases[] = {
        {1, 0.25, vlRect(4, 4, 304, 54), vlRect(4, 54, 304, 204), 2, 50},
        {2, 0.25, vlRect(4, 154, 304, 204), vlRect(4, 4, 304, 154), 2, 150},
        {3, 0.25, vlRect(4, 4, 79, 204), vlRect(79, 4, 304, 204), 1, 75},
        {4, 0.25, vlRect(229, 4, 304, 204), vlRect(4, 4, 229, 204), 1, 225},
        {3, 0.0, vlRect(4, 4, 154, 204), vlRect(154, 4, 304, 204), 1, 150},
        {1, 1.0, vlRect(4, 4, 304, 104), vlRect(4, 104, 304, 204), 2, 100},
    };
    // The area is 300 x 200 at 4,4. The share belongs to the new frame, but the amount is the size
    // of the first child: a quarter on the right is 75 pixels, so the amount is 300 - 75 = 225.
    // Direction 1 puts the children side by side, 2 one above the other. Shares of 0 and 1 would
    // leave one frame without room and are replaced by a half.
    for (const Case& c : cases) {
        FakeHost host;
        FakePanel old(0, 40), added(1, 40);
        auto tree = oneFrame(vlRect(4, 4, 304, 204), host, {&old});
        tree->splitNode(c.side, tree->root(), &added, c.share);
        vlFrameTreeNode* root = tree->root();
        EXPECT_EQ(root->splitDirection, c.direction) << c.side;
        EXPECT_EQ(root->splitAmount, c.amount) << c.side;
        // The frame has moved into a child; a node never keeps a frame and children together.
        EXPECT_FALSE(root->frame);
        // Top and left come before bottom and right, so a new frame on side 1 or 3 is the first
        // child and otherwise the second.
        const bool newFirst = c.side == 1 || c.side == 3;
        vlFrameTreeNode* fresh = newFirst ? root->firstChild.get() : root->secondChild.get();
        vlFrameTreeNode* kept = newFirst ? root->secondChild.get() : root->firstChild.get();
        EXPECT_TRUE(sameRect(fresh->frame->bounds(), c.newFrame)) << c.side;
        EXPECT_TRUE(sameRect(kept->frame->bounds(), c.oldFrame)) << c.side;
        EXPECT_EQ(fresh->frame->panelAt(0), &added);
        EXPECT_EQ(fresh->frame->selectedTab, 0);
        EXPECT_EQ(kept->frame->panelAt(0), &old);
        EXPECT_TRUE(tree->isValid());
    }
}

TEST(VlFrameTreeEditTest, SplittingTheRootCompressesTheOldLayout) {
    FakeHost host;
    FakePanel a(0, 40), b(1, 40), c(2, 40);
    auto tree = oneFrame(vlRect(4, 4, 804, 604), host, {&a});
    // The split on the right leaves an inner node at the root, so the next call splits a whole
    // layout and not a leaf.
    tree->splitNode(4, tree->root(), &b, 0.5);  // a | b at x = 404
    tree->splitNode(2, tree->root(), &c, 0.25);
    vlFrameTreeNode* root = tree->root();
    EXPECT_EQ(root->splitDirection, 2);
    EXPECT_EQ(root->splitAmount, 450);  // trunc(0.75 x 600 + 4) - 4
    vlFrameTreeNode* upper = root->firstChild.get();
    EXPECT_TRUE(sameRect(upper->frameRect, vlRect(4, 4, 804, 454)));
    // The old split keeps its amount, since the new row takes height only: 404 - 4 = 400 as
    // before.
    EXPECT_EQ(upper->splitAmount, 400);
    EXPECT_TRUE(sameRect(upper->firstChild->frame->bounds(), vlRect(4, 4, 404, 454)));
    EXPECT_TRUE(sameRect(root->secondChild->frame->bounds(), vlRect(4, 454, 804, 604)));
    std::string why;
    EXPECT_TRUE(tree->isValid(&why)) << why;
}

TEST(VlFrameTreeEditTest, SecondRootIsRefused) {
    AlertCatcher alerts;
    FakeHost host;
    auto tree = oneFrame(vlRect(4, 4, 304, 204), host, {});
    auto stray = std::make_unique<vlFrameTreeNode>();
    // The refusal comes before the tree takes the node, so the stray still belongs to the test and
    // is freed by it.
    EXPECT_THROW(tree->splitNode(0, stray.get(), nullptr, 0), vlBadTreeTop);
    ASSERT_EQ(AlertCatcher::texts().size(), 1u);
    EXPECT_EQ(AlertCatcher::texts()[0], "Bad Tree Top!");
}

TEST(VlFrameTreeEditTest, DroppingTabsOnBandsAndFrames) {
    struct Case {
        int width;
        vlPoint at;
        bool alert;
        int splits;
    };
    // Target frame at x 200.., 200 high; the source frame is at x 4..200.
    const Case cases[] = {
        {100, vlPoint(201, 100), true, 1},  // left band of a frame 100 wide: no room
        {101, vlPoint(201, 100), false, 2},
        {101, vlPoint(250, 100), false, 1},  // inside: a new tab
        {300, vlPoint(100, 100), false, 1},  // inside its own frame: nothing
    };
    for (const Case& c : cases) {
        AlertCatcher alerts;
        FakeHost host;
        FakePanel a(0, 40), b(1, 40), t(2, 40);
        auto tree = oneFrame(vlRect(4, 4, 200 + c.width, 204), host, {&a, &b});
        // The layout is 196 + width pixels wide, so this share gives the new frame exactly that
        // width and puts its left edge at 200. Later checks on the band and on the inside depend
        // on this, hence the two asserts below.
        tree->splitNode(4, tree->root(), &t, double(c.width) / (196 + c.width));
        vlFrame* source = tree->root()->firstChild->frame.get();
        vlFrame* target = tree->root()->secondChild->frame.get();
        ASSERT_EQ(target->bounds().left(), 200);
        ASSERT_EQ(target->width(), c.width);
        // Set by hand, as no mouse drag happened. It makes the source frame answer on its bands
        // alone, which is why the drop at 100,100 finds no target.
        source->tabTearingOff = true;
        // Two columns of at least 50 pixels must fit with something to spare: a target 100 wide is
        // refused with an alert, one of 101 is split.
        tree->dropPanel(source, 0, c.at);
        EXPECT_EQ(!AlertCatcher::texts().empty(), c.alert) << c.width;
        if (c.alert) {
            EXPECT_EQ(AlertCatcher::texts()[0],
                      "\rThere is not enough room to split this frame here.");
        }
        int vertical = 0, horizontal = 0;
        tree->countSplits(vertical, horizontal);
        EXPECT_EQ(vertical, c.splits) << c.width << " " << c.at.x();
        // Only a drop on the target that raised no alert moves the panel. The source starts with
        // two panels, so losing one does not empty it and the number of splits is not disturbed.
        const bool moved = !c.alert && c.at.x() >= 200;
        EXPECT_EQ(source->panelCount(), moved ? 1 : 2);
        EXPECT_TRUE(tree->isValid());
    }
}

TEST(VlFrameTreeEditTest, RemovingTheLastPanelLetsTheNeighbourGrow) {
    FakeHost host;
    FakePanel a(0, 40), b(1, 40);
    auto tree = oneFrame(vlRect(4, 4, 804, 604), host, {&a});
    tree->splitNode(4, tree->root(), &b, 0.25);
    tree->removePanel(&b);
    vlFrameTreeNode* root = tree->root();
    // The root node itself stays and takes over the frame of the remaining child; it is a leaf
    // again.
    ASSERT_TRUE(root->frame);
    EXPECT_TRUE(root->isLeaf());
    EXPECT_FALSE(root->firstChild || root->secondChild);
    EXPECT_TRUE(sameRect(root->frame->bounds(), vlRect(4, 4, 804, 604)));
    EXPECT_EQ(root->frame->panelAt(0), &a);
    // The emptied frame waits hidden until the next paint.
    ASSERT_EQ(tree->retiredWindows.size(), 1u);
    EXPECT_FALSE(tree->retiredWindows[0]->visible);
    tree->deleteRetiredWindows();
    EXPECT_TRUE(tree->retiredWindows.empty());
    // A root that is itself an empty leaf stays.
    tree->removePanel(&a);
    EXPECT_TRUE(tree->root()->frame);
    EXPECT_EQ(tree->root()->frame->panelCount(), 0);
}

TEST(VlFrameTreeEditTest, CollapsingFillsTheFreedAreaAcrossNestedSplits) {
    FakeHost host;
    FakePanel a(0, 40), b(1, 40), c(2, 40), d(3, 40);
    auto tree = oneFrame(vlRect(4, 4, 804, 604), host, {&a});
    tree->splitNode(4, tree->root(), &b, 0.5);
    vlFrameTreeNode* right = tree->root()->secondChild.get();
    tree->splitNode(2, right, &c, 0.5);
    // The row for d goes above everything, so the two earlier splits are pushed down one level and
    // squeezed from 600 to 450 pixels in height.
    tree->splitNode(1, tree->root(), &d, 0.25);
    ASSERT_TRUE(tree->isValid());
    tree->removePanel(&d);
    std::string why;
    EXPECT_TRUE(tree->isValid(&why)) << why;
    // The nested columns and rows have to stretch back over the freed 150 pixels, not just the
    // node next to the removed one.
    EXPECT_TRUE(sameRect(tree->root()->currentRect(), vlRect(4, 4, 804, 604)));
}

TEST(VlFrameTreeEditTest, InsertingAPanelWhereItWas) {
    FakeHost host;
    FakePanel a(0, 40), b(1, 40), shown(2, 40, 100, 60);
    auto tree = oneFrame(vlRect(4, 4, 804, 604), host, {&a});
    tree->splitNode(4, tree->root(), &b, 0.5);
    // Within 10 % of the right frame's area: a tab there.
    tree->insertPanel(&shown, vlRect(410, 4, 804, 604), &host);
    EXPECT_EQ(tree->root()->secondChild->frame->panelCount(), 2);
    // Taking the panel out again restores the layout, so the next rectangle meets the same two
    // columns.
    tree->removePanel(&shown);

    // A full-width rectangle nearer the bottom: a new row below, as high as the content.
    tree->insertPanel(&shown, vlRect(4, 500, 804, 604), &host);
    vlFrameTreeNode* root = tree->root();
    EXPECT_EQ(root->splitDirection, 2);
    EXPECT_EQ(root->secondChild->frame->panelAt(0), &shown);
    // The new row is 64 high, the panel's 60 plus 4. The expected value repeats the floating-point
    // calculation and its truncation, since a rounded figure could be one pixel off.
    EXPECT_EQ(root->secondChild->frame->bounds().top(),
              4 + static_cast<int>((1 - 64.0 / 600) * 600));
    tree->removePanel(&shown);

    // A tie between top and bottom goes to the top.
    tree->insertPanel(&shown, vlRect(4, 100, 804, 508), &host);
    EXPECT_EQ(tree->root()->firstChild->frame->panelAt(0), &shown);
    EXPECT_TRUE(tree->isValid());

    // Into an empty layout: the panel's frame becomes the root.
    FakePanel lone(5, 40);  // panels outlive the frames that show them
    vlFrameTree empty;
    // With no root there is nothing to split or to join, so the rectangle itself becomes the whole
    // layout.
    empty.insertPanel(&lone, vlRect(4, 4, 404, 304), &host);
    ASSERT_TRUE(empty.root() && empty.root()->frame);
    EXPECT_EQ(empty.root()->frame->panelAt(0), &lone);
}

}  // namespace vl_frame_tree_edit_test
