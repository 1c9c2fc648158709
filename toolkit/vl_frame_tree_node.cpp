/*
 * Implements a node of a split layout, which is either a leaf showing panels or a split whose rail
 * divides its rectangle between two children. A splitDirection of 1 puts the rail at an x
 * position, 2 at a y position and 0 marks a leaf; splitAmount is the rail's distance from the left
 * or top edge. Reading a block fills in rectangles and panel numbers, which buildFrame later turns
 * into live frames; from then on a frame's bounds override the node's stored rectangle. Scaling,
 * compressing and rail moves change a node first and then recurse, so that children keep meeting
 * at the rail.
 */
#include "toolkit/vl_frame_tree_node.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/invariant_check.h"
#include "toolkit/vl_frame.h"

namespace vl_frame_tree_node_detail {

// Edges along the axis that a rail of the direction cuts: x for 1, y for 2.
int32_t lo(const vlRect& r, int32_t direction) {
    return direction == 1 ? r.left() : r.top();
}
int32_t hi(const vlRect& r, int32_t direction) {
    return direction == 1 ? r.right() : r.bottom();
}
void setLo(vlRect& r, int32_t direction, int32_t v) {
    direction == 1 ? r.setLeft(v) : r.setTop(v);
}
void setHi(vlRect& r, int32_t direction, int32_t v) {
    direction == 1 ? r.setRight(v) : r.setBottom(v);
}
int32_t minSize(int32_t direction) {
    return direction == 1 ? vlFrameTreeNode::minFrameWidth : vlFrameTreeNode::minFrameHeight;
}
// Drops the fraction toward zero and saturates at the 32-bit limits, where a plain cast would be
// undefined. The negated first test sends NaN to INT32_MIN.
int32_t truncated(double v) {
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483647.0)) return INT32_MAX;
    return static_cast<int32_t>(v);
}
bool sameRect(const vlRect& a, const vlRect& b) {
    return a.left() == b.left() && a.top() == b.top() && a.right() == b.right() &&
           a.bottom() == b.bottom();
}

// The cast is unchecked, so the handlers below may only be registered for vlFrameTreeNode objects.
vlFrameTreeNode* nodeOf(CommandEnabler* object) {
    return static_cast<vlFrameTreeNode*>(object);
}

// Writes to out only when the read succeeds, so a failed read leaves the field as it was.
int readInt(CommandIO* io, int32_t* out) {
    int v = 0;
    if (io->readOnOff(&v) != 0) return -1;
    *out = v;
    return 0;
}

// Opens a nested block: a new child fills the first free slot and is pushed, so that it becomes
// the reader's current object until its "end".
int readNodeBegin(CommandIO* io, CommandEnabler* object) {
    vlFrameTreeNode* node = nodeOf(object);
    std::string cls;
    if (io->readTokenText(cls) != 0) return -1;
    // Bounds the nesting a block can ask for, and with it the depth of the recursive walks over
    // the tree that was read.
    if (node->depth >= vlFrameTreeNode::kMaxDepth) return -1;
    auto child = std::make_unique<vlFrameTreeNode>();
    child->depth = node->depth + 1;
    vlFrameTreeNode* raw = child.get();
    // A third child block replaces the second.
    (node->firstChild ? node->secondChild : node->firstChild) = std::move(child);
    io->pushObject(raw);
    return 0;
}

// The name after "end" must match the object's class; otherwise the read fails and nothing is
// popped.
int readNodeEnd(CommandIO* io, CommandEnabler* object) {
    std::string cls;
    if (io->readTokenText(cls) != 0 || cls != object->className()) return -1;
    io->popObject();
    return 0;
}

int readSplitDirection(CommandIO* io, CommandEnabler* object) {
    return readInt(io, &nodeOf(object)->splitDirection);
}

// The four values are left, top, right and bottom, the order writeCommands uses. They are
// collected first, so a short line does not leave a half-changed rectangle.
int readFrameRect(CommandIO* io, CommandEnabler* object) {
    int32_t v[4];
    for (int32_t& x : v) {
        if (readInt(io, &x) != 0) return -1;
    }
    nodeOf(object)->frameRect.set(v[0], v[1], v[2], v[3]);
    return 0;
}

int readSplitAmount(CommandIO* io, CommandEnabler* object) {
    int32_t v = 0;
    if (readInt(io, &v) != 0) return -1;
    // A negative amount would put the rail outside the near edge, so it is stored as 0.
    nodeOf(object)->splitAmount = std::max(v, 0);
    return 0;
}

// The order of the lines matters: buildFrame adds the panels in this order and SelectedPanel is an
// index into it.
int readPanel(CommandIO* io, CommandEnabler* object) {
    int32_t v = 0;
    if (readInt(io, &v) != 0) return -1;
    nodeOf(object)->panelNumbers.push_back(v);
    return 0;
}

