// The layout edits of vlFrameTree: splitting, inserting, dropping and removing panels, and
// collecting the nodes a rail drag moves.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/alert_message.h"
#include "core/invariant_check.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_tree.h"

namespace vl_frame_tree_edit_detail {

constexpr char kNoRoom[] = "\rThere is not enough room to split this frame here.";
constexpr char kInsertError[] = "\rInsert Panel Error. Please contact Velloran. And try again.";

// Each edge is widened before the subtraction, so the product is formed in 64 bits: 100000 by
// 100000 gives 10000000000, more than 32 bits can hold.
int64_t areaOf(const vlRect& r) {
    return (int64_t{r.right()} - r.left()) * (int64_t{r.bottom()} - r.top());
}

// Follows first children only, and returns null when that chain ends without meeting a frame, as
// in a layout whose leaves still hold panel numbers.
vlFrameHost* holderBelow(vlFrameTreeNode* node) {
    while (node != nullptr) {
        if (node->frame) return node->frame->holder();
        node = node->firstChild.get();
    }
    return nullptr;
}

// Whether ranges [a0, a1] and [b0, b1] share a point, ends included.
bool overlaps(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    auto in = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    // Both directions are tested because one range may lie inside the other: for [0, 10] and [3,
    // 5] neither 0 nor 10 is in [3, 5], but 3 is in [0, 10].
    return in(a0, b0, b1) || in(a1, b0, b1) || in(b0, a0, a1) || in(b1, a0, a1);
}

void include(int32_t& lo, int32_t& hi, int32_t a, int32_t b) {
    lo = std::min({lo, a, b});
    hi = std::max({hi, a, b});
}

}  // namespace vl_frame_tree_edit_detail

using namespace vl_frame_tree_edit_detail;

// Puts panel into a new leaf beside what node holds: side 1 is the top, 2 the bottom, 3 the left
// and anything else the right, and share is the part of the extent the new leaf gets. The node
// object stays where it is and becomes the split, so its parent's pointer remains valid. With a
// null panel the call takes ownership of node as the root instead, and throws if there already is
// one.
void vlFrameTree::splitNode(int side, vlFrameTreeNode* node, vlFramePanel* panel, double share) {
    if (node == nullptr) return;
    if (panel == nullptr) {
        if (rootNode) {
            alertMessage("Bad Tree Top!");
            throw vlBadTreeTop();
        }
        rootNode.reset(node);
        redrawFrames(true);
        return;
    }
    // Written as a negated test so that NaN falls back to one half as well, along with shares of
    // 0, 1 or beyond.
    if (!(share > 0 && share < 1)) share = 0.5;
    // M takes the node's content; the node becomes the split.
    auto moved = std::make_unique<vlFrameTreeNode>();
    moved->frame = std::move(node->frame);
    moved->splitDirection = node->splitDirection;
    moved->frameRect = node->currentRect();
    // The frame has already left node, so currentRect above returned the stored rectangle; the
    // live bounds replace it in both nodes before the geometry below reads it.
    if (moved->frame) node->frameRect = moved->frame->bounds(), moved->frameRect = node->frameRect;
    moved->splitAmount = node->splitAmount;
    moved->firstChild = std::move(node->firstChild);
    moved->secondChild = std::move(node->secondChild);
    moved->depth = node->depth + 1;
    const vlRect layout = rootNode ? rootNode->currentRect() : node->frameRect;
    vlFrameHost* holder = holderBelow(moved.get());

    const vlRect n = node->frameRect;
    const int32_t l = n.left(), t = n.top(), w = n.width(), h = n.height();
    vlRect a, b;
    auto leaf = std::make_unique<vlFrameTreeNode>();
    leaf->depth = node->depth + 1;
    vlFrameTreeNode* leafRaw = leaf.get();
    vlFrameTreeNode* movedRaw = moved.get();
    switch (side) {
        // splitAmount is counted from the top or left edge whichever half is new. With a height of
        // 400 and a share of 0.25, side 1 gives the new leaf the top 100 and an amount of 100.
        case 1: {
            a = vlRect(l, t, l + w, t + static_cast<int32_t>(h * share));
            b = vlRect(l, t + a.height(), l + w, t + h);
            node->splitDirection = 2;
            node->splitAmount = a.height();
            node->firstChild = std::move(leaf);
            node->secondChild = std::move(moved);
            break;
        }
        // Here the old content comes first, so the amount is its size: with the same height and
        // share, y lies 300 below the top and the amount is 300.
        case 2: {
            const int32_t y = static_cast<int32_t>((1 - share) * h + t);
            b = vlRect(l, t, l + w, y);
            a = vlRect(l, y, l + w, t + h);
            node->splitDirection = 2;
            node->splitAmount = y - t;
            node->firstChild = std::move(moved);
            node->secondChild = std::move(leaf);
            break;
        }
        case 3: {
            a = vlRect(l, t, l + static_cast<int32_t>(w * share), t + h);
            b = vlRect(l + a.width(), t, l + w, t + h);
            node->splitDirection = 1;
            node->splitAmount = a.width();
            node->firstChild = std::move(leaf);
            node->secondChild = std::move(moved);
            break;
        }
        default: {
            const int32_t x = static_cast<int32_t>((1 - share) * w + l);
            b = vlRect(l, t, x, t + h);
            a = vlRect(x, t, l + w, t + h);
            node->splitDirection = 1;
            node->splitAmount = x - l;
            node->firstChild = std::move(moved);
            node->secondChild = std::move(leaf);
            break;
        }
    }
    // The node is now a split of the new leaf and what it held.
    FF_CHECK_NE(node->splitDirection, 0);
    FF_CHECK_EQ(node->frame == nullptr, true);
    FF_CHECK_EQ(node->firstChild != nullptr && node->secondChild != nullptr, true);
    node->panelNumbers.clear();
    leafRaw->frame = std::make_unique<vlFrame>(a, holder);
    leafRaw->frameRect = a;
    // A leaf simply takes the rest of the rectangle. A subtree has each of its rectangles squeezed
    // away from the new leaf, measured against the root's rectangle in layout.
    if (movedRaw->frame || movedRaw->isLeaf()) {
        movedRaw->setRect(b);
    } else {
        movedRaw->compressInto(1 - share, side, layout);
    }
    leafRaw->frame->addPanel(panel, true);
    leafRaw->frame->setFrameBounds(leafRaw->frame->bounds());
    visitPreorder(movedRaw, [](vlFrameTreeNode& m) {
        if (m.frame) m.frame->requestRedraw();
        return true;
    });
    leafRaw->frame->requestRedraw();
}

