#include "objects/outline_proximity.h"

#include <algorithm>
#include <cmath>

#include "core/wrapping_int.h"
#include "geometry/curve_point2.h"

namespace outline_proximity_detail {

// Shorter edges (squared length) never stop an offset point.
constexpr double kShortEdge2 = 0.001;
// The bisection stops when the bracket is this narrow (in segment parameter).
constexpr double kBisectionStep = 0.001;

}  // namespace outline_proximity_detail

Line2 previousEdgeLine(const DynArray<Vector2>& outline, int i) {
    const int n = outline.count();
    Line2 line;
    if (n == 0) return line;
    int end = wrapIndex(i, n);
    for (int tried = 0; tried < n; ++tried) {
        const int start = wrapIndex(end - 1, n);
        line.set(outline[start], outline[end]);
        if (line.lengthSquared() > 0.0) return line;
        end = start;
    }
    return line;
}

Line2 nextEdgeLine(const DynArray<Vector2>& outline, int i) {
    const int n = outline.count();
    Line2 line;
    if (n == 0) return line;
    int start = wrapIndex(i, n);
    for (int tried = 0; tried < n; ++tried) {
        const int end = wrapIndex(start + 1, n);
        line.set(outline[start], outline[end]);
        if (line.lengthSquared() > 0.0) return line;
        start = end;
    }
    return line;
}

namespace outline_proximity_detail {

// pointNearEdge for the edge from a to b past the rejection by its grown box. Inline: a grid's
// query tests every edge of its cell.
[[gnu::always_inline]] inline bool nearEdgeInBox(const Vector2& a, const Vector2& b,
                                                 const Vector2& point, double d) {
    // The edge's line as Line2 takes it, its unit normal set up only for a point beside the
    // edge: past either end the distance is to the end.
    const Vector2 along = b - a;
    const double length2 = Vector2::dot(along, along);
    if (length2 < outline_proximity_detail::kShortEdge2) return false;
    const double t = Vector2::dot(point - a, along) / length2;
    double distance = 0.0;
    if (t > 1.0) {
        distance = distance2D(point, a + along * 1.0);
    } else if (t < 0.0) {
        distance = distance2D(point, a + along * 0.0);
    } else {
        distance = std::fabs(Line2(a, b).signedDistance(point));
    }
    return distance < d;
}

// The edge's box grown by d, as nearEdge rejects outside of it.
inline EdgeProximityGrid::GrownBox grownBox(const Vector2& a, const Vector2& b, double d) {
    return {std::min(a.x, b.x) - d, std::max(a.x, b.x) + d, std::min(a.y, b.y) - d,
            std::max(a.y, b.y) + d};
}

// pointNearEdge for the edge from a to b.
[[gnu::always_inline]] inline bool nearEdge(const Vector2& a, const Vector2& b,
                                            const Vector2& point, double d) {
    // Cheap rejection by the edge's box grown by d.
    if (point.x < std::min(a.x, b.x) - d || point.x > std::max(a.x, b.x) + d) return false;
    if (point.y < std::min(a.y, b.y) - d || point.y > std::max(a.y, b.y) + d) return false;
    return nearEdgeInBox(a, b, point, d);
}

}  // namespace outline_proximity_detail

bool pointNearEdge(const DynArray<Vector2>& outline, int i, const Vector2& point, double d) {
    const int n = outline.count();
    if (i < 0 || i >= n) return false;
    return outline_proximity_detail::nearEdge(outline[i], outline[(i + 1) % n], point, d);
}

bool findEdgeNearPoint(const Vector2& point, const DynArray<Vector2>& outline, double d,
                       int& edge) {
    for (int i = 0; i < outline.count(); ++i) {
        if (pointNearEdge(outline, i, point, d)) {
            edge = i;
            return true;
        }
    }
    return false;
}

void clearancePointOnSegment(const DynArray<Vector2>& outline, const Vector2& a, const Vector2& b,
                             double d, Vector2& point, int& edge) {
    double lo = 0.0;
    double hi = 1.0;
    int last = -1;
    while (hi - lo > outline_proximity_detail::kBisectionStep) {
        const double mid = (lo + hi) / 2.0;
        const Vector2 p = a * (1.0 - mid) + b * mid;
        int found = -1;
        // The edge that stopped the walk last time is the likeliest to stop it again.
        if (last >= 0 && pointNearEdge(outline, last, p, d)) {
            hi = mid;
        } else if (findEdgeNearPoint(p, outline, d, found)) {
            hi = mid;
            last = found;
            edge = found + 1;
        } else {
            lo = mid;
        }
    }
    point = a * (1.0 - lo) + b * lo;
}

