/*
 * Builds a kd-tree top-down over boxes supplied by callbacks, then packs the nodes into a smaller
 * copy for traversal. build() sorts one event list per axis and hands them to the recursive
 * buildNode(), which either writes a leaf or cuts the node where the sweep finds the lowest cost.
 * After a cut the items are marked by side, clipped to each child and filtered into the child's
 * lists, which stay sorted. Only the lists carry state down the recursion; the per-item boxes and
 * sides are scratch shared by the whole build, so the order of steps in buildNode() matters.
 */
#include "render/raytrace/kd_tree.h"

#include <algorithm>
#include <cstdio>
#include <new>

// Box events of one axis: an item with extent on the axis has a start at its min and an end at
// its max; a flat one has a single planar event.
struct KdTree::Event {
    double position;
    int32_t item;
    int32_t kind;  // 0 end, 1 planar, 2 start
};

namespace {

// The values give the order of events at one position: ends leave the right side before a plane
// there is priced and starts join the left side after it, so an item that only touches the plane
// is not counted twice.
constexpr int32_t kEnd = 0;
constexpr int32_t kPlanar = 1;
constexpr int32_t kStart = 2;
// Bits, so that an item straddling the split can carry both.
constexpr uint8_t kLeftSide = 1;
constexpr uint8_t kRightSide = 2;

bool eventBefore(const KdTree::Event& a, const KdTree::Event& b);

}  // namespace

struct KdTree::EventList {
    std::vector<Event> events;
    // Items with extent on the axis, each owning two events; planar counts the flat ones, with one
    // event each.
    int32_t pairs = 0;
    int32_t planar = 0;
    int32_t items() const { return pairs + planar; }
};

struct KdTree::Split {
    int axis = -1;
    double position = 0.0;
    size_t index = 0;  // first event of the split axis's list after the ones consumed
    // Counts and costs as the sweep sees them, before clipping; buildNode() corrects a cost when
    // clipping drops items.
    int32_t leftCount = 0;
    int32_t rightCount = 0;
    double leftCost = 0.0;
    double rightCost = 0.0;
};

namespace {

bool eventBefore(const KdTree::Event& a, const KdTree::Event& b) {
    if (a.position != b.position) return a.position < b.position;
    if (a.kind != b.kind) return a.kind < b.kind;
    // An item has at most one event of a kind per axis, so this tie-break makes the order total
    // and the unstable sort repeatable.
    return a.item < b.item;
}

double surfaceArea(const KdBox& b) {
    const double dx = b.max[0] - b.min[0];
    const double dy = b.max[1] - b.min[1];
    const double dz = b.max[2] - b.min[2];
    return 2.0 * (dx * dy + dy * dz + dz * dx);
}

}  // namespace

struct KdTree::Builder {
    KdTree& tree;
    ExtentCallback extent;
    ClipCallback clip;
    std::vector<KdBox> boxes;  // per item: its box, clipped to the child being listed
    // Per item, the side bits for the node being split; overwritten by every deeper split.
    std::vector<uint8_t> sides;
    double rootArea = 0.0;
    std::vector<Event> changed;  // scratch of childEvents
    std::vector<Event> merged;

    // The node must already be in the array. The lists are consumed: the larger child's lists are
    // built over them.
    void buildNode(int depth, int32_t node, const KdBox& box, double nodeCost, EventList lists[3]);
    bool findSplit(const KdBox& box, double nodeCost, const EventList lists[3], Split& best);
    void sweepAxis(int axis, const KdBox& box, double nodeCost, const EventList& list,
                   double& bestCost, Split& best);
    void makeLeaf(int32_t node, const EventList& xList);
    int32_t clipToChild(uint8_t side, const EventList& list, const KdBox& childBox);
    void childEvents(uint8_t side, int axis, const EventList& source, EventList& destination);
};

void KdTree::setObjects(void* context, const int32_t* indexList, int count) {
    context_ = context;
    indexList_.clear();
    if (indexList != nullptr && count > 0) indexList_.assign(indexList, indexList + count);
    // The mapping may change after a build, so the cached index is looked up again. contextIndex()
    // checks no range, so a list has to cover every tree item.
    soleContext_ = soleItem_ >= 0 ? contextIndex(soleItem_) : -1;
}