// Finds a place for panel that matches target. A drop zone of about the same area is tried first,
// then a full-width or full-height strip along the edge of the whole layout, and last whatever
// zone was found.
void vlFrameTree::insertPanel(vlFramePanel* panel, const vlRect& target, vlFrameHost* holder) {
    if (panel == nullptr) return;
    // An empty layout gets a single frame without panels on target. The next test then picks that
    // frame with zone 0, so the panel joins it without a split.
    if (!rootNode || (!rootNode->frame && !rootNode->firstChild && !rootNode->secondChild)) {
        rootNode = std::make_unique<vlFrameTreeNode>(std::make_unique<vlFrame>(target, holder));
    }
    vlFrameTreeNode* node = nullptr;
    vlRect best;
    int zone = 0;
    double share = 0.5;
    const int32_t cw = panel->contentWidth(), ch = panel->contentHeight();
    if (rootNode->frame && rootNode->frame->panelCount() == 0) {
        node = rootNode.get();
        best = target;
    } else {
        rootNode->findDropNode(target, cw, ch, best, zone, share, node);
    }
    const int64_t bestArea = areaOf(best);
    // The zero test guards the division. A target of 20000 against a zone of 21000 differs by
    // about 0.05 and is accepted. Zone 0 joins the frame's tabs, and other zones are passed to
    // splitNode as its side.
    if (node != nullptr && bestArea != 0 &&
        std::abs(1.0 - double(areaOf(target)) / double(bestArea)) < 0.1) {
        if (zone == 0 && node->frame)
            node->frame->addPanelAndSelect(panel);
        else
            splitNode(zone, node, panel, share);
        return;
    }
    const vlRect l = rootNode->currentRect();
    // A target at least 95% as wide as the layout splits the root, so the panel runs across
    // everything. A content height of 196 in a layout 800 high gives (196 + 4) / 800 = 0.25; a
    // share of 1 or more becomes one half in splitNode.
    if (l.width() > 0 && double(target.width()) / l.width() >= 0.95) {
        const double s = ch > 0 && l.height() > 0 ? double(ch + 4) / l.height() : 0.5;
        // The strip goes to the layout edge nearer to the target; equal distances go to the top,
        // while in the full-height case below they go to the right.
        const bool below = std::abs(int64_t{target.top()} - l.top()) >
                           std::abs(int64_t{target.bottom()} - l.bottom());
        splitNode(below ? 2 : 1, rootNode.get(), panel, s);
    } else if (l.height() > 0 && double(target.height()) / l.height() >= 0.95) {
        const double s = cw > 0 && l.width() > 0 ? double(cw + 8) / l.width() : 0.5;
        const bool right = std::abs(int64_t{target.left()} - l.left()) >=
                           std::abs(int64_t{target.right()} - l.right());
        splitNode(right ? 4 : 3, rootNode.get(), panel, s);
    } else if (node == nullptr) {
        // No frame accepted the target, so the tree is unchanged and panel has been placed
        // nowhere.
        alertMessage(kInsertError);
    } else if (zone == 0 && node->frame) {
        node->frame->addPanelAndSelect(panel);
    } else {
        splitNode(zone, node, panel, share);
    }
}

