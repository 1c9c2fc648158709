#pragma once

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

#include "core/vector3.h"

// An axis-aligned box: min x, y, z, then max x, y, z. Empty when a min exceeds its max.
struct KdBox {
    double min[3] = {0.0, 0.0, 0.0};
    double max[3] = {0.0, 0.0, 0.0};
};

// One node of a tree, stored by value in one array; node 0 is the root.
struct KdNode {
    int32_t kind = 3;     // split axis 0, 1, 2; 3 for a leaf
    int32_t parent = -1;  // -1 for the root
    // Inner node: the children below and above the split (-1 when absent). Leaf: the first of its
    // items in the tree's leaf item array, and their number.
    int32_t left = -1;
    int32_t right = -1;
    double split = 0.0;
};

// A kd-tree over items that only have boxes: the scene's objects, or one object's mesh elements.
// Built once by a surface-area sweep over sorted box events with clipping of straddling items,
// never changed afterwards, traversed front to back by any number of threads at once.
class KdTree {
  public:
    // The item's box.
    using ExtentCallback = void (*)(void* context, int item, KdBox& out);
    // Intersects the item's own box with the child box into out; false when that is empty.
    using ClipCallback = bool (*)(void* context, int item, const KdBox& child, KdBox& out);

    static constexpr int kDepthLimit = 100;
    static constexpr double kBias = 4e-6;
    static constexpr double kItemCost = 8.0;

    KdTree() = default;
    virtual ~KdTree() = default;
    KdTree(const KdTree&) = delete;
    KdTree& operator=(const KdTree&) = delete;

    // The context handed to the callbacks and an optional list mapping tree items to the
    // context's indices (copied); without one, item i is index i.
    void setObjects(void* context, const int32_t* indexList, int count);
    // Builds the tree over itemCount items. On allocation failure the message "KdTree
    // construction: Failed to allocate memory." goes to the error stream and the tree is left
    // empty (false).
    bool build(int itemCount, ExtentCallback extent, ClipCallback clip);

    int itemCount() const { return itemCount_; }
    double totalCost() const { return totalCost_; }
    void* context() const { return context_; }
    const KdBox& rootBox() const { return rootBox_; }
    const std::vector<KdNode>& nodes() const { return nodes_; }
    bool empty() const { return nodes_.empty(); }
    // The context's index of tree item i.
    int32_t contextIndex(int32_t item) const {
        return indexList_.empty() ? item : indexList_[static_cast<size_t>(item)];
    }
    // The context's index of the one item of a tree that is one leaf of one item (a scene of
    // one object), else -1.
    int32_t soleContextIndex() const { return soleContext_; }
    // The tree items of a leaf.
    const int32_t* leafItems(const KdNode& leaf) const { return leafItems_.data() + leaf.left; }
    // Deepest node level (the root is 0).
    int depth() const;

    // Walks the leaves the ray passes, front to back, calling leaf(contextIndex, distance) for
    // each of their items. distance holds the current limit (the given one, or the last hit's
    // returned distance once leaf answered true), else the largest double; leaf returns true for
    // a hit and lowers distance to it. The walk ends once the nearest hit lies before the next
    // cell. Returns whether leaf answered true.
    template <class Leaf>
    bool traverse(const Vector3& origin, const Vector3& direction, double limit, bool limitGiven,
                  Leaf&& leaf) const;
    // The same with the direction's inverse given (rayInverse's), for a caller that needs it too.
    template <class Leaf>
    bool traverse(const Vector3& origin, const Vector3& direction, const double inverse[3],
                  double limit, bool limitGiven, Leaf&& leaf) const;

    // Build internals (defined with the build).
    struct Event;
    struct EventList;
    struct Split;
    struct Builder;

    // The traversal's copy of the nodes: 8 bytes each, children side by side in depth-first
    // order, the split in single precision. Made only when every split is exactly a float (as
    // the positions of mesh vertices are); the traversal reads nodes_ otherwise.
    struct CompactNode {
        // Inner: the split's float bits; leaf: its first item in the item array, or the item
        // itself when it is the only one.
        uint32_t value;
        // Bits 0-1 the axis (3 for a leaf). Inner: bit 2 left present, bit 3 right present, the
        // rest the index of the first present child. Leaf: the rest the number of items.
        uint32_t word;
    };
    const std::vector<CompactNode>& compactNodes() const { return compact_; }

  private:
    void makeCompact();
    // The walk of a tree that is one leaf (a scene of one object or a few): the root box, then
    // the leaf's items, without the walk's stack.
    // The ray's interval in the root box, from 0 on and cut at the limit, and the distance the
    // first item is handed; false when the ray misses the box or meets it beyond the limit.
    bool enterRoot(const Vector3& origin, const Vector3& direction, const double inverse[3],
                   double limit, bool limitGiven, double& entry, double& exit,
                   double& current) const;
    // Each item of a leaf in turn, handed the current limit, which a hit lowers.
    template <class Leaf>
    void visitItems(const int32_t* items, int32_t count, double& current, bool& hit,
                    Leaf&& leaf) const;
    template <class Leaf>
    bool walkRootLeaf(const Vector3& origin, const Vector3& direction, const double inverse[3],
                      double limit, bool limitGiven, Leaf&& leaf) const;
    template <class Nodes, class Leaf>
    bool walk(const Nodes& access, const Vector3& origin, const Vector3& direction,
              const double inverse[3], double limit, bool limitGiven, Leaf&& leaf) const;