int KdTree::depth() const {
    int deepest = 0;
    std::vector<int> levels(nodes_.size(), 0);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        // One forward pass is enough because a parent is stored before its children, so its level
        // is already known.
        if (nodes_[i].parent >= 0) levels[i] = levels[static_cast<size_t>(nodes_[i].parent)] + 1;
        deepest = std::max(deepest, levels[i]);
    }
    return deepest;
}

void KdTree::makeCompact() {
    compact_.clear();
    // Any early return leaves compact_ empty, which makes traverse() read the wide nodes instead.
    if (nodes_.size() >= (size_t{1} << 27) || leafItems_.size() >= (size_t{1} << 31)) return;
    for (const KdNode& n : nodes_) {
        // A rounded split would send rays past a different plane than the one the items were
        // divided at. A split at 0.5 passes, one at 0.1 does not.
        if (n.kind != 3 && static_cast<double>(static_cast<float>(n.split)) != n.split) return;
        if (n.kind == 3 && n.right >= (1 << 29)) return;
    }
    // Children side by side, packed into cache lines of eight nodes: a line is filled breadth
    // first with the top of a subtree, and a node whose children no longer fit opens a new line.
    // A walk down the tree then reads about one line per three levels.
    constexpr size_t kLine = 8;
    std::vector<int32_t> wideOf;  // per slot, the wide node placed there
    compact_.assign(kLine, CompactNode{0, 0});
    wideOf.assign(kLine, -1);
    size_t lineEnd = 1;  // next free slot of the current line; the root takes slot 0
    wideOf[0] = 0;
    std::vector<size_t> deferred;  // slots whose children open new lines
    // Slots placed in the current line whose own children are still to be placed.
    std::vector<size_t> queue;
    auto writeNode = [&](size_t slot, size_t firstChild) {
        const KdNode& n = nodes_[static_cast<size_t>(wideOf[slot])];
        if (n.kind == 3) {
            // A leaf of one item stores the item itself, saving the lookup in leafItems_. Its word
            // is 3 + (1 << 2) = 7, and that count of 1 tells the reader how to take the value.
            const auto value = static_cast<uint32_t>(
                n.right == 1 ? leafItems_[static_cast<size_t>(n.left)] : n.left);
            compact_[slot] = {value, 3u | (static_cast<uint32_t>(n.right) << 2)};
            return;
        }
        const auto split = static_cast<float>(n.split);
        uint32_t bits = 0;
        __builtin_memcpy(&bits, &split, sizeof bits);
        // For axis 1 with both children, the first in slot 9, the word is 1 + 4 + 8 + (9 << 4) =
        // 157; the reader finds the right child at 9 + 1.
        compact_[slot] = {bits, static_cast<uint32_t>(n.kind) | (n.left >= 0 ? 4u : 0u) |
                                    (n.right >= 0 ? 8u : 0u) |
                                    (static_cast<uint32_t>(firstChild) << 4)};
    };
    // Places the children of the node at slot into [lineEnd, line's end) when they fit.
    auto placeChildren = [&](size_t slot, size_t lineLimit) {
        const KdNode& n = nodes_[static_cast<size_t>(wideOf[slot])];
        if (n.kind == 3) {
            writeNode(slot, 0);
            return true;
        }
        const size_t need = (n.left >= 0 ? 1u : 0u) + (n.right >= 0 ? 1u : 0u);
        // Both children or neither: the right one is found by its place next to the left. A
        // refused slot stays unwritten until it is retried on a new line, where two children
        // always fit.
        if (lineEnd + need > lineLimit) return false;
        const size_t first = lineEnd;
        if (n.left >= 0) wideOf[lineEnd++] = n.left;
        if (n.right >= 0) wideOf[lineEnd++] = n.right;
        writeNode(slot, first);
        for (size_t c = first; c < lineEnd; ++c)
            queue.push_back(c);
        return true;
    };
    auto fillLine = [&](size_t start, size_t lineLimit) {
        // placeChildren() appends to the queue during this loop, so it runs by index and checks
        // the size each time.
        for (size_t q = start; q < queue.size(); ++q) {
            if (!placeChildren(queue[q], lineLimit)) deferred.push_back(queue[q]);
        }
        queue.clear();
    };
    queue.push_back(0);
    fillLine(0, kLine);
    while (!deferred.empty()) {
        // Taking the latest deferred slot first lays out the lines depth first.
        const size_t slot = deferred.back();
        deferred.pop_back();
        const size_t lineStart = compact_.size();
        // Whole lines are added even for a single child. The spare slots stay zero and no node
        // refers to them; wideOf grows in step to keep one entry per slot.
        compact_.resize(lineStart + kLine, CompactNode{0, 0});
        wideOf.resize(lineStart + kLine, -1);
        lineEnd = lineStart;
        queue.push_back(slot);
        fillLine(0, lineStart + kLine);
    }
}