// Returns true for a node without a frame or one the point misses, and false once the drop has
// been dealt with, whether it was placed or refused.
bool vlFrameTree::splitFrame(vlFrameTreeNode& node, vlFrame* source, int tabIndex,
                             const vlPoint& p) {
    if (!node.frame) return true;
    vlFrame& f = *node.frame;
    f.clearHover();
    const int z = f.hitTest(p);
    if (z == 0) return true;
    // Tested before the panel leaves source, so a refused drop changes neither frame. A side drop
    // halves the frame, hence the need for more than twice the minimum.
    if (((z == vlFrame::hitLeft || z == vlFrame::hitRight) &&
         f.width() <= 2 * vlFrame::minFrameWidth) ||
        ((z == vlFrame::hitTop || z == vlFrame::hitBottom) &&
         f.height() <= 2 * vlFrame::minFrameHeight)) {
        alertMessage(kNoRoom);
        return false;
    }
    vlFramePanel* panel = source != nullptr ? source->removePanelAt(tabIndex) : nullptr;
    if (panel == nullptr) return false;
    switch (z) {
        case vlFrame::hitFrame:
            f.addPanel(panel, true);
            break;
        case vlFrame::hitLeft:
            splitNode(3, &node, panel, 0.5);
            break;
        case vlFrame::hitRight:
            splitNode(4, &node, panel, 0.5);
            break;
        case vlFrame::hitTop:
            splitNode(1, &node, panel, 0.5);
            break;
        default:
            splitNode(2, &node, panel, 0.5);
            break;
    }
    return false;
}

void vlFrameTree::dropPanel(vlFrame* source, int tabIndex, const vlPoint& p) {
    visitPostorder(rootNode.get(),
                   [&](vlFrameTreeNode& n) { return splitFrame(n, source, tabIndex, p); });
}

// A root frame that loses its last panel stays as an empty frame, since only a child of a split
// can be collapsed.
void vlFrameTree::removePanel(vlFramePanel* panel) {
    if (rootNode) rootNode->removePanel(panel);
    collapseEmptyFrame();
}

// Removes at most one empty frame per call and lets its sibling take over the space and the place
// of their parent split.
void vlFrameTree::collapseEmptyFrame() {
    auto emptyFrame = [](const vlFrameTreeNode* n) {
        return n != nullptr && n->frame && n->frame->panelCount() == 0;
    };
    visitPostorder(rootNode.get(), [&](vlFrameTreeNode& n) {
        if (!n.firstChild || !n.secondChild) return true;
        const bool firstEmpty = emptyFrame(n.firstChild.get());
        if (!firstEmpty && !emptyFrame(n.secondChild.get())) return true;
        // When both children are empty, the first one goes and the second survives.
        std::unique_ptr<vlFrameTreeNode> e = std::move(firstEmpty ? n.firstChild : n.secondChild);
        std::unique_ptr<vlFrameTreeNode> s = std::move(firstEmpty ? n.secondChild : n.firstChild);
        // Starts inside out, so the first frame's bounds replace all four values in the min and
        // max steps of unionOfFrames.
        vlRect u(1000000, 1000000, -1000000, -1000000);
        e->unionOfFrames(u);
        // The survivor has to grow before replaceBy, which copies its rectangles into n. With an
        // empty frame at 300..400 beside a survivor at 0..300, the survivor ends up at 0..400.
        s->fitToRect(u);
        n.replaceBy(*s);
        // The frame is handed to retireWindow instead of being destroyed here, while e itself is
        // freed at the end of the visitor.
        retireWindow(std::move(e->frame));
        return false;
    });
}

