#pragma once

#include "core/dyn_array.h"
#include "core/vector2.h"

// A k-d tree over a fixed set of points for closed rectangle queries. Its cost follows the points
// near the rectangle, however unevenly the points are spread (outlines crowd theirs along curves,
// where a uniform grid fills a few cells with thousands). Points can be hidden and shown again;
// subtrees with nothing shown are skipped, so that used-up points cost nothing.
class PointRangeTree {
  public:
    // Rebuilds the tree over the points; points with a NaN coordinate lie in no rectangle and are
    // left out.
    void build(const DynArray<Vector2>& points);

    // The side of the line a->b to keep: points q with
    // (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x) >= 0, left of the line or on it, in
    // exactly that floating-point form.
    struct HalfPlane {
        Vector2 a;
        Vector2 b;
    };

    // Clears out, then appends the index of every shown point p with xmin <= p.x <= xmax and
    // ymin <= p.y <= ymax, in no defined order. With half-planes, subtrees and points that lie
    // outside one of them (by more than rounding could hide) are passed over; points inside the
    // rectangle but just outside a half-plane may still be listed. At most four half-planes are
    // used. Hints name points (shown or not) that lie in the rectangle and on the kept side of
    // every half-plane, such as the corners of a query triangle: the subtrees holding them are
    // entered without the half-plane tests they would pass anyway. Hints only save time: the
    // listing is the same with or without them.
    void query(double xmin, double xmax, double ymin, double ymax, DynArray<int>& out,
               const HalfPlane* planes = nullptr, int planeCount = 0, const int* hints = nullptr,
               int hintCount = 0);

    // Hides or shows point i (an index into the points given to build); all are shown after build.
    void setShown(int i, bool shown);

    int count() const { return items_.count(); }

  private:
    struct Node {
        double xmin = 0.0;
        double xmax = 0.0;
        double ymin = 0.0;
        double ymax = 0.0;
        int first = 0;  // first position in items_ of the node's points
        int count = 0;  // points below the node
        int shown = 0;  // of them not hidden
        int parent = -1;
        int lower = -1;  // child nodes; -1 for a leaf
        int upper = -1;
        // The children split the points at this coordinate: below it (at it too when medianBelow)
        // to the lower child, the rest to the upper one.
        double split = 0.0;
        bool alongX = true;
        bool medianBelow = false;
    };
    struct Item {
        Vector2 p;
        int index = 0;
    };

    // Leaves hold at most this many points: small enough to skip most, large enough that the
    // tree stays shallow.
    static constexpr int kLeafSize = 16;
    // Deepest a tree grows; halving splits reach it only past 2^60 points, splits shifted by equal
    // coordinates stop there with larger leaves.
    static constexpr int kMaxDepth = 64;

    int buildNode(int first, int count, int parent, int depth);

    DynArray<Node> nodes_{0, 64};
    DynArray<Item> items_{0, 64};           // the points with their indices, grouped leaf by leaf
    DynArray<int> positionOf_{0, 64};       // position in items_ of each point, -1 when left out
    DynArray<int> leafAt_{0, 64};           // leaf node of each position
    DynArray<unsigned char> shown_{0, 64};  // per position
    // Per node, the query that found it above a hint; stamps are never 0 once a query has begun.
    DynArray<unsigned> hinted_{0, 64};
    unsigned stamp_ = 0;
};