bool KdTree::build(int itemCount, ExtentCallback extent, ClipCallback clip) {
    nodes_.clear();
    compact_.clear();
    leafItems_.clear();
    soleItem_ = -1;
    soleContext_ = -1;
    itemCount_ = itemCount > 0 ? itemCount : 0;
    totalCost_ = itemCount_ * kItemCost;
    rootBox_ = KdBox{};
    // Without items the tree stays empty and traverse() reports no hit.
    if (itemCount_ == 0) return false;
    try {
        Builder builder{*this, extent, clip, {}, {}, 0.0, {}, {}};
        const auto n = static_cast<size_t>(itemCount_);
        builder.boxes.assign(n, KdBox{});
        for (int32_t i = 0; i < itemCount_; ++i)
            extent(context_, i, builder.boxes[static_cast<size_t>(i)]);
        // Starts from a real box, since the default one is a point at the origin and would stretch
        // the root to it.
        rootBox_ = builder.boxes[0];
        for (const KdBox& b : builder.boxes) {
            for (int a = 0; a < 3; ++a) {
                rootBox_.min[a] = std::min(rootBox_.min[a], b.min[a]);
                rootBox_.max[a] = std::max(rootBox_.max[a], b.max[a]);
            }
        }
        builder.rootArea = surfaceArea(rootBox_);
        EventList lists[3];
        for (int a = 0; a < 3; ++a) {
            EventList& list = lists[a];
            list.events.reserve(2 * n);
            for (int32_t i = 0; i < itemCount_; ++i) {
                const KdBox& b = builder.boxes[static_cast<size_t>(i)];
                // A box from 1 to 3 gives a start and an end, a flat one at 2 a single planar
                // event, so 2 * n events is the most a list can need.
                if (b.min[a] < b.max[a]) {
                    list.events.push_back({b.min[a], i, kStart});
                    list.events.push_back({b.max[a], i, kEnd});
                    ++list.pairs;
                } else {
                    list.events.push_back({b.min[a], i, kPlanar});
                    ++list.planar;
                }
            }
            std::sort(list.events.begin(), list.events.end(), eventBefore);
        }
        builder.sides.assign(n, 0);
        // A starting size, not a limit; the recursion addresses nodes by index because the array
        // may still move.
        nodes_.reserve(4 * n);
        nodes_.push_back(KdNode{});
        builder.buildNode(0, 0, rootBox_, totalCost_, lists);
        makeCompact();
        // Lets traverse() skip the tree walk and test only the root box before the item.
        if (nodes_.size() == 1 && nodes_[0].kind == 3 && nodes_[0].right == 1) {
            soleItem_ = leafItems_[static_cast<size_t>(nodes_[0].left)];
            soleContext_ = contextIndex(soleItem_);
        }
    } catch (const std::bad_alloc&) {
        std::fputs("KdTree construction: Failed to allocate memory.\n", stderr);
        // Partial nodes must not survive: with the arrays empty, empty() is true and traverse()
        // returns at once. soleItem_ is still -1 here.
        nodes_.clear();
        nodes_.shrink_to_fit();
        leafItems_.clear();
        leafItems_.shrink_to_fit();
        compact_.clear();
        compact_.shrink_to_fit();
        return false;
    }
    return true;
}

