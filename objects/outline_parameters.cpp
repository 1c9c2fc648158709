#include "objects/outline_parameters.h"

#include <cmath>
#include <numbers>

#include "core/wrapping_int.h"
#include "geometry/bearings.h"
#include "geometry/segment_intersection.h"

namespace outline_parameters_detail {

// Edges shorter than this keep their direction unnormalised when bisecting.
constexpr double kShortEdge = 0.001;
// Length of the sector boundary segment drawn from the centre.
constexpr double kBoundaryReach = 10000.0;
// Edges shorter than this are never split by a boundary.
constexpr double kMinSplitEdge = 0.0001;
// Crossings this close (in edge parameter) to an edge's end insert nothing.
constexpr double kEndParam = 0.001;
// A point lies on a boundary when its bearing is this close (degrees).
constexpr double kOnBoundary = 0.001;
// Bearings closer than this to the first point's do not show the outline's
// direction.
constexpr double kDirectionSpread = 10.0;

// Degrees between two bearings the short way round, so 359.9999 sits on the
// boundary at 0.
double bearingGap(double a, double b) {
    return std::fabs(turnBetween(b, a));
}

Vector3 lerp3(const Vector3& a, const Vector3& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The five parallel arrays handled as one.
struct Rows {
    DynArray<Vector2>& points;
    DynArray<Vector2>& offsetPoints;
    DynArray<double>& params;
    DynArray<Vector3>& normals;
    DynArray<Vector3>& tangents;

    bool consistent() const {
        const int n = points.count();
        return offsetPoints.count() == n && params.count() == n && normals.count() == n &&
               tangents.count() == n;
    }
    void setCount(int n) {
        points.setCount(n);
        offsetPoints.setCount(n);
        params.setCount(n);
        normals.setCount(n);
        tangents.setCount(n);
    }
    void removeAt(int r) {
        points.removeAt(r);
        offsetPoints.removeAt(r);
        params.removeAt(r);
        normals.removeAt(r);
        tangents.removeAt(r);
    }
    void insertAfter(int k, const Vector2& p, const Vector2& o, double t, const Vector3& nrm,
                     const Vector3& tan) {
        points.insertAfter(p, k);
        offsetPoints.insertAfter(o, k);
        params.insertAfter(t, k);
        normals.insertAfter(nrm, k);
        tangents.insertAfter(tan, k);
    }
    void appendFrom(const Rows& from, int i) {
        points.append(from.points[i]);
        offsetPoints.append(from.offsetPoints[i]);
        params.append(from.params[i]);
        normals.append(from.normals[i]);
        tangents.append(from.tangents[i]);
    }
};

template <typename T>
void reverse(DynArray<T>& a) {
    for (int i = 0, j = a.count() - 1; i < j; ++i, --j) {
        const T keep = a[i];
        a[i] = a[j];
        a[j] = keep;
    }
}

}  // namespace outline_parameters_detail

int outlineArcParameters(const DynArray<Vector2>& points, DynArray<double>& params, bool closed,
                         double* totalOut) {
    const int n = points.count();
    params.setCount(n);
    double total = 0.0;
    if (n > 0) params[0] = 0.0;
    for (int i = 1; i < n; ++i) {
        const double len = (points[i] - points[i - 1]).length();
        params[i] = params[i - 1] + len;
        total += len;
    }
    if (closed && n > 0) total += (points[0] - points[n - 1]).length();
    if (totalOut) *totalOut = total;
    // Also refuses a NaN length, which would spread through every parameter.
    if (!(total > 0.0)) return -1;
    const double scale = 1.0 / total;
    for (int i = 1; i < n; ++i)
        params[i] *= scale;
    return 0;
}

void outlineVertexNormals(const DynArray<Vector2>& points, DynArray<Vector2>& normals) {
    using outline_parameters_detail::kShortEdge;
    const int n = points.count();
    normals.setCount(n);
    for (int i = 0; i < n; ++i) {
        Vector2 e1 = points[i] - points[wrapIndex(i - 1, n)];
        Vector2 e2 = points[wrapIndex(i + 1, n)] - points[i];
        if (e1.length() > kShortEdge) e1 = e1.normalized();
        if (e2.length() > kShortEdge) e2 = e2.normalized();
        const Vector2 s = (e1 + e2).normalized();
        normals[i] = {s.y, -s.x};
    }
}

int insertAngleCrossing(double angle, const Vector2& centre, DynArray<Vector2>& points,
                        DynArray<Vector2>& offsetPoints, DynArray<double>& params,
                        DynArray<Vector3>& normals, DynArray<Vector3>& tangents) {
    using outline_parameters_detail::kBoundaryReach;
    using outline_parameters_detail::kEndParam;
    using outline_parameters_detail::kMinSplitEdge;
    using outline_parameters_detail::lerp3;
    using outline_parameters_detail::Rows;
    Rows rows{points, offsetPoints, params, normals, tangents};
    if (!rows.consistent()) return 0;
    const int n = points.count();
    const double rad = angle * std::numbers::pi / 180.0;
    const Vector2 far = centre + Vector2{std::sin(rad), std::cos(rad)} * kBoundaryReach;
    for (int i = n - 1; i >= 0; --i) {
        const int prev = i == 0 ? n - 1 : i - 1;
        Vector2 x;
        if (!intersectSegments(points[i], points[prev], centre, far, x)) continue;
        const double len = (points[prev] - points[i]).length();
        if (!(len >= kMinSplitEdge)) continue;
        const double t = (x - points[i]).length() / len;
        if (!(t > kEndParam && t < 1.0 - kEndParam)) continue;
        const Vector2 p = points[i] + (points[prev] - points[i]) * t;
        const Vector2 o = offsetPoints[i] + (offsetPoints[prev] - offsetPoints[i]) * t;
        const double u = params[i] + (params[prev] - params[i]) * t;
        const Vector3 nrm = lerp3(normals[i], normals[prev], t);
        const Vector3 tan = lerp3(tangents[i], tangents[prev], t);
        rows.insertAfter(i - 1, p, o, u, nrm, tan);
        break;
    }
    return 0;
}

int clipOutlineToSector(bool repeatedEnds, double startAngle, double endAngle,
                        DynArray<Vector2>& points, DynArray<Vector2>& offsetPoints,
                        DynArray<double>& params, DynArray<Vector3>& normals,
                        DynArray<Vector3>& tangents) {
    using outline_parameters_detail::bearingGap;
    using outline_parameters_detail::kDirectionSpread;
    using outline_parameters_detail::kOnBoundary;
    using outline_parameters_detail::reverse;
    using outline_parameters_detail::Rows;
    Rows rows{points, offsetPoints, params, normals, tangents};
    if (!rows.consistent()) return -1;
    if (startAngle == endAngle) {
        rows.setCount(0);
        return -1;
    }
    // Centre of the bounding box.
    Vector2 lo{1e20, 1e20};
    Vector2 hi{-1e20, -1e20};
    for (const Vector2& p : points) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y)};
    }
    const Vector2 c = (lo + hi) * 0.5;
    // Boundaries brought into [0, 360); a non-finite angle can name no boundary.
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle)) return -1;
    const double s = std::fmod(std::fmod(startAngle, 360.0) + 360.0, 360.0);
    const double e = std::fmod(std::fmod(endAngle, 360.0) + 360.0, 360.0);
    insertAngleCrossing(s, c, points, offsetPoints, params, normals, tangents);
    insertAngleCrossing(e, c, points, offsetPoints, params, normals, tangents);

    const bool increasing = startAngle < endAngle;
    // Direction of the outline about the centre, from the first point well away
    // in bearing.
    const int n = points.count();
    bool ascending = true;
    if (n > 0) {
        const double a0 = angleAbout(points[0], c);
        ascending = a0 == 0.0;
        for (int i = 1; i < n; ++i) {
            const double a = angleAbout(points[i], c);
            // Measured the short way round: an outline that starts just right of 0 and runs
            // counter-clockwise reaches 357.5 next, which is a step down, not up.
            const double step = std::remainder(a - a0, 360.0);
            if (std::fabs(step) > kDirectionSpread) {
                ascending = step >= 0.0;
                break;
            }
        }
    }
    const bool forward = increasing == ascending;

    // Cut points along the walk 0, 1, ... (forward) or 0, n - 1, ..., 1.
    int startIdx = -1;
    int endIdx = -1;
    for (int step = 0; step < n; ++step) {
        const int i = forward ? step : wrapIndex(-step, n);
        const double a = angleAbout(points[i], c);
        if (bearingGap(a, s) < kOnBoundary) startIdx = i;
        if (endIdx < 0 && bearingGap(a, e) < kOnBoundary) endIdx = i;
    }
    if (startIdx < 0 || endIdx < 0) return -1;

    // Remove what lies outside the run from startIdx to endIdx.
    const auto removed = [&](int r) {
        rows.removeAt(r);
        if (startIdx > r) --startIdx;
        if (endIdx > r) --endIdx;
    };
    if (forward) {
        int r = startIdx - 1 < 0 ? points.count() - 1 : startIdx - 1;
        while (r != endIdx) {
            removed(r);
            --r;
            if (r < 0) r = points.count() - 1;
        }
    } else {
        int r = startIdx + 1 == points.count() ? 0 : startIdx + 1;
        while (r != endIdx) {
            removed(r);
            if (r == points.count()) r = 0;
        }
    }

    // Rotate so the run starts at startIdx, in walk order.
    DynArray<Vector2> pointsCopy(points);
    DynArray<Vector2> offsetCopy(offsetPoints);
    DynArray<double> paramsCopy(params);
    DynArray<Vector3> normalsCopy(normals);
    DynArray<Vector3> tangentsCopy(tangents);
    const Rows from{pointsCopy, offsetCopy, paramsCopy, normalsCopy, tangentsCopy};
    const int kept = pointsCopy.count();
    rows.setCount(0);
    for (int step = 0; step < kept; ++step)
        rows.appendFrom(from, wrapIndex(forward ? startIdx + step : startIdx - step, kept));
    if (!forward) {
        reverse(points);
        reverse(offsetPoints);
        reverse(params);
        reverse(normals);
        reverse(tangents);
    }

    // Ends: close the run through the centre, or repeat its end entries.
    const Vector2 r0 = (c - offsetPoints[0]).normalized();
    const Vector2 r1 = (*offsetPoints.fromEnd(0) - c).normalized();
    const Vector3 n0{-r0.y, r0.x, 0.0};
    const Vector3 t0{r0.x, r0.y, 0.0};
    const Vector3 n1{-r1.y, r1.x, 0.0};
    const Vector3 t1{r1.x, r1.y, 0.0};
    const Vector2 firstP = points[0];
    const Vector2 firstO = offsetPoints[0];
    const double firstU = params[0];
    const Vector2 lastP = *points.fromEnd(0);
    const Vector2 lastO = *offsetPoints.fromEnd(0);
    const double lastU = *params.fromEnd(0);
    rows.insertAfter(-1, firstP, firstO, firstU, n0, t0);
    if (repeatedEnds) {
        rows.insertAfter(-1, firstP, firstO, firstU, n0, t0);
    } else {
        rows.insertAfter(-1, c, c, firstU, n0, t0);
    }
    rows.insertAfter(points.count() - 1, lastP, lastO, lastU, n1, t1);
    if (repeatedEnds) {
        rows.insertAfter(points.count() - 1, lastP, lastO, lastU, n1, t1);
    } else {
        rows.insertAfter(points.count() - 1, c, c, lastU, n1, t1);
    }
    return 0;
}