namespace outline_proximity_detail {

// The grid cell of coordinate v along one axis (perSize: cells per unit): monotonic in v, so a
// point inside an edge's grown box always falls in a cell the edge was entered in.
int cellOf(double v, double origin, double perSize, int cells) {
    const double f = (v - origin) * perSize;
    if (!(f >= 0.0)) return 0;
    if (f >= cells - 1) return cells - 1;
    return static_cast<int>(f);
}

}  // namespace outline_proximity_detail

EdgeProximityGrid::EdgeProximityGrid(const DynArray<Vector2>& outline, double d)
    : outline_(outline), d_(d) {
    using namespace outline_proximity_detail;
    // pointNearEdge asks distance < d: nothing is near for d <= 0 (or NaN).
    never_ = !(d > 0.0);
    const int n = outline.count();
    bool usable = !never_ && std::isfinite(d) && n >= 16;
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    for (int i = 0; i < n && usable; ++i) {
        const Vector2& p = outline[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            usable = false;
            break;
        }
        if (i == 0) {
            xMin = xMax = p.x;
            yMin = yMax = p.y;
        }
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    if (!never_) {
        // Each edge's grown box, worked out once for the grid's fill and every query.
        boxes_.reserveForOverwrite(n);
        boxes_.setCount(n);
        for (int i = 0; i < n; ++i)
            boxes_[i] = grownBox(outline[i], outline[i + 1 < n ? i + 1 : 0], d);
    }
    if (usable) {
        x0_ = xMin - d;
        y0_ = yMin - d;
        const double w = (xMax + d) - x0_;
        const double h = (yMax + d) - y0_;
        usable = std::isfinite(w) && std::isfinite(h) && w > 0.0 && h > 0.0;
        if (usable) {
            // Cells about 2d wide, so that a point meets the edges of a short stretch of outline
            // and an edge enters a few cells; at most four cells per edge.
            const double most = 4.0 * n + 16.0;
            const double cell = std::max(2.0 * d, std::sqrt(w * h / most));
            int nx = static_cast<int>(std::clamp(std::ceil(w / cell), 1.0, most));
            int ny = static_cast<int>(std::clamp(std::ceil(h / cell), 1.0, most));
            while (static_cast<double>(nx) * ny > most) {
                nx = std::max(1, nx / 2);
                ny = std::max(1, ny / 2);
            }
            const int64_t budget = 16 * int64_t{n} + 1024;
            while ((nx > 1 || ny > 1) && !fill(nx, ny, w, h, budget)) {
                nx = std::max(1, nx / 2);
                ny = std::max(1, ny / 2);
            }
            if (nx > 1 || ny > 1) return;
        }
    }
    // One cell: every edge in order.
    nx_ = ny_ = 1;
    cellStart_.setCount(2);
    cellStart_[0] = 0;
    cellStart_[1] = n;
    cellEdges_.setCount(n);
    for (int i = 0; i < n; ++i)
        cellEdges_[i] = i;
}

int EdgeProximityGrid::cellX(double x) const {
    return outline_proximity_detail::cellOf(x, x0_, perX_, nx_);
}

int EdgeProximityGrid::cellY(double y) const {
    return outline_proximity_detail::cellOf(y, y0_, perY_, ny_);
}

bool EdgeProximityGrid::fill(int nx, int ny, double width, double height, int64_t budget) {
    const int n = outline_.count();
    nx_ = nx;
    ny_ = ny;
    const double sx = width / nx;
    const double sy = height / ny;
    if (!(sx > 0.0) || !(sy > 0.0)) return false;
    perX_ = 1.0 / sx;
    perY_ = 1.0 / sy;
    // Count the entries per cell, edge by edge over the cells of its box grown by d (the box
    // pointNearEdge rejects outside of, computed the same way).
    const int cells = nx * ny;
    // Both lists are written whole below: new storage need not be zero-filled first.
    if (cells + 1 > cellStart_.capacity()) cellStart_.reserveForOverwrite(cells + 1);
    cellStart_.setCount(cells + 1);
    for (int c = 0; c <= cells; ++c)
        cellStart_[c] = 0;
    // Each edge's cells, found once for both passes: first and last column, first and last row.
    DynArray<int> spans;
    spans.reserveForOverwrite(4 * n);
    spans.setCount(4 * n);
    int64_t entries = 0;
    for (int i = 0; i < n; ++i) {
        const GrownBox& box = boxes_[i];
        int* span = &spans[4 * i];
        const int cx0 = span[0] = cellX(box.xMin);
        const int cx1 = span[1] = cellX(box.xMax);
        const int cy0 = span[2] = cellY(box.yMin);
        const int cy1 = span[3] = cellY(box.yMax);
        entries += int64_t{cx1 - cx0 + 1} * (cy1 - cy0 + 1);
        if (entries > budget) return false;
        for (int cy = cy0; cy <= cy1; ++cy) {
            for (int cx = cx0; cx <= cx1; ++cx)
                ++cellStart_[cy * nx + cx];
        }
    }
    // Running sums make each cell's entry its end; filling from the last edge back moves it to
    // its start and leaves every cell's edges ascending.
    for (int c = 0; c < cells; ++c)
        cellStart_[c + 1] += cellStart_[c];
    if (entries > cellEdges_.capacity()) cellEdges_.reserveForOverwrite(static_cast<int>(entries));
    cellEdges_.setCount(static_cast<int>(entries));
    for (int i = n - 1; i >= 0; --i) {
        const int* span = &spans[4 * i];
        for (int cy = span[2]; cy <= span[3]; ++cy) {
            for (int cx = span[0]; cx <= span[1]; ++cx)
                cellEdges_[--cellStart_[cy * nx + cx]] = i;
        }
    }
    return true;
}

bool EdgeProximityGrid::findEdgeNearPoint(const Vector2& point, int& edge) const {
    if (never_) return false;
    // A coordinate that is not finite is never near (pointNearEdge's tests all fail for it).
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    const int cell = nx_ * ny_ == 1 ? 0 : cellY(point.y) * nx_ + cellX(point.x);
    const int last = outline_.count() - 1;
    for (int k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        // Every edge the grid holds is one of the outline's.
        const int i = cellEdges_[k];
        const GrownBox& box = boxes_[i];
        if (point.x < box.xMin || point.x > box.xMax || point.y < box.yMin || point.y > box.yMax)
            continue;
        if (outline_proximity_detail::nearEdgeInBox(outline_[i], outline_[i < last ? i + 1 : 0],
                                                    point, d_)) {
            edge = i;
            return true;
        }
    }
    return false;
}

void EdgeProximityGrid::clearancePointOnSegment(const Vector2& a, const Vector2& b, Vector2& point,
                                                int& edge) const {
    double lo = 0.0;
    double hi = 1.0;
    int last = -1;
    const int end = outline_.count() - 1;
    while (hi - lo > outline_proximity_detail::kBisectionStep) {
        const double mid = (lo + hi) / 2.0;
        const Vector2 p = a * (1.0 - mid) + b * mid;
        int found = -1;
        // The edge that stopped the walk last time is the likeliest to stop it again.
        if (last >= 0 && outline_proximity_detail::nearEdge(
                             outline_[last], outline_[last < end ? last + 1 : 0], p, d_)) {
            hi = mid;
        } else if (findEdgeNearPoint(p, found)) {
            hi = mid;
            last = found;
            edge = found + 1;
        } else {
            lo = mid;
        }
    }
    point = a * (1.0 - lo) + b * lo;
}

bool vector3fNearlyEqual(const Vector3f& a, const Vector3f& b) {
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f &&
           std::fabs(a.z - b.z) < 1e-6f;
}

double triangleArea3D(const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 cross = Vector3::cross(b - a, c - a);
    const double length2 = Vector3::dot(cross, cross);
    if (!(length2 > 0.0)) return 0.0;
    return 0.5 * std::sqrt(length2);
}

double fanArea3D(const DynArray<Vector3>& points) {
    double area = 0.0;
    for (int i = 1; i + 1 < points.count(); ++i)
        area += triangleArea3D(points[0], points[i], points[i + 1]);
    return area;
}