// Prices a plane at each distinct event position in one pass, moving items from the right side to
// the left as it goes. bestCost carries over from the axes swept before, so best changes only for
// a cheaper plane.
void KdTree::Builder::sweepAxis(int axis, const KdBox& box, double nodeCost, const EventList& list,
                                double& bestCost, Split& best) {
    const double lo = box.min[axis];
    const double hi = box.max[axis];
    const double width = hi - lo;
    const double invExtent = 1.0 / width;
    const int a1 = (axis + 1) % 3;
    const int a2 = (axis + 2) % 3;
    const double e1 = box.max[a1] - box.min[a1];
    const double e2 = box.max[a2] - box.min[a2];
    const double cross = e1 * e2;
    // The cut scales only the four faces along the axis. For a 4 x 1 x 1 box cut along x, cross is
    // 1 and side 16, so a quarter-way cut leaves a left area of 2 + 0.25 * 16 = 6, that of a unit
    // cube.
    const double side = 2.0 * (e1 + e2) * width;
    const double total = side + 2.0 * cross;
    const double middle = (lo + hi) / 2.0;
    const double itemCost = kItemCost;

    int32_t leftCount = 0;
    int32_t rightCount = list.items();
    double leftCost = 0.0;
    double rightCost = nodeCost;
    const std::vector<Event>& ev = list.events;
    const size_t n = ev.size();
    size_t i = 0;
    while (i < n) {
        const double p = ev[i].position;
        size_t j = i;
        // Items ending at the plane lie wholly to its left and are taken off the right before
        // pricing.
        while (j < n && ev[j].position == p && ev[j].kind == kEnd) {
            --rightCount;
            rightCost -= itemCost;
            ++j;
        }
        size_t k = j;
        while (k < n && ev[k].position == p && ev[k].kind == kPlanar)
            ++k;
        size_t m = k;
        while (m < n && ev[m].position == p && ev[m].kind == kStart)
            ++m;
        const auto planar = static_cast<int32_t>(k - j);
        const auto starts = static_cast<int32_t>(m - k);
        const bool lowerHalf = !(p > middle);
        size_t consumed = j;
        // Items lying in the plane go to the thinner child, the one with less area: left up to the
        // middle, right beyond it. consumed records that choice, as events before it belong to the
        // left.
        if (lowerHalf) {
            leftCount += planar;
            rightCount -= planar;
            leftCost += planar * itemCost;
            rightCost -= planar * itemCost;
            consumed = k;
        }
        const double t = (p - lo) * invExtent;
        // One step plus each side's item cost weighted by its share of the area. In the 4 x 1 x 1
        // box, one item left and three right of the quarter cut cost 1 + (6 * 8 + 14 * 24) / 18,
        // about 22.3, against 32 for a leaf.
        const double cost = 1.0 + ((2.0 * cross + t * side) * leftCost +
                                   (2.0 * cross + (1.0 - t) * side) * rightCost) /
                                      total;
        if (cost < bestCost) {
            bestCost = cost;
            best.axis = axis;
            best.position = p;
            best.index = consumed;
            best.leftCount = leftCount;
            best.rightCount = rightCount;
            best.leftCost = leftCost;
            best.rightCost = rightCost;
        }
        leftCount += starts;
        leftCost += starts * itemCost;
        // Beyond the middle the flat items were priced on the right; for later planes they lie on
        // the left.
        if (!lowerHalf) {
            leftCount += planar;
            rightCount -= planar;
            leftCost += planar * itemCost;
            rightCost -= planar * itemCost;
        }
        i = m;
    }
}

bool KdTree::Builder::findSplit(const KdBox& box, double nodeCost, const EventList lists[3],
                                Split& best) {
    const double nodeArea = surfaceArea(box);
    // A box shrunk to a line or point cannot be cut, and its area is a divisor below.
    if (!(nodeArea > 0.0)) return false;
    // A split has to beat the leaf's cost by a margin that grows as nodes shrink: with a millionth
    // of the root's area, it is 4e-6 * 1e6 = 4, half an item.
    double bestCost = nodeCost - kBias * rootArea / nodeArea;
    best.axis = -1;
    // Every split costs at least 1 for its own step, so nothing could win.
    if (!(bestCost > 1.0000001)) return false;
    for (int axis = 0; axis < 3; ++axis) {
        // The sweep divides by this width.
        if (!(box.max[axis] - box.min[axis] > 0.0)) continue;
        sweepAxis(axis, box, nodeCost, lists[axis], bestCost, best);
    }
    return best.axis >= 0;
}

// Skipping the ends leaves one event per item, so any axis's list would name the node's items
// once; callers pass the x list. An empty list gives a leaf of no items.
void KdTree::Builder::makeLeaf(int32_t node, const EventList& xList) {
    KdNode& leaf = tree.nodes_[static_cast<size_t>(node)];
    leaf.kind = 3;
    leaf.left = static_cast<int32_t>(tree.leafItems_.size());
    int32_t count = 0;
    for (const Event& e : xList.events) {
        if (e.kind == kEnd) continue;
        tree.leafItems_.push_back(e.item);
        ++count;
    }
    tree.nodes_[static_cast<size_t>(node)].right = count;
}