int readSelectedPanel(CommandIO* io, CommandEnabler* object) {
    return readInt(io, &nodeOf(object)->selectedPanel);
}

}  // namespace vl_frame_tree_node_detail

using namespace vl_frame_tree_node_detail;

vlFrameTreeNode::vlFrameTreeNode() {
    registerNodeCommands();
}

vlFrameTreeNode::vlFrameTreeNode(int32_t direction, const vlRect& rect, int32_t amount,
                                 std::unique_ptr<vlFrameTreeNode> first,
                                 std::unique_ptr<vlFrameTreeNode> second)
    : splitDirection(direction),
      frameRect(rect),
      splitAmount(amount),
      firstChild(std::move(first)),
      secondChild(std::move(second)) {
    registerNodeCommands();
    // A split has both halves, a leaf none: every walk of the tree relies on it.
    FF_CHECK_EQ(firstChild != nullptr, splitDirection != 0);
    FF_CHECK_EQ(secondChild != nullptr, splitDirection != 0);
}

vlFrameTreeNode::vlFrameTreeNode(std::unique_ptr<vlFrame> liveFrame) : frame(std::move(liveFrame)) {
    registerNodeCommands();
    if (frame) frameRect = frame->bounds();
}

// Copies a subtree without its live frames, scaling about the top left corner of r. With r's left
// at 20, a source left of 100 and sx of 2, the new left is (100 - 20) * 2 + 20 = 180.
vlFrameTreeNode::vlFrameTreeNode(vlFrameTreeNode& source, double sx, double sy, const vlRect& r,
                                 int level)
    : depth(level) {
    registerNodeCommands();
    const vlRect s = source.currentRect();
    int32_t l = truncated((s.left() - r.left()) * sx + r.left());
    int32_t t = truncated((s.top() - r.top()) * sy + r.top());
    int32_t rt = truncated((s.right() - r.left()) * sx + r.left());
    int32_t b = truncated((s.bottom() - r.top()) * sy + r.top());
    // Edges that land within frameMargin of r are snapped to it, so rounding leaves no thin gap
    // along the border.
    if (std::abs(int64_t{l} - r.left()) <= frameMargin) l = r.left();
    if (std::abs(int64_t{t} - r.top()) <= frameMargin) t = r.top();
    if (std::abs(int64_t{rt} - r.right()) <= frameMargin) rt = r.right();
    if (std::abs(int64_t{b} - r.bottom()) <= frameMargin) b = r.bottom();
    frameRect.set(l, t, rt, b);
    // Stored numbers take precedence; otherwise they are collected from the live frame. Either way
    // the copy holds numbers only and needs buildFrame before it can show panels.
    if (!source.panelNumbers.empty()) {
        panelNumbers = source.panelNumbers;
        selectedPanel = source.selectedPanel;
    } else if (source.frame && source.frame->panelCount() > 0) {
        for (int i = 0; i < source.frame->panelCount(); ++i)
            panelNumbers.push_back(source.frame->panelAt(i)->panelNumber());
        selectedPanel = source.frame->selectedTab;
    }
    splitDirection = source.splitDirection;
    // The amount is a length along the split axis, so it takes that axis's scale and no offset.
    splitAmount = truncated(source.splitAmount * (splitDirection == 1 ? sx : sy));
    if (source.firstChild)
        firstChild = std::make_unique<vlFrameTreeNode>(*source.firstChild, sx, sy, r, level + 1);
    if (source.secondChild)
        secondChild = std::make_unique<vlFrameTreeNode>(*source.secondChild, sx, sy, r, level + 1);
}

vlFrameTreeNode::~vlFrameTreeNode() = default;

void vlFrameTreeNode::registerNodeCommands() {
    // The static initializer runs once, for the first node constructed, because the handlers go
    // into a table shared by the whole class. The names must stay in step with writeCommands.
    static const bool registered = [this] {
        registerCommand("begin", readNodeBegin);
        registerCommand("end", readNodeEnd);
        registerCommand("SplitDirection", readSplitDirection);
        registerCommand("FrameRect", readFrameRect);
        registerCommand("SplitAmount", readSplitAmount);
        registerCommand("Panel", readPanel);
        registerCommand("SelectedPanel", readSelectedPanel);
        return true;
    }();
    (void)registered;
}

