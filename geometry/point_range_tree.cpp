#include "geometry/point_range_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

void PointRangeTree::build(const DynArray<Vector2>& points) {
    nodes_.setCount(0);
    items_.setCount(0);
    positionOf_.setCount(points.count());
    for (int& p : positionOf_)
        p = -1;
    leafAt_.setCount(0);
    shown_.setCount(0);
    items_.reserve(points.count());
    for (int i = 0; i < points.count(); ++i) {
        const Vector2& p = points[i];
        if (std::isnan(p.x) || std::isnan(p.y)) continue;
        items_.append(Item{p, i});
    }
    if (items_.isEmpty()) return;
    nodes_.reserve(4 * (items_.count() / kLeafSize) + 2);
    leafAt_.setCount(items_.count());
    buildNode(0, items_.count(), -1, 0);
    hinted_.setCount(nodes_.count());
    for (unsigned& h : hinted_)
        h = 0;
    stamp_ = 0;
    shown_.setCount(items_.count());
    for (int k = 0; k < items_.count(); ++k) {
        positionOf_[items_[k].index] = k;
        shown_[k] = 1;
    }
}

void PointRangeTree::setShown(int i, bool shown) {
    if (i < 0 || i >= positionOf_.count()) return;
    const int position = positionOf_[i];
    if (position < 0 || (shown_[position] != 0) == shown) return;
    shown_[position] = shown ? 1 : 0;
    for (int n = leafAt_[position]; n >= 0; n = nodes_[n].parent)
        nodes_[n].shown += shown ? 1 : -1;
}

int PointRangeTree::buildNode(int first, int count, int parent, int depth) {
    Node node;
    node.first = first;
    node.count = count;
    node.shown = count;
    node.parent = parent;
    node.xmin = node.xmax = items_[first].p.x;
    node.ymin = node.ymax = items_[first].p.y;
    for (int k = first + 1; k < first + count; ++k) {
        const Vector2& p = items_[k].p;
        node.xmin = std::min(node.xmin, p.x);
        node.xmax = std::max(node.xmax, p.x);
        node.ymin = std::min(node.ymin, p.y);
        node.ymax = std::max(node.ymax, p.y);
    }
    const int index = nodes_.append(node);
    // Split at the median of the wider axis, with every point equal to it on one side, so that
    // the children hold the points on either side of one line and a rectangle on one side of it
    // needs no look at the other child. Points all in one place, or a tree grown too deep through
    // many equal coordinates, make a leaf however many they are.
    const bool alongX = !(node.ymax - node.ymin > node.xmax - node.xmin);
    const double extent = alongX ? node.xmax - node.xmin : node.ymax - node.ymin;
    if (count <= kLeafSize || !(extent > 0.0) || depth >= kMaxDepth - 2) {
        for (int k = first; k < first + count; ++k)
            leafAt_[k] = index;
        return index;
    }
    const auto coord = [alongX](const Item& item) { return alongX ? item.p.x : item.p.y; };
    const int half = count / 2;
    Item* begin = items_.data() + first;
    std::nth_element(begin, begin + half, begin + count,
                     [&coord](const Item& a, const Item& b) { return coord(a) < coord(b); });
    const double median = coord(begin[half]);
    // Below the median on the lower side; if nothing is, the median joins the lower side instead
    // (it cannot be both the least and the greatest, as the extent is not zero).
    bool medianBelow = false;
    int split = static_cast<int>(
        std::partition(begin, begin + half, [&](const Item& a) { return coord(a) < median; }) -
        begin);
    if (split == 0) {
        medianBelow = true;
        split =
            static_cast<int>(std::partition(begin + half, begin + count,
                                            [&](const Item& a) { return !(coord(a) > median); }) -
                             begin);
    }
    nodes_[index].alongX = alongX;
    nodes_[index].medianBelow = medianBelow;
    nodes_[index].split = median;
    const int lower = buildNode(first, split, index, depth + 1);
    const int upper = buildNode(first + split, count - split, index, depth + 1);
    nodes_[index].lower = lower;
    nodes_[index].upper = upper;
    return index;
}

namespace point_range_tree_detail {

// A half-plane with its direction, the box corner where its side is largest and a bound on the
// rounding of any side within the query rectangle, worked out once per query.
struct Side {
    double ax = 0.0;
    double ay = 0.0;
    double ex = 0.0;
    double ey = 0.0;
    double limit = 0.0;  // sides below it are negative however the rounding falls
    bool useXmin = false;
    bool useYmax = false;
    bool active = false;  // false when the rectangle is too far out to bound the rounding
};

// The side of q is (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x), computed in that order;
// for q within the rectangle its rounding stays far below 1e-12 of |ex| * reachY + |ey| * reachX.
Side sideOf(const PointRangeTree::HalfPlane& h, double xmin, double xmax, double ymin,
            double ymax) {
    Side s;
    s.ax = h.a.x;
    s.ay = h.a.y;
    s.ex = h.b.x - h.a.x;
    s.ey = h.b.y - h.a.y;
    s.useXmin = s.ey > 0.0;
    s.useYmax = s.ex > 0.0;
    const double reachX = std::max(std::abs(xmin - s.ax), std::abs(xmax - s.ax));
    const double reachY = std::max(std::abs(ymin - s.ay), std::abs(ymax - s.ay));
    const double scale = std::abs(s.ex) * reachY + std::abs(s.ey) * reachX;
    // Not finite (NaN included), or so large that a side could overflow, proves nothing.
    s.active = scale <= 0.25 * std::numeric_limits<double>::max();
    s.limit = -1e-12 * scale;
    return s;
}

}  // namespace point_range_tree_detail