// Refreshes the boxes of the items marked for this side, and must run before childEvents() for
// that side, which reads them. Returns how many items remain.
int32_t KdTree::Builder::clipToChild(uint8_t side, const EventList& list, const KdBox& childBox) {
    // Each item once: the left side at its start or planar event, the right side at its end or
    // planar event.
    const int32_t visitKind = side == kLeftSide ? kStart : kEnd;
    int32_t kept = 0;
    for (const Event& e : list.events) {
        if (e.kind != visitKind && e.kind != kPlanar) continue;
        uint8_t& flags = sides[static_cast<size_t>(e.item)];
        if ((flags & side) == 0) continue;
        KdBox& b = boxes[static_cast<size_t>(e.item)];
        bool keep = clip(tree.context_, e.item, childBox, b);
        if (keep) {
            const bool fx = b.min[0] == b.max[0];
            const bool fy = b.min[1] == b.max[1];
            const bool fz = b.min[2] == b.max[2];
            // A line or a point has no area to hit inside the child.
            if ((fx && fy) || (fx && fz) || (fy && fz)) keep = false;
        }
        if (keep) {
            ++kept;
        } else {
            // Only this side's bit goes, so a straddling item can still enter the other child.
            flags = static_cast<uint8_t>(flags & ~side);
        }
    }
    return kept;
}

// Filters a sorted list down to one side's items, moving events to the clipped boxes. Source and
// destination may be the same list.
void KdTree::Builder::childEvents(uint8_t side, int axis, const EventList& source,
                                  EventList& destination) {
    // Events whose position and kind stay keep their order; the few that clipping moved are
    // sorted apart and merged in.
    changed.clear();
    std::vector<Event>& out = destination.events;
    const bool inPlace = &source == &destination;
    if (!inPlace) {
        out.clear();
        out.reserve(source.events.size());
    }
    size_t write = 0;
    int32_t startsAndEnds = 0;
    int32_t planar = 0;
    const size_t n = source.events.size();
    for (size_t r = 0; r < n; ++r) {
        // In place, write never passes r, so no unread event is overwritten.
        const Event e = source.events[r];
        if ((sides[static_cast<size_t>(e.item)] & side) == 0) continue;
        const KdBox& b = boxes[static_cast<size_t>(e.item)];
        Event c = e;
        if (e.kind == kEnd) {
            // An item that clipping has flattened drops its end here while its start turns planar
            // below: a span of 1 to 3 cut down to the point 2 keeps a single event at 2.
            if (!(b.max[axis] > b.min[axis])) continue;
            c.position = b.max[axis];
            ++startsAndEnds;
        } else if (e.kind == kStart) {
            c.position = b.min[axis];
            if (!(b.min[axis] < b.max[axis])) {
                c.kind = kPlanar;
                ++planar;
            } else {
                ++startsAndEnds;
            }
        } else {
            ++planar;
        }
        if (c.position != e.position || c.kind != e.kind) {
            changed.push_back(c);
        } else if (inPlace) {
            out[write++] = c;
        } else {
            out.push_back(c);
        }
    }
    if (inPlace) out.resize(write);
    if (!changed.empty()) {
        std::sort(changed.begin(), changed.end(), eventBefore);
        merged.resize(out.size() + changed.size());
        // The unmoved events are already in order, so only the moved ones cost a sort.
        std::merge(out.begin(), out.end(), changed.begin(), changed.end(), merged.begin(),
                   eventBefore);
        out.swap(merged);
    }
    destination.pairs = startsAndEnds / 2;
    destination.planar = planar;
}