NameTable& vlFrameTreeNode::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int vlFrameTreeNode::writeCommands(CommandIO* io) {
    io->printLine("SplitDirection %d\n", splitDirection);
    io->printLine("FrameRect %d %d %d %d\n", frameRect.left(), frameRect.top(), frameRect.right(),
                  frameRect.bottom());
    io->printLine("SplitAmount %d\n", splitAmount);
    // A live frame is the source of the panel list when there is one; the stored numbers are
    // written only for a leaf that has not been built.
    if (frame) {
        for (int i = 0; i < frame->panelCount(); ++i)
            io->printLine("Panel %d\n", frame->panelAt(i)->panelNumber());
        io->printLine("SelectedPanel %d\n", frame->selectedTab);
    } else if (splitDirection == 0) {
        for (int32_t n : panelNumbers)
            io->printLine("Panel %d\n", n);
        io->printLine("SelectedPanel %d\n", selectedPanel);
    }
    // The first child must be written first, because readNodeBegin fills the slots in the order
    // the blocks arrive.
    if (firstChild && firstChild->writeObject(io) != 0) return -1;
    if (secondChild && secondChild->writeObject(io) != 0) return -1;
    // Results of the single printLine calls are not checked above; a failure among them is picked
    // up here.
    return io->writeFailed() ? -1 : 0;
}

// Refreshes the stored rectangle from the live frame before returning it. The result refers to the
// node's own field, so callers that go on to change the node must take a copy.
const vlRect& vlFrameTreeNode::currentRect() {
    if (frame) frameRect = frame->bounds();
    return frameRect;
}

// Sets both copies of the rectangle; with only frameRect changed, the next currentRect would bring
// the frame's old bounds back.
void vlFrameTreeNode::setRect(const vlRect& r) {
    frameRect = r;
    if (frame) frame->setFrameBounds(r);
}

// Gives an absolute coordinate: a left edge of 50 and an amount of 150 put the rail at 200. It has
// no meaning for a leaf, so callers also test splitDirection.
int32_t vlFrameTreeNode::railPosition() const {
    return lo(frameRect, splitDirection) + splitAmount;
}

// Turns stored panel numbers into live frames throughout the subtree. Numbers without a panel
// window are skipped, and on a tree already built the call only passes on the holder.
void vlFrameTreeNode::buildFrame(vlFrameHost* holder, vlPanelSource* panels) {
    if (!panelNumbers.empty() && !frame) {
        frame = std::make_unique<vlFrame>(frameRect, holder);
        for (int32_t number : panelNumbers) {
            vlFramePanel* panel = panels != nullptr ? panels->panelWindow(number) : nullptr;
            if (panel != nullptr) frame->addPanel(panel, false);
        }
        frame->layoutTabs();
        // Stored indices refer to the stored list: with panels skipped the index may name
        // another panel, or none.
        const int first = frame->panelCount() > 0 ? 0 : -1;
        frame->selectTab(
            selectedPanel >= 0 && selectedPanel < frame->panelCount() ? selectedPanel : first,
            false);
    }
    // From here on the frame holds the panel list, so the stored numbers must not linger as a
    // second, ageing copy.
    panelNumbers.clear();
    if (frame) frame->setHolder(holder);
    if (firstChild) firstChild->buildFrame(holder, panels);
    if (secondChild) secondChild->buildFrame(holder, panels);
}

void vlFrameTreeNode::deleteChildren() {
    firstChild.reset();
    secondChild.reset();
}

// Children are asked before the node itself, so the answer is the deepest match, with the first
// child preferred if both would match.
vlFrameTreeNode* vlFrameTreeNode::nodeAtPoint(const vlPoint& p) {
    if (firstChild) {
        if (vlFrameTreeNode* n = firstChild->nodeAtPoint(p)) return n;
    }
    if (secondChild) {
        if (vlFrameTreeNode* n = secondChild->nodeAtPoint(p)) return n;
    }
    return currentRect().containsPoint(p) ? this : nullptr;
}

bool vlFrameTreeNode::holdsPanel(const vlFramePanel* panel, bool* isSelected) const {
    if (frame && frame->containsPanel(panel, isSelected)) return true;
    if (firstChild && firstChild->holdsPanel(panel, isSelected)) return true;
    return secondChild && secondChild->holdsPanel(panel, isSelected);
}

void vlFrameTreeNode::selectPanel(vlFramePanel* panel) {
    if (frame) frame->selectPanel(panel);
    if (firstChild) firstChild->selectPanel(panel);
    if (secondChild) secondChild->selectPanel(panel);
}

void vlFrameTreeNode::removePanel(vlFramePanel* panel) {
    if (frame) frame->removePanel(panel);
    if (firstChild) firstChild->removePanel(panel);
    if (secondChild) secondChild->removePanel(panel);
}

// One set of results is threaded through the whole walk: every frame's dropZone receives the
// values left by those before it, and found ends as the last frame that returned true.
void vlFrameTreeNode::findDropNode(const vlRect& dragged, int32_t minWidth, int32_t minHeight,
                                   vlRect& best, int& zone, double& share,
                                   vlFrameTreeNode*& found) {
    if (frame && frame->dropZone(dragged, minWidth, minHeight, best, zone, share)) found = this;
    if (firstChild)
        firstChild->findDropNode(dragged, minWidth, minHeight, best, zone, share, found);
    if (secondChild)
        secondChild->findDropNode(dragged, minWidth, minHeight, best, zone, share, found);
}