    std::vector<CompactNode> compact_;
    int32_t itemCount_ = 0;
    double totalCost_ = 0.0;
    void* context_ = nullptr;
    std::vector<int32_t> indexList_;
    std::vector<KdNode> nodes_;
    std::vector<int32_t> leafItems_;
    KdBox rootBox_;
    // The tree item of a tree that is one leaf of one item (a scene of one object), else -1.
    int32_t soleItem_ = -1;
    // Its context index, looked up once: every cast asks for it.
    int32_t soleContext_ = -1;
};

// The inverse of each direction component, 0 for a zero one.
inline void rayInverse(const Vector3& direction, double inverse[3]) {
    const double d[3] = {direction.x, direction.y, direction.z};
    for (int a = 0; a < 3; ++a)
        inverse[a] = d[a] != 0.0 ? 1.0 / d[a] : 0.0;
}

// Entry and exit distances of the ray in the box by the slab method; an axis with a zero
// direction component misses when the origin lies outside its slab and otherwise leaves the
// interval open. False when the ray misses (entry beyond exit, or exit behind the origin).
// (Inline: every cast asks it of the scene tree's root box.)
inline bool rayKdBoxSlabs(const KdBox& box, const Vector3& origin, const double inverse[3],
                          const Vector3& direction, double& entry, double& exit) {
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    double in = -DBL_MAX;
    double out = DBL_MAX;
    for (int a = 0; a < 3; ++a) {
        if (d[a] == 0.0) {
            if (o[a] < box.min[a] || o[a] > box.max[a]) return false;
            continue;
        }
        // Both planes; rounding keeps their order, so the lesser is the near one. Minima and
        // maxima instead of a branch on the sign, which random directions would mispredict.
        const double tMin = (box.min[a] - o[a]) * inverse[a];
        const double tMax = (box.max[a] - o[a]) * inverse[a];
        in = std::max(in, std::min(tMin, tMax));
        out = std::min(out, std::max(tMin, tMax));
    }
    entry = in;
    exit = out;
    return !(in > out) && !(out < 0.0);
}
bool rayHitsKdBox(const KdBox& box, const Vector3& origin, const Vector3& direction, double& entry,
                  double& exit);

// Node readers of the two layouts for the walk.
struct KdWideNodes {
    const KdNode* nodes;
    bool isLeaf(int32_t i) const { return nodes[i].kind == 3; }
    int axis(int32_t i) const { return nodes[i].kind; }
    double split(int32_t i) const { return nodes[i].split; }
    int32_t left(int32_t i) const { return nodes[i].left; }
    int32_t right(int32_t i) const { return nodes[i].right; }
    const int32_t* items(int32_t i, const int32_t* all) const { return all + nodes[i].left; }
    void prefetch(int32_t) const {}
    int32_t itemCount(int32_t i) const { return nodes[i].right; }
};

struct KdCompactNodes {
    const KdTree::CompactNode* nodes;
    bool isLeaf(int32_t i) const { return (nodes[i].word & 3u) == 3u; }
    int axis(int32_t i) const { return static_cast<int>(nodes[i].word & 3u); }
    double split(int32_t i) const {
        float f;
        __builtin_memcpy(&f, &nodes[i].value, sizeof f);
        return f;
    }
    int32_t left(int32_t i) const {
        const uint32_t w = nodes[i].word;
        return (w & 4u) != 0 ? static_cast<int32_t>(w >> 4) : -1;
    }
    int32_t right(int32_t i) const {
        const uint32_t w = nodes[i].word;
        if ((w & 8u) == 0) return -1;
        return static_cast<int32_t>(w >> 4) + ((w & 4u) != 0 ? 1 : 0);
    }
    // A leaf of one item holds the item itself.
    const int32_t* items(int32_t i, const int32_t* all) const {
        if ((nodes[i].word >> 2) == 1u) return reinterpret_cast<const int32_t*>(&nodes[i].value);
        return all + nodes[i].value;
    }
    void prefetch(int32_t i) const { __builtin_prefetch(nodes + i); }
    int32_t itemCount(int32_t i) const { return static_cast<int32_t>(nodes[i].word >> 2); }
};

template <class Leaf>
bool KdTree::traverse(const Vector3& origin, const Vector3& direction, double limit,
                      bool limitGiven, Leaf&& leaf) const {
    double inverse[3];
    rayInverse(direction, inverse);
    return traverse(origin, direction, inverse, limit, limitGiven, leaf);
}