void KdTree::Builder::buildNode(int depth, int32_t node, const KdBox& box, double nodeCost,
                                EventList lists[3]) {
    Split split;
    const bool found = findSplit(box, nodeCost, lists, split);
    // The depth limit forces a leaf even where a split would pay, because the traversal's fixed
    // stack is sized by it.
    if (!found || depth >= kDepthLimit) {
        makeLeaf(node, lists[0]);
        return;
    }
    const int axis = split.axis;
    std::vector<KdNode>& nodes = tree.nodes_;

    // With every item on one side nothing needs clipping, so the lists and the cost pass on
    // unchanged. Items filling 4 to 10 of a box from 0 to 10 can be cut at 4, leaving no left
    // child.
    if (split.leftCount == 0 || split.rightCount == 0) {
        // An empty-space cut: one child with the node's items.
        KdBox childBox = box;
        const auto child = static_cast<int32_t>(nodes.size());
        nodes.push_back(KdNode{});
        nodes.back().parent = node;
        // Taken only after push_back, which may move the array.
        KdNode& n = nodes[static_cast<size_t>(node)];
        n.kind = axis;
        n.split = split.position;
        if (split.leftCount == 0) {
            n.left = -1;
            n.right = child;
            childBox.min[axis] = split.position;
        } else {
            n.left = child;
            n.right = -1;
            childBox.max[axis] = split.position;
        }
        buildNode(depth + 1, child, childBox, nodeCost, lists);
        return;
    }

    // Sides of the items, from the split axis's list.
    const std::vector<Event>& ev = lists[axis].events;
    // An item's first event in the list assigns its flags instead of adding to them, which wipes
    // what earlier splits left there.
    for (size_t i = 0; i < split.index; ++i)
        sides[static_cast<size_t>(ev[i].item)] = kLeftSide;
    for (size_t i = split.index; i < ev.size(); ++i) {
        uint8_t& flags = sides[static_cast<size_t>(ev[i].item)];
        // An end adds to the flags set at the item's start: a start before the split index and an
        // end after it give both bits, so the item goes to both children.
        flags = ev[i].kind == kEnd ? static_cast<uint8_t>(flags | kRightSide) : kRightSide;
    }

    const auto leftChild = static_cast<int32_t>(nodes.size());
    const int32_t rightChild = leftChild + 1;
    nodes.push_back(KdNode{});
    nodes.back().parent = node;
    nodes.push_back(KdNode{});
    nodes.back().parent = node;
    {
        KdNode& n = nodes[static_cast<size_t>(node)];
        n.kind = axis;
        n.left = leftChild;
        n.right = rightChild;
        n.split = split.position;
    }
    KdBox leftBox = box;
    leftBox.max[axis] = split.position;
    KdBox rightBox = box;
    rightBox.min[axis] = split.position;

    // The smaller child gets new lists and the larger one reuses the parent's, which keeps the
    // extra memory down.
    const bool leftSmaller = split.leftCount < split.rightCount;
    const uint8_t smallSide = leftSmaller ? kLeftSide : kRightSide;
    const uint8_t largeSide = leftSmaller ? kRightSide : kLeftSide;
    const KdBox& smallBox = leftSmaller ? leftBox : rightBox;
    const KdBox& largeBox = leftSmaller ? rightBox : leftBox;
    const int32_t smallNode = leftSmaller ? leftChild : rightChild;
    const int32_t largeNode = leftSmaller ? rightChild : leftChild;
    double smallCost = leftSmaller ? split.leftCost : split.rightCost;
    double largeCost = leftSmaller ? split.rightCost : split.leftCost;
    const int32_t smallPredicted = leftSmaller ? split.leftCount : split.rightCount;
    const int32_t largePredicted = leftSmaller ? split.rightCount : split.leftCount;

    EventList smallLists[3];
    // The small side goes first because it reads the parent's lists, which the large side then
    // overwrites. Its events are also finished before the next clip replaces the boxes of
    // straddling items.
    const int32_t smallKept = clipToChild(smallSide, lists[axis], smallBox);
    for (int a = 0; a < 3; ++a)
        childEvents(smallSide, a, lists[a], smallLists[a]);
    // The sweep's cost holds only if clipping dropped nothing. With five items predicted and four
    // kept, it falls from 40 to 32.
    if (smallKept != smallPredicted) smallCost = smallLists[0].items() * kItemCost;

    const int32_t largeKept = clipToChild(largeSide, lists[axis], largeBox);
    for (int a = 0; a < 3; ++a)
        childEvents(largeSide, a, lists[a], lists[a]);
    if (largeKept != largePredicted) largeCost = lists[0].items() * kItemCost;

    // Recursion waits until both children have their lists, since deeper calls reuse boxes and
    // sides.
    buildNode(depth + 1, smallNode, smallBox, smallCost, smallLists);
    for (EventList& list : smallLists) {
        // Swapping with an empty vector gives the memory back before the larger child is built;
        // clear() would keep it.
        std::vector<Event>().swap(list.events);
    }
    buildNode(depth + 1, largeNode, largeBox, largeCost, lists);
}

// For callers without a precomputed inverse. entry is negative when the origin lies inside the
// box, and a miss may leave entry and exit unwritten.
bool rayHitsKdBox(const KdBox& box, const Vector3& origin, const Vector3& direction, double& entry,
                  double& exit) {
    double inverse[3];
    rayInverse(direction, inverse);
    return rayKdBoxSlabs(box, origin, inverse, direction, entry, exit);
}
