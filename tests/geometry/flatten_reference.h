#pragma once

// The first versions of Bezier evaluation and adaptive Bezier flattening, kept as oracles: the
// faster code must give the same points and normals (bit for bit where the reduction is the same,
// within rounding where long polygons are summed by their weights). Slow on purpose: every sample
// reduces the whole control polygon.

#include <cmath>
#include <utility>
#include <vector>

#include "core/dyn_array.h"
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
// newest middle sample against the chord, so a chord could creep round a whole loop.
inline void flattenBezier(const Curve2& curve, double tolerance, DynArray<Vector2>& points,
                          DynArray<Vector2>& normals) {
    points.setCount(0);
    normals.setCount(0);
    const int n = curve.pointCount();
    if (n < 4) return;
    const double tol = tolerance > 1e-6 ? tolerance : 1e-6;
    std::vector<double> ts;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        Vector2 nrm;
        points.append(evaluate(curve, t, &nrm));
        normals.append(nrm);
        ts.push_back(t);
        const int c = points.count();
        if (c > 2 && distanceFromLine(points[c - 2], points[c - 3], points[c - 1]) < tol) {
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

}  // namespace flatten_reference
