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
    buildNode(0, items_.count(), -1);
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

int PointRangeTree::buildNode(int first, int count, int parent) {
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
    if (count <= kLeafSize) {
        for (int k = first; k < first + count; ++k)
            leafAt_[k] = index;
        return index;
    }
    // Split at the median of the wider axis.
    const bool alongX = !(node.ymax - node.ymin > node.xmax - node.xmin);
    const int half = count / 2;
    Item* begin = items_.data() + first;
    std::nth_element(begin, begin + half, begin + count, [alongX](const Item& a, const Item& b) {
        return alongX ? a.p.x < b.p.x : a.p.y < b.p.y;
    });
    const int lower = buildNode(first, half, index);
    const int upper = buildNode(first + half, count - half, index);
    nodes_[index].lower = lower;
    nodes_[index].upper = upper;
    return index;
}

namespace point_range_tree_detail {

// A half-plane with its direction worked out once per query.
struct Side {
    double ax = 0.0;
    double ay = 0.0;
    double ex = 0.0;
    double ey = 0.0;
};

// True when every point of the box gives a negative side for the half-plane however the rounding of
// its side falls: the side is largest at one corner, and there it stays below a bound on that
// rounding.
bool boxOutside(double xmin, double xmax, double ymin, double ymax, const Side& h) {
    const double x = h.ey > 0.0 ? xmin : xmax;
    const double y = h.ex > 0.0 ? ymax : ymin;
    const double largest = h.ex * (y - h.ay) - h.ey * (x - h.ax);
    const double reachX = std::max(std::abs(xmin - h.ax), std::abs(xmax - h.ax));
    const double reachY = std::max(std::abs(ymin - h.ay), std::abs(ymax - h.ay));
    const double scale = std::abs(h.ex) * reachY + std::abs(h.ey) * reachX;
    // Not finite (NaN included) proves nothing.
    if (!(std::abs(largest) <= std::numeric_limits<double>::max()) ||
        !(scale <= std::numeric_limits<double>::max()))
        return false;
    return largest < -1e-12 * scale;
}

}  // namespace point_range_tree_detail

void PointRangeTree::query(double xmin, double xmax, double ymin, double ymax, DynArray<int>& out,
                           const HalfPlane* planes, int planeCount) const {
    out.setCount(0);
    if (nodes_.isEmpty()) return;
    constexpr int kMostPlanes = 4;
    point_range_tree_detail::Side sides[kMostPlanes];
    const int sideCount = std::clamp(planeCount, 0, planes == nullptr ? 0 : kMostPlanes);
    for (int h = 0; h < sideCount; ++h)
        sides[h] = {planes[h].a.x, planes[h].a.y, planes[h].b.x - planes[h].a.x,
                    planes[h].b.y - planes[h].a.y};
    int stack[kMaxDepth];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const Node& node = nodes_[stack[--depth]];
        if (node.shown == 0) continue;
        if (node.xmax < xmin || node.xmin > xmax || node.ymax < ymin || node.ymin > ymax) continue;
        bool outside = false;
        for (int h = 0; h < sideCount && !outside; ++h)
            outside = point_range_tree_detail::boxOutside(node.xmin, node.xmax, node.ymin,
                                                          node.ymax, sides[h]);
        if (outside) continue;
        const bool inside =
            xmin <= node.xmin && node.xmax <= xmax && ymin <= node.ymin && node.ymax <= ymax;
        // Half-planes prune deeper down, so a subtree inside the rectangle is listed whole only
        // without them.
        if ((inside && sideCount == 0) || node.lower < 0) {
            for (int k = node.first; k < node.first + node.count; ++k) {
                if (shown_[k] == 0) continue;
                const Vector2& p = items_[k].p;
                if (inside || (xmin <= p.x && p.x <= xmax && ymin <= p.y && p.y <= ymax))
                    out.append(items_[k].index);
            }
            continue;
        }
        stack[depth++] = node.upper;
        stack[depth++] = node.lower;
    }
}