void PointRangeTree::query(double xmin, double xmax, double ymin, double ymax, DynArray<int>& out,
                           const HalfPlane* planes, int planeCount, const int* hints,
                           int hintCount) {
    using point_range_tree_detail::Side;
    out.setCount(0);
    if (nodes_.isEmpty()) return;
    constexpr int kMostPlanes = 4;
    Side sides[kMostPlanes];
    int sideCount = 0;
    const int given = std::clamp(planeCount, 0, planes == nullptr ? 0 : kMostPlanes);
    for (int h = 0; h < given; ++h) {
        const Side s = point_range_tree_detail::sideOf(planes[h], xmin, xmax, ymin, ymax);
        if (s.active) sides[sideCount++] = s;
    }
    if (sideCount > 0 && hints != nullptr) {
        if (++stamp_ == 0) {
            for (unsigned& h : hinted_)
                h = 0;
            stamp_ = 1;
        }
        for (int k = 0; k < hintCount; ++k) {
            const int i = hints[k];
            if (i < 0 || i >= positionOf_.count() || positionOf_[i] < 0) continue;
            for (int n = leafAt_[positionOf_[i]]; n >= 0 && hinted_[n] != stamp_;
                 n = nodes_[n].parent)
                hinted_[n] = stamp_;
        }
    }
    const unsigned stamp = stamp_;
    // Every point in the rectangle lies below the lowest node whose split line the rectangle
    // meets: the search starts there.
    int start = 0;
    for (;;) {
        const Node& node = nodes_[start];
        if (node.lower < 0) break;
        const double lo = node.alongX ? xmin : ymin;
        const double hi = node.alongX ? xmax : ymax;
        if (node.medianBelow ? hi <= node.split : hi < node.split)
            start = node.lower;
        else if (node.medianBelow ? lo > node.split : lo >= node.split)
            start = node.upper;
        else
            break;
    }
    int stack[kMaxDepth];
    int depth = 0;
    stack[depth++] = start;
    while (depth > 0) {
        const int index = stack[--depth];
        const Node& node = nodes_[index];
        // A node is worth entering when it has points shown, meets the rectangle, and the part of
        // its box within the rectangle is not wholly outside a half-plane: that part's corner
        // farthest in gives a side below the rounding limit. Every point listed lies in the
        // rectangle, so the rest of the box does not matter. A node above a hint holds a point on
        // the kept side of all.
        if (node.shown == 0) continue;
        if (node.xmax < xmin || node.xmin > xmax || node.ymax < ymin || node.ymin > ymax) continue;
        if (sideCount > 0 && hinted_[index] != stamp) {
            const double cxmin = std::max(node.xmin, xmin);
            const double cxmax = std::min(node.xmax, xmax);
            const double cymin = std::max(node.ymin, ymin);
            const double cymax = std::min(node.ymax, ymax);
            bool outside = false;
            for (int h = 0; h < sideCount && !outside; ++h) {
                const Side& s = sides[h];
                const double x = s.useXmin ? cxmin : cxmax;
                const double y = s.useYmax ? cymax : cymin;
                outside = s.ex * (y - s.ay) - s.ey * (x - s.ax) < s.limit;
            }
            if (outside) continue;
        }
        if (node.lower >= 0) {
            // Half-planes prune deeper down, so a subtree inside the rectangle is listed whole
            // only without them.
            const bool whole = sideCount == 0 && xmin <= node.xmin && node.xmax <= xmax &&
                               ymin <= node.ymin && node.ymax <= ymax;
            if (!whole) {
                stack[depth++] = node.upper;
                stack[depth++] = node.lower;
                continue;
            }
        }
        for (int k = node.first; k < node.first + node.count; ++k) {
            if (shown_[k] == 0) continue;
            const Vector2& p = items_[k].p;
            if (!(xmin <= p.x && p.x <= xmax && ymin <= p.y && p.y <= ymax)) continue;
            bool kept = true;
            for (int h = 0; h < sideCount && kept; ++h) {
                const Side& s = sides[h];
                kept = !(s.ex * (p.y - s.ay) - s.ey * (p.x - s.ax) < s.limit);
            }
            if (kept) out.append(items_[k].index);
        }
    }
}
