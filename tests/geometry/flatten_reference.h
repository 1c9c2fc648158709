#pragma once

// The first versions of Bezier evaluation, adaptive Bezier flattening and the gathering of a
// shape's curves into contours, kept as oracles: the faster code must give the same points,
// normals and texture coordinates (bit for bit where the reduction is the same, within rounding
// where long polygons are summed by their weights). Slow on purpose: every sample reduces the whole
// control polygon, every curve is flattened into lists of its own and copied.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/dyn_array.h"
#include "core/math_constants.h"
#include "core/vector2.h"
#include "geometry/curve2.h"

namespace flatten_reference {

inline Vector2 normalOf(const Vector2& d) {
    return Vector2{-d.y, d.x}.normalized();
}

// De Casteljau over all points, as Curve2::evaluate first did it for Bezier curves.
inline Vector2 evaluate(const Curve2& curve, double t, Vector2* normal) {
    const int m = curve.pointCount();
    if (m == 0) return {};
    if (m == 1) return curve.point(0)->position();
    std::vector<Vector2> work(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i)
        work[static_cast<size_t>(i)] = curve.point(i)->position();
    for (int size = m; size > 2; --size) {
        for (size_t j = 0; j + 1 < static_cast<size_t>(size); ++j)
            work[j] = work[j] * (1.0 - t) + work[j + 1] * t;
    }
    const Vector2 q0 = work[0];
    const Vector2 q1 = work[1];
    if (normal) {
        Vector2 d = q1 - q0;
        if (Vector2::dot(d, d) < 1e-05)
            d = curve.point(m - 1)->position() - curve.point(0)->position();
        *normal = normalOf(d);
    }
    return q0 * (1.0 - t) + q1 * t;
}

inline double distanceFromLine(const Vector2& p, const Vector2& a, const Vector2& b) {
    const Vector2 d = b - a;
    const Vector2 m = Vector2::dot(d, d) <= 1e-5 ? Vector2{1, 0} : Vector2{-d.y, d.x}.normalized();
    return std::fabs(Vector2::dot(m, p) - Vector2::dot(m, a));
}

// The adaptive flattening of one Bezier curve as it first was. Its first pass measured only the
// newest middle sample against the chord, so a chord could creep round a whole loop; with
// measureDropped it also measures every sample dropped since the last one kept, as it does now.
inline void flattenBezier(const Curve2& curve, double tolerance, DynArray<Vector2>& points,
                          DynArray<Vector2>& normals, bool measureDropped = false) {
    points.setCount(0);
    normals.setCount(0);
    const int n = curve.pointCount();
    if (n < 4) return;
    const double tol = tolerance > 1e-6 ? tolerance : 1e-6;
    std::vector<double> ts;
    std::vector<Vector2> dropped;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        Vector2 nrm;
        points.append(evaluate(curve, t, &nrm));
        normals.append(nrm);
        ts.push_back(t);
        const int c = points.count();
        if (c <= 2) continue;
        bool drop = distanceFromLine(points[c - 2], points[c - 3], points[c - 1]) < tol;
        for (size_t k = 0; drop && measureDropped && k < dropped.size(); ++k)
            drop = distanceFromLine(dropped[k], points[c - 3], points[c - 1]) < tol;
        if (!drop) {
            dropped.clear();
        } else {
            dropped.push_back(points[c - 2]);
            points[c - 2] = points[c - 1];
            normals[c - 2] = normals[c - 1];
            ts[static_cast<size_t>(c) - 2] = ts[static_cast<size_t>(c) - 1];
            points.setCount(c - 1);
            normals.setCount(c - 1);
            ts.pop_back();
        }
    }
    for (;;) {
        const int c = points.count();
        std::vector<bool> marked(static_cast<size_t>(c));
        bool any = false;
        for (int j = 1; j + 1 < c; ++j) {
            marked[static_cast<size_t>(j)] =
                distanceFromLine(points[j], points[j - 1], points[j + 1]) > tol;
            any = any || marked[static_cast<size_t>(j)];
        }
        if (!any) break;
        DynArray<Vector2> nextPoints, nextNormals;
        std::vector<double> nextTs;
        nextPoints.append(points[0]);
        nextNormals.append(normals[0]);
        nextTs.push_back(ts[0]);
        int inserted = 0;
        for (int k = 1; k < c; ++k) {
            const size_t i = static_cast<size_t>(k);
            const double mid = (ts[i - 1] + ts[i]) * 0.5;
            if ((marked[i - 1] || marked[i]) && mid > ts[i - 1] && mid < ts[i] &&
                c + inserted < (1 << 16)) {
                Vector2 nrm;
                nextPoints.append(evaluate(curve, mid, &nrm));
                nextNormals.append(nrm);
                nextTs.push_back(mid);
                ++inserted;
            }
            nextPoints.append(points[k]);
            nextNormals.append(normals[k]);
            nextTs.push_back(ts[i]);
        }
        std::swap(points, nextPoints);
        std::swap(normals, nextNormals);
        std::swap(ts, nextTs);
        if (inserted == 0) break;
    }
    if (curve.hasFlag(Curve2::closed) && points.count() > 0 &&
        (points[0] - points[points.count() - 1]).length() > 0.01) {
        const Vector2 p = points[0];
        const Vector2 nrm = normals[0];
        points.append(p);
        normals.append(nrm);
    }
}