// Leaves an existing root alone. The new leaf holds only the numbers 0 to panelCount - 1, and its
// frame is made later by vlFrameTreeNode::buildFrame.
void vlFrameTree::makeDefaultRoot(int panelCount, const vlRect& rect) {
    if (rootNode) return;
    rootNode = std::make_unique<vlFrameTreeNode>();
    rootNode->frameRect = rect;
    rootNode->splitAmount = static_cast<int32_t>(rect.width() * 0.5);
    for (int i = 0; i < panelCount; ++i)
        rootNode->panelNumbers.push_back(i);
}

// Appends splits whose rail lies within 3 units of the point and whose rectangle spans it along
// the rail: a rail at 200 answers to x from 197 to 203.
void vlFrameTree::collectDividers(int32_t x, int32_t y, std::vector<vlFrameTreeNode*>& nodes) {
    visitPostorder(rootNode.get(), [&](vlFrameTreeNode& n) {
        if (n.frame) return true;
        const vlRect& r = n.frameRect;
        const int32_t rail = n.railPosition();
        if ((n.splitDirection == 1 && std::abs(int64_t{x} - rail) < 4 && r.top() <= y &&
             y <= r.bottom()) ||
            (n.splitDirection == 2 && std::abs(int64_t{y} - rail) < 4 && r.left() <= x &&
             x <= r.right())) {
            nodes.push_back(&n);
        }
        return true;
    });
}

// Works in two passes: the first finds how far the lines through the point reach, and the second
// marks the edges and rails on those stretches. Nodes with a frame are skipped in both.
void vlFrameTree::collectRailEdges(int32_t x, int32_t y, std::vector<vlFrameTreeNode*>& nodes) {
    int32_t x0 = x, x1 = x, y0 = y, y1 = y;
    visitPostorder(rootNode.get(), [&](vlFrameTreeNode& n) {
        if (n.frame) return true;
        const vlRect& r = n.frameRect;
        const int32_t rail = n.railPosition();
        const bool spansY = r.top() <= y && y <= r.bottom();
        const bool spansX = r.left() <= x && x <= r.right();
        // The stretch is inset by one at each end: a node from 0 to 400 adds 1 to 399, so a
        // neighbour that starts at 400 does not count as overlapping.
        if ((r.left() == x || r.right() == x || (n.splitDirection == 1 && rail == x)) && spansY)
            include(y0, y1, r.top() + 1, r.bottom() - 1);
        if ((r.top() == y || r.bottom() == y || (n.splitDirection == 2 && rail == y)) && spansX)
            include(x0, x1, r.left() + 1, r.right() - 1);
        return true;
    });
    // Marks left from an earlier drag must go from every node, including those with frames, which
    // the next walk skips.
    visitPreorder(rootNode.get(), [](vlFrameTreeNode& n) {
        n.edgeMarks = 0;
        return true;
    });
    visitPostorder(rootNode.get(), [&](vlFrameTreeNode& n) {
        if (n.frame) return true;
        const vlRect& r = n.frameRect;
        const bool inY = overlaps(r.top(), r.bottom(), y0, y1);
        const bool inX = overlaps(r.left(), r.right(), x0, x1);
        const int32_t rail = n.railPosition();
        int32_t marks = 0;
        if (inY && r.left() == x) marks |= vlFrameTreeNode::markLeft;
        if (inY && r.right() == x) marks |= vlFrameTreeNode::markRight;
        if (inX && r.top() == y) marks |= vlFrameTreeNode::markTop;
        if (inX && r.bottom() == y) marks |= vlFrameTreeNode::markBottom;
        // Rails may be up to 3 off the point, whereas the outer edges above must match it exactly.
        if ((n.splitDirection == 1 && std::abs(int64_t{rail} - x) <= 3 && inY) ||
            (n.splitDirection == 2 && std::abs(int64_t{rail} - y) <= 3 && inX)) {
            marks |= vlFrameTreeNode::markRail;
        }
        n.edgeMarks = marks;
        if (marks != 0 && (nodes.empty() || nodes.back() != &n)) nodes.push_back(&n);
        return true;
    });
}