template <class Leaf>
bool KdTree::traverse(const Vector3& origin, const Vector3& direction, const double inverse[3],
                      double limit, bool limitGiven, Leaf&& leaf) const {
    if (soleItem_ >= 0) {
        // A scene of one object, the common case: its box, then the object.
        double entry = 0.0;
        double exit = 0.0;
        double current = DBL_MAX;
        if (!enterRoot(origin, direction, inverse, limit, limitGiven, entry, exit, current))
            return false;
        return leaf(contextIndex(soleItem_), current);
    }
    if (nodes_.empty()) return false;
    if (nodes_[0].kind == 3)
        return walkRootLeaf(origin, direction, inverse, limit, limitGiven, leaf);
    if (!compact_.empty()) {
        return walk(KdCompactNodes{compact_.data()}, origin, direction, inverse, limit, limitGiven,
                    leaf);
    }
    return walk(KdWideNodes{nodes_.data()}, origin, direction, inverse, limit, limitGiven, leaf);
}

inline bool KdTree::enterRoot(const Vector3& origin, const Vector3& direction,
                              const double inverse[3], double limit, bool limitGiven, double& entry,
                              double& exit, double& current) const {
    if (!rayKdBoxSlabs(rootBox_, origin, inverse, direction, entry, exit)) return false;
    if (entry < 0.0) entry = 0.0;
    current = DBL_MAX;
    if (limitGiven) {
        if (exit > limit) exit = limit;
        if (entry > limit) return false;
        current = limit;
    }
    return true;
}

template <class Leaf>
void KdTree::visitItems(const int32_t* items, int32_t count, double& current, bool& hit,
                        Leaf&& leaf) const {
    for (int32_t i = 0; i < count; ++i) {
        double distance = current;
        if (leaf(contextIndex(items[i]), distance)) {
            hit = true;
            current = distance;
        }
    }
}

template <class Leaf>
bool KdTree::walkRootLeaf(const Vector3& origin, const Vector3& direction, const double inverse[3],
                          double limit, bool limitGiven, Leaf&& leaf) const {
    double entry = 0.0;
    double exit = 0.0;
    double current = DBL_MAX;
    if (!enterRoot(origin, direction, inverse, limit, limitGiven, entry, exit, current))
        return false;
    bool hit = false;
    visitItems(leafItems(nodes_[0]), nodes_[0].right, current, hit, leaf);
    return hit;
}

template <class Nodes, class Leaf>
bool KdTree::walk(const Nodes& access, const Vector3& origin, const Vector3& direction,
                  const double inverse[3], double limit, bool limitGiven, Leaf&& leaf) const {
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    double entry = 0.0;
    double exit = 0.0;
    double current = DBL_MAX;
    if (!enterRoot(origin, direction, inverse, limit, limitGiven, entry, exit, current))
        return false;
    bool hit = false;

    // Each level of the tree pushes at most one entry, so the depth limit bounds the stack.
    struct Entry {
        int32_t node;
        double entry;
        double exit;
    };
    Entry stack[kDepthLimit + 4];
    int top = 0;
    int32_t node = 0;
    double tMin = entry;
    double tMax = exit;
    const int32_t* allItems = leafItems_.data();
    for (;;) {
        while (node >= 0 && !access.isLeaf(node)) {
            const int a = access.axis(node);
            const double split = access.split(node);
            if (d[a] == 0.0) {
                const int32_t l = access.left(node);
                const int32_t r = access.right(node);
                if (o[a] < split) {
                    node = l;
                } else if (o[a] > split) {
                    node = r;
                } else if (l >= 0 && r >= 0) {
                    // In the split plane: both sides, the left first.
                    stack[top++] = {r, tMin, tMax};
                    node = l;
                } else {
                    node = l >= 0 ? l : r;
                }
                continue;
            }
            const double tSplit = (split - o[a]) * inverse[a];
            const int32_t nearChild = d[a] > 0.0 ? access.left(node) : access.right(node);
            const int32_t farChild = d[a] > 0.0 ? access.right(node) : access.left(node);
            if (tSplit < tMin) {
                node = farChild;
            } else if (tSplit > tMax) {
                node = nearChild;
            } else if (nearChild < 0) {
                node = farChild;
                tMin = tSplit;
            } else {
                if (farChild >= 0) {
                    access.prefetch(farChild);
                    stack[top++] = {farChild, tSplit, tMax};
                }
                node = nearChild;
                tMax = tSplit;
            }
        }
        if (node >= 0)
            visitItems(access.items(node, allItems), access.itemCount(node), current, hit, leaf);
        // The next cell that can still hold a nearer hit.
        node = -1;
        while (top > 0) {
            const Entry& e = stack[--top];
            if ((hit || limitGiven) && current < e.entry) continue;
            node = e.node;
            tMin = e.entry;
            tMax = e.exit;
            break;
        }
        if (node < 0) break;
    }
    return hit;
}
