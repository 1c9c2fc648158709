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

bool pointNearEdge(const DynArray<Vector2>& outline, int i, const Vector2& point, double d) {
    const int n = outline.count();
    if (i < 0 || i >= n) return false;
    const Vector2& a = outline[i];
    const Vector2& b = outline[(i + 1) % n];
    // Cheap rejection by the edge's box grown by d.
    if (point.x < std::min(a.x, b.x) - d || point.x > std::max(a.x, b.x) + d) return false;
    if (point.y < std::min(a.y, b.y) - d || point.y > std::max(a.y, b.y) + d) return false;
    const Line2 line(a, b);
    if (line.lengthSquared() < outline_proximity_detail::kShortEdge2) return false;
    const double t = line.projectParam(point);
    double distance = 0.0;
    if (t > 1.0) {
        distance = distance2D(point, line.pointAt(1.0));
    } else if (t < 0.0) {
        distance = distance2D(point, line.pointAt(0.0));
    } else {
        distance = std::fabs(line.signedDistance(point));
    }
    return distance < d;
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
