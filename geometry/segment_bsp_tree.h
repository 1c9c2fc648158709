#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "geometry/line2.h"

// One segment of the tree; its line splits the plane into front (positive
// signed distance, left of the direction) and back (zero or negative).
struct SegmentBspNode {
    Line2 line;
    int32_t tag = 0;
    int32_t front = -1;
    int32_t back = -1;

    SegmentBspNode() = default;
    SegmentBspNode(int32_t tagValue, const Vector2& start, const Vector2& end)
        : line(start, end), tag(tagValue) {}
};

// Binary space partition of tagged 2D segments answering "which segment is
// nearest to this point". Node 0 is the root; nodes are only appended, so
// indices stay valid. Insertion and search walk with explicit stacks, so a
// degenerate (list-like) tree of any depth cannot overflow the call stack.
class SegmentBspTree {
  public:
    SegmentBspTree() = default;
    ~SegmentBspTree() = default;

    // Non-finite coordinates are dropped: they would give no usable side.
    void insert(int tag, const Vector2& start, const Vector2& end);
    // Places the segment in the subtree of node `node`; an index outside the
    // tree inserts nothing.
    void insertBelow(int node, int tag, const Vector2& start, const Vector2& end);

    // True and the tag of the nearest segment closer than maxDistance; tag is
    // left untouched when there is none.
    bool nearest(const Vector2& point, double maxDistance, int& tag) const;
    // 1 when a segment nearer than `best` lies in the subtree of `node` (its tag
    // written), else 0.
    int nearestBelow(double best, int node, const Vector2& point, int& tag) const;

    int addNode(const SegmentBspNode& node);

    const DynArray<SegmentBspNode>& nodes() const { return nodes_; }

  private:
    DynArray<SegmentBspNode> nodes_;
};