// The Linear polyline with every interior vertex twice, and the closing edge when the ends lie
// apart.
inline void flattenLinear(const Curve2& curve, DynArray<Vector2>& points,
                          DynArray<Vector2>& normals) {
    points.setCount(0);
    normals.setCount(0);
    const int n = curve.pointCount();
    if (n < 2) return;
    const auto perp = [](const Vector2& d) { return Vector2{-d.y, d.x}; };
    const auto at = [&](int k) { return curve.point(k)->position(); };
    points.append(at(0));
    normals.append(perp(at(1) - at(0)));
    for (int k = 1; k + 1 < n; ++k) {
        points.append(at(k));
        normals.append(perp(at(k) - at(k - 1)));
        points.append(at(k));
        normals.append(perp(at(k + 1) - at(k)));
    }
    points.append(at(n - 1));
    normals.append(perp(at(n - 1) - at(n - 2)));
    if (curve.hasFlag(Curve2::closed) && (at(0) - at(n - 1)).length() > 0.01) {
        points.append(at(0));
        normals.append(perp(at(0) - at(n - 1)));
    }
}

// One emitted contour.
struct Contour {
    int type = 0;
    int shapeNumber = 0;
    std::vector<Vector2> points;
    std::vector<Vector2> normals;
    std::vector<double> u;
};

// A shape's curves gathered into contours as adaptive flattening first did it: each curve into
// lists of its own, joints decided by the arc cosine of the normals, texture u by running sums
// (evenly by index when all points coincide).
inline std::vector<Contour> flattenShape(const DynArray<Curve2>& curves, bool shapeClosed,
                                         double tolerance, double shadingAngle, int shapeNumber,
                                         bool measureDropped) {
    const auto degenerate = [](const Curve2& c) {
        return c.type == Curve2::Bezier ? c.pointCount() < 4 : c.pointCount() < 2;
    };
    std::vector<Contour> out;
    Contour contour;
    DynArray<Vector2> pts, nrm;
    const int count = curves.count();
    for (int c = 0; c < count; ++c) {
        const Curve2& curve = curves[c];
        pts.setCount(0);
        nrm.setCount(0);
        if (curve.type == Curve2::Bezier) {
            flatten_reference::flattenBezier(curve, tolerance, pts, nrm, measureDropped);
        } else if (curve.type == Curve2::Linear) {
            flatten_reference::flattenLinear(curve, pts, nrm);
        }
        if (pts.count() == 0) continue;
        size_t first = 0;
        if (!contour.points.empty()) {
            const double dot = std::clamp(
                Vector2::dot(contour.normals.back().normalized(), nrm[0].normalized()), -1.0, 1.0);
            if (std::acos(dot) * 180.0 / kDegreePi < shadingAngle) first = 1;
        }
        for (size_t i = first; i < static_cast<size_t>(pts.count()); ++i) {
            contour.points.push_back(pts[static_cast<int>(i)]);
            contour.normals.push_back(nrm[static_cast<int>(i)]);
        }
        int type = -1;
        if (curve.hasFlag(Curve2::closed)) {
            type = 0;
        } else if (!curve.hasFlag(Curve2::attachedTail) || c == count - 1 ||
                   (c == count - 2 && degenerate(curves[c + 1]))) {
            type = shapeClosed ? 0 : 2;
        }
        if (type < 0) continue;
        const size_t n = contour.points.size();
        std::vector<double> s(n, 0.0);
        for (size_t i = 1; i < n; ++i)
            s[i] = s[i - 1] + (contour.points[i - 1] - contour.points[i]).length();
        const double total = n > 0 ? s[n - 1] : 0.0;
        for (size_t i = 0; i < n; ++i) {
            contour.u.push_back(i == 0 ? 1.0
                                : total > 0.0
                                    ? 1.0 - s[i] / total
                                    : 1.0 - static_cast<double>(i) / static_cast<double>(n - 1));
        }
        contour.type = type;
        contour.shapeNumber = shapeNumber;
        out.push_back(std::move(contour));
        contour = Contour();
    }
    return out;
}

}  // namespace flatten_reference