// Grows r over the live frames below and ignores leaves without one. The caller supplies the
// starting rectangle, which comes back unchanged if there are no frames.
void vlFrameTreeNode::unionOfFrames(vlRect& r) const {
    if (frame) {
        const vlRect& b = frame->bounds();
        r.set(std::min(r.left(), b.left()), std::min(r.top(), b.top()),
              std::max(r.right(), b.right()), std::max(r.bottom(), b.bottom()));
        return;
    }
    if (firstChild) firstChild->unionOfFrames(r);
    if (secondChild) secondChild->unionOfFrames(r);
}

void vlFrameTreeNode::markFramesDirty(bool dirty) {
    if (frame) frame->needsLayout = dirty;
    if (firstChild) firstChild->markFramesDirty(dirty);
    if (secondChild) secondChild->markFramesDirty(dirty);
}

bool vlFrameTreeNode::anyFrameDirty() const {
    if (frame && frame->needsLayout) return true;
    return (firstChild && firstChild->anyFrameDirty()) ||
           (secondChild && secondChild->anyFrameDirty());
}

// Counts the rails of one direction that lie strictly before or after a position, taking the most
// crowded row or column. Callers add 1 and multiply by the minimum size to learn how much room
// that side needs.
int vlFrameTreeNode::countRails(int32_t direction, int32_t at, bool before) const {
    const int32_t rail = railPosition();
    const int own = splitDirection == direction && (before ? rail < at : rail > at) ? 1 : 0;
    const int a = firstChild ? firstChild->countRails(direction, at, before) : 0;
    const int b = secondChild ? secondChild->countRails(direction, at, before) : 0;
    // Splits along the direction sit side by side, so their counts add up; a split across it
    // stacks its children, so the larger count decides. Stacked rows with 2 and 1 rails give 2,
    // not 3.
    return splitDirection == direction ? a + b + own : own + std::max(a, b);
}

int vlFrameTreeNode::countVerticalRails(int32_t x, bool before) const {
    return countRails(1, x, before);
}

int vlFrameTreeNode::countHorizontalRails(int32_t y, bool before) const {
    return countRails(2, y, before);
}

// Searches depth first; null means that node is this one or is not in the subtree.
vlFrameTreeNode* vlFrameTreeNode::parentOf(const vlFrameTreeNode* node) {
    if (node == this) return nullptr;
    if (firstChild.get() == node || secondChild.get() == node) return this;
    if (firstChild) {
        if (vlFrameTreeNode* p = firstChild->parentOf(node)) return p;
    }
    return secondChild ? secondChild->parentOf(node) : nullptr;
}

// Climbs while the parent has the same extent as the given pair of edges, and stops at the first
// one that differs or at root. A pair containing -1 is not compared; when both pairs are given,
// only the x pair counts.
vlFrameTreeNode* vlFrameTreeNode::outermostSpanningAncestor(vlFrameTreeNode* root, int32_t x1,
                                                            int32_t x2, int32_t y1, int32_t y2) {
    if (this == root || root == nullptr) return this;
    vlFrameTreeNode* p = root->parentOf(this);
    if (p == nullptr) return this;
    const vlRect& r = p->currentRect();
    if (x1 == -1 || x2 == -1) {
        if (!(y1 != -1 && y2 != -1 && r.top() == y1 && r.bottom() == y2)) return this;
    } else if (!(r.left() == x1 && r.right() == x2)) {
        return this;
    }
    return p->outermostSpanningAncestor(root, x1, x2, y1, y2);
}

namespace vl_frame_tree_node_detail {

// How far the node's extent along the axis (1 x, 2 y) can shrink when one of its edges moves:
// the node's own rail keeps its distance from the left or top edge, so a split along the axis
// gives all of the change to its second child, a split across it to both children.
int64_t maxShrink(const vlFrameTreeNode* node, int32_t axis) {
    if (node == nullptr) return 0;
    if (node->firstChild && node->secondChild &&
        (node->splitDirection == 1 || node->splitDirection == 2)) {
        if (node->splitDirection == axis) return maxShrink(node->secondChild.get(), axis);
        // Stacked children share the moving edge, so the one with the least to spare sets the
        // limit.
        return std::min(maxShrink(node->firstChild.get(), axis),
                        maxShrink(node->secondChild.get(), axis));
    }
    const vlRect& r = node->frame ? node->frame->bounds() : node->frameRect;
    // With a minimum of 40, say, a leaf 150 wide can give up 110; one already below the minimum
    // gives 0, not a negative amount.
    return std::max<int64_t>(int64_t{hi(r, axis)} - lo(r, axis) - minSize(axis), 0);
}

int32_t clampTo(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace vl_frame_tree_node_detail

// Minimum sizes add up along the axis and the larger one counts across it, so three nested columns
// need three minimum widths. Anything but a complete split counts as one frame.
int32_t vlFrameTreeNode::minimumExtent(int32_t axis) const {
    if (!firstChild || !secondChild || (splitDirection != 1 && splitDirection != 2))
        return minSize(axis);
    const int32_t a = firstChild->minimumExtent(axis), b = secondChild->minimumExtent(axis);
    return splitDirection == axis ? a + b : std::max(a, b);
}

// Pulls p back in place so that the edges marked by collectRailEdges can follow it. Only the
// direction that shrinks this node is limited: a left edge at 100 with 110 to spare allows x up to
// 210 but sets no lower bound.
void vlFrameTreeNode::clampDragPoint(vlPoint& p) const {
    // Every column and row below a moved edge keeps its minimum size, however deep it is nested:
    // the limits come from the whole subtree, not only from the node and its split.
    int64_t x = p.x();
    int64_t y = p.y();
    const int64_t l = frameRect.left(), t = frameRect.top(), r = frameRect.right(),
                  b = frameRect.bottom();
    if (edgeMarks & markTop) y = std::min(y, t + maxShrink(this, 2));
    if (edgeMarks & markBottom) y = std::max(y, b - maxShrink(this, 2));
    if (edgeMarks & markLeft) x = std::min(x, l + maxShrink(this, 1));
    if (edgeMarks & markRight) x = std::max(x, r - maxShrink(this, 1));
    // A rail shrinks one child or the other, so it is limited both ways: at 200, with 60 to spare
    // in the first child and 30 in the second, the coordinate is held to 140..230.
    if ((edgeMarks & markRail) && firstChild && secondChild &&
        (splitDirection == 1 || splitDirection == 2)) {
        const int64_t rail = railPosition();
        int64_t& v = splitDirection == 1 ? x : y;
        v = std::max(v, rail - maxShrink(firstChild.get(), splitDirection));
        v = std::min(v, rail + maxShrink(secondChild.get(), splitDirection));
    }
    p.set(clampTo(x), clampTo(y));
}

// Moves only the edges and rail marked on this node. The children's rectangles are not touched,
// and their frames are only flagged for layout.
void vlFrameTreeNode::moveMarkedEdges(const vlPoint& p) {
    const vlRect before = frameRect;
    const int32_t amount = splitAmount;
    if (edgeMarks & markTop) frameRect.setTop(p.y());
    if (edgeMarks & markBottom) frameRect.setBottom(p.y());
    if (edgeMarks & markLeft) frameRect.setLeft(p.x());
    if (edgeMarks & markRight) frameRect.setRight(p.x());
    if (!frame && (edgeMarks & markRail)) {
        // The amount is measured from the near edge, so this has to follow the edge moves above.
        if (splitDirection == 1) splitAmount = std::max(p.x() - frameRect.left(), 0);
        if (splitDirection == 2) splitAmount = std::max(p.y() - frameRect.top(), 0);
    }
    if (sameRect(before, frameRect) && amount == splitAmount) return;
    if (frame) {
        frame->needsLayout = true;
    } else {
        if (firstChild) firstChild->markFramesDirty(true);
        if (secondChild) secondChild->markFramesDirty(true);
    }
}

// Fits the subtree into r after the outer rectangle has changed from o to b; d is how close an old
// edge must lie to o to count as an outer edge.
void vlFrameTreeNode::scaleInto(vlRect r, vlRect o, vlRect b, int32_t d) {
    // Taken by value: callers pass the root's own rectangle as the old outer one.
    const vlRect old = currentRect();
    const double w = old.width(), h = old.height();
    // An empty old extent has no ratio, so the scale stays at 1 and the division by zero is
    // avoided.
    const double sx = w > 0 ? r.width() / w : 1.0;
    const double sy = h > 0 ? r.height() / h : 1.0;
    vlRect n = r;
    // Edges that lay on the old outer border are set to the new one exactly, so rounding on the
    // way down cannot pull them off it.
    if (std::abs(int64_t{old.left()} - o.left()) <= d) n.setLeft(b.left());
    if (std::abs(int64_t{old.top()} - o.top()) <= d) n.setTop(b.top());
    if (std::abs(int64_t{old.right()} - o.right()) <= d) n.setRight(b.right());
    if (std::abs(int64_t{old.bottom()} - o.bottom()) <= d) n.setBottom(b.bottom());
    if (!frame && (splitDirection == 1 || splitDirection == 2) && firstChild && secondChild) {
        const int32_t dir = splitDirection;
        const int32_t unit = minSize(dir);
        // The first child needs one minimum size more than the rails it has before this one: with
        // a unit of 40 and one nested rail, m is 80.
        const int p = firstChild->countRails(dir, lo(old, dir) + splitAmount, true);
        const int32_t m = unit * (p + 1);
        const int32_t scaled = truncated(splitAmount * (dir == 1 ? sx : sy));
        int32_t amount = scaled > m ? scaled : m;
        const int q = secondChild->countRails(dir, lo(old, dir) + amount, false);
        // The second child keeps its minimum as well: in an extent of 300 with a unit of 40 and no
        // rails beyond, the amount is at most 260. This limit comes later, so it wins when both
        // sides cannot fit.
        amount = std::min(amount, hi(n, dir) - unit * (q + 1) - lo(n, dir));
        splitAmount = std::max(amount, 0);
    }
    setRect(n);
    // Both children get the node's rectangle cut at the final rail, so they meet there without gap
    // or overlap.
    if (!frame && (splitDirection == 1 || splitDirection == 2)) {
        const int32_t rail = lo(n, splitDirection) + splitAmount;
        if (firstChild) {
            vlRect first = n;
            setHi(first, splitDirection, rail);
            firstChild->scaleInto(first, o, b, d);
        }
        if (secondChild) {
            vlRect second = n;
            setLo(second, splitDirection, rail);
            secondChild->scaleInto(second, o, b, d);
        }
    }
}

namespace vl_frame_tree_node_detail {

// The rectangles and rails of a subtree, to put back when a rail drag does not settle.
struct Snapshot {
    vlFrameTreeNode* node;
    vlRect rect;
    int32_t amount;
};

void takeSnapshot(vlFrameTreeNode* node, std::vector<Snapshot>& out) {
    if (node == nullptr) return;
    // The nodes are kept by pointer, which holds because a rail move changes rectangles and
    // amounts but adds or removes no nodes.
    out.push_back({node, node->currentRect(), node->splitAmount});
    takeSnapshot(node->firstChild.get(), out);
    takeSnapshot(node->secondChild.get(), out);
}

}  // namespace vl_frame_tree_node_detail

// Moves this split's rail toward point and pushes neighbouring rails along when they come too
// close. On return point holds the position the rail really took. The result is false only when
// the moves did not settle and the old layout was put back.
bool vlFrameTreeNode::moveFrameRail(vlPoint& point, vlFrameTreeNode* root) {
    const int32_t dir = splitDirection;
    if (frame || (dir != 1 && dir != 2)) return true;
    const vlRect& mine = currentRect();
    // The widest ancestor with the same extent along the rail is the area whose rails may be
    // pushed, as its rows or columns line up with this one.
    vlFrameTreeNode* p = dir == 1
                             ? outermostSpanningAncestor(root, -1, -1, mine.top(), mine.bottom())
                             : outermostSpanningAncestor(root, mine.left(), mine.right(), -1, -1);
    const vlRect span = p->currentRect();
    const int32_t unit = minSize(dir);
    const int32_t rail = railPosition();
    int32_t v = dir == 1 ? point.x() : point.y();
    const int kBefore = p->countRails(dir, rail, true) + 1;
    // Every column before the rail must keep its minimum: with the span starting at 0, a unit of
    // 40 and one earlier rail, kBefore is 2 and v is at least 80. The matching limit on the far
    // side is applied second and wins if they conflict.
    if (int64_t{v} - lo(span, dir) < int64_t{unit} * kBefore) v = lo(span, dir) + unit * kBefore;
    const int kAfter = p->countRails(dir, rail, false) + 1;
    if (int64_t{hi(span, dir)} - v < int64_t{unit} * kAfter) v = hi(span, dir) - unit * kAfter;
    if (v == rail) {
        dir == 1 ? point.set(v, point.y()) : point.set(point.x(), v);
        return true;
    }
    std::vector<Snapshot> before;
    takeSnapshot(p, before);
    vlRailQueue queue;
    queue.push_back({v < rail, rail, v});
    constexpr int kMaxPasses = 100;
    int passes = 0;
    // Each pass applies the front move to the whole span, and nodes that become too small append
    // further moves. The front is popped only after the pass, because every node in the recursion
    // reads it.
    while (!queue.empty() && passes < kMaxPasses) {
        p->applyRailMove(queue, dir);
        queue.pop_front();
        ++passes;
    }
    if (!queue.empty()) {
        alertMessage(dir == 1 ? "ERROR: Infinitely looping over horizontal rails. Please report "
                                "this problem by e-mail.\r\rThen select a different workspace "
                                "to continue working."
                              : "ERROR: Infinitely looping over vertical rails. Please report "
                                "this problem by e-mail.\r\rThen select a different workspace "
                                "to continue working.");
        // A chain that never settled leaves no half-moved layout behind.
        for (const Snapshot& s : before) {
            s.node->splitAmount = s.amount;
            s.node->setRect(s.rect);
            if (s.node->frame) s.node->frame->needsLayout = true;
        }
        dir == 1 ? point.set(rail, point.y()) : point.set(point.x(), rail);
        return false;
    }
    dir == 1 ? point.set(v, point.y()) : point.set(point.x(), v);
    return true;
}

// Applies the move at the front of the queue to this subtree: edges and rails lying at its old
// position go to the new one. If a half then falls below its minimum, the next edge in the
// direction of travel is pushed and that shift is queued for later passes.
void vlFrameTreeNode::applyRailMove(vlRailQueue& queue, int32_t dir) {
    if (queue.empty()) return;
    const vlRailMove move = queue.front();
    const vlRect oldRect = frameRect;
    const int32_t oldAmount = splitAmount;
    const int32_t l0 = lo(frameRect, dir), r0 = hi(frameRect, dir), a0 = splitAmount;
    if (lo(frameRect, dir) == move.from) {
        setLo(frameRect, dir, move.to);
        // Keeps the rail in place while the near edge moves: left from 100 to 120 turns an amount
        // of 80 into 60, and the rail stays at 180.
        if (!frame && splitDirection == dir) splitAmount += move.from - move.to;
    }
    if (hi(frameRect, dir) == move.from) setHi(frameRect, dir, move.to);
    if (!frame && splitDirection == dir && firstChild && secondChild) {
        auto append = [&queue, &move](int32_t from, int32_t to) {
            // A shift of zero is dropped, since queueing it would cost a pass without moving
            // anything.
            if (from != to) queue.push_back({move.towardSmaller, from, to});
        };
        const int32_t left = lo(frameRect, dir);
        if (left + splitAmount == move.from) splitAmount = move.to - left;
        const int32_t unit = minSize(dir);
        const int32_t minL = unit * (firstChild->countRails(dir, l0 + a0, true) + 1);
        if (splitAmount < minL) {
            // The near edge came too close from the left, so the rail gives way. With left going
            // from 100 to 160, the rail at 180 and a minimum of 40, the amount becomes 40 and the
            // move 180 to 200 is queued.
            if (!move.towardSmaller) {
                splitAmount = minL;
                append(l0 + a0, lo(frameRect, dir) + splitAmount);
            } else {
                // The rail came too close to the near edge, so the edge gives way. With left at
                // 100, the rail going from 180 to 120 and a minimum of 40, left moves to 80, the
                // rail stays at 120 and 100 to 80 is queued.
                setLo(frameRect, dir, l0 - (minL - splitAmount));
                splitAmount = minL;
                append(l0, lo(frameRect, dir));
            }
        } else {
            const int32_t minR = unit * (secondChild->countRails(dir, l0 + a0, false) + 1);
            const int32_t extent = hi(frameRect, dir) - lo(frameRect, dir);
            if (extent - splitAmount < minR) {
                if (!move.towardSmaller) {
                    // The rail was pushed toward the far edge: in 0..200, a rail going from 100 to
                    // 180 with a minimum of 40 moves the right edge to 220.
                    setHi(frameRect, dir, l0 + splitAmount + minR);
                    append(r0, hi(frameRect, dir));
                } else {
                    // The far edge came inward, so the rail retreats: with the right edge going
                    // from 200 to 190, the rail at 180 and a minimum of 40, it moves to 150.
                    splitAmount = extent - minR;
                    append(l0 + a0, lo(frameRect, dir) + splitAmount);
                }
            }
        }
        if (splitAmount < 0) splitAmount = 0;
    }
    // The children see the same front move as this node; adjustments appended above reach them
    // only when their own pass comes.
    if (firstChild) firstChild->applyRailMove(queue, dir);
    if (secondChild) secondChild->applyRailMove(queue, dir);
    if (sameRect(oldRect, frameRect) && oldAmount == splitAmount) return;
    if (frame) {
        // The frame's bounds stay the truth for a leaf: it is placed at once.
        frame->setFrameBounds(frameRect);
        frame->needsLayout = true;
    } else {
        if (firstChild) firstChild->markFramesDirty(true);
        if (secondChild) secondChild->markFramesDirty(true);
    }
}

// Squeezes the subtree to the fraction g of its size, away from the side where splitNode put the
// new leaf. Each node maps its own edges by the same formula, so edges shared by siblings stay
// together.
void vlFrameTreeNode::compressInto(double g, int side, const vlRect& layout) {
    vlRect r = currentRect();
    const double lw = layout.width(), lh = layout.height();
    const double m = frameMargin;
    // Both maps take frameMargin as the origin. With g 0.75, an edge 100 past the margin goes to
    // 75 past it in the near map; in the far map, with an extent of 400, it goes to 400 - 300 *
    // 0.75 = 175 past it.
    auto squeezeFar = [g, m](double extent, int32_t v) {
        return truncated(extent - (extent + m - v) * g + m);
    };
    auto squeezeNear = [g, m](int32_t v) { return truncated((v - m) * g + m); };
    switch (side) {
        case 1:
            r.set(r.left(), squeezeFar(lh, r.top()), r.right(), squeezeFar(lh, r.bottom()));
            break;
        case 2:
            r.set(r.left(), squeezeNear(r.top()), r.right(), squeezeNear(r.bottom()));
            break;
        case 3:
            r.set(squeezeFar(lw, r.left()), r.top(), squeezeFar(lw, r.right()), r.bottom());
            break;
        case 4:
            r.set(squeezeNear(r.left()), r.top(), squeezeNear(r.right()), r.bottom());
            break;
        default:
            break;
    }
    // Edges within frameMargin of the layout's border are put on the border, which absorbs the
    // truncation above.
    if (std::abs(int64_t{r.left()} - layout.left()) <= frameMargin) r.setLeft(layout.left());
    if (std::abs(int64_t{r.top()} - layout.top()) <= frameMargin) r.setTop(layout.top());
    if (std::abs(int64_t{r.right()} - layout.right()) <= frameMargin) r.setRight(layout.right());
    if (std::abs(int64_t{r.bottom()} - layout.bottom()) <= frameMargin)
        r.setBottom(layout.bottom());
    setRect(r);
    if (firstChild) firstChild->compressInto(g, side, layout);
    if (secondChild) secondChild->compressInto(g, side, layout);
    // Read back from the first child once it has been squeezed, so the rail agrees with the
    // child's rounded edge.
    if (firstChild && secondChild) {
        const vlRect& f = firstChild->currentRect();
        splitAmount = splitDirection == 1 ? f.width() : f.height();
    }
}

// Takes over the survivor's content in place, which spares the parent's pointer. The survivor must
// already be detached from this node, as collapseEmptyFrame does; otherwise replacing the children
// here would destroy it while it is being read.
void vlFrameTreeNode::replaceBy(vlFrameTreeNode& survivor) {
    if (survivor.frame) {
        frame = std::move(survivor.frame);
        splitDirection = 0;
        frameRect = frame->bounds();
        splitAmount = 0;
        firstChild.reset();
        secondChild.reset();
    } else {
        splitDirection = survivor.splitDirection;
        splitAmount = survivor.splitAmount;
        frameRect = survivor.frameRect;
        firstChild = std::move(survivor.firstChild);
        secondChild = std::move(survivor.secondChild);
        frame.reset();
    }
    // Leaves the survivor as an empty leaf, so destroying it afterwards affects nothing that was
    // taken over.
    survivor.splitDirection = 0;
    survivor.firstChild.reset();
    survivor.secondChild.reset();
    FF_CHECK_EQ(firstChild != nullptr, splitDirection != 0);
    FF_CHECK_EQ(secondChild != nullptr, splitDirection != 0);
}

// Extends frames next to the vacated rectangle u across it. An edge less than 6 from the facing
// side of u jumps to the opposite side: with u at 300..400, a frame at 0..300 becomes 0..400,
// while one at 0..200 keeps its width.
void vlFrameTreeNode::fitToRect(const vlRect& u) {
    if (frame) {
        const vlRect& b = frame->bounds();
        int32_t l = b.left(), t = b.top(), r = b.right(), bt = b.bottom();
        auto near = [](int32_t a, int32_t c) { return std::abs(int64_t{a} - c) < 6; };
        if (near(bt, u.top())) bt = u.bottom();
        if (near(t, u.bottom())) t = u.top();
        if (near(r, u.left())) r = u.right();
        if (near(l, u.right())) l = u.left();
        setRect(vlRect(l, t, r, bt));
        return;
    }
    if (!firstChild && !secondChild) return;
    const vlRect old = frameRect;
    vlRect joined(1000000, 1000000, -1000000, -1000000);
    for (vlFrameTreeNode* child : {firstChild.get(), secondChild.get()}) {
        if (child == nullptr) continue;
        // Children are fitted first, because a split's new rectangle is the union of what they
        // became.
        child->fitToRect(u);
        const vlRect& c = child->currentRect();
        joined.set(std::min(joined.left(), c.left()), std::min(joined.top(), c.top()),
                   std::max(joined.right(), c.right()), std::max(joined.bottom(), c.bottom()));
    }
    frameRect = joined;
    // The node's own rail stays where it was when its near edge grows outward.
    if (splitDirection == 1 && joined.left() < old.left())
        splitAmount += old.left() - joined.left();
    // With the top going from 100 to 0 and an amount of 50, the amount becomes 150 and the rail
    // stays at 150.
    if (splitDirection == 2 && joined.top() < old.top()) splitAmount += old.top() - joined.top();
}
